/*
 * Opens and drives one printer channel over a POSIX descriptor: a connected non-blocking Unix
 * socket, an append-only output file, or a non-blocking printer device node. Write and ReadExactly
 * loop over partial transfers and wait in short poll slices measured against GetTickCount, so one
 * timeout bounds the whole call. Read returns whatever is waiting without blocking. DeviceId
 * either writes a request to the socket and reads back a two-byte length and the text, or asks the
 * usblp ioctl, opening a connection of its own when none is open. Failures set the Win32 last
 * error, mapped from errno where a counterpart exists.
 */
#include "channel.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "win/kernel.h"

namespace t65::portmon {

namespace {

// Linux usblp: the device ID with its two-byte big-endian length in front.
#define T65_LPIOC_GET_DEVICE_ID(len) _IOC(_IOC_READ, 'P', 1, len)

// A device ID is at most 64 KiB by its length prefix; real ones are short.
constexpr size_t kMaxDeviceId = 1024;

// Out-of-band request the printer emulator answers on its socket.
constexpr char kDeviceIdRequest[] = "\x1B#deviceid\n";

// errno values with a Win32 counterpart are mapped to it, and any other value gets the caller's
// fallback; for example, ENOSPC on a write becomes ERROR_WRITE_FAULT.
DWORD ErrorFromErrno(int error, DWORD otherwise) {
  switch (error) {
    case ENOENT:
    case ENOTDIR:
      return ERROR_FILE_NOT_FOUND;
    case EACCES:
    case EPERM:
      return ERROR_ACCESS_DENIED;
    case EPIPE:
    case ECONNRESET:
      return ERROR_BROKEN_PIPE;
    default:
      return otherwise;
  }
}

int ConnectSocket(const std::string& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // The path plus its terminator must fit in sun_path, so a path exactly as long as the array is
  // refused.
  if (path.size() >= sizeof address.sun_path) {
    errno = ENAMETOOLONG;
    return -1;
  }
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  // The connect runs before O_NONBLOCK is set, so the connect itself can block. errno is saved
  // around close so the caller sees the real cause.
  if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK) != 0) {
    int error = errno;
    ::close(fd);
    errno = error;
    return -1;
  }
  return fd;
}

// Waits for the descriptor in slices, so that the platform clock governs the
// limit; false when the limit passed.
bool WaitFor(int fd, short events, DWORD start, DWORD timeout) {
  for (;;) {
    // Unsigned subtraction keeps the elapsed time correct across a tick-count wrap.
    DWORD spent = GetTickCount() - start;
    if (spent >= timeout) return false;
    pollfd p{fd, events, 0};
    // Polling in 20 ms slices lets the loop recheck the clock; an empty slice or EINTR simply
    // tries again.
    int r = ::poll(&p, 1, 20);
    if (r > 0) return true;
    if (r < 0 && errno != EINTR) return false;
  }
}

}  // namespace

bool Channel::Open() {
  if (fd_ >= 0) {
    SetLastError(ERROR_BUSY);
    return false;
  }
  switch (kind_) {
    case ChannelKind::Socket:
      fd_ = ConnectSocket(path_);
      break;
    case ChannelKind::File:
      // O_APPEND adds each job after the file's earlier content, and O_NOFOLLOW refuses a symbolic
      // link at the last path component.
      fd_ = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NOFOLLOW, 0644);
      break;
    case ChannelKind::Device:
      fd_ = ::open(path_.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
      break;
  }
  if (fd_ < 0) {
    SetLastError(ErrorFromErrno(errno, ERROR_OPEN_FAILED));
    return false;
  }
  return true;
}

void Channel::Close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

bool Channel::Write(const BYTE* data, DWORD size, DWORD timeout, DWORD* written) {
  *written = 0;
  if (fd_ < 0) {
    SetLastError(ERROR_INVALID_HANDLE);
    return false;
  }
  const DWORD start = GetTickCount();
  while (*written < size) {
    ssize_t n = kind_ == ChannelKind::Socket ? ::send(fd_, data + *written, size - *written, MSG_NOSIGNAL)
                                             : ::write(fd_, data + *written, size - *written);
    if (n > 0) {
      *written += static_cast<DWORD>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    // On EAGAIN the loop waits for room until the timeout. After that, a partial write still
    // counts as success with a short count; for example, 300 of 1000 bytes gives true with
    // *written = 300.
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && WaitFor(fd_, POLLOUT, start, timeout)) continue;
    if (*written) return true;
    // A real errno maps to its own error, while a timeout or a zero-byte write reports
    // ERROR_TIMEOUT.
    SetLastError(n < 0 && errno != EAGAIN && errno != EWOULDBLOCK ? ErrorFromErrno(errno, ERROR_WRITE_FAULT)
                                                                  : ERROR_TIMEOUT);
    return false;
  }
  return true;
}

