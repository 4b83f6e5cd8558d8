/*
 * Encodes and decodes the spooler's messages and moves them over a socket as length-prefixed
 * frames. Writer appends little-endian 32-bit numbers, strings as a unit count followed by
 * UTF-16LE units (kNullString in place of the count for an absent string), and byte blocks as a
 * length followed by the bytes. Reader undoes the same layout and keeps a failure flag: once a
 * read runs past the data, every later read returns 0 or empty. Frames carry a 4-byte
 * little-endian body length and are capped at kMaxFrame both when sent and when received.
 */
#include "t65/spooler_wire.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sys/socket.h>
#include <sys/uio.h>
#include <unistd.h>

namespace t65::spooler::wire {

Writer& Writer::U32(uint32_t v) {
  for (int i = 0; i < 4; ++i) body_.push_back(static_cast<BYTE>(v >> (8 * i)));
  return *this;
}

Writer& Writer::Str(const std::optional<std::u16string>& s) {
  if (!s) return U32(kNullString);
  U32(static_cast<uint32_t>(s->size()));
  for (char16_t c : *s) {
    body_.push_back(static_cast<BYTE>(c & 0xFF));
    body_.push_back(static_cast<BYTE>(c >> 8));
  }
  return *this;
}

Writer& Writer::Str(const WCHAR* s) {
  if (!s) return U32(kNullString);
  return Str(std::optional<std::u16string>(s));
}

Writer& Writer::Bytes(const void* data, size_t size) {
  U32(static_cast<uint32_t>(size));
  const BYTE* p = static_cast<const BYTE*>(data);
  body_.insert(body_.end(), p, p + size);
  return *this;
}

uint32_t Reader::U32() {
  // The check is written as a subtraction so that pos_ + 4 cannot overflow; every advance of pos_
  // is checked, so pos_ never exceeds size_.
  if (!ok_ || size_ - pos_ < 4) {
    ok_ = false;
    return 0;
  }
  uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(data_[pos_ + i]) << (8 * i);
  pos_ += 4;
  return v;
}

std::optional<std::u16string> Reader::Str() {
  uint32_t units = U32();
  if (!ok_ || units == kNullString) return std::nullopt;
  // Compares units against half the remaining bytes, so 2 * units is computed only once it is
  // known to fit.
  if ((size_ - pos_) / 2 < units) {
    ok_ = false;
    return std::nullopt;
  }
  std::u16string s(units, u'\0');
  for (uint32_t i = 0; i < units; ++i)
    s[i] = static_cast<char16_t>(data_[pos_ + 2 * i] | (data_[pos_ + 2 * i + 1] << 8));
  pos_ += 2 * static_cast<size_t>(units);
  return s;
}

std::vector<BYTE> Reader::Bytes() {
  uint32_t size = U32();
  if (!ok_ || size_ - pos_ < size) {
    ok_ = false;
    return {};
  }
  std::vector<BYTE> v(data_ + pos_, data_ + pos_ + size);
  pos_ += size;
  return v;
}

uint32_t Reader::Count(size_t minItemBytes) {
  uint32_t count = U32();
  // Caps the count by the bytes left divided by the smallest encoding of one item, so a forged
  // count cannot make the caller allocate more items than the data could hold.
  if (ok_ && count > (size_ - pos_) / minItemBytes) ok_ = false;
  return ok_ ? count : 0;
}

namespace {

bool ReadAll(int fd, void* buf, size_t size, bool& sawEof) {
  BYTE* p = static_cast<BYTE*>(buf);
  size_t done = 0;
  while (done < size) {
    ssize_t n = ::recv(fd, p + done, size - done, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // EOF counts as a clean close only when it comes before the first byte; a peer that stops
      // partway through is a failure.
      sawEof = (n == 0 && done == 0);
      return false;
    }
    done += static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

FrameResult ReadFrame(int fd, std::vector<BYTE>& body) {
  BYTE header[4];
  bool eof = false;
  // A close between frames gives Closed; a close inside a frame's body gives Failed.
  if (!ReadAll(fd, header, sizeof header, eof)) return eof ? FrameResult::Closed : FrameResult::Failed;
  uint32_t size = header[0] | (header[1] << 8) | (header[2] << 16) | (static_cast<uint32_t>(header[3]) << 24);
  if (size > kMaxFrame) return FrameResult::TooLarge;
  body.resize(size);
  if (size != 0 && !ReadAll(fd, body.data(), size, eof)) return FrameResult::Failed;
  return FrameResult::Ok;
}

bool WriteFrame(int fd, const std::vector<BYTE>& body) {
  if (body.size() > kMaxFrame) return false;
  BYTE header[4];
  const uint32_t size = static_cast<uint32_t>(body.size());
  for (int i = 0; i < 4; ++i) header[i] = static_cast<BYTE>(size >> (8 * i));
  // Header and body in one call, without copying the body next to the header.
  iovec parts[2] = {{header, sizeof header}, {const_cast<BYTE*>(body.data()), body.size()}};
  msghdr message{};
  message.msg_iov = parts;
  // An empty body sends only the header part.
  message.msg_iovlen = body.empty() ? 1 : 2;
  while (message.msg_iovlen > 0) {
    // MSG_NOSIGNAL turns a write to a closed peer into an error return instead of SIGPIPE.
    ssize_t n = ::sendmsg(fd, &message, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    // Step over what went out.
    for (auto done = static_cast<size_t>(n); done > 0;) {
      iovec& part = message.msg_iov[0];
      const size_t taken = std::min(done, part.iov_len);
      part.iov_base = static_cast<BYTE*>(part.iov_base) + taken;
      part.iov_len -= taken;
      done -= taken;
      if (part.iov_len == 0) {
        ++message.msg_iov;
        --message.msg_iovlen;
      }
    }
  }
  return true;
}

}  // namespace t65::spooler::wire
