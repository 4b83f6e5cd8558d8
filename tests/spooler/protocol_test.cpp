// Raw bytes on the service's socket: every malformed request gets an error
// reply (or, past the size limit, a reply and a hang-up) and the service
// keeps serving.
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>

#include "spooler_fixture.h"

namespace spooler_test {
namespace {

// Request codes and limits as the client sends them.
enum : uint32_t { kOpenPrinter = 1, kGetPrinter = 6, kSetPrinterData = 12 };
// The oversized-frame test announces kMaxFrame + 1 bytes in the length field, 64 << 20 plus one,
// which is 67,108,865, while sending only a four-byte body.
constexpr uint32_t kMaxFrame = 64u << 20;

// Talks to the service's Unix socket directly, without the client library, so a test can send
// frames the client would never build; every integer on the wire is four bytes, least significant
// first.
class RawSocket {
 public:
  explicit RawSocket(const std::string& stateDir) {
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::string path = stateDir + "/spoold.sock";
    // Copying path.size() + 1 bytes brings the terminating NUL into sun_path along with the path.
    std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
    fd_ = ::socket(AF_UNIX, SOCK_STREAM, 0);
    // With SO_RCVTIMEO set, a stalled recv returns -1 after 30 seconds, which Read treats like a
    // hang-up, so ReplyError yields nullopt and HungUp false.
    timeval timeout{30, 0};  // a hang fails the test instead of blocking it
    ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    // On a failed connect fd_ goes back to -1, so Ok reports false and the destructor closes
    // nothing.
    if (::connect(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
      ::close(fd_);
      fd_ = -1;
    }
  }
  ~RawSocket() {
    if (fd_ >= 0) ::close(fd_);
  }
  bool Ok() const { return fd_ >= 0; }

  void Send(const std::vector<BYTE>& bytes) {
    // MSG_NOSIGNAL makes a send to a socket the service already closed fail with EPIPE instead of
    // raising SIGPIPE in the test process; a short or failed send fails the assertion, which only
    // returns from Send.
    ASSERT_EQ(::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL), static_cast<ssize_t>(bytes.size()));
  }
  // A frame holding `body`, its length field given or taken from the body.
  void SendFrame(const std::vector<BYTE>& body, std::optional<uint32_t> length = std::nullopt) {
    std::vector<BYTE> frame;
    // The length field counts only the body, not itself: Body({kOpenPrinter}) is 4 bytes, so the
    // frame is 04 00 00 00 01 00 00 00; an explicit length lets a test announce more or less than
    // it sends.
    Put(frame, length.value_or(static_cast<uint32_t>(body.size())));
    frame.insert(frame.end(), body.begin(), body.end());
    Send(frame);
  }
  // The error code of the next reply; nullopt when the service hung up.
  std::optional<uint32_t> ReplyError(std::vector<BYTE>* rest = nullptr) {
    BYTE header[4];
    if (!Read(header, 4)) return std::nullopt;
    // The reply's first word is its body size; the body's first four bytes are the error code, and
    // anything after them goes to rest, such as the handle after a successful open.
    uint32_t size = Get(header);
    std::vector<BYTE> body(size);
    // A body under four bytes has no room for an error code, so it counts as no reply.
    if (size < 4 || !Read(body.data(), size)) return std::nullopt;
    if (rest) rest->assign(body.begin() + 4, body.end());
    return Get(body.data());
  }
  bool HungUp() {
    BYTE b;
    // Only a recv of 0, an orderly shutdown by the service, counts as hung up; a byte of data, an
    // error or a timeout all give false.
    return ::recv(fd_, &b, 1, 0) == 0;
  }

