// The overlay panel of a card side, the full-overlay byte, and where
// lamination and split ribbons put the overlay in the card, read back
// through the emulator's decoder.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "settings/fields.h"
#include "tests/support/jobcapture.h"
#include "tests/render/render_fixture.h"

namespace t65::test {
namespace {

using namespace t65::render;
using Commands = std::vector<std::string>;
using Record = settings::SettingsRecord;

constexpr DWORD kRed = 0x0000FF;  // yellow and magenta dye only
constexpr DWORD kBlack = 0x000000;
// Value a decoded overlay dot holds where the overlay is laid; a bare dot reads 0, which
// DotsAt(..., 0) looks for.
constexpr int kOverlayLevel = 8;
// CR-80 at 300 dpi: imageable area (2, 2)..(636, 1013) px.
constexpr int kImageableLeft = 2, kImageableTop = 2, kImageableWidth = 634, kImageableLines = 1011;

// Maps card column x to a printhead dot: the imageable area's left column 2 lands on
// kCr80HeadOffset, so Dot(100) is kCr80HeadOffset + 98.
int Dot(int x) { return kCr80HeadOffset + x - kImageableLeft; }
size_t Line(int y) { return static_cast<size_t>(y - kImageableTop); }

// The dots of a line that carry `level`, as (first, last); (-1, -1) for none.
std::pair<int, int> DotsAt(const t65emu::Panel& p, size_t line, int level) {
  // first is set only on the first match while last moves on each match, so a gap inside the span
  // is not reported.
  int first = -1, last = -1;
  for (int x = 0; x < t65emu::kHeadDots; ++x)
    if (p.lines.at(line)[x] == level) {
      if (first < 0) first = x;
      last = x;
    }
  return {first, last};
}

// LineRecords in a panel block, counted from its frame.
size_t Records(const std::vector<BYTE>& bytes, const t65emu::Panel& p) {
  // The panel's frame holds a 32-bit big-endian length in bytes 4..7, then a text header up to
  // ';'.
  size_t at = p.streamOffset;
  size_t length = (size_t(bytes[at + 4]) << 24) | (bytes[at + 5] << 16) | (bytes[at + 6] << 8) | bytes[at + 7];
  size_t header = 0;
  while (bytes[at + 8 + header] != ';') ++header;
  // Takes off the header, its ';' and 4 more bytes, then divides by 476 bytes per line record;
  // with four records the length is header + 1 + 4 + 4 x 476.
  return (length - (header + 1) - 4) / 476;
}

// The panel and flip commands of a card, in order.
Commands Sequence(const t65emu::Card& card) {
  Commands out;
  // Only panel commands (starting with 'C'), flips and the full-overlay byte are kept, so other
  // commands such as the coercivity "W" do not disturb the order the tests compare.
  for (const std::string& c : card.commands)
    if (c[0] == 'C' || c == "F" || c == "overlay") out.push_back(c);
  return out;
}

class OverlayTest : public RenderTest {
 protected:
  // Prints one card (one page, or two for a two-sided record), each page
  // drawn by `draw` with the page index.
  t65emu::Card PrintCard(Record& r, const std::function<void(const TestDevice&, int)>& draw) {
    TestDevice d = Open(r);
    EXPECT_NE(d.so, nullptr);
    if (!d.so) return {};
    // Any duplex setting other than simplex makes a two-sided card, drawn as two pages.
    const int pages = r.dm.dmDuplex != DMDUP_SIMPLEX ? 2 : 1;
    EXPECT_TRUE(DrvStartDoc(d.so, const_cast<LPWSTR>(u"card"), 1));
    for (int page = 0; page < pages; ++page) EXPECT_TRUE(Page(d, [&] { draw(d, page); }));
    EXPECT_TRUE(DrvEndDoc(d.so, 0));
    Close(d);
    // Kept in the fixture so a test can reach later copies, as the omitted-chip test does with
    // card 1.
    decoded_ = Decoded();
    // One decoded card is expected per copy in the record.
    EXPECT_TRUE(HasCards(decoded_, static_cast<size_t>(r.dm.dmCopies)));
    // An empty card on failure lets FindPanel return null instead of indexing an empty vector.
    return decoded_.cards.empty() ? t65emu::Card{} : decoded_.cards[0];
  }
  t65emu::Card PrintRedCard(Record& r) {
    return PrintCard(r, [](const TestDevice& d, int) { Fill(d, 10, 10, 20, 20, kRed); });
  }
  static void OverlayAreas(Record& r, int side, DWORD mode, std::vector<settings::AreaRect> areas) {
    // The back side's mode and use bits lie 8 bits above the front's, so the constants, placed for
    // the front, are shifted by 8 for the back.
    const int shift = side == 0 ? 0 : 8;
    // Clears the side's 8 bits first so an earlier mode or use does not stay ORed in.
    r.priv.DEVICE_JobFlags &= ~(0xFFu << (14 + shift));  // mode and use bits
    r.priv.DEVICE_JobFlags |= (mode | settings::kAreaForOverlayOnly) << shift;
    // Areas past the end of `areas` keep whatever the record already held.
    std::copy(areas.begin(), areas.end(), side == 0 ? r.priv.OVERLAY_Front_Areas : r.priv.OVERLAY_Back_Areas);
  }

