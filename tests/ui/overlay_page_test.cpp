// The Overlay / Print Area page driven as a person drives it: the chip,
// stripe and signature presets leave the printed overlay open exactly where
// they lie, the visual-security marker, Delete of the only area, and the
// UV-protection question on Apply with each of its answers.
#include <gtest/gtest.h>

#include <string>

#include "settings/fields.h"
#include "tests/support/processes.h"
#include "tests/ui/area_page_fixture.h"
#include "ui/resources/ids.h"

namespace t65::test {
namespace {

using settings::AreaRect;
using settings::SettingsRecord;

// Presets on the right of the card are written as kW minus an offset. For example, the smart chip
// spans columns 637-343=294 to 637-213=424.
constexpr LONG kW = 637, kL = 1014;  // a CR-80 card at 300 dpi (540 by 859 tenths of a millimetre), in dots
// Front overlay modes of DEVICE_JobFlags. The tests read them through the mask 0x3Fu << 14, so the
// field is the six bits 14..19. Zero under that mask is what Full Card leaves after a delete.
constexpr DWORD kFrontFullCard = 1u << 14, kFrontDefined = 1u << 15, kFrontUndefined = 1u << 16;

// Each test opens the page through the fixture's Open, giving it the overlay area list's id and a
// callback that edits the starting record first.
class OverlayPageTest : public AreaPageFixture {
 protected:
  template <typename Change>
  void OpenOverlay(Change change) {
    Open(IDC_OVERLAY_AREA_LIST, change);
  }
};

// Compares the four edges one by one. Against AreaRect{} it checks that an area slot was cleared.
bool Same(const AreaRect& a, const AreaRect& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// A stray area is planted in slot 2 before each preset is chosen. After Accept, only slot 0 may
// hold the preset and slots 1..4 must be empty, so a preset replaces the whole list.
TEST_F(OverlayPageTest, PresetsLeaveTheOverlayOpenWhereTheyLie) {
  struct {
    int item;
    AreaRect area;
  } const presets[] = {
      {3, {kW - 343, 106, kW - 213, 260}},  // smart chip
      {4, {412, 0, 607, kL}},               // magnetic stripe
      {5, {kW - 354, 0, kW - 225, kL}},     // signature
  };
  // Both orientations expect the same rectangle, so each preset is given in the card's own columns
  // and rows whichever way the page is turned.
  for (short orientation : {DMORIENT_PORTRAIT, DMORIENT_LANDSCAPE})
    for (const auto& preset : presets) {
      SCOPED_TRACE(std::string(orientation == DMORIENT_PORTRAIT ? "portrait" : "landscape") + ", item " +
                   std::to_string(preset.item));
      page_ = nullptr;
      OpenOverlay([&](SettingsRecord& r) {
        r.dm.dmOrientation = orientation;
        // Placed in a later slot so the check that slots 1..4 are empty proves the preset cleared
        // it.
        r.priv.OVERLAY_Front_Areas[2] = AreaRect{10, 10, 100, 100};
      });
      ASSERT_TRUE(automation::Choose(page_, IDC_OVERLAY_AREA_LIST, preset.item));
      // A preset's area is fixed: its size fields and Delete are disabled.
      EXPECT_FALSE(Enabled(IDC_AREA_WIDTH));
      EXPECT_FALSE(Enabled(IDC_AREA_DELETE));
      const SettingsRecord r = Accept();
      EXPECT_TRUE(Same(r.priv.OVERLAY_Front_Areas[0], preset.area));
      for (int i = 1; i < 5; ++i) EXPECT_TRUE(Same(r.priv.OVERLAY_Front_Areas[i], AreaRect{})) << i;

      const t65emu::DecodedStream s = PrintBlackFront(r);
      ASSERT_FALSE(s.cards.empty());
      const t65emu::Panel* overlay = nullptr;
      // The panel coded '4' is the overlay. If several share that code, the last one is kept.
      for (const t65emu::Panel& p : s.cards[0].sides[0].panels)
        if (p.code == '4') overlay = &p;
      ASSERT_NE(overlay, nullptr);
      // A dot inside the preset must be left open and every other dot laid. wrong counts dots
      // where inside equals laid. For the stripe, column 500 at row 10 is inside, so a laid dot
      // there adds one. open > 0 shows the preset opened anything at all.
      int wrong = 0, open = 0;
      // The imageable part of the card: columns 2..635, rows 2..1012.
      for (size_t line = 0; line < overlay->lines.size(); ++line)
        for (int col = 2; col < 636; ++col) {
          // Stream lines and card columns are mapped through the fixture's CardRow and HeadDot
          // before comparing with the area in card dots.
          const int row = CardRow(line);
          const bool inside = col >= LONG(preset.area.left) && col < LONG(preset.area.right) &&
                              row >= LONG(preset.area.top) && row < LONG(preset.area.bottom);
          const bool laid = overlay->lines[line][HeadDot(col)] != 0;
          wrong += inside == laid;
          open += !laid;
        }
      EXPECT_EQ(wrong, 0);
      EXPECT_GT(open, 0);
    }
}

// Marker choice 1 hands the whole side to the marker. The area list and print-only are disabled,
// and the area becomes a 249 by 319 block at the top right, columns 388..637.
TEST_F(OverlayPageTest, MarkerInACornerOverlaysEverythingElse) {
  OpenOverlay([](SettingsRecord& r) { r.dm.dmOrientation = DMORIENT_LANDSCAPE; });
  ASSERT_TRUE(automation::Choose(page_, IDC_OVERLAY_MARKER, 1));
  EXPECT_FALSE(Enabled(IDC_OVERLAY_AREA_LIST));
  EXPECT_FALSE(Enabled(IDC_OVERLAY_PRINT_ONLY));
  EXPECT_TRUE(Enabled(IDC_OVERLAY_PRISMEL));
  EXPECT_EQ(automation::CheckState(page_, IDC_OVERLAY_OPTICLAD), BST_CHECKED);
  const SettingsRecord& r = Accept();
  EXPECT_TRUE(Same(r.priv.OVERLAY_Front_Areas[0], AreaRect{kW - 249, 0, kW, 319}));
  // The front's overlay mode must be kFrontUndefined alone among the six mode bits.
  EXPECT_EQ(r.priv.DEVICE_JobFlags & (0x3Fu << 14), kFrontUndefined);
  // Of ExtFlags bits 4..9, only bits 5 and 6 may be set.
  EXPECT_EQ(r.priv.DEVICE_ExtFlags & (0x3Fu << 4), (1u << 5) | (1u << 6));
}

TEST_F(OverlayPageTest, DeletingTheOnlyAreaReturnsTheSideToFullCard) {
  OpenOverlay([](SettingsRecord& r) {
    // The six mode bits are cleared before Defined is set, so no other mode lingers alongside it.
    r.priv.DEVICE_JobFlags = (r.priv.DEVICE_JobFlags & ~(0x3Fu << 14)) | kFrontDefined;
    r.priv.OVERLAY_Front_Areas[0] = AreaRect{100, 100, 300, 300};
  });
  EXPECT_EQ(automation::Text(page_, IDC_OVERLAY_AREA_LIST), u"Defined Area(s)");
  ASSERT_TRUE(automation::Click(page_, IDC_AREA_DELETE));
  EXPECT_EQ(automation::Text(page_, IDC_OVERLAY_AREA_LIST), u"Full Card");
  const SettingsRecord& r = Accept();
  EXPECT_EQ(r.priv.DEVICE_JobFlags & (0x3Fu << 14), 0u);
  EXPECT_TRUE(Same(r.priv.OVERLAY_Front_Areas[0], AreaRect{}));
}

// The front printed without overlay on a YMCKO ribbon: Apply asks.
TEST_F(OverlayPageTest, UvQuestionAnswersLeadToTheirOutcomes) {
  // Sets the front to Full Card, which the print-only click then changes to the state Apply asks
  // about.
  const auto printOnly = [](SettingsRecord& r) {
    r.priv.DEVICE_JobFlags = (r.priv.DEVICE_JobFlags & ~(0x3Fu << 14)) | kFrontFullCard;
  };
  // Presses the sheet's OK and waits up to 10000 ms for a Document Properties window other than
  // the sheet. A null result means no question came.
  const auto ask = [&]() -> HWND {
    EXPECT_TRUE(automation::Click(sheet_, IDOK));
    return automation::WaitForWindow(u"Document Properties", 10000, {sheet_});
  };

  OpenOverlay(printOnly);
  ASSERT_TRUE(automation::Click(page_, IDC_OVERLAY_PRINT_ONLY));
  HWND question = ask();
  ASSERT_NE(question, nullptr);
  ASSERT_TRUE(automation::Click(question, 4));  // No: the page again
  ASSERT_TRUE(automation::WaitUntilGone(question));
  // After No the sheet stays open and the overlay page is current again within ten seconds.
  EXPECT_TRUE(WaitFor([&] { return automation::CurrentPage(sheet_) == page_; }, std::chrono::seconds(10)));
  question = ask();
  ASSERT_NE(question, nullptr);
  ASSERT_TRUE(automation::Close(question));  // closed: the sheet goes without the record
  SheetResult();
  // Closing the question ends the sheet without writing the record, so the output's dmSize stays
  // 0.
  EXPECT_EQ(Output().dm.dmSize, 0) << "the record was written";

  page_ = nullptr;
  OpenOverlay(printOnly);
  ASSERT_TRUE(automation::Click(page_, IDC_OVERLAY_PRINT_ONLY));
  question = ask();
  ASSERT_NE(question, nullptr);
  ASSERT_TRUE(automation::Click(question, IDOK));  // Yes: printed as chosen
  EXPECT_EQ(SheetResult(), IDOK);
  // Yes sets the two-bit field at bit 20 to 1.
  EXPECT_EQ(Output().priv.DEVICE_JobFlags & (3u << 20), 1u << 20);

  // A laminated front needs no overlay: no question.
  page_ = nullptr;
  OpenOverlay([&](SettingsRecord& r) {
    printOnly(r);
    // The start already has the field at 1 and lamination on side 1. OK then finishes at once with
    // IDOK and no question window.
    r.priv.DEVICE_JobFlags = (r.priv.DEVICE_JobFlags & ~(3u << 20)) | (1u << 20);
    r.priv.LAMINATION_Side = 1;
  });
  EXPECT_TRUE(automation::Click(sheet_, IDOK));
  EXPECT_EQ(SheetResult(), IDOK);
  EXPECT_EQ(Output().priv.DEVICE_JobFlags & (3u << 20), 1u << 20);
}

}  // namespace
}  // namespace t65::test