  static void Put(std::vector<BYTE>& out, uint32_t v) {
    // Little-endian: 0x01020304 is pushed as 04 03 02 01.
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<BYTE>(v >> (8 * i)));
  }
  static void PutStr(std::vector<BYTE>& out, std::u16string_view s) {
    // The count is in UTF-16 units, not bytes, and each unit follows low byte first, so u"Card
    // One" is the word 8 followed by 16 bytes.
    Put(out, static_cast<uint32_t>(s.size()));
    for (char16_t c : s) {
      out.push_back(static_cast<BYTE>(c));
      out.push_back(static_cast<BYTE>(c >> 8));
    }
  }
  // uint32_t{p[3]} widens before the 24-bit shift, since shifting the promoted int would overflow
  // its sign bit for bytes of 0x80 and above.
  static uint32_t Get(const BYTE* p) { return p[0] | p[1] << 8 | p[2] << 16 | uint32_t{p[3]} << 24; }

 private:
  bool Read(BYTE* p, size_t n) {
    while (n > 0) {
      ssize_t got = ::recv(fd_, p, n, 0);
      // Zero (closed) or negative (error or receive timeout) ends the read; partial receives are
      // continued until all n bytes have arrived.
      if (got <= 0) return false;
      p += got;
      n -= static_cast<size_t>(got);
    }
    return true;
  }
  int fd_ = -1;
};

std::vector<BYTE> Body(std::initializer_list<uint32_t> words) {
  std::vector<BYTE> body;
  for (uint32_t w : words) RawSocket::Put(body, w);
  return body;
}

// An open request is laid out as the code, the counted name, then the access mask.
std::vector<BYTE> OpenRequest(std::u16string_view name, uint32_t access) {
  std::vector<BYTE> body = Body({kOpenPrinter});
  RawSocket::PutStr(body, name);
  RawSocket::Put(body, access);
  return body;
}

class ProtocolTest : public SpoolerTest {
 protected:
  // Every test starts with "Card One" present; the handle from adding it is closed at once, since
  // tests open their own.
  void SetUp() override {
    SpoolerTest::SetUp();
    HANDLE h = AddFakePrinter(u"Card One");
    ASSERT_NE(h, nullptr);
    ClosePrinter(h);
  }
  // The service still answers an ordinary client.
  void ExpectServing() {
    HANDLE h = Open(u"Card One", PRINTER_ACCESS_USE);
    EXPECT_NE(h, nullptr) << GetLastError();
    if (h) ClosePrinter(h);
  }
};

TEST_F(ProtocolTest, MalformedRequestsGetErrorReplies) {
  std::vector<BYTE> withNul = Body({kOpenPrinter});
  // The (pointer, 8) constructor keeps the embedded NUL that converting the literal would stop at,
  // so the name is eight units with a NUL at index 4.
  RawSocket::PutStr(withNul, std::u16string(u"Card\0One", 8));
  RawSocket::Put(withNul, PRINTER_ACCESS_USE);
  std::vector<BYTE> trailing = OpenRequest(u"Card One", PRINTER_ACCESS_USE);
  // One stray byte follows an otherwise valid open request.
  trailing.push_back(0);
  // A name of 5000 characters, 10,000 bytes of UTF-16.
  std::vector<BYTE> longName = OpenRequest(std::u16string(5000, u'x'), PRINTER_ACCESS_USE);
  // Claims a 1000-character name, which needs 2000 bytes, but only one four-byte word follows.
  std::vector<BYTE> stringPastEnd = Body({kOpenPrinter, 1000, 'C'});

  struct Case {
    const char* what;
    std::vector<BYTE> body;
    uint32_t error;
  } cases[] = {
      {"empty body", {}, ERROR_INVALID_DATA},
      {"short code", {1, 0}, ERROR_INVALID_DATA},
      {"unknown request", Body({999}), ERROR_INVALID_FUNCTION},
      {"missing fields", Body({kOpenPrinter}), ERROR_INVALID_DATA},
      {"string longer than the body", stringPastEnd, ERROR_INVALID_DATA},
      {"bytes after the fields", trailing, ERROR_INVALID_DATA},
      {"name with a NUL", withNul, ERROR_INVALID_PRINTER_NAME},
      {"name too long", longName, ERROR_INVALID_PRINTER_NAME},
      {"unknown handle", Body({kGetPrinter, 12345, 2}), ERROR_INVALID_HANDLE},
  };
  // All these cases share one connection, so each reply also shows the connection survived the
  // error before it.
  RawSocket raw(dir_.Path());
  ASSERT_TRUE(raw.Ok());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    raw.SendFrame(c.body);
    EXPECT_EQ(raw.ReplyError(), c.error);
  }

