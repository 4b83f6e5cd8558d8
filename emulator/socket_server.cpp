/*
 * Serves the printer over a Unix-domain stream socket. Start binds the path and starts a thread
 * that runs Run, which polls a wake pipe, the listening socket and every connection. Each
 * connection feeds its bytes to its own Session, and the answers are sent back. All sessions share
 * one Printer and run on that single thread. Stop writes to the wake pipe so Run returns, joins
 * the thread, closes the descriptors and removes the socket file; it can run more than once, and
 * the destructor calls it.
 */
#include "socket_server.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <memory>

#include "session.h"
#include "socket_io.h"

namespace t65emu {

bool SocketServer::Start(std::string* error) {
  // Records the failing call with errno's text, then lets Stop undo whatever was already opened or
  // bound.
  auto fail = [&](const std::string& what) {
    if (error) *error = what + ": " + std::strerror(errno);
    Stop();
    return false;
  };
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  // sun_path needs room for the terminating NUL that is copied with the path.
  if (path_.empty() || path_.size() >= sizeof addr.sun_path) {
    if (error) *error = "socket path empty or too long: " + path_;
    return false;
  }
  std::memcpy(addr.sun_path, path_.c_str(), path_.size() + 1);
  // Replace a stale socket of an earlier run, but never another kind of file.
  struct stat st {};
  if (::lstat(path_.c_str(), &st) == 0) {
    if (!S_ISSOCK(st.st_mode)) {
      if (error) *error = path_ + " exists and is not a socket";
      return false;
    }
    ::unlink(path_.c_str());
  }
  listen_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (listen_ < 0) return fail("socket");
  if (::bind(listen_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) return fail("bind " + path_);
  // From here on, Stop removes the socket file.
  bound_ = true;
  if (::listen(listen_, 8) != 0) return fail("listen");
  // Run polls the read end of this pipe, and a byte written by Stop wakes it.
  if (::pipe2(wake_, O_CLOEXEC) != 0) return fail("pipe");
  thread_ = std::thread([this] { Run(); });
  return true;
}

void SocketServer::Stop() {
  // The write must come before the join, because Run blocks in poll without a timeout and would
  // not return otherwise.
  if (wake_[1] >= 0) {
    char c = 0;
    [[maybe_unused]] ssize_t n = ::write(wake_[1], &c, 1);
  }
  if (thread_.joinable()) thread_.join();
  // Each descriptor is set to -1 after closing, so a second Stop closes nothing twice.
  for (int& fd : {std::ref(listen_), std::ref(wake_[0]), std::ref(wake_[1])}) {
    if (fd >= 0) ::close(fd);
    fd = -1;
  }
  if (bound_) ::unlink(path_.c_str());
  bound_ = false;
}

void SocketServer::Run() {
  std::map<int, std::unique_ptr<Session>> sessions;
  auto drop = [&](int fd) {
    // Close lets the session report an unfinished command or card before its descriptor is closed.
    sessions[fd]->Close();
    sessions.erase(fd);
    ::close(fd);
  };
  for (;;) {
    // Connections come and go, so the poll set is rebuilt on each pass. Entries 0 and 1 are always
    // the wake pipe and the listener.
    std::vector<pollfd> fds{{wake_[0], POLLIN, 0}, {listen_, POLLIN, 0}};
    for (auto& [fd, s] : sessions) fds.push_back({fd, POLLIN, 0});
    if (::poll(fds.data(), fds.size(), -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    // Any event on the wake pipe ends the loop.
    if (fds[0].revents) break;
    if (fds[1].revents & POLLIN) {
      int fd = ::accept4(listen_, nullptr, nullptr, SOCK_CLOEXEC);
      if (fd >= 0) sessions[fd] = std::make_unique<Session>(printer_);
    }
    for (std::size_t i = 2; i < fds.size(); ++i) {
      if (!fds[i].revents) continue;
      const int fd = fds[i].fd;
      std::uint8_t buf[65536];
      // A read of 0 means the peer closed, and a read error also drops the connection.
      ssize_t n = ::recv(fd, buf, sizeof buf, 0);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        drop(fd);
        continue;
      }
      std::string answer = sessions[fd]->Receive({buf, static_cast<std::size_t>(n)});
      // A failed send drops the connection.
      if (!answer.empty() && !SendAll(fd, answer)) drop(fd);
    }
  }
  while (!sessions.empty()) drop(sessions.begin()->first);
}

}  // namespace t65emu
