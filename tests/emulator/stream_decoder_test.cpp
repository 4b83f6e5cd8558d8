/*
 * Feeds byte streams built with the stream-builder helpers to DecodeCardJobStream and checks the
 * DecodedStream it returns. That result holds the cards with their commands, panels rebuilt as dot
 * lines, magnetic tracks with decoded text, and errors that each carry a byte offset. Well-formed
 * streams must decode with no errors at all. A table of malformed streams pins the offset and
 * message of the first error. Further tests cut every frame at every byte, check that decoding
 * resumes after stray bytes, and check that a base value shifts the offsets.
 */
#include <gtest/gtest.h>

#include <bitset>

#include "mag_track.h"
#include "tests/support/stream_builder.h"
#include "stream_decoder.h"

using namespace t65::test;
using t65emu::DecodeCardJobStream;
using t65emu::DecodedStream;

namespace {

// Uses the default base, so offsets count from the first byte given.
DecodedStream Decode(const Bytes& b) { return DecodeCardJobStream(b); }

// Formats one line per error, "@offset: message", for failure output.
std::string Errors(const DecodedStream& d) {
  std::string s;
  for (const auto& e : d.errors) s += "@" + std::to_string(e.offset) + ": " + e.message + "\n";
  return s;
}

// A one-sided YMCKO card as the printer expects it, without pre-amble.
Bytes OneSidedCard() {
  // Panel headers hold heat, offset and half-panel, so "-5,0,-12" gives heat -5 and half-panel
  // -12. The lone 0x82 block becomes a fourth panel, the full overlay.
  return Block(Cmd("XZ")) + Block(Cmd("W")) + Block(Cmd("O") + Str("-0040") + Cmd("o") + Str("-0040")) + Ribbon(7, 38) +
         PanelBlock('0', "10,0,0",
                    {LineRecord(Dots{}, 256), LineRecord(Dots{}, 44), LineRecord(LineOf({15, 7, 1}, 100), 2)}) +
         PanelBlock('1', "10,-2,0", {LineRecord(LineOf({3}, 767))}) +
         PanelBlock('2', "-5,0,-12", {LineRecord(LineOf({1, 2, 3, 4, 5}, 380))}) + Block(Bytes{0x82}) + Block(Cmd("j"));
}

TEST(StreamDecoder, OneSidedCardRebuildsPanels) {
  DecodedStream d = Decode(Preamble() + OneSidedCard());
  ASSERT_TRUE(d.ok()) << Errors(d);
  EXPECT_TRUE(d.preamble);
  ASSERT_EQ(d.cards.size(), 1u);
  const auto& c = d.cards[0];
  // The ribbon command shows as "J", each panel as "C" plus its code, and the 0x82 block as
  // "overlay".
  EXPECT_EQ(c.commands, (std::vector<std::string>{"XZ", "W", "O", "o", "J", "C0", "C1", "C2", "overlay", "j"}));
  EXPECT_EQ(c.coercivity, 'W');
  EXPECT_EQ(c.offsetO, -40);
  EXPECT_EQ(c.offsetLowO, -40);
  EXPECT_FALSE(c.offsetA5);
  EXPECT_EQ(c.ribbonCode, 7);
  EXPECT_EQ(c.resinCode, 38);
  EXPECT_TRUE(c.cardEnd);
  EXPECT_TRUE(c.sides[1].panels.empty());
  const auto& p = c.sides[0].panels;
  ASSERT_EQ(p.size(), 4u);
  // Repeat bytes 255 and 43: 300 white lines, then a line printed twice.
  ASSERT_EQ(p[0].lines.size(), 302u);
  EXPECT_EQ(p[0].lines[299], t65emu::DotLine{});
  EXPECT_EQ(p[0].lines[300][100], 15);
  EXPECT_EQ(p[0].lines[301][101], 7);
  EXPECT_EQ(p[0].lines[301][102], 1);
  EXPECT_EQ(p[0].heat, 10);
  EXPECT_EQ(p[1].lines.at(0)[767], 3);  // high nibble of the last packed byte
  EXPECT_EQ(p[1].offset, -2);
  EXPECT_EQ(p[2].lines.at(0)[384], 5);  // dots around the two copies
  EXPECT_EQ(p[2].heat, -5);
  EXPECT_EQ(p[2].halfPanel, -12);
  EXPECT_TRUE(p[3].fullOverlay);
}

TEST(StreamDecoder, TwoSidedCopiesDataCommandAndSmallCard) {
  // Each copy starts with a data command outside any block, then an "R" block that also holds the
  // card start. A flip "F" between the two panels puts the second panel into sides[1].
  Bytes card = DataCommand(u"hello") + Block(Cmd("R") + Cmd("XZ")) + Ribbon(1, 127) +
               PanelBlock('3', "20,0,0", {LineRecord(LineOf({9}))}) + Block(Cmd("F")) +
               PanelBlock('3', "-15,4,0", {LineRecord(LineOf({4}))}) + Block(Cmd("j"));
  DecodedStream d = Decode(Preamble() + card + card);
  ASSERT_TRUE(d.ok()) << Errors(d);
  ASSERT_EQ(d.cards.size(), 2u);
  for (const auto& c : d.cards) {
    EXPECT_EQ(c.dataCommand, "hello");
    EXPECT_TRUE(c.smallCard);
    EXPECT_EQ(c.flips, 1);
    ASSERT_EQ(c.sides[0].panels.size(), 1u);
    ASSERT_EQ(c.sides[1].panels.size(), 1u);
    EXPECT_EQ(c.sides[1].panels[0].lines[0][0], 4);
  }
  // A card's offset points at its first block, after its data command, which itself starts at
  // Preamble().size() + card.size().
  EXPECT_EQ(d.cards[1].streamOffset, Preamble().size() + card.size() + DataCommand(u"hello").size());
}

TEST(StreamDecoder, CardEndMayBeMissingBetweenCards) {
  // There is no card end between the two copies: the second card start ends the first card, whose
  // cardEnd stays false.
  Bytes card = Block(Cmd("XZ")) + Ribbon(1, 127) + PanelBlock('3', "0,0,0", {LineRecord(LineOf({1}))});
  DecodedStream d = Decode(card + card);
  ASSERT_TRUE(d.ok()) << Errors(d);
  ASSERT_EQ(d.cards.size(), 2u);
  EXPECT_FALSE(d.cards[0].cardEnd);
}

TEST(StreamDecoder, MagneticSequenceAndTrackTexts) {
  // JIS II: 8 zero bytes, 72 characters sent last to first, most significant bit first.
  std::vector<unsigned> jis{0x7F};
  // The JIS frame is 0x7F, the text, 0x7F, and an LRC. Because the XOR loop starts at index 1, it
  // skips the leading 0x7F. Zeros then pad the frame to 72 characters.
  unsigned lrc = 0;
  for (char c : std::string("JIS42")) jis.push_back(unsigned(c));
  jis.push_back(0x7F);
  for (std::size_t i = 1; i < jis.size(); ++i) lrc ^= jis[i];
  jis.push_back(lrc);
  jis.resize(72, 0);
  Bytes jisBytes(8, 0);
  for (auto it = jis.rbegin(); it != jis.rend(); ++it) {
    unsigned c = *it & 0x7F;
    // Bit 7 is set when the seven data bits hold an odd number of ones, so every byte ends with an
    // even count.
    if (std::bitset<8>(c).count() % 2) c |= 0x80;
    std::uint8_t rev = 0;  // first bit sent (bit 7) goes to the least significant bit
    // For example, 0xC1 becomes 0x83.
    for (int b = 0; b < 8; ++b) rev |= std::uint8_t(((c >> (7 - b)) & 1) << b);
    jisBytes.push_back(rev);
  }
  // Track 1 is written at density 210 with 7 bits per character. Track 2 is written twice, first
  // at 75 with 5 bits per character and then at 210 with the hand-built JIS bytes. All three are
  // kept as separate tracks, in order.
  Bytes mag = TrackCommand('1', 210, IsoTrackBits("HELLO 1234", 7, ' ', 62)) +
              TrackCommand('2', 75, IsoTrackBits("12345", 5, '0', 22, 3)) + TrackCommand('2', 210, jisBytes);
  // "i" followed by "e" decodes without error and makes the card encode-only, whereas "i" alone is
  // a fault in the table below.
  Bytes s = Block(Cmd("XZ")) + Block(Cmd("Q")) + Block(Cmd("w")) + Block(mag) + Block(Cmd("i") + Cmd("e"));
  DecodedStream d = Decode(s);
  ASSERT_TRUE(d.ok()) << Errors(d);
  ASSERT_EQ(d.cards.size(), 1u);
  const auto& c = d.cards[0];
  EXPECT_TRUE(c.magOption);
  EXPECT_EQ(c.coercivity, 'w');
  EXPECT_TRUE(c.encodeOnly);
  ASSERT_EQ(c.tracks.size(), 3u);
  EXPECT_EQ(c.tracks[0].density, 210);
  EXPECT_EQ(c.tracks[0].data.size(), 18u);  // ceil((62 + 11 * 7) / 8): ten characters and the LRC
  EXPECT_EQ(c.tracks[0].text, "HELLO 1234");
  EXPECT_EQ(c.tracks[1].text, "12345");
  EXPECT_EQ(c.tracks[2].text, "JIS42");
}

// A named malformed stream, the offset of its first error, and a fragment of that error's message.
struct BadStream {
  const char* name;
  Bytes bytes;
  std::size_t offset;
  const char* message;
};

class Malformed : public testing::TestWithParam<BadStream> {};

TEST_P(Malformed, IsReportedAtItsOffset) {
  const BadStream& c = GetParam();
  DecodedStream d = Decode(c.bytes);
  ASSERT_FALSE(d.ok()) << c.name;
  EXPECT_EQ(d.errors[0].offset, c.offset) << Errors(d);
  EXPECT_NE(d.errors[0].message.find(c.message), std::string::npos) << Errors(d);
}

const Bytes kStart = Block(Cmd("XZ"));         // 13 bytes
const Bytes kStartJ = kStart + Ribbon(7, 38);  // 27 bytes
const Bytes kLine = LineRecord(LineOf({5, 6}, 370));

// Takes its copy by value, so the shared kLine stays intact.
Bytes Corrupt(Bytes b, std::size_t at, std::uint8_t v) {
  b[at] = v;
  return b;
}

// Offsets add up frame sizes: 13 for kStart, 27 once the ribbon block follows, and 8 for a block
// header. So "unknown command" lands at 27 + 8 + 3, and "command after card end" at 39, which is
// 27 plus the 12-byte card end. Some faults point at a frame start (panel before J at 13), others
// at the offending byte.
INSTANTIATE_TEST_SUITE_P(
    StreamDecoder, Malformed,
    testing::Values(
        BadStream{"header truncated", Bytes{0x1B, '_', '0', '0', 0}, 0, "header truncated"},
        BadStream{"length past end", kStart + Bytes{0x1B, '_', '0', '0', 0, 0, 0, 9, 1, 2}, 13, "runs past the end"},
        BadStream{"length zero", kStart + Block(Bytes{}), 13, "length 0"},
        BadStream{"header id", Block(Cmd("XZ"), "01"), 2, "expected \"00\""},
        BadStream{"unframed byte", kStart + Bytes{0x41}, 13, "unframed byte 0x41"},
        BadStream{"unknown command", kStartJ + Block(Cmd("Z")), 27 + 8 + 3, "unknown command 0x5A"},
        BadStream{"not a command", kStartJ + Block(Str("hello")), 35, "does not start with a command"},
        BadStream{"bytes after J", kStart + Block(Cmd("J") + Bytes{7, 38, 0}), 13 + 8 + 6, "unexpected bytes"},
        BadStream{"ribbon code", kStart + Ribbon(6, 38), 13 + 8 + 4, "unknown ribbon code 6"},
        BadStream{"resin code", kStart + Ribbon(7, 37), 13 + 8 + 5, "unknown resin code 37"},
        BadStream{"J outside a card", Ribbon(7, 38), 0, "outside a card"},
        BadStream{"panel before J", kStart + PanelBlock('0', "0,0,0", {kLine}), 13, "before the ribbon command"},
        BadStream{"W after J", kStartJ + Block(Cmd("W")), 27, "out of order"},
        BadStream{"second J", kStartJ + Ribbon(7, 38), 27, "out of order"},
        BadStream{"card without J", kStart + Block(Cmd("XZ")) + Ribbon(7, 38), 13, "without a ribbon command"},
        BadStream{"command after card end", kStartJ + Block(Cmd("j")) + Block(Cmd("F")), 39, "outside a card"},
        BadStream{"start without Z", Block(Cmd("X") + Str("Y")), 8, "card start"},
        BadStream{"i without e", kStart + Block(Cmd("i")), 13 + 8, "without 'e'"},
        BadStream{"zero block not 512", Block(Bytes(511, 0)), 0, "not a 512-byte pre-amble"},
        BadStream{"zeros then data", Block(Bytes(511, 0) + Bytes{1}), 8 + 511, "zero bytes followed by 0x01"},
        BadStream{"full overlay with more", kStartJ + Block(Bytes{0x82, 0}), 27 + 9, "after the full-overlay byte"},
        BadStream{"data command in a block", Block(DataCommand(u"x")), 8, "inside a block"},
        BadStream{"data command odd length", Cmd("D") + Str("0003") + Bytes{'a', 0, 0}, 0, "not a NUL-terminated"},
        BadStream{"data command unterminated", Cmd("D") + Str("0002") + Bytes{'a', 0}, 8, "not NUL-terminated"},
        BadStream{"data command digits", Cmd("D") + Str("00x2") + Bytes{0, 0}, 6, "not a decimal digit"},
        BadStream{"data command past end", Cmd("D") + Str("0010") + Bytes{0, 0}, 0, "runs past the end"},
        BadStream{"data command alone", DataCommand(u"x"), 0, "not followed by a card"},
        BadStream{"offset of zero", kStart + Block(Cmd("O") + Str("0000")), 13 + 8, "value 0"},
        BadStream{"offset of three digits", kStart + Block(Cmd("O") + Str("-040")), 13 + 8 + 4, "truncated"},
        BadStream{"offsets out of order", kStart + Block(Cmd("O") + Str("0004") + Cmd("A5") + Str("0004")), 13 + 8 + 8,
                  "misplaced"},
        BadStream{"panel code", kStartJ + PanelBlock('6', "0,0,0", {kLine}), 27 + 8 + 4, "panel code 0x36"},
        BadStream{"heat leading zero", kStartJ + PanelBlock('0', "05,0,0", {kLine}), 27 + 8 + 6, "leading zero"},
        BadStream{"negative zero", kStartJ + PanelBlock('0', "1,-0,0", {kLine}), 27 + 8 + 8, "negative zero"},
        BadStream{"heat out of range", kStartJ + PanelBlock('0', "100,0,0", {kLine}), 27 + 8 + 6, "outside -99..99"},
        BadStream{"positive half panel", kStartJ + PanelBlock('0', "1,0,4", {kLine}), 27 + 8 + 10, "is positive"},
        BadStream{"missing field", kStartJ + PanelBlock('0', "1,0", {kLine}), 27 + 8 + 9, "',' expected"},
        BadStream{"no panel end", kStartJ + Block(Cmd("C") + Str("0,0,0,0;") + kLine), 27 + 8 + 12 + 476 - 4,
                  "panel end"},
        BadStream{"partial record", kStartJ + PanelBlock('0', "0,0,0", {Bytes(kLine.begin(), kLine.end() - 1)}),
                  27 + 8 + 12, "not a whole number"},
        BadStream{"empty panel", kStartJ + PanelBlock('0', "0,0,0", {}), 27, "without line records"},
        BadStream{"record marker", kStartJ + PanelBlock('0', "0,0,0", {Corrupt(kLine, 0, 0x8C)}), 27 + 8 + 12,
                  "marker 0x8C"},
        BadStream{"high copy disagrees", kStartJ + PanelBlock('0', "0,0,0", {Corrupt(kLine, 2 + 2, 0x60)}),
                  27 + 8 + 12 + 4, "dot 370"},
        BadStream{"low copy disagrees", kStartJ + PanelBlock('0', "0,0,0", {Corrupt(kLine, 401 + 3, 1)}),
                  27 + 8 + 12 + 404, "dot 387"},
        BadStream{"track number", kStart + Block(TrackCommand('4', 75, Bytes{1})), 13 + 8 + 4, "track 0x34"},
        BadStream{"track past block", kStart + Block(Cmd("m") + Bytes{'1', 75, 3, 1}), 13 + 8 + 6, "runs past"},
        BadStream{"junk in magnetic block", kStart + Block(TrackCommand('1', 75, Bytes{1}) + Bytes{7}), 13 + 8 + 8,
                  "other than a track command"}),
    [](const testing::TestParamInfo<BadStream>& i) {
      // Characters that are not letters or digits become underscores, so "header truncated"
      // becomes "header_truncated".
      std::string n = i.param.name;
      for (char& ch : n)
        if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return n;
    });

TEST(StreamDecoder, EveryTruncationInsideAFrameIsReported) {
  // Frames in stream order. Each frame is cut at every byte strictly inside it.
  const std::vector<Bytes> frames{Preamble(),
                                  DataCommand(u"ab"),
                                  Block(Cmd("XZ")),
                                  Ribbon(7, 38),
                                  PanelBlock('0', "1,0,0", {LineRecord(LineOf({3}), 2)}),
                                  Block(Cmd("j"))};
  Bytes all;
  for (const Bytes& f : frames) {
    for (std::size_t cut = 1; cut < f.size(); ++cut) {
      // All earlier frames whole plus part of this one: decoding must fail, and the error must not
      // point past the end.
      Bytes b = all + Bytes(f.begin(), f.begin() + cut);
      DecodedStream d = Decode(b);
      ASSERT_FALSE(d.ok()) << "cut " << b.size();
      EXPECT_LE(d.errors[0].offset, b.size());
    }
    all = all + f;
  }
  // The uncut stream decodes cleanly, so the failures above come only from the cuts.
  EXPECT_TRUE(Decode(all).ok());
}

TEST(StreamDecoder, ResynchronisesAfterAnError) {
  // Two stray bytes give exactly one error, and decoding resumes at the pre-amble.
  Bytes s = Bytes{0x41, 0x42} + Preamble() + OneSidedCard();
  DecodedStream d = Decode(s);
  ASSERT_EQ(d.errors.size(), 1u) << Errors(d);
  EXPECT_EQ(d.cards.size(), 1u);
}

TEST(StreamDecoder, BaseShiftsOffsets) {
  // The base 1000 is added to every reported offset.
  DecodedStream d = DecodeCardJobStream(Bytes{0x41}, 1000);
  ASSERT_EQ(d.errors.size(), 1u);
  EXPECT_EQ(d.errors[0].offset, 1000u);
}

}  // namespace