bool Channel::Read(BYTE* buffer, DWORD size, DWORD* read) {
  *read = 0;
  if (kind_ == ChannelKind::File) {
    SetLastError(ERROR_NOT_SUPPORTED);
    return false;
  }
  if (fd_ < 0) {
    SetLastError(ERROR_INVALID_HANDLE);
    return false;
  }
  if (size == 0) return true;
  ssize_t n;
  do {
    n = kind_ == ChannelKind::Socket ? ::recv(fd_, buffer, size, MSG_DONTWAIT) : ::read(fd_, buffer, size);
  } while (n < 0 && errno == EINTR);
  if (n > 0) {
    *read = static_cast<DWORD>(n);
    return true;
  }
  // When no data is waiting, the call succeeds with *read = 0.
  if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return true;
  if (n == 0 && kind_ == ChannelKind::Device) return true;  // nothing waiting
  // End of stream on a socket reports ERROR_BROKEN_PIPE.
  SetLastError(n == 0 ? ERROR_BROKEN_PIPE : ErrorFromErrno(errno, ERROR_READ_FAULT));
  return false;
}

bool Channel::ReadExactly(BYTE* buffer, size_t size, DWORD timeout) {
  const DWORD start = GetTickCount();
  size_t got = 0;
  while (got < size) {
    // This always uses recv, so it serves only the socket path.
    ssize_t n = ::recv(fd_, buffer + got, size - got, MSG_DONTWAIT);
    if (n > 0) {
      got += static_cast<size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && WaitFor(fd_, POLLIN, start, timeout)) continue;
    // A zero-byte recv means the peer closed the connection; every other stop reports a timeout.
    SetLastError(n == 0 ? ERROR_BROKEN_PIPE : ERROR_TIMEOUT);
    return false;
  }
  return true;
}

bool Channel::SocketDeviceId(std::string& id, DWORD timeout) {
  DWORD written = 0;
  if (!Write(reinterpret_cast<const BYTE*>(kDeviceIdRequest), sizeof kDeviceIdRequest - 1, timeout, &written) ||
      written != sizeof kDeviceIdRequest - 1)
    return false;
  BYTE prefix[2];
  if (!ReadExactly(prefix, 2, timeout)) return false;
  // The length prefix counts itself, so a prefix of 0x00 0x0A announces 8 bytes of text.
  const size_t length = (size_t(prefix[0]) << 8) | prefix[1];
  // Lengths under 2, or with more than kMaxDeviceId bytes of text, are refused before anything is
  // allocated.
  if (length < 2 || length - 2 > kMaxDeviceId) {
    SetLastError(ERROR_INVALID_DATA);
    return false;
  }
  id.assign(length - 2, '\0');
  return ReadExactly(reinterpret_cast<BYTE*>(id.data()), id.size(), timeout);
}

bool Channel::DeviceNodeId(std::string& id) {
  BYTE buffer[kMaxDeviceId + 2] = {};
  // The size given to the ioctl covers the whole buffer, prefix included.
  if (::ioctl(fd_, T65_LPIOC_GET_DEVICE_ID(sizeof buffer), buffer) < 0) {
    SetLastError(errno == ENOTTY || errno == EINVAL ? ERROR_NOT_SUPPORTED : ErrorFromErrno(errno, ERROR_READ_FAULT));
    return false;
  }
  size_t length = (size_t(buffer[0]) << 8) | buffer[1];
  if (length < 2) length = 2;
  // The reported length is clamped to the buffer: a claimed 5000 becomes 1026, giving 1024 bytes
  // of text, and anything under 2 gives empty text.
  if (length > sizeof buffer) length = sizeof buffer;
  id.assign(reinterpret_cast<const char*>(buffer) + 2, length - 2);
  return true;
}

bool Channel::DeviceId(std::string& id, DWORD timeout) {
  if (kind_ == ChannelKind::File) {
    SetLastError(ERROR_NOT_SUPPORTED);
    return false;
  }
  // A channel opened here is also closed here, and the query's last error is kept across the
  // Close.
  const bool own = fd_ < 0;
  if (own && !Open()) return false;
  bool ok = kind_ == ChannelKind::Socket ? SocketDeviceId(id, timeout) : DeviceNodeId(id);
  if (own) {
    DWORD error = GetLastError();
    Close();
    SetLastError(error);
  }
  return ok;
}

}  // namespace t65::portmon
