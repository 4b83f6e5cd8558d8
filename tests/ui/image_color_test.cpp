// The Image Color page driven as a user drives it: which rows each ribbon,
// side and colour matching choice enables, levels at the ribbon default
// shown resolved, Default, and the levels reaching the panel heats of the
// printed card.
#include <gtest/gtest.h>

#include "settings/fields.h"
#include "tests/ui/printed_card.h"
#include "tests/ui/sheet_fixture.h"
#include "ui/resources/ids.h"
#include "win/commctrl.h"

namespace t65::test {
namespace {

class ImageColorTest : public SheetFixture {
 protected:
  // The Device Options page changes what the Image Color page shows on its
  // next activation.
  HWND Options() { return ShowPage(sheet_, PageIndex(sheet_, u"Device Options")); }
  HWND Colour() { return page_ = ShowPage(sheet_, PageIndex(sheet_, u"Image Color")); }
  std::u16string Shown(int value) { return automation::Text(page_, value); }
};

constexpr int kColourRows[] = {IDC_COLOR_CONTRAST, IDC_COLOR_GAMMA, IDC_COLOR_YELLOW, IDC_COLOR_MAGENTA,
                               IDC_COLOR_CYAN};

TEST_F(ImageColorTest, RowsFollowTheRibbonTheSidesAndColourMatching) {
  OpenPage(Defaults(), u"Image Color");
  struct {
    const char* name;
    int ribbon;
    int colourMatching;
    bool bothSides, backOnly;
    bool colour, intensity, resinFront, resinBack, overlay;
  } const cases[] = {
      {"YMCKO two-sided, algebraic", 0, 1, true, false, true, true, true, true, true},
      {"YMCKO, system colour management", 0, 3, true, false, false, true, true, true, true},
      {"YMCKO one-sided", 0, 1, false, false, true, true, true, false, true},
      {"YMCKO back side only", 0, 1, false, true, true, true, false, true, true},
      {"K standard resin", 3, 1, false, false, false, false, true, false, false},
      {"BO, no heat class", 8, 1, true, false, false, true, false, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    HWND options = Options();
    ASSERT_TRUE(automation::Choose(options, IDC_OPTIONS_RIBBON, c.ribbon));
    for (auto [id, on] :
         {std::pair{IDC_OPTIONS_BOTH_SIDES, c.bothSides}, std::pair{IDC_OPTIONS_BACK_ONLY, c.backOnly}}) {
      if (automation::CheckState(options, id) != (on ? BST_CHECKED : BST_UNCHECKED)) {
        ASSERT_TRUE(automation::Click(options, id));
      }
    }
    // The colour matching list is disabled without colour; it keeps its value.
    automation::Choose(options, IDC_OPTIONS_COLOR_MATCHING, c.colourMatching);
    Colour();
    for (int id : kColourRows) EXPECT_EQ(Enabled(id), c.colour) << id;
    EXPECT_EQ(Enabled(IDC_COLOR_CONTRAST_LABEL), c.colour);
    EXPECT_EQ(Enabled(IDC_COLOR_INTENSITY), c.intensity);
    EXPECT_EQ(Enabled(IDC_COLOR_RESIN_FRONT), c.resinFront);
    EXPECT_EQ(Enabled(IDC_COLOR_RESIN_BACK_VALUE), c.resinBack);
    EXPECT_EQ(Enabled(IDC_COLOR_OVERLAY), c.overlay);
    EXPECT_TRUE(Enabled(IDC_COLOR_PERCENT_FIRST));
  }
  // Without a heat class the resin rows show 0.
  EXPECT_EQ(Shown(IDC_COLOR_RESIN_FRONT_VALUE), u"0");
  EXPECT_TRUE(automation::Click(sheet_, IDCANCEL));
}

// The ribbon defaults (255) are shown resolved and stay stored as defaults
// until a slider moves; Default restores them, and the resin heat of the
// ribbon's heat class only.
TEST_F(ImageColorTest, RibbonDefaultsAreShownResolvedAndDefaultRestoresThem) {
  settings::SettingsRecord r = Defaults();
  r.priv.DEVICE_ColorMatch = 1;
  OpenPage(r, u"Image Color");
  EXPECT_EQ(Shown(IDC_COLOR_CONTRAST_VALUE), u"0");
  EXPECT_EQ(Shown(IDC_COLOR_YELLOW_VALUE), u"32");
  EXPECT_EQ(Shown(IDC_COLOR_MAGENTA_VALUE), u"36");
  EXPECT_EQ(Shown(IDC_COLOR_CYAN_VALUE), u"42");
  EXPECT_EQ(SendDlgItemMessageW(page_, IDC_COLOR_CYAN, TBM_GETPOS, 0, 0), 42);
  ASSERT_TRUE(automation::Slide(page_, IDC_COLOR_MAGENTA, TB_THUMBPOSITION, -7));
  EXPECT_EQ(Shown(IDC_COLOR_MAGENTA_VALUE), u"-7");

  // K standard resin: heat class 0, shown 20 after Default.
  ASSERT_TRUE(automation::Choose(Options(), IDC_OPTIONS_RIBBON, 3));
  Colour();
  ASSERT_TRUE(automation::Slide(page_, IDC_COLOR_RESIN_FRONT, TB_THUMBPOSITION, 60));
  ASSERT_TRUE(automation::Click(page_, IDC_PAGE_DEFAULT));
  EXPECT_EQ(Shown(IDC_COLOR_RESIN_FRONT_VALUE), u"20");
  ASSERT_TRUE(automation::Slide(page_, IDC_COLOR_RESIN_FRONT, TB_PAGEDOWN));
  EXPECT_EQ(Shown(IDC_COLOR_RESIN_FRONT_VALUE), u"25");
  // YMCKO: heat class 2, its own value; its Default leaves class 0 alone.
  ASSERT_TRUE(automation::Choose(Options(), IDC_OPTIONS_RIBBON, 0));
  Colour();
  ASSERT_TRUE(automation::Slide(page_, IDC_COLOR_RESIN_FRONT, TB_THUMBPOSITION, 9));
  ASSERT_TRUE(automation::Click(page_, IDC_PAGE_DEFAULT));
  EXPECT_EQ(Shown(IDC_COLOR_RESIN_FRONT_VALUE), u"0");
  EXPECT_EQ(Shown(IDC_COLOR_MAGENTA_VALUE), u"36");

  const settings::SettingsRecord& out = Accept();
  EXPECT_EQ(out.priv.IMAGE_MagentaBalance, settings::kRibbonDefault);
  EXPECT_EQ(out.priv.IMAGE_Contrast, settings::kRibbonDefault);
  EXPECT_EQ(settings::KPanelHeatFront(out.priv, 0), 25);
  EXPECT_EQ(settings::KPanelHeatFront(out.priv, 2), 0);
}

// Intensity, resin heat and overlay heat moved on the page reach the heats
// of the panels in the card job stream by the amounts they were moved.
TEST_F(ImageColorTest, SlidersReachThePanelHeatsOfThePrintedCard) {
  const settings::SettingsRecord before = Defaults();
  OpenPage(before, u"Image Color");
  ASSERT_TRUE(automation::Slide(page_, IDC_COLOR_INTENSITY, TB_THUMBPOSITION, 10));
  ASSERT_TRUE(automation::Slide(page_, IDC_COLOR_RESIN_FRONT, TB_THUMBPOSITION, -12));
  ASSERT_TRUE(automation::Slide(page_, IDC_COLOR_OVERLAY, TB_LINEUP));
  const settings::SettingsRecord after = Accept();

  const std::string front = R"({"rectangles": [{"x": 40, "y": 40, "width": 200, "height": 100, "colour": "#C00000"}],)"
                            R"( "texts": [{"x": 40, "y": 200, "text": "Resin"}]})";
  const t65emu::DecodedStream was = PrintedCard(before, front), is = PrintedCard(after, front);
  ASSERT_TRUE(was.ok() && is.ok());
  struct {
    char panel;
    int moved;
  } const panels[] = {{'0', 10}, {'1', 10}, {'2', 10}, {'3', -12}, {'4', -1}};
  for (const auto& p : panels) {
    const t65emu::Panel *old = PrintedPanel(was, 0, p.panel), *now = PrintedPanel(is, 0, p.panel);
    ASSERT_TRUE(old && now) << p.panel;
    EXPECT_EQ(now->heat - old->heat, p.moved) << "panel " << p.panel;
  }
}

}  // namespace
}  // namespace t65::test
