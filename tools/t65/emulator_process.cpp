#include "tools/t65/emulator_process.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "t65/platform.h"
#include "tools/t65/cli.h"

namespace t65::tool {

namespace {

constexpr auto kStartWait = std::chrono::seconds(10);

// The last line the emulator wrote to its log: why it stopped, if it did.
std::string LastLine(const std::string& path) {
  std::ifstream in(path);
  std::string line, last;
  while (std::getline(in, line))
    if (!line.empty()) last = line;
  return last;
}

}  // namespace

bool EmulatorOfPort(const std::string& stateDir, const std::string& port, EmulatorPlace& place) {
  const std::string prefix = "T65EMU:";
  if (port.compare(0, prefix.size(), prefix) != 0) return false;
  const std::string name = port.substr(prefix.size());
  if (name.find('/') != std::string::npos || name == "." || name == "..") return false;
  // Each emulator has a folder of its own for its pictures, log and process id.
  place.socket = stateDir + "/ports/" + (name.empty() ? "t65emu.sock" : name);
  place.pictures = stateDir + "/emulator" + (name.empty() ? "" : "-" + name);
  return true;
}

bool SocketAnswers(const std::string& path) {
  sockaddr_un addr{};
  if (path.size() >= sizeof addr.sun_path) return false;
  addr.sun_family = AF_UNIX;
  path.copy(addr.sun_path, path.size());
  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
  ::close(fd);
  return ok;
}

bool StartEmulator(const EmulatorPlace& place, std::string& error) {
  std::string program = ProgramDirectory() + "/t65-printer";
  if (::access(program.c_str(), X_OK) != 0) {
    error = "the emulator " + program + " is not built (run scripts/bootstrap)";
    return false;
  }
  // Its socket, pictures, log and process id go where no other user can
  // plant links or read them.
  const std::string state = std::filesystem::path(place.pictures).parent_path().string();
  for (const std::string& dir : {state, std::filesystem::path(place.socket).parent_path().string(), place.pictures})
    if (!PrivateDirectory(dir, dir == state, error)) {
      error = "refusing the state directory: " + error;
      return false;
    }
  std::string socketArg = "--socket", outArg = "--out", socket = place.socket, out = place.pictures, log = place.Log(),
              pidFile = place.PidFile(), pidTemp = pidFile + "." + std::to_string(::getpid());
  char* argv[] = {program.data(), socketArg.data(), socket.data(), outArg.data(), out.data(), nullptr};
  pid_t child = ::fork();
  if (child < 0) {
    error = "cannot start " + program;
    return false;
  }
  if (child == 0) {
    // Its own session, so that it keeps running when this program and its
    // terminal go; no descriptor of ours stays open in it.
    ::setsid();
    if (::fork() != 0) ::_exit(0);
    if (::chdir("/") != 0) ::_exit(127);
    // The cards' pictures are their holder's data: for this user alone.
    ::umask(077);
    int in = ::open("/dev/null", O_RDONLY);
    int logFd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW, 0600);
    if (in < 0 || logFd < 0) ::_exit(127);
    ::dup2(in, 0);
    ::dup2(logFd, 1);
    ::dup2(logFd, 2);
    ::close_range(3, ~0u, 0);
    // Replaced whole, never written through what stands at its name.
    ::unlink(pidTemp.c_str());
    int pid = ::open(pidTemp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, 0600);
    if (pid >= 0) {
      std::string text = std::to_string(::getpid()) + "\n";
      bool written = ::write(pid, text.data(), text.size()) == static_cast<ssize_t>(text.size());
      ::close(pid);
      if (!written || ::rename(pidTemp.c_str(), pidFile.c_str()) != 0) ::_exit(127);
    }
    ::execv(argv[0], argv);
    ::_exit(127);
  }
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  auto deadline = std::chrono::steady_clock::now() + kStartWait;
  while (!SocketAnswers(place.socket)) {
    if (std::chrono::steady_clock::now() >= deadline) {
      std::string why = LastLine(log);
      error =
          "the emulator did not start on " + place.socket + (why.empty() ? "" : ": " + why) + " (its log: " + log + ")";
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return true;
}

}  // namespace t65::tool
