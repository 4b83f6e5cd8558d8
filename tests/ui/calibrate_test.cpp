// The Calibrate page driven as a user drives it: the offset fields typed and
// spun, the offsets reaching the printed card, the card picture following
// the rotation, and the warning before the printer's settings.
#include <gtest/gtest.h>

#include <thread>

#include "settings/fields.h"
#include "tests/ui/printed_card.h"
#include "tests/ui/sheet_fixture.h"
#include "ui/resources/ids.h"

namespace t65::test {
namespace {

class CalibrateTest : public SheetFixture {};

// Typed key by key: text that is no whole number from -100 to 100 gives way
// to the number stored last; a lone "-" waits for its digits.
TEST_F(CalibrateTest, OffsetsTypedAndSpunStayWithinTheirRange) {
  OpenPage(Defaults(), u"Calibrate");
  struct {
    const char16_t* typed;
    const char16_t* shown;
  } const cases[] = {{u"-1", u"-1"}, {u"150", u"15"}, {u"-", u"-"}, {u"12x", u"12"}, {u"-100", u"-100"}};
  for (const auto& c : cases) {
    automation::Type(page_, IDC_CALIBRATE_VERTICAL, c.typed);
    EXPECT_EQ(automation::Text(page_, IDC_CALIBRATE_VERTICAL), c.shown) << std::u16string(c.typed).size();
  }
  ASSERT_TRUE(automation::Spin(page_, IDC_CALIBRATE_VERTICAL_SPIN, 2));
  EXPECT_EQ(automation::Text(page_, IDC_CALIBRATE_VERTICAL), u"-98");
  // The horizontal spinner's right arrow, towards "-H", decreases.
  ASSERT_TRUE(automation::Spin(page_, IDC_CALIBRATE_HORIZONTAL_SPIN, 3));
  EXPECT_EQ(automation::Text(page_, IDC_CALIBRATE_HORIZONTAL), u"-3");

  const settings::SettingsRecord r = Accept();
  EXPECT_EQ(r.priv.CALIBRATE_Vertical, -98);
  EXPECT_EQ(r.priv.CALIBRATE_Horizontal, -3);
}

// The horizontal offset moves every panel along the card; the vertical one
// moves the image across the head.
TEST_F(CalibrateTest, OffsetsMoveThePrintedImage) {
  const settings::SettingsRecord before = Defaults();
  OpenPage(before, u"Calibrate");
  ASSERT_TRUE(automation::Type(page_, IDC_CALIBRATE_HORIZONTAL, u"5"));
  ASSERT_TRUE(automation::Type(page_, IDC_CALIBRATE_VERTICAL, u"8"));
  const settings::SettingsRecord after = Accept();

  const std::string front = R"({"rectangles": [{"x": 0, "y": 0, "width": 60, "height": 60, "colour": "#C00000"}]})";
  const t65emu::DecodedStream was = PrintedCard(before, front), is = PrintedCard(after, front);
  ASSERT_TRUE(was.ok() && is.ok());
  const t65emu::Panel *old = PrintedPanel(was, 0, '1'), *now = PrintedPanel(is, 0, '1');
  ASSERT_TRUE(old && now);
  EXPECT_EQ(now->offset - old->offset, -2 * 5);
  // The first dot of the rectangle on its first line.
  auto firstDot = [](const t65emu::Panel* p) {
    for (const t65emu::DotLine& line : p->lines)
      for (int dot = 0; dot < t65emu::kHeadDots; ++dot)
        if (line[dot]) return dot;
    return -1;
  };
  EXPECT_EQ(firstDot(now) - firstDot(old), 8);
}

// Pixels of the card picture, as the page shows it, in the header band's
// blue: in the upper and in the lower half of the picture.
std::pair<int, int> BlueHalves(HWND page) {
  automation::Picture picture;
  EXPECT_TRUE(automation::Draw(page, &picture));
  RECT r;
  GetWindowRect(GetDlgItem(page, IDC_CALIBRATE_PICTURE), &r);
  POINT corner{r.left, r.top};
  ScreenToClient(page, &corner);
  const int x0 = picture.client.x + corner.x, y0 = picture.client.y + corner.y;
  const int height = r.bottom - r.top;
  int upper = 0, lower = 0;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < r.right - r.left; ++x)
      if (picture.At(x0 + x, y0 + y) == RGB(30, 80, 160)) (y < height / 2 ? upper : lower)++;
  return {upper, lower};
}

TEST_F(CalibrateTest, CardPictureFollowsTheFrontsRotation) {
  OpenPage(Defaults(), u"Calibrate");
  auto [upper, lower] = BlueHalves(page_);
  EXPECT_GT(upper, 100);
  EXPECT_EQ(lower, 0);
  ASSERT_TRUE(automation::Click(ShowPage(sheet_, PageIndex(sheet_, u"Device Options")), IDC_OPTIONS_ROTATE_FRONT));
  page_ = ShowPage(sheet_, PageIndex(sheet_, u"Calibrate"));
  std::tie(upper, lower) = BlueHalves(page_);
  EXPECT_EQ(upper, 0);
  EXPECT_GT(lower, 100);
  EXPECT_TRUE(automation::Click(sheet_, IDCANCEL));
}

// Settings shows its warning first; only OK goes on to the toolbox (the
// fixture ends the toolboxes started).
TEST_F(CalibrateTest, SettingsWarnsFirst) {
  OpenPage(Defaults(), u"Calibrate");
  automation::ClearLog();
  for (bool ok : {false, true}) {
    std::thread answer([&] {
      HWND warning = automation::WaitForWindow(u"Settings", 10000, {sheet_});
      ASSERT_NE(warning, nullptr);
      EXPECT_EQ(automation::Text(warning, IDC_SETTINGS_ATTENTION), u"ATTENTION!");
      EXPECT_TRUE(ok ? automation::Click(warning, IDOK) : automation::Close(warning));
      EXPECT_TRUE(automation::WaitUntilGone(warning));
    });
    EXPECT_TRUE(automation::Click(page_, IDC_CALIBRATE_SETTINGS));
    answer.join();
  }
  ASSERT_TRUE(automation::Click(page_, IDC_CALIBRATE_SENSORS));
  for (const automation::LogEntry& e : automation::Log())
    EXPECT_NE(e.kind, automation::LogEntry::MessageBoxAnswered) << automation::Describe(e);
  EXPECT_TRUE(automation::Click(sheet_, IDCANCEL));
}

}  // namespace
}  // namespace t65::test
