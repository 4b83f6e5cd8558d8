// The build's programs and the services they leave running (see processes.h).
#include "tests/support/processes.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>

namespace t65::test {

std::filesystem::path BuildProgram(const std::string& name) {
  const char* build = std::getenv("T65_BUILD_DIR");
  return build ? std::filesystem::path(build) / "bin" / name : std::filesystem::path();
}

pid_t ProcessIdIn(const std::string& file) {
  std::ifstream in(file);
  pid_t pid = 0;
  return in >> pid ? pid : 0;
}

bool Locked(const std::string& file) {
  int fd = ::open(file.c_str(), O_RDWR | O_CLOEXEC);
  if (fd < 0) return false;
  bool locked = ::flock(fd, LOCK_EX | LOCK_NB) != 0;
  ::close(fd);
  return locked;
}

bool StopProcessIn(const std::string& pidFile, std::chrono::milliseconds limit) {
  pid_t pid = ProcessIdIn(pidFile);
  if (pid <= 0 || ::kill(pid, SIGTERM) != 0) return true;
  return WaitFor([&] { return ::kill(pid, 0) != 0; }, limit);
}

}  // namespace t65::test
