// Magnetic stripe data: track bit streams, and the card's magnetic block as
// the emulator's decoder reads it back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mag_track.h"
#include "render/callbacks.h"
#include "render/magnetic_encoding.h"
#include "render/magnetic_track.h"
#include "render/work_buffers.h"
#include "settings/fields.h"
#include "tests/render/render_fixture.h"

namespace t65::test {
namespace {

using namespace t65::render;
using Bytes = std::vector<BYTE>;

// Format words: density, LRC, character size, parity, offset.
constexpr DWORD kTrack1Default = 0x02420204;  // 210 bpi, even LRC, 7 bits, odd parity, space
constexpr DWORD kTrack2Default = 0x04410201;  // 75 bpi, even LRC, 5 bits, odd parity, '0'
constexpr DWORD kTrack3Default = 0x04410204;  // 210 bpi, 5 bits
constexpr DWORD k128Bpi7Bit = 0x02420202;
constexpr DWORD kCustom7Bit = 0x02420208;

TrackFormat Iso(DWORD word, WORD custom = 0) {
  TrackFormat f{};
  EXPECT_TRUE(IsoTrackFormat(word, custom, &f)) << std::hex << word;
  return f;
}

Bytes Encode(const TrackFormat& f, const std::string& text) {
  Bytes out(kTrackBytesMax, 0xEE);
  out.resize(EncodeTrack(f, text.c_str(), out.data()));
  return out;
}

// The text the emulator reads from a track's bits.
std::string ReadBack(char track, int density, const Bytes& data) {
  t65emu::MagTrack t;
  t.track = track;
  t.density = density;
  t.data = data;
  return t65emu::ReadTrackText(t).value_or("<unreadable>");
}

TEST(MagneticEncoding, ByteCountsAndReadBack) {
  const std::string ten = "1234567890";
  struct Case {
    const char* what;
    TrackFormat format;
    std::string text;
    size_t bytes;
    std::string readBack;
  } cases[] = {
      // ceil((62 + 11 x 7) / 8): ten characters and the LRC.
      {"track 1 default", Iso(kTrack1Default), "ABCDE12345", 18, "ABCDE12345"},
      {"track 2 default, 22 leading zeros", Iso(kTrack2Default), ten, (22 + 11 * 5 + 7) / 8, ten},
      {"track 3 default", Iso(kTrack3Default), ten, (62 + 11 * 5 + 7) / 8, ten},
      {"128 bpi with 32 trailing zeros", Iso(k128Bpi7Bit), ten, (40 + 11 * 7 + 32 + 7) / 8, ten},
      {"custom density", Iso(kCustom7Bit, 100), ten, 18, ten},
      // 136 characters fit (1016 - 62) / 7: 135 of the text and the LRC.
      {"track 1 cut", Iso(kTrack1Default), std::string(202, 'A'), 127, std::string(135, 'A')},
      // 198 characters fit (1016 - 22) / 5.
      {"track 2 cut", Iso(kTrack2Default), std::string(202, '7'), 127, std::string(197, '7')},
      {"JIS II fills the track", JisTrackFormat(), "JIS-2 DATA", 80, "JIS-2 DATA"},
      // 72 characters: start, 69 of the text, end, LRC.
      {"JIS II cut", JisTrackFormat(), std::string(100, 'Z'), 80, std::string(69, 'Z')},
  };
  for (const Case& c : cases) {
    Bytes data = Encode(c.format, c.text);
    EXPECT_EQ(data.size(), c.bytes) << c.what;
    EXPECT_EQ(ReadBack(c.format.sentinels ? '2' : '1', c.format.density, data), c.readBack) << c.what;
    // Where the encoder cuts, the room a tool checks texts against ends.
    if (c.readBack.size() < c.text.size()) {
      EXPECT_EQ(t65::settings::TrackTextRoom(c.format), static_cast<int>(c.readBack.size())) << c.what;
    }
  }
  EXPECT_EQ(Iso(kCustom7Bit, 100).density, 100);
}

// Bits worked out by hand: leading zeros, then each character's bits least
// significant first, the first bit of a byte in its lowest bit.
TEST(MagneticEncoding, ParityAndLrcBits) {
  struct Case {
    const char* what;
    DWORD word;
    std::string text;
    Bytes bytes;
  } cases[] = {
      // '1' - '0' = 00001 (odd already), LRC 00001: bits 22 and 27.
      {"odd parity, even LRC", kTrack2Default, "1", {0, 0, 0x40, 0x08}},
      // 1 becomes 10001 for even parity; LRC 0xFF ^ 1 = 11110 keeps its top
      // bit: bits 22, 26, 28..31.
      {"even parity, odd LRC", 0x04210401, "1", {0, 0, 0x40, 0xF4}},
      // 'A' = 0x41 as 8 bits with no parity and no LRC: bits 62 and 68.
      {"plain 8-bit", 0x01140104, "A", {0, 0, 0, 0, 0, 0, 0, 0x40, 0x10}},
      // '3' - '0' = 00011 gets its parity bit (10011); LRC 00011 too.
      {"parity bit set", kTrack2Default, "3", {0, 0, 0xC0, 0x9C}},
  };
  for (const Case& c : cases) EXPECT_EQ(Encode(Iso(c.word), c.text), c.bytes) << c.what;
}

TEST(MagneticEncoding, FormatWordNeedsEveryGroup) {
  TrackFormat f;
  for (DWORD missing : {0x0000000Fu, 0x00000700u, 0x00070000u, 0x00700000u, 0x07000000u})
    EXPECT_FALSE(IsoTrackFormat(kTrack1Default & ~missing, 210, &f)) << std::hex << missing;
}

TEST(MagneticEncoding, ShiftLeftPadding) {
  // A CR-80 card is 1015 px long: (1015 x 210 / 300 - 62) / 8 = 81 bytes.
  EXPECT_EQ(ShiftLeftPadding(Iso(kTrack1Default), 1015, 18), 81u - 18);
  EXPECT_EQ(ShiftLeftPadding(Iso(kTrack1Default), 1015, 81), 0u);
  EXPECT_EQ(ShiftLeftPadding(Iso(kTrack1Default), 1015, 100), 0u);
  // 75 bpi: (1015 x 75 / 300 - 22) / 8 = 28.
  EXPECT_EQ(ShiftLeftPadding(Iso(kTrack2Default), 1015, 10), 18u);
  // Never past the track's capacity.
  EXPECT_EQ(ShiftLeftPadding(Iso(kTrack1Default), 5000, 18), 127u - 18);
}

// Cards through the callbacks with track texts set as the escapes set them.
class MagneticCard : public RenderTest {
 protected:
  PrinterDevice* Device(const TestDevice& d) { return reinterpret_cast<PrinterDevice*>(d.pdev); }
  void SetTrack(const TestDevice& d, int track, const std::string& text) {
    for (char c : text) AppendTrackChar(Device(d), track, static_cast<BYTE>(c));
  }
};

TEST_F(MagneticCard, IsoTracksReadBack) {
  auto r = Settings();
  TestDevice d = Open(r);
  ASSERT_NE(d.so, nullptr);
  ASSERT_TRUE(DrvStartDoc(d.so, const_cast<LPWSTR>(u"mag"), 1));
  ASSERT_TRUE(Page(d, [&] {
    SetTrack(d, 0, "CARDHOLDER");
    SetTrack(d, 2, "987654");
  }));
  auto s = Decoded();
  ASSERT_TRUE(HasCards(s, 1));
  const auto& tracks = s.cards[0].tracks;
  ASSERT_EQ(tracks.size(), 2u) << "an empty track is skipped";
  EXPECT_EQ(tracks[0].track, '1');
  EXPECT_EQ(tracks[0].density, 210);
  EXPECT_EQ(tracks[0].data.size(), 18u);
  EXPECT_EQ(tracks[0].text, "CARDHOLDER");
  EXPECT_EQ(tracks[1].track, '3');
  EXPECT_EQ(tracks[1].density, 210);
  EXPECT_EQ(tracks[1].text, "987654");
  // The magnetic block comes after the coercivity command.
  EXPECT_EQ(s.cards[0].commands[1], "W");
  Close(d);
}

TEST_F(MagneticCard, JisTracksAreAllLabelledTrackTwo) {
  auto r = Settings();
  TestDevice d = Open(r);
  ASSERT_NE(d.so, nullptr);
  Priv(Device(d)).MAGENCODE_Mode = 1;
  ASSERT_TRUE(DrvStartDoc(d.so, const_cast<LPWSTR>(u"mag"), 1));
  ASSERT_TRUE(Page(d, [&] {
    SetTrack(d, 0, "ONE");
    SetTrack(d, 1, "TWO");
    SetTrack(d, 2, "THREE");
  }));
  auto s = Decoded();
  ASSERT_TRUE(HasCards(s, 1));
  const auto& tracks = s.cards[0].tracks;
  ASSERT_EQ(tracks.size(), 3u);
  const char* texts[] = {"ONE", "TWO", "THREE"};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(tracks[i].track, '2');
    EXPECT_EQ(tracks[i].density, 210);
    EXPECT_EQ(tracks[i].data.size(), 80u);
    EXPECT_EQ(tracks[i].text, texts[i]);
  }
  Close(d);
}

TEST_F(MagneticCard, ShiftLeftPaddingPrecedesTheTrack) {
  auto r = Settings();
  TestDevice d = Open(r);
  ASSERT_NE(d.so, nullptr);
  Priv(Device(d)).DEVICE_CapabilityMask |= 1u << 4;
  settings::Set(Priv(Device(d)), settings::MAGENCODE_ShiftLeft, true);
  ASSERT_TRUE(DrvStartDoc(d.so, const_cast<LPWSTR>(u"mag"), 1));
  ASSERT_TRUE(Page(d, [&] { SetTrack(d, 0, "ABCDE12345"); }));
  auto s = Decoded();
  ASSERT_TRUE(HasCards(s, 1));
  ASSERT_EQ(s.cards[0].tracks.size(), 1u);
  const auto& track = s.cards[0].tracks[0];
  // A CR-80 card is 1015 px long: (1015 x 210 / 300 - 62) / 8 = 81 bytes.
  ASSERT_EQ(track.data.size(), 81u) << "63 padding bytes and the 18 track bytes";
  EXPECT_EQ(Bytes(track.data.begin(), track.data.begin() + 63), Bytes(63, 0));
  EXPECT_EQ(track.text, "ABCDE12345");
  Close(d);
}

TEST_F(MagneticCard, EveryCopyCarriesTheTracks) {
  auto r = Settings();
  r.dm.dmFields |= DM_COPIES;
  r.dm.dmCopies = 2;
  TestDevice d = Open(r);
  ASSERT_NE(d.so, nullptr);
  ASSERT_TRUE(DrvStartDoc(d.so, const_cast<LPWSTR>(u"mag"), 1));
  ASSERT_TRUE(Page(d, [&] { SetTrack(d, 1, "12345"); }));
  auto s = Decoded();
  ASSERT_TRUE(HasCards(s, 2));
  for (const auto& card : s.cards) {
    ASSERT_EQ(card.tracks.size(), 1u);
    EXPECT_EQ(card.tracks[0].text, "12345");
  }
  Close(d);
}

TEST_F(MagneticCard, InvalidFormatWordWritesNoCard) {
  auto r = Settings();
  TestDevice d = Open(r);
  ASSERT_NE(d.so, nullptr);
  // Taken by no merge; only a damaged record holds such a word.
  Priv(Device(d)).MAGENCODE_Track2 = kTrack2Default & ~0x00070000u;
  ASSERT_TRUE(DrvStartDoc(d.so, const_cast<LPWSTR>(u"mag"), 1));
  ASSERT_TRUE(DrvStartPage(d.so));
  SetTrack(d, 0, "FINE");
  SetTrack(d, 1, "123");
  SetLastError(0);
  EXPECT_FALSE(DrvSendPage(d.so));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_DATA));
  EXPECT_TRUE(Written().empty());
  EXPECT_EQ(ChunkedStreamLength(PassThrough(Device(d))), 0u) << "nothing half-encoded is kept";
  // The word of an empty track is never read.
  Item<char>(Buffer(Device(d), MagTrackText), 1)[0] = 0;
  EXPECT_TRUE(DrvSendPage(d.so));
  auto s = Decoded();
  ASSERT_TRUE(HasCards(s, 1));
  ASSERT_EQ(s.cards[0].tracks.size(), 1u);
  EXPECT_EQ(s.cards[0].tracks[0].text, "FINE");
  Close(d);
}

