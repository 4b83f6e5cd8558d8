#include "tools/t65/cli.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>

#include "win/kernel.h"

namespace t65::tool {

std::string Args::Get(const std::string& option) const {
  auto it = options.find(option);
  return it == options.end() ? std::string() : it->second;
}

bool ParseArgs(int argc, char** argv, int first, std::initializer_list<OptionSpec> specs, Args& args,
               std::string& error) {
  for (int i = first; i < argc; ++i) {
    std::string a = argv[i];
    if (a.size() < 2 || a[0] != '-') {
      args.positional.push_back(a);
      continue;
    }
    const OptionSpec* option = nullptr;
    for (const OptionSpec& s : specs)
      if (a == s.name) option = &s;
    if (!option) {
      error = "unknown option " + a;
      return false;
    }
    if (!option->takesValue) {
      args.options[a] = "";
    } else if (i + 1 < argc) {
      args.options[a] = argv[++i];
    } else {
      error = "option " + a + " needs a value";
      return false;
    }
  }
  return true;
}

std::optional<int> HelpOrMissingCommand(int argc, char** argv, const char* verb, const char* usage) {
  if (argc < 3) return UsageError(std::string(verb) + " needs a command", usage);
  const std::string command = argv[2];
  if (command == "--help" || command == "-h") return Help(usage);
  return std::nullopt;
}

int Help(const char* usage) {
  std::cout << usage;
  return kExitOk;
}

int UsageError(const std::string& message, const char* usage) {
  std::cerr << "t65: " << message << "\n" << usage;
  return kExitUsage;
}

std::string ErrorText(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
      return "not found";
    case ERROR_ACCESS_DENIED:
      return "access denied";
    case ERROR_INVALID_PRINTER_NAME:
      return "no printer of that name";
    case ERROR_PRINTER_ALREADY_EXISTS:
      return "a printer of that name exists already";
    case ERROR_UNKNOWN_PRINTER_DRIVER:
      return "the printer driver is not installed";
    case ERROR_MOD_NOT_FOUND:
      return "library not found";
    case ERROR_PROC_NOT_FOUND:
      return "function not found in the library";
    case ERROR_INSUFFICIENT_BUFFER:
      return "buffer too small";
    case ERROR_INVALID_PARAMETER:
      return "invalid parameter";
    case ERROR_INVALID_DATA:
      return "invalid data";
    default:
      return "error " + std::to_string(error);
  }
}

int Failure(const std::string& what, DWORD error) {
  std::cerr << "t65: " << what << ": " << ErrorText(error) << " (" << error << ")\n";
  return kExitFailed;
}

int Failure(const std::string& what) { return Failure(what, GetLastError()); }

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

std::string ProgramDirectory() {
  std::error_code ec;
  return std::filesystem::read_symlink("/proc/self/exe", ec).parent_path().string();
}

std::string DriversDirectory() {
  return (std::filesystem::path(ProgramDirectory()).parent_path() / "drivers").lexically_normal().string();
}

}  // namespace t65::tool
