/*
 * Connects to the emulator's Unix socket and sends each control line as ESC '#', the line, then a
 * line feed, waiting for one reply line before it sends the next. Fd closes the socket on every
 * return path. pending keeps any bytes that arrived after a reply, so they count toward the next
 * line's reply.
 */
#include "control_client.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "socket_io.h"

namespace t65emu {

namespace {

// Each poll waits up to this long, so a reply arriving in pieces restarts the wait with every
// piece.
constexpr int kReplyTimeoutMs = 10000;

class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

}  // namespace

bool SendControlLines(const std::string& socketPath, const std::vector<std::string>& lines,
                      std::vector<std::string>* replies, std::string* error) {
  auto fail = [&](const std::string& what) {
    if (error) *error = what;
    return false;
  };
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  // sun_path must also hold the terminating NUL, so a path of sizeof sun_path characters is
  // refused.
  if (socketPath.empty() || socketPath.size() >= sizeof addr.sun_path)
    return fail("socket path empty or too long: " + socketPath);
  std::memcpy(addr.sun_path, socketPath.c_str(), socketPath.size() + 1);
  Fd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (fd.get() < 0) return fail(std::string("socket: ") + std::strerror(errno));
  if (::connect(fd.get(), reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0)
    return fail("connect " + socketPath + ": " + std::strerror(errno));

  std::string pending;  // bytes after the last complete reply
  for (const std::string& line : lines) {
    // A line feed inside a line would split it into two commands and break the pairing of one
    // reply per line.
    if (line.find('\n') != std::string::npos) return fail("a control line holds a line feed");
    if (!SendAll(fd.get(), "\x1B#" + line + "\n")) return fail(std::string("send: ") + std::strerror(errno));
    std::size_t lf;
    while ((lf = pending.find('\n')) == std::string::npos) {
      pollfd p{fd.get(), POLLIN, 0};
      const int ready = ::poll(&p, 1, kReplyTimeoutMs);
      // An interrupted poll or recv is retried and is not treated as a failure.
      if (ready < 0 && errno == EINTR) continue;
      if (ready == 0) return fail("no reply to \"" + line + "\"");
      char buf[512];
      const ssize_t n = ::recv(fd.get(), buf, sizeof buf, 0);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return fail("the emulator closed the connection");
      pending.append(buf, static_cast<std::size_t>(n));
    }
    // Only complete replies are stored, so on a later failure the caller still holds the replies
    // received so far.
    if (replies) replies->push_back(pending.substr(0, lf));
    pending.erase(0, lf + 1);
  }
  return true;
}

}  // namespace t65emu
