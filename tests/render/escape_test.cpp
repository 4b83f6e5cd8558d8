// Escapes: support queries, raw data for the card, magnetic tracks.
#include <gtest/gtest.h>

#include <vector>

#include "render/callbacks.h"
#include "render/work_buffers.h"
#include "settings/fields.h"
#include "tests/render/render_fixture.h"

namespace t65::test {
namespace {

using namespace t65::render;

// DrvEscape's failure result, with all bits set.
constexpr ULONG kFailed = ULONG(-1);

// Puts a little-endian 16-bit count in front of data; the count may differ from data.size() so
// mismatches can be tested.
std::vector<BYTE> PassThroughInput(std::initializer_list<BYTE> data, WORD count) {
  std::vector<BYTE> in;
  in.reserve(2 + data.size());
  in.push_back(static_cast<BYTE>(count & 0xFF));
  in.push_back(static_cast<BYTE>(count >> 8));
  for (BYTE b : data) in.push_back(b);
  return in;
}

// Takes the input by value so braced lists can be passed directly; no output buffer is ever given.
ULONG Escape(const TestDevice& d, ULONG esc, std::vector<BYTE> in) {
  return DrvEscape(d.so, esc, static_cast<ULONG>(in.size()), in.data(), 0, nullptr);
}

TEST_F(RenderTest, QueryEscapeSupport) {
  auto withStream = Settings();
  TestDevice d = Open(withStream);
  ASSERT_NE(d.so, nullptr);
  // QUERYESCSUPPORT reads a 16-bit escape number from the first two input bytes, little-endian,
  // and answers 1 for a supported escape and 0 otherwise.
  EXPECT_EQ(Escape(d, QUERYESCSUPPORT, {QUERYESCSUPPORT, 0}), 1u);
  EXPECT_EQ(Escape(d, QUERYESCSUPPORT, {PASSTHROUGH, 0}), 1u);
  EXPECT_EQ(Escape(d, QUERYESCSUPPORT, {7, 0}), 0u);
  EXPECT_EQ(Escape(d, QUERYESCSUPPORT, {0x13, 0x01}), 0u) << "the whole 16-bit word is the escape";
  SetLastError(0);
  EXPECT_EQ(Escape(d, QUERYESCSUPPORT, {PASSTHROUGH}), kFailed) << "shorter than its word";
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_DATA));
  // An unsupported escape with no input returns 0, not the failure value.
  EXPECT_EQ(Escape(d, 4096, {}), 0u) << "any other escape";
  Close(d);
}

TEST_F(RenderTest, PassThroughEscape) {
  auto r = Settings();
  TestDevice d = Open(r);
  ASSERT_NE(d.so, nullptr);
  auto* dev = reinterpret_cast<PrinterDevice*>(d.pdev);
  // Starts the document and page first so data sent through the escape belongs to a card.
  ASSERT_TRUE(DrvStartDoc(d.so, const_cast<LPWSTR>(u"card"), 1));
  ASSERT_TRUE(DrvStartPage(d.so));

  struct Case {
    const char* what;
    std::vector<BYTE> input;
    ULONG result;
  } cases[] = {
      {"count beyond the input", PassThroughInput({1, 2, 3}, 4), kFailed},
      {"no count word", {3}, kFailed},
      {"hopper 1", PassThroughInput({0x1B, 'U', '1', 'H'}, 4), 6},
      {"hopper 2 with spare input", PassThroughInput({0x1B, 'U', '2', 'H', 0}, 4), 6},
      {"track text", PassThroughInput({'~', '2', '1', '2', '3', 0, '9'}, 7), 9},
      {"track command", PassThroughInput({0x1B, 0, 2, 'm', '3', 75, 1, 0xA5}, 8), 10},
  };
  // A successful pass-through returns its count plus the two count bytes, even when extra input
  // follows. Input shorter than its count, or lacking a full count word, fails with
  // ERROR_INVALID_DATA.
  for (const Case& c : cases) {
    SetLastError(0);
    EXPECT_EQ(Escape(d, PASSTHROUGH, c.input), c.result) << c.what;
    if (c.result == kFailed) {
      EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_DATA)) << c.what;
    }
  }
  // Only the track command reached the card's magnetic block; the track
  // text went to its track.
  EXPECT_STREQ(Item<char>(Buffer(dev, MagTrackText), 1), "123");
  // Eight bytes is exactly the track command, so the hopper commands are not held in this stream.
  EXPECT_EQ(ChunkedStreamLength(PassThrough(dev)), 8u);
  ASSERT_TRUE(DrvSendPage(d.so));
  // After the page is sent, the decoded card carries track '3' with the single data byte 0xA5.
  auto s = Decoded();
  ASSERT_TRUE(HasCards(s, 1));
  ASSERT_EQ(s.cards[0].tracks.size(), 1u);
  EXPECT_EQ(s.cards[0].tracks[0].track, '3');
  EXPECT_EQ(s.cards[0].tracks[0].data, std::vector<BYTE>{0xA5});
  Close(d);
}

TEST_F(RenderTest, LongTrackTextIsCut) {
  auto r = Settings();
  TestDevice d = Open(r);
  ASSERT_NE(d.so, nullptr);
  auto* dev = reinterpret_cast<PrinterDevice*>(d.pdev);
  // Only the low count byte is set afterwards, to 202: the marker, the track digit and 200 'x'
  // bytes.
  std::vector<BYTE> in = {0, 0, '~', '1'};
  in.resize(4 + 200, 'x');
  in[0] = 202;
  // The stored text is cut to 127 characters. The result is 127 + 4, the kept text plus the two
  // marker bytes and the two count bytes, rather than 202 + 2.
  EXPECT_EQ(Escape(d, PASSTHROUGH, in), 127u + 4);
  EXPECT_EQ(std::string(Item<char>(Buffer(dev, MagTrackText), 0)), std::string(127, 'x'));
  Close(d);
}

}  // namespace
}  // namespace t65::test
