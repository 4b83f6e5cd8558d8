// Reaching the service: the socket of the state directory, and starting
// t65-spoold there when nothing answers.
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <thread>

#include "client.h"
#include "t65/platform.h"
#include "t65/process.h"
#include "t65/spooler.h"

namespace t65::spooler {

namespace {

// Guards the target that the next Open will use: SetClientStateDirectory writes it, and Open
// copies it out before connecting.
std::mutex gTargetLock;
std::string gStateDir;  // empty: the platform's state directory
bool gAutoStart = true;

constexpr auto kStartWait = std::chrono::seconds(10);

// Returns a connected descriptor or -1. A path that would not fit sun_path with its terminator
// fails without a syscall, and SOCK_CLOEXEC keeps the socket out of programs started later.
int ConnectTo(const std::string& socketPath) {
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  if (socketPath.size() >= sizeof addr.sun_path) return -1;
  std::memcpy(addr.sun_path, socketPath.c_str(), socketPath.size() + 1);
  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0) return fd;
  ::close(fd);
  return -1;
}

// bin/t65-spoold beside the lib/ directory this library was loaded from.
std::string ServiceProgram() {
  Dl_info info{};
  // dladdr on a function of this library yields the library's own file. canonical resolves links,
  // so /p/lib/x.so leads to /p/bin/t65-spoold.
  if (!dladdr(reinterpret_cast<void*>(&ConnectTo), &info) || !info.dli_fname) return {};
  std::error_code ec;
  auto lib = std::filesystem::canonical(info.dli_fname, ec);
  if (ec) return {};
  return (lib.parent_path().parent_path() / "bin" / "t65-spoold").string();
}

// Starts the service detached from this process (its own session, no
// inherited descriptors); it outlives the caller.
bool StartServiceProcess(const std::string& stateDir) {
  std::string program = ServiceProgram();
  if (program.empty() || ::access(program.c_str(), X_OK) != 0) return false;
  std::error_code ec;
  // Made absolute because the started service changes its directory to /.
  std::string dirArg = std::filesystem::absolute(stateDir, ec).string();
  char* argv[] = {program.data(), const_cast<char*>("--state-dir"), dirArg.data(), nullptr};
  pid_t child = ::fork();
  if (child < 0) return false;
  if (child == 0) {
    ::setsid();
    // Double fork: the first child exits at once, so waitpid below returns promptly and leaves no
    // zombie. The grandchild, no longer a child of this process, runs the service.
    if (::fork() != 0) ::_exit(0);
    // Pins no directory of the caller.
    if (::chdir("/") != 0) ::_exit(127);
    int devnull = ::open("/dev/null", O_RDWR);
    if (devnull >= 0) {
      ::dup2(devnull, 0);
      ::dup2(devnull, 1);
      ::dup2(devnull, 2);
    }
    ::close_range(3, ~0u, 0);
    ::execv(argv[0], argv);
    ::_exit(127);
  }
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  // True means only that the fork worked; Open then polls for the socket.
  return true;
}

}  // namespace

// Affects only connections opened afterwards.
void SetClientStateDirectory(const std::string& stateDir, bool autoStart) {
  std::lock_guard<std::mutex> guard(gTargetLock);
  gStateDir = stateDir;
  gAutoStart = autoStart;
  // Programs started from here (companions) reach the same spooler.
  t65::SetChildStateDirectory(stateDir);
}

namespace client {

Connection::~Connection() {
  if (fd_ >= 0) ::close(fd_);
}

DWORD Connection::Open() {
  std::string dir;
  bool autoStart;
  {
    std::lock_guard<std::mutex> guard(gTargetLock);
    dir = gStateDir;
    autoStart = gAutoStart;
  }
  if (dir.empty()) dir = t65::StateDirectory();
  std::string socketPath = dir + "/" + wire::kSocketName;
  fd_ = ConnectTo(socketPath);
  if (fd_ >= 0) return ERROR_SUCCESS;
  // After a start, it retries every 20 ms for up to 10 seconds.
  if (!autoStart || !StartServiceProcess(dir)) return RPC_S_SERVER_UNAVAILABLE;
  auto deadline = std::chrono::steady_clock::now() + kStartWait;
  while (std::chrono::steady_clock::now() < deadline) {
    fd_ = ConnectTo(socketPath);
    if (fd_ >= 0) return ERROR_SUCCESS;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return RPC_S_SERVER_UNAVAILABLE;
}

DWORD Connection::Call(const wire::Writer& request, std::vector<BYTE>& body, wire::Reader& in) {
  // A failed write, a failed read or a reply whose error code cannot be read all count as
  // RPC_S_SERVER_UNAVAILABLE. Otherwise the reply's first u32 is its error code, and `in` is left
  // positioned after it.
  if (fd_ < 0 || !wire::WriteFrame(fd_, request.Body()) || wire::ReadFrame(fd_, body) != wire::FrameResult::Ok)
    return RPC_S_SERVER_UNAVAILABLE;
  in = wire::Reader(body);
  DWORD error = in.U32();
  return in.Ok() ? error : RPC_S_SERVER_UNAVAILABLE;
}

DWORD CallOnce(const wire::Writer& request, std::vector<BYTE>& body, wire::Reader& in) {
  // The connection closes when this returns.
  Connection connection;
  DWORD error = connection.Open();
  return error != ERROR_SUCCESS ? error : connection.Call(request, body, in);
}

}  // namespace client
}  // namespace t65::spooler