  // On a handle of this connection: bad level, bad printer-data type and size.
  raw.SendFrame(OpenRequest(u"Card One", PRINTER_ALL_ACCESS));
  std::vector<BYTE> rest;
  // A successful open replies error 0 followed by exactly one word, the handle, which the
  // following requests use on this same connection.
  ASSERT_EQ(raw.ReplyError(&rest), 0u);
  ASSERT_EQ(rest.size(), 4u);
  uint32_t handle = RawSocket::Get(rest.data());
  // A get-printer request for level 7 on the valid handle.
  raw.SendFrame(Body({kGetPrinter, handle, 7}));
  EXPECT_EQ(raw.ReplyError(), uint32_t{ERROR_INVALID_LEVEL});
  // A REG_DWORD value with 5 data bytes, and an unknown type 99 with one byte; both frames are
  // complete, so the rejection must come from type and size.
  for (auto [type, size] : {std::pair{uint32_t{REG_DWORD}, 5u}, {99u, 1u}}) {
    std::vector<BYTE> set = Body({kSetPrinterData, handle});
    RawSocket::PutStr(set, u"Value");
    RawSocket::Put(set, type);
    RawSocket::Put(set, size);
    // resize appends `size` zero bytes as the value's data.
    set.resize(set.size() + size);
    raw.SendFrame(set);
    EXPECT_EQ(raw.ReplyError(), uint32_t{ERROR_INVALID_PARAMETER});
  }
  // A byte count larger than what follows.
  std::vector<BYTE> set = Body({kSetPrinterData, handle});
  RawSocket::PutStr(set, u"Value");
  RawSocket::Put(set, REG_BINARY);
  // Announces 1000 data bytes, yet the frame ends right after the count.
  RawSocket::Put(set, 1000);
  raw.SendFrame(set);
  EXPECT_EQ(raw.ReplyError(), uint32_t{ERROR_INVALID_DATA});
  ExpectServing();
}

TEST_F(ProtocolTest, OversizedFrameIsAnsweredAndTheConnectionClosed) {
  RawSocket raw(dir_.Path());
  ASSERT_TRUE(raw.Ok());
  // The length field announces kMaxFrame + 1 bytes but only four follow, so the reply must come
  // without the service waiting for the rest.
  raw.SendFrame(Body({kOpenPrinter}), kMaxFrame + 1);
  EXPECT_EQ(raw.ReplyError(), uint32_t{ERROR_INVALID_PARAMETER});
  // HungUp needs recv to return 0, so the service must have closed the connection after its error
  // reply.
  EXPECT_TRUE(raw.HungUp());
  ExpectServing();
}

TEST_F(ProtocolTest, TruncatedFramesAndDroppedConnectionsLeaveTheServiceServing) {
  {
    RawSocket raw(dir_.Path());
    ASSERT_TRUE(raw.Ok());
    // Two bytes cannot complete the four-byte length; the socket is closed at the end of the
    // block.
    raw.Send({5, 0});  // half a length
  }
  {
    RawSocket raw(dir_.Path());
    ASSERT_TRUE(raw.Ok());
    // The length says 200 while only the four-byte body is sent before the close.
    raw.SendFrame(Body({kOpenPrinter}), 200);  // promises more than it sends
  }
  {
    // Handles die with their connection.
    RawSocket raw(dir_.Path());
    ASSERT_TRUE(raw.Ok());
    raw.SendFrame(OpenRequest(u"Card One", PRINTER_ACCESS_USE));
    // The connection then closes with this handle still open.
    ASSERT_EQ(raw.ReplyError(), 0u);
  }
  ExpectServing();
}

}  // namespace
}  // namespace spooler_test
