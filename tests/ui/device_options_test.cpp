// The Device Options page driven as a user drives it: the enabling rules of
// each ribbon and option, what the options write, and the ribbon list drawn
// in its panel colours.
#include <gtest/gtest.h>

#include "settings/fields.h"
#include "tests/ui/sheet_fixture.h"
#include "ui/resources/ids.h"

namespace t65::test {
namespace {

class DeviceOptionsTest : public SheetFixture {
 protected:
  // The sheet on the defaults with `change` applied.
  void Open(void (*change)(settings::SettingsRecord&) = nullptr) {
    settings::SettingsRecord r = Defaults();
    if (change) change(r);
    OpenPage(r, u"Device Options");
  }
  int Check(int id) { return automation::CheckState(page_, id); }
};

void TwoSided(settings::SettingsRecord& r) { r.dm.dmDuplex = DMDUP_VERTICAL; }

// With a two-sided job, split off and printing enabled.
TEST_F(DeviceOptionsTest, EachRibbonEnablesItsOptions) {
  Open(TwoSided);
  struct {
    int ribbon;
    bool colourMatching, resinDither, split;
  } const cases[] = {
      {0, true, false, true},  {1, true, false, true},  {3, false, true, false}, {4, false, true, false},
      {5, false, true, false}, {6, false, true, false}, {7, false, true, false}, {8, false, false, false},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(automation::Choose(page_, IDC_OPTIONS_RIBBON, c.ribbon));
    EXPECT_EQ(Enabled(IDC_OPTIONS_COLOR_MATCHING), c.colourMatching) << "ribbon " << c.ribbon;
    EXPECT_EQ(Enabled(IDC_OPTIONS_RESIN_DITHER), c.resinDither) << "ribbon " << c.ribbon;
    EXPECT_EQ(Enabled(IDC_OPTIONS_SPLIT), c.split) << "ribbon " << c.ribbon;
  }
  // YMCKO: resin dither follows split.
  ASSERT_TRUE(automation::Choose(page_, IDC_OPTIONS_RIBBON, 0));
  ASSERT_TRUE(automation::Click(page_, IDC_OPTIONS_SPLIT));
  EXPECT_TRUE(Enabled(IDC_OPTIONS_RESIN_DITHER));
  EXPECT_TRUE(automation::Click(sheet_, IDCANCEL));
}

TEST_F(DeviceOptionsTest, YmckokTurnsBothSidesAndSplitOnAndTheNextRibbonSplitOff) {
  Open([](settings::SettingsRecord& r) { settings::Set(r.priv, settings::DEVICE_BacksideOnly, true); });
  EXPECT_EQ(Check(IDC_OPTIONS_BACK_ONLY), BST_CHECKED);
  ASSERT_TRUE(automation::Choose(page_, IDC_OPTIONS_RIBBON, 2));
  EXPECT_EQ(Check(IDC_OPTIONS_BOTH_SIDES), BST_CHECKED);
  EXPECT_EQ(Check(IDC_OPTIONS_SPLIT), BST_CHECKED);
  EXPECT_EQ(Check(IDC_OPTIONS_BACK_ONLY), BST_UNCHECKED);
  EXPECT_TRUE(Enabled(IDC_OPTIONS_RESIN_DITHER));
  ASSERT_TRUE(automation::Choose(page_, IDC_OPTIONS_RIBBON, 0));
  EXPECT_EQ(Check(IDC_OPTIONS_SPLIT), BST_UNCHECKED);
  EXPECT_EQ(Check(IDC_OPTIONS_BOTH_SIDES), BST_CHECKED);
  const settings::SettingsRecord& r = Accept();
  EXPECT_EQ(r.priv.DEVICE_Ribbon, 0);
  EXPECT_EQ(r.dm.dmDuplex, DMDUP_VERTICAL);
  EXPECT_FALSE(settings::Get(r.priv, settings::DEVICE_SplitRibbon));
  EXPECT_FALSE(settings::Get(r.priv, settings::DEVICE_BacksideOnly));
}

TEST_F(DeviceOptionsTest, DisablePrintingMakesTheJobOneSidedAndLocksTheSides) {
  Open(TwoSided);
  ASSERT_TRUE(automation::Choose(page_, IDC_OPTIONS_RIBBON, 2));  // split on
  ASSERT_TRUE(automation::Click(page_, IDC_OPTIONS_DISABLE_PRINTING));
  EXPECT_EQ(Check(IDC_OPTIONS_BOTH_SIDES), BST_UNCHECKED);
  EXPECT_EQ(Check(IDC_OPTIONS_SPLIT), BST_UNCHECKED);
  for (int id : {IDC_OPTIONS_BOTH_SIDES, IDC_OPTIONS_BACK_ONLY, IDC_OPTIONS_RIBBON, IDC_OPTIONS_SPLIT,
                 IDC_OPTIONS_COLOR_MATCHING, IDC_OPTIONS_ROTATE_FRONT})
    EXPECT_FALSE(Enabled(id)) << id;
  ASSERT_TRUE(automation::Click(page_, IDC_OPTIONS_DISABLE_PRINTING));
  for (int id : {IDC_OPTIONS_BOTH_SIDES, IDC_OPTIONS_BACK_ONLY, IDC_OPTIONS_RIBBON}) EXPECT_TRUE(Enabled(id)) << id;
  EXPECT_TRUE(automation::Click(sheet_, IDCANCEL));
}

// Unchecking both sides also clears the back image on the front; back side
// only clears split and the back image on the front; without split the back
// gets its overlay again each time the page is shown.
TEST_F(DeviceOptionsTest, SideOptionsClearWhatNoLongerApplies) {
  Open([](settings::SettingsRecord& r) {
    TwoSided(r);
    settings::Set(r.priv, settings::DEVICE_BackOnFront, true);
    settings::Set(r.priv, settings::DEVICE_OverlayBack, false);
  });
  EXPECT_EQ(Check(IDC_OPTIONS_BACK_ON_FRONT), BST_CHECKED);
  ASSERT_TRUE(automation::Click(page_, IDC_OPTIONS_BOTH_SIDES));
  EXPECT_EQ(Check(IDC_OPTIONS_BACK_ON_FRONT), BST_UNCHECKED);
  ASSERT_TRUE(automation::Click(page_, IDC_OPTIONS_BOTH_SIDES));
  ASSERT_TRUE(automation::Click(page_, IDC_OPTIONS_SPLIT));
  ASSERT_TRUE(automation::Click(page_, IDC_OPTIONS_BACK_ON_FRONT));
  ASSERT_TRUE(automation::Click(page_, IDC_OPTIONS_BACK_ONLY));
  EXPECT_EQ(Check(IDC_OPTIONS_SPLIT), BST_UNCHECKED);
  EXPECT_EQ(Check(IDC_OPTIONS_BACK_ON_FRONT), BST_UNCHECKED);
  EXPECT_EQ(Check(IDC_OPTIONS_BOTH_SIDES), BST_UNCHECKED);
  ASSERT_TRUE(automation::Click(page_, IDC_OPTIONS_ROTATE_BACK));
  const settings::SettingsRecord& r = Accept();
  EXPECT_TRUE(settings::Get(r.priv, settings::DEVICE_BacksideOnly));
  EXPECT_TRUE(settings::Get(r.priv, settings::DEVICE_RotateBack));
  EXPECT_TRUE(settings::Get(r.priv, settings::DEVICE_OverlayBack));
  EXPECT_EQ(r.dm.dmDuplex, DMDUP_SIMPLEX);
}

// The ribbon in the selection field: one cell per panel letter in its panel
// colour, then the rest of the name; "Colored Resin" has no panel letters.
TEST_F(DeviceOptionsTest, RibbonListDrawsPanelLettersInTheirColours) {
  Open();
  auto coloursInField = [&] {
    automation::Picture picture;
    EXPECT_TRUE(automation::Draw(page_, &picture));
    HWND combo = GetDlgItem(page_, IDC_OPTIONS_RIBBON);
    RECT r;
    GetWindowRect(combo, &r);
    POINT corner{r.left, r.top};
    ScreenToClient(page_, &corner);
    std::vector<COLORREF> seen;
    // The middle of the selection field (the window also spans the list).
    const int field = static_cast<int>(SendMessageW(combo, CB_GETITEMHEIGHT, static_cast<WPARAM>(-1), 0));
    const int y = picture.client.y + corner.y + (field + 4) / 2;
    for (int x = picture.client.x + corner.x; x < picture.client.x + corner.x + (r.right - r.left) / 2; ++x)
      if (seen.empty() || seen.back() != picture.At(x, y)) seen.push_back(picture.At(x, y));
    return seen;
  };
  auto has = [](const std::vector<COLORREF>& seen, COLORREF c) {
    return std::find(seen.begin(), seen.end(), c) != seen.end();
  };
  std::vector<COLORREF> ymcko = coloursInField();
  for (COLORREF c : {RGB(255, 255, 0), RGB(255, 0, 255), RGB(0, 255, 255), RGB(128, 128, 128)})
    EXPECT_TRUE(has(ymcko, c)) << std::hex << c;
  // Yellow comes before magenta, magenta before cyan.
  auto at = [&](COLORREF c) { return std::find(ymcko.begin(), ymcko.end(), c) - ymcko.begin(); };
  EXPECT_LT(at(RGB(255, 255, 0)), at(RGB(255, 0, 255)));
  EXPECT_LT(at(RGB(255, 0, 255)), at(RGB(0, 255, 255)));
  ASSERT_TRUE(automation::Choose(page_, IDC_OPTIONS_RIBBON, 5));
  std::vector<COLORREF> plain = coloursInField();
  for (COLORREF c : {RGB(255, 255, 0), RGB(255, 0, 255), RGB(0, 255, 255)})
    EXPECT_FALSE(has(plain, c)) << std::hex << c;
  EXPECT_TRUE(automation::Click(sheet_, IDCANCEL));
}

// No printer answers on the port: the ribbon information is unavailable and
// the choice stays.
TEST_F(DeviceOptionsTest, AutoRibbonSelectWithoutAPrinterSaysTheInformationIsUnavailable) {
  Open();
  automation::ClearLog();
  ASSERT_TRUE(automation::Choose(page_, IDC_OPTIONS_RIBBON, 7));
  ASSERT_TRUE(automation::Click(page_, IDC_OPTIONS_AUTO_RIBBON));
  std::vector<std::u16string> texts;
  for (const automation::LogEntry& e : automation::Log())
    if (e.kind == automation::LogEntry::MessageBoxAnswered)
      for (const automation::ControlInfo& c : e.window.controls) texts.push_back(c.text);
  EXPECT_NE(std::find(texts.begin(), texts.end(),
                      u"The ribbon information is unavailable at this time.  View the troubleshooting section of "
                      u"the User's Guide for more information on how to resolve this issue."),
            texts.end());
  EXPECT_EQ(Accept().priv.DEVICE_Ribbon, 7);
}

}  // namespace
}  // namespace t65::test