  t65emu::DecodedStream decoded_;
};

TEST_F(OverlayTest, FullCardOverlayCoversTheImageableArea) {
  auto r = Settings();
  r.priv.CALIBRATE_Horizontal = 3;
  r.priv.IMAGE_OverlayHeat = 5;
  const t65emu::Card card = PrintCard(r, [](const TestDevice&, int) {});
  EXPECT_EQ(Sequence(card), (Commands{"C4"})) << "a white card prints only its overlay";
  const t65emu::Panel* overlay = FindPanel(card, 0, '4');
  ASSERT_NE(overlay, nullptr);
  // These settings read back as heat 16 and offset -12 on the overlay panel.
  EXPECT_EQ(overlay->heat, 16);
  EXPECT_EQ(overlay->offset, -12);
  EXPECT_EQ(overlay->halfPanel, 0);
  // One panel line per imageable row, 1011 in all.
  ASSERT_EQ(overlay->lines.size(), size_t(kImageableLines));
  for (size_t line : {size_t{0}, size_t{kImageableLines - 1}})
    EXPECT_EQ(DotsAt(*overlay, line, kOverlayLevel), std::make_pair(Dot(2), Dot(2) + kImageableWidth - 1));
  // Dots 0 and 767 are both bare, so the overlay span does not reach either end of the head.
  EXPECT_EQ(DotsAt(*overlay, 0, 0), std::make_pair(0, 767)) << "nothing else on the line";
  // 256 + 256 + 256 + 243 lines.
  EXPECT_EQ(Records(Written(), *overlay), 4u);
}

TEST_F(OverlayTest, OmittedChipLeavesAHoleInEveryCopy) {
  auto r = Settings();
  r.dm.dmCopies = 2;
  // The smart-chip preset of a card 638 px wide.
  OverlayAreas(r, 0, settings::kOverlayOmitSmartChip, {{295, 106, 425, 260}});
  const t65emu::Card card = PrintRedCard(r);
  const t65emu::Panel* overlay = FindPanel(card, 0, '4');
  ASSERT_NE(overlay, nullptr);
  ASSERT_EQ(overlay->lines.size(), size_t(kImageableLines));
  for (size_t line : {Line(106), Line(259)}) {
    // The line's first dot is bare, left of the overlay span.
    EXPECT_EQ(DotsAt(*overlay, line, 0).first, 0);
    EXPECT_EQ(DotsAt(*overlay, line, kOverlayLevel), std::make_pair(Dot(2), Dot(2) + kImageableWidth - 1));
    for (int x : {Dot(295), Dot(424)}) EXPECT_EQ(overlay->lines[line][x], 0) << line << " " << x;
    for (int x : {Dot(294), Dot(425)}) EXPECT_EQ(overlay->lines[line][x], kOverlayLevel) << line << " " << x;
  }
  // Rows 105 and 260, just outside the hole, keep full overlay.
  for (size_t line : {Line(105), Line(260)}) EXPECT_EQ(overlay->lines[line][Dot(300)], kOverlayLevel) << line;
  // Rows 2..105, 106..259, then 753 rows in three records.
  EXPECT_EQ(Records(Written(), *overlay), 5u);
  const t65emu::Panel* second = FindPanel(decoded_.cards.at(1), 0, '4');
  ASSERT_NE(second, nullptr);
  // Both copies carry the same hole.
  EXPECT_EQ(second->lines, overlay->lines);
}

TEST_F(OverlayTest, BacksideOnlyUsesTheBackOverlaySettings) {
  auto r = Settings();
  settings::Set(r.priv, settings::DEVICE_BacksideOnly, true);
  settings::Set(r.priv, settings::DEVICE_OverlayFront, false);
  // Only the back's settings get areas; the overlay still appears, so the back side's settings are
  // the ones used.
  OverlayAreas(r, 1, settings::kOverlayDefinedAreas, {{100, 0, 200, 1200}});
  const t65emu::Card card = PrintRedCard(r);
  // The flip comes first, since only the back is printed.
  EXPECT_EQ(Sequence(card), (Commands{"F", "C0", "C1", "C4"}));
  const t65emu::Panel* overlay = FindPanel(card, 1, '4');
  ASSERT_NE(overlay, nullptr);
  EXPECT_EQ(DotsAt(*overlay, 500, kOverlayLevel), std::make_pair(Dot(100), Dot(199)));
}

// Where the overlay goes, for each choice that moves or removes it.
TEST_F(OverlayTest, OverlayPlaceInTheCard) {
  struct Case {
    const char* what;
    std::function<void(Record&)> set;
    Commands sequence;
  };
  // Each helper returns a setter; `both` runs two setters in order on the same record.
  auto duplex = [](Record& r) { SetDuplex(r); };
  auto laminate = [](LONG side, LONG type) {
    return [=](Record& r) {
      r.priv.LAMINATION_Side = side;
      r.priv.LAMINATION_Type = type;
    };
  };
  auto both = [](std::function<void(Record&)> a, std::function<void(Record&)> b) {
    return [=](Record& r) {
      a(r);
      b(r);
    };
  };
  const Case cases[] = {
      {"one-sided", [](Record&) {}, {"C0", "C1", "C4"}},
      {"two-sided", duplex, {"C0", "C1", "C4", "F", "C0", "C1", "C4"}},
      {"front overlay not wanted",
       [](Record& r) { settings::Set(r.priv, settings::DEVICE_OverlayFront, false); },
       {"C0", "C1"}},
      {"full overlay byte",
       [](Record& r) { settings::Set(r.priv, settings::OVERLAY_Front_FullOverlay, true); },
       {"C0", "C1", "overlay"}},
      {"printing disabled",
       both(laminate(1, 1),  // laminated: a card, not an encode-only pass
            [](Record& r) { settings::Set(r.priv, settings::DEVICE_DisablePrint, true); }),
       {}},
      {"front laminated, overlay covered", laminate(1, 3), {"C0", "C1"}},
      {"front laminated, covered but full overlay",
       both(laminate(1, 3), [](Record& r) { settings::Set(r.priv, settings::OVERLAY_Front_FullOverlay, true); }),
       {"C0", "C1", "overlay"}},
      {"front laminated, type 2", laminate(1, 2), {"C0", "C1", "C4"}},
      {"two-sided, front covered: flip back to the front at the end",
       both(duplex, laminate(1, 3)),
       {"C0", "C1", "F", "C0", "C1", "C4", "F"}},
      {"two-sided, front laminated type 1",
       both(duplex, laminate(1, 1)),
       {"C0", "C1", "C4", "F", "C0", "C1", "C4", "F"}},
      {"two-sided, back covered", both(duplex, laminate(2, 3)), {"C0", "C1", "C4", "F", "C0", "C1"}},
      {"two-sided, front type 2", both(duplex, laminate(1, 2)), {"C0", "C1", "C4", "F", "C0", "C1", "C4"}},
      {"two-sided, both type 2", both(duplex, laminate(3, 2)), {"C0", "C1", "C4", "F", "C0", "C1", "C4"}},
  };
  for (const Case& c : cases) {
    // Reset clears the capture so each case's decoded job holds only its own card.
    SCOPED_TRACE(c.what);
    jobcapture::Reset();
    auto r = Settings();
    c.set(r);
    const t65emu::Card card = PrintRedCard(r);
    EXPECT_EQ(Sequence(card), c.sequence);
    // The card is closed even when nothing is printed on it.
    EXPECT_TRUE(card.cardEnd);
  }
}

TEST_F(OverlayTest, NoOverlayOnARibbonWithoutOne) {
  auto r = Settings();
  // The full overlay is asked for, yet no overlay command may appear on this ribbon.
  r.priv.DEVICE_Ribbon = 6;  // resin only
  settings::Set(r.priv, settings::OVERLAY_Front_FullOverlay, true);
  const t65emu::Card card = PrintCard(r, [](const TestDevice& d, int) { Fill(d, 10, 10, 20, 20, kBlack); });
  for (const std::string& c : card.commands) EXPECT_TRUE(c != "C4" && c != "overlay") << c;
  EXPECT_TRUE(card.cardEnd);
}

TEST_F(OverlayTest, SplitRibbonPutsTheFrontOverlayAfterTheBack) {
  auto r = Settings();
  SetDuplex(r);
  settings::Set(r.priv, settings::DEVICE_SplitRibbon, true);
  settings::Set(r.priv, settings::DEVICE_OverlayBack, false);
  OverlayAreas(r, 0, settings::kOverlayDefinedAreas, {{100, 0, 200, 1200}});
  const t65emu::Card card =
      PrintCard(r, [](const TestDevice& d, int page) { Fill(d, 10, 10, 20, 20, page == 0 ? kRed : kBlack); });
  // Front Y M, flip, back K, flip, then the front's overlay.
  EXPECT_EQ(Sequence(card), (Commands{"C0", "C1", "F", "C3", "F", "C4"}));
  const t65emu::Panel* overlay = FindPanel(card, 0, '4');
  ASSERT_NE(overlay, nullptr);
  // The front's overlay keeps the front's areas although it is printed after the back.
  EXPECT_EQ(DotsAt(*overlay, 500, kOverlayLevel), std::make_pair(Dot(100), Dot(199)));
}

}  // namespace
}  // namespace t65::test
