// Writing to a stream socket whose peer may go away at any time.
#pragma once

#include <sys/socket.h>

#include <cerrno>
#include <string>

namespace t65emu {

// Sends all of data; false when the peer is gone.
inline bool SendAll(int fd, const std::string& data) {
  std::size_t sent = 0;
  while (sent < data.size()) {
    ssize_t n = ::send(fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    sent += static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace t65emu
