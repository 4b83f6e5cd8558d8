#include "apps/common/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>

namespace t65::client {

bool ReadFileBytes(const std::string& path, const char* what, size_t limit, std::vector<BYTE>& bytes,
                   std::string& error) {
  const std::string file = std::string(what) + " " + path;
  // Non-blocking, so that a pipe or a device named by mistake cannot hold
  // the program before it is refused.
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  struct stat st {};
  if (fd < 0 || ::fstat(fd, &st) != 0) {
    error = "cannot open " + file + ": " + std::strerror(errno);
    if (fd >= 0) ::close(fd);
    return false;
  }
  if (!S_ISREG(st.st_mode) || static_cast<uint64_t>(st.st_size) > limit) {
    error = S_ISDIR(st.st_mode)    ? file + " is a directory, not a file"
            : !S_ISREG(st.st_mode) ? file + " is not a regular file"
                                   : file + " is " + std::to_string(st.st_size) + " bytes, more than the " +
                                         std::to_string(limit) + " a " + what + " can need";
    ::close(fd);
    return false;
  }
  // What the file held when it was looked at; a file that grows meanwhile
  // is cut there.
  bytes.resize(static_cast<size_t>(st.st_size));
  size_t got = 0;
  ssize_t n = 1;
  while (got < bytes.size() && n != 0) {
    n = ::read(fd, bytes.data() + got, bytes.size() - got);
    if (n < 0 && errno != EINTR) break;
    if (n > 0) got += static_cast<size_t>(n);
  }
  if (got < bytes.size())
    error = "cannot read " + file + ": " + (n < 0 ? std::strerror(errno) : "it shrank while it was read");
  ::close(fd);
  return got == bytes.size();
}

bool WriteFileBytes(const std::string& path, const void* data, size_t size, std::string& error) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
  out.close();
  if (!out) {
    error = "cannot write " + path;
    return false;
  }
  return true;
}

}  // namespace t65::client
