// The build's programs and the services they leave running (see processes.h).
#include "tests/support/processes.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>

namespace t65::test {

// Joins T65_BUILD_DIR with bin/name; with the variable unset the result is an empty path, which
// callers check before running anything.
std::filesystem::path BuildProgram(const std::string& name) {
  const char* build = std::getenv("T65_BUILD_DIR");
  return build ? std::filesystem::path(build) / "bin" / name : std::filesystem::path();
}

pid_t ProcessIdIn(const std::string& file) {
  std::ifstream in(file);
  pid_t pid = 0;
  // A missing or unreadable file, or one that does not start with a number, leaves the stream
  // failed and gives 0.
  return in >> pid ? pid : 0;
}

bool Locked(const std::string& file) {
  int fd = ::open(file.c_str(), O_RDWR | O_CLOEXEC);
  // A file that cannot be opened counts as not locked.
  if (fd < 0) return false;
  // A non-blocking exclusive lock fails while another open file holds one; when it succeeds here,
  // closing the descriptor drops it again, so the check leaves no lock behind.
  bool locked = ::flock(fd, LOCK_EX | LOCK_NB) != 0;
  ::close(fd);
  return locked;
}

std::vector<pid_t> ProgramProcesses(const std::filesystem::path& program, const std::string& home) {
  std::vector<pid_t> found;
  std::error_code ec;
  const std::filesystem::path wanted = std::filesystem::weakly_canonical(program, ec);
  const std::string homeEntry = "T65_HOME=" + home;
  for (const auto& entry : std::filesystem::directory_iterator("/proc", ec)) {
    const std::string name = entry.path().filename().string();
    // Only entries named wholly by digits are processes.
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::error_code gone;
    // Entries whose exe link cannot be read, such as other users' processes, are skipped along
    // with those of another program.
    if (std::filesystem::read_symlink(entry.path() / "exe", gone) != wanted || gone) continue;
    // The environment: NUL-separated entries.
    std::ifstream environ(entry.path() / "environ", std::ios::binary);
    for (std::string variable; std::getline(environ, variable, '\0');) {
      // Only an exact T65_HOME entry matches, so a home that is a prefix of another does not.
      if (variable == homeEntry) {
        found.push_back(static_cast<pid_t>(std::stol(name)));
        break;
      }
    }
  }
  return found;
}

bool StopProcessIn(const std::string& pidFile, std::chrono::milliseconds limit) {
  pid_t pid = ProcessIdIn(pidFile);
  // An id of 0, or a kill that fails because no such process exists, means there is nothing to
  // stop.
  if (pid <= 0 || ::kill(pid, SIGTERM) != 0) return true;
  // Signal 0 only tests whether the process exists; the kill fails once it is gone.
  return WaitFor([&] { return ::kill(pid, 0) != 0; }, limit);
}

}  // namespace t65::test
