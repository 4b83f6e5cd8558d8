// Print areas: rectangles turned into spans, and the printed image kept
// inside or outside them, read back through the emulator's decoder.
#include <gtest/gtest.h>

#include <utility>

#include "render/print_areas.h"
#include "settings/fields.h"
#include "tests/support/jobcapture.h"
#include "tests/render/render_fixture.h"

namespace t65::test {
namespace {

using namespace t65::render;
using settings::AreaRect;

constexpr DWORD kRed = 0x0000FF;                       // R in byte 0: full yellow and magenta dye
constexpr DWORD kResinWhite = 0xFF000000u | 0xFFFFFF;  // white with the resin mark
// Short names for the use values, which sit beside the mode bits in DEVICE_JobFlags.
constexpr DWORD kPrintOnly = settings::kAreaForPrintOnly;
constexpr DWORD kPrintAndOverlay = settings::kAreaForPrintAndOverlay;
// CR-80 at 300 dpi: the imageable area starts 2 px from the card's edges.
constexpr int kImageableLeft = 2, kImageableTop = 2, kImageableWidth = 634;

// Dots above `floor` on a line, as (first, last); (-1, -1) when none.
std::pair<int, int> DotsOf(const t65emu::Panel& p, size_t line, int floor = 0) {
  int first = -1, last = -1;
  // A line past the panel's end yields (-1, -1) rather than throwing.
  for (int x = 0; line < p.lines.size() && x < t65emu::kHeadDots; ++x)
    if (p.lines[line][x] > floor) {
      if (first < 0) first = x;
      last = x;
    }
  return {first, last};
}

// True when any dot from `from` to `to`, both included, is non-zero; false for a line past the
// panel.
bool AnyDotIn(const t65emu::Panel& p, size_t line, int from, int to) {
  for (int x = from; line < p.lines.size() && x <= to; ++x)
    if (p.lines[line][x]) return true;
  return false;
}

// Head dot of card column x.
int Dot(int x) { return kCr80HeadOffset + x - kImageableLeft; }
// Printhead line of card row y.
size_t Line(int y) { return static_cast<size_t>(y - kImageableTop); }

TEST(SpanList, RectanglesCrossingALine) {
  struct Case {
    const char* what;
    std::vector<AreaRect> areas;
    LONG x0, y;
    std::vector<std::pair<LONG, LONG>> spans;
  };
  // Spans are relative to x0 and end-exclusive, e.g. {100, 0, 200, 1200} at x0 2 gives {98, 198};
  // a rectangle starting left of x0 is clipped to 0, and rows y with top <= y < bottom cross the
  // line.
  const Case cases[] = {
      {"overlapping areas merge", {{0, 0, 50, 10}, {40, 0, 90, 10}}, 0, 0, {{0, 90}}},
      {"last line of the areas", {{0, 0, 50, 10}, {40, 0, 90, 10}}, 0, 9, {{0, 90}}},
      {"bottom is outside", {{0, 0, 50, 10}, {40, 0, 90, 10}}, 0, 10, {}},
      {"relative to the origin", {{100, 0, 200, 1200}}, 2, 5, {{98, 198}}},
      {"left of the origin starts at 0", {{1, 0, 30, 5}}, 2, 0, {{0, 28}}},
      {"right at the origin is outside", {{0, 0, 2, 5}}, 2, 0, {}},
      {"empty rectangles hold nothing", {{0, 0, 0, 0}, {50, 0, 50, 9}}, 0, 0, {}},
      {"sorted by start",
       {{300, 0, 310, 5}, {10, 0, 20, 5}, {100, 0, 120, 5}},
       0,
       1,
       {{10, 20}, {100, 120}, {300, 310}}},
      {"contained span", {{10, 0, 100, 5}, {20, 0, 30, 5}}, 0, 1, {{10, 100}}},
      {"coordinates past the line stay positive", {{0xFFFFFF00u, 0, 0xFFFFFFFFu, 5}}, 0, 1, {{0x7FFFFFFF, 0x7FFFFFFF}}},
  };
  for (const Case& c : cases) {
    // Unused rectangles stay all-zero, which the "empty rectangles" case shows hold nothing.
    AreaRect areas[kAreaCount] = {};
    std::copy(c.areas.begin(), c.areas.end(), areas);
    // One more than kAreaCount so the list always has room for its terminating entry.
    Span spans[kAreaCount + 1];
    const int n = MakeSpanList(areas, c.x0, c.y, spans);
    std::vector<std::pair<LONG, LONG>> got;
    for (int i = 0; i < n; ++i) got.emplace_back(spans[i].start, spans[i].end);
    EXPECT_EQ(got, c.spans) << c.what;
    // Spans end with a {0, 0} entry at index n.
    EXPECT_EQ(spans[n].start, 0) << c.what;
    EXPECT_EQ(spans[n].end, 0) << c.what;
  }
}

class PrintAreaTest : public RenderTest {
 protected:
  // One-sided card painted red everywhere; the decoded yellow panel.
  t65emu::Card PrintRed(settings::SettingsRecord& r) {
    TestDevice d = Open(r);
    EXPECT_NE(d.so, nullptr);
    if (!d.so) return {};
    EXPECT_TRUE(DrvStartDoc(d.so, const_cast<LPWSTR>(u"card"), 1));
    // The whole bitmap is filled so that any dot left bare was blanked by an area.
    EXPECT_TRUE(Page(d, [&] { Fill(d, 0, 0, d.so->sizlBitmap.cx, d.so->sizlBitmap.cy, kRed); }));
    EXPECT_TRUE(DrvEndDoc(d.so, 0));
    Close(d);
    auto s = Decoded();
    EXPECT_TRUE(HasCards(s, 1));
    return s.cards.empty() ? t65emu::Card{} : s.cards[0];
  }
  static void FrontAreas(settings::SettingsRecord& r, DWORD mode, DWORD use, std::vector<AreaRect> areas) {
    // Clears bits 14..29, the mode and use bits of both sides, so only the front's new mode and
    // use remain.
    r.priv.DEVICE_JobFlags = (r.priv.DEVICE_JobFlags & ~0x3FFFC000u) | mode | use;
    std::copy(areas.begin(), areas.end(), r.priv.OVERLAY_Front_Areas);
  }
};

TEST_F(PrintAreaTest, InsideOnlyPrintsOnlyTheArea) {
  auto r = Settings();
  FrontAreas(r, settings::kOverlayDefinedAreas, kPrintOnly, {{100, 0, 200, 1200}});
  const t65emu::Card card = PrintRed(r);
  const t65emu::Panel* yellow = FindPanel(card, 0, '0');
  ASSERT_NE(yellow, nullptr);
  // The panel spans the card's height, so the areas, not a short image, limit the print.
  ASSERT_GT(yellow->lines.size(), 1000u);
  for (size_t line : {size_t{0}, size_t{500}, yellow->lines.size() - 1})
    EXPECT_EQ(DotsOf(*yellow, line), std::make_pair(Dot(100), Dot(199))) << "line " << line;
}

TEST_F(PrintAreaTest, OutsideOnlyLeavesTheAreasEmpty) {
  // The omit choices are outside-only with their preset in area 1: here the
  // stripe of a CR-80 card, and a second, small area.
  auto r = Settings();
  // Area 1 is the stripe preset; the second area shows that every area is left out, not only the
  // preset.
  FrontAreas(r, settings::kOverlayOmitMagStripe, kPrintOnly, {{412, 0, 607, 1012}, {20, 100, 40, 110}});
  const t65emu::Card card = PrintRed(r);
  const t65emu::Panel* yellow = FindPanel(card, 0, '0');
  ASSERT_NE(yellow, nullptr);
  for (size_t line : {Line(100), Line(109)}) {
    EXPECT_FALSE(AnyDotIn(*yellow, line, Dot(20), Dot(39))) << line;
    EXPECT_TRUE(AnyDotIn(*yellow, line, Dot(19), Dot(19))) << line;
    EXPECT_TRUE(AnyDotIn(*yellow, line, Dot(40), Dot(40))) << line;
  }
  // Row 110 is the area's bottom edge and prints again.
  EXPECT_TRUE(AnyDotIn(*yellow, Line(110), Dot(20), Dot(39)));
  for (size_t line : {Line(2), Line(500)}) {
    // The stripe's columns 412..606 stay empty; column 411 next to them is printed.
    EXPECT_FALSE(AnyDotIn(*yellow, line, Dot(412), Dot(606))) << line;
    EXPECT_TRUE(AnyDotIn(*yellow, line, Dot(411), Dot(411))) << line;
  }
}

TEST_F(PrintAreaTest, NothingIsBlankedWithoutARestrictingMode) {
  struct Case {
    const char* what;
    DWORD mode, use;
  };
  for (const Case& c :
       {Case{"whole card", settings::kOverlayFullCard | settings::kOverlayDefinedAreas, kPrintOnly},
        Case{"areas for the overlay only", settings::kOverlayDefinedAreas, settings::kAreaForOverlayOnly},
        Case{"no mode bit", 0, kPrintOnly}}) {
    SCOPED_TRACE(c.what);
    auto r = Settings();
    FrontAreas(r, c.mode, c.use, {{100, 0, 200, 1200}});
    const t65emu::Card card = PrintRed(r);
    const t65emu::Panel* yellow = FindPanel(card, 0, '0');
    ASSERT_NE(yellow, nullptr);
    EXPECT_EQ(DotsOf(*yellow, 10), std::make_pair(Dot(kImageableLeft), Dot(kImageableLeft) + kImageableWidth - 1));
    // Reset so the next case decodes only its own card.
    jobcapture::Reset();
  }
}

TEST_F(PrintAreaTest, BlankedPixelsLoseTheirResinMark) {
  auto r = Settings();
  // The area covers the full width in rows 0..99, so row 50 is blanked and row 200 is not.
  FrontAreas(r, settings::kOverlayUndefinedAreas, kPrintOnly, {{0, 0, 700, 100}});
  TestDevice d = Open(r);
  ASSERT_NE(d.so, nullptr);
  ASSERT_TRUE(DrvStartDoc(d.so, const_cast<LPWSTR>(u"card"), 1));
  // Resin marks in rows 50 (inside the area) and 200 (outside).
  ASSERT_TRUE(Page(d, [&] {
    Fill(d, 10, 50, 20, 51, kResinWhite);
    Fill(d, 10, 200, 20, 201, kResinWhite);
  }));
  ASSERT_TRUE(DrvEndDoc(d.so, 0));
  Close(d);
  auto s = Decoded();
  ASSERT_TRUE(HasCards(s, 1));
  const t65emu::Panel* k = FindPanel(s.cards[0], 0, '3');
  ASSERT_NE(k, nullptr);
  // The resin panel ends at row 200, its last marked row.
  ASSERT_EQ(k->lines.size(), 201u) << "nothing before row 200";
  // Level 1 only warms the head; it transfers no resin.
  EXPECT_EQ(DotsOf(*k, 50, 1), std::make_pair(-1, -1));
  // Here line and dot follow card row and column directly from kCr80HeadOffset, without the shift
  // Dot and Line apply.
  EXPECT_EQ(DotsOf(*k, 200, 1), std::make_pair(kCr80HeadOffset + 10, kCr80HeadOffset + 19));
}

TEST_F(PrintAreaTest, TheBackPageUsesTheBackAreas) {
  auto r = Settings();
  SetDuplex(r);
  // Front whole card; back printed only inside its area.
  r.priv.DEVICE_JobFlags = (r.priv.DEVICE_JobFlags & ~0x3FFFC000u) | settings::kOverlayFullCard | kPrintAndOverlay |
                           (settings::kOverlayDefinedAreas << 8) | (kPrintOnly << 8);
  r.priv.OVERLAY_Back_Areas[0] = {300, 0, 400, 1200};
  r.priv.OVERLAY_Front_Areas[0] = {100, 0, 200, 1200};
  TestDevice d = Open(r);
  ASSERT_NE(d.so, nullptr);
  const LONG w = d.so->sizlBitmap.cx, h = d.so->sizlBitmap.cy;
  ASSERT_TRUE(DrvStartDoc(d.so, const_cast<LPWSTR>(u"card"), 1));
  for (int page = 0; page < 2; ++page) ASSERT_TRUE(Page(d, [&] { Fill(d, 0, 0, w, h, kRed); }));
  ASSERT_TRUE(DrvEndDoc(d.so, 0));
  Close(d);
  auto s = Decoded();
  ASSERT_TRUE(HasCards(s, 1));
  const t65emu::Panel* front = FindPanel(s.cards[0], 0, '0');
  const t65emu::Panel* back = FindPanel(s.cards[0], 1, '0');
  ASSERT_NE(front, nullptr);
  ASSERT_NE(back, nullptr);
  // The whole-card front prints every column of the bitmap, starting at kCr80HeadOffset.
  EXPECT_EQ(DotsOf(*front, 10), std::make_pair(kCr80HeadOffset, kCr80HeadOffset + int(w) - 1));
  // The back follows its own area, 300..399, and ignores the front's 100..199.
  EXPECT_EQ(DotsOf(*back, 10), std::make_pair(Dot(300), Dot(399)));
}

// One rectangle "for print and overlay": the printed image and the overlay
// stop at the same dots and lines of the card.
TEST_F(PrintAreaTest, PrintAndOverlayAreasLineUp) {
  auto r = Settings();
  FrontAreas(r, settings::kOverlayDefinedAreas, kPrintAndOverlay, {{100, 40, 200, 60}});
  const t65emu::Card card = PrintRed(r);
  const t65emu::Panel* yellow = FindPanel(card, 0, '0');
  const t65emu::Panel* overlay = FindPanel(card, 0, '4');
  ASSERT_NE(yellow, nullptr);
  ASSERT_NE(overlay, nullptr);
  // Line(60) is 58 lines, so the yellow panel stops after row 59.
  EXPECT_EQ(yellow->lines.size(), Line(60)) << "printing ends with the area";
  // Rows 39 and 60, just outside the area, get no overlay.
  for (size_t line : {Line(39), Line(60)}) EXPECT_EQ(DotsOf(*overlay, line), std::make_pair(-1, -1)) << line;
  for (size_t line : {Line(40), Line(59)}) {
    EXPECT_EQ(DotsOf(*yellow, line), std::make_pair(Dot(100), Dot(199))) << line;
    EXPECT_EQ(DotsOf(*overlay, line), std::make_pair(Dot(100), Dot(199))) << line;
  }
  // Rows above the area are sent but left blank.
  EXPECT_EQ(DotsOf(*yellow, Line(39)), std::make_pair(-1, -1));
}

}  // namespace
}  // namespace t65::test