TEST_F(MagneticCard, TracksOfATwoSidedCardCollectOverBothPages) {
  auto r = Settings();
  SetDuplex(r);
  TestDevice d = Open(r);
  ASSERT_NE(d.so, nullptr);
  ASSERT_TRUE(DrvStartDoc(d.so, const_cast<LPWSTR>(u"mag"), 1));
  ASSERT_TRUE(Page(d, [&] { SetTrack(d, 0, "FRONT"); }));
  ASSERT_TRUE(Page(d, [&] { SetTrack(d, 0, "BACK"); }));
  // The next card's front starts empty.
  ASSERT_TRUE(Page(d, [&] { SetTrack(d, 1, "42"); }));
  ASSERT_TRUE(Page(d, [] {}));
  auto s = Decoded();
  ASSERT_TRUE(HasCards(s, 2));
  ASSERT_EQ(s.cards[0].tracks.size(), 1u);
  EXPECT_EQ(s.cards[0].tracks[0].text, "FRONTBACK");
  ASSERT_EQ(s.cards[1].tracks.size(), 1u);
  EXPECT_EQ(s.cards[1].tracks[0].track, '2');
  EXPECT_EQ(s.cards[1].tracks[0].text, "42");
  Close(d);
}

}  // namespace
}  // namespace t65::test
