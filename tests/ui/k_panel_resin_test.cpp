// The K Panel Resin page driven as a person drives it: an area drawn with the
// mouse lands in the record at the dots the page shows and the printed card
// has resin black only there; the ribbon rules that enable the page; the
// area fields, the Defined Area number and the default square.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "settings/fields.h"
#include "tests/ui/area_page_fixture.h"
#include "ui/resources/ids.h"

namespace t65::test {
namespace {

using settings::AreaRect;
using settings::SettingsRecord;

constexpr LONG kW = 637, kL = 1014;  // a CR-80 card at 300 dpi (540 by 859 tenths of a millimetre), in dots

std::u16string Inches(LONG dots) {
  const LONG t = (dots * 1000 + 150) / 300;
  std::string s =
      std::to_string(t / 1000) + "." + std::string(3 - std::to_string(t % 1000).size(), '0') + std::to_string(t % 1000);
  return std::u16string(s.begin(), s.end());
}

class KPanelResinTest : public AreaPageFixture {
 protected:
  template <typename Change>
  void OpenKPanel(Change change) {
    Open(IDC_KPANEL_FULL_CARD, change);
  }
  // Presses, moves in steps and releases the left button on the page.
  void Drag(POINT from, POINT to) {
    ASSERT_TRUE(automation::Press(page_, from.x, from.y));
    for (int step = 1; step <= 4; ++step)
      ASSERT_TRUE(automation::MoveTo(page_, from.x + (to.x - from.x) * step / 4, from.y + (to.y - from.y) * step / 4));
    ASSERT_TRUE(automation::Release(page_, to.x, to.y));
  }
};

void DefinedFront(SettingsRecord& r) { r.priv.DEVICE_JobFlags |= settings::kKPanelDefinedAreas; }

TEST_F(KPanelResinTest, AreaDrawnWithTheMouseIsWhereThePrintedCardHasResin) {
  for (short orientation : {DMORIENT_PORTRAIT, DMORIENT_LANDSCAPE}) {
    SCOPED_TRACE(orientation == DMORIENT_PORTRAIT ? "portrait" : "landscape");
    page_ = nullptr;
    OpenKPanel([&](SettingsRecord& r) {
      DefinedFront(r);
      r.dm.dmOrientation = orientation;
    });
    const bool portrait = orientation == DMORIENT_PORTRAIT;
    // One inch along the card's long side and half an inch across it (width
    // runs across the picture, height down it), at the origin.
    ASSERT_TRUE(automation::Type(page_, IDC_AREA_WIDTH, u"1.000"));
    ASSERT_TRUE(automation::Type(page_, IDC_AREA_HEIGHT, portrait ? u"1.500" : u"0.500"));
    const RECT card = CardOnPage();
    const double sx = (card.right - card.left) / double(portrait ? kW : kL);
    const double sy = (card.bottom - card.top) / double(portrait ? kL : kW);
    const LONG across = 300, down = portrait ? 450 : 150;  // dots
    RECT shown{card.left, card.bottom - LONG(std::lround(down * sy)), card.left + LONG(std::lround(across * sx)),
               card.bottom};

    // Move the area 20 pixels right and 25 up, then pull its top-right corner
    // 12 pixels further out.
    Drag({(shown.left + shown.right) / 2, (shown.top + shown.bottom) / 2},
         {(shown.left + shown.right) / 2 + 20, (shown.top + shown.bottom) / 2 - 25});
    // Where it is now, from what the fields show.
    const auto dots = [&](int id) {
      const std::u16string text = Text(id);
      return std::lround(std::stod(std::string(text.begin(), text.end())) * 300);
    };
    const LONG movedX = dots(IDC_AREA_X), movedY = dots(IDC_AREA_Y);
    shown = RECT{card.left + LONG(std::lround(movedX * sx)), card.bottom - LONG(std::lround((movedY + down) * sy)),
                 card.left + LONG(std::lround((movedX + across) * sx)), card.bottom - LONG(std::lround(movedY * sy))};
    Drag({shown.right, shown.top}, {shown.right + 12, shown.top - 12});

    const std::u16string width = Text(IDC_AREA_WIDTH), height = Text(IDC_AREA_HEIGHT), x = Text(IDC_AREA_X),
                         y = Text(IDC_AREA_Y);
    const SettingsRecord r = Accept();
    const AreaRect a = r.priv.KPANEL_Front_Areas[0];
    const LONG left = a.left, top = a.top, right = a.right, bottom = a.bottom;
    // The record holds what the fields showed.
    if (portrait) {
      EXPECT_EQ(x, Inches(left));
      EXPECT_EQ(y, Inches(kL - bottom));
      EXPECT_EQ(width, Inches(right - left));
      EXPECT_EQ(height, Inches(bottom - top));
    } else {
      EXPECT_EQ(x, Inches(top));
      EXPECT_EQ(y, Inches(left));
      EXPECT_EQ(width, Inches(bottom - top));
      EXPECT_EQ(height, Inches(right - left));
    }
    // Where the mouse put it, to a picture pixel.
    const double dotX = 1 / sx + 1, dotY = 1 / sy + 1;
    const LONG moved = portrait ? left : top, raised = portrait ? kL - bottom : left;
    EXPECT_NEAR(moved, 20 / sx, dotX);
    EXPECT_NEAR(raised, 25 / sy, dotY);
    EXPECT_NEAR(portrait ? right - left : bottom - top, across + 12 / sx, 2 * dotX);
    EXPECT_NEAR(portrait ? bottom - top : right - left, down + 12 / sy, 2 * dotY);

    // Printed all black: resin only inside the area.
    const t65emu::DecodedStream s = PrintBlackFront(r);
    ASSERT_FALSE(s.cards.empty());
    const t65emu::Panel* k = nullptr;
    for (const t65emu::Panel& p : s.cards[0].sides[0].panels)
      if (p.code == '3') k = &p;
    ASSERT_NE(k, nullptr);
    // Resin is level 2 and above; level 1 is the head's pre-heat.
    int outside = 0, inside = 0;
    for (size_t line = 0; line < k->lines.size(); ++line)
      for (int dot = 0; dot < t65emu::kHeadDots; ++dot) {
        if (k->lines[line][dot] < 2) continue;
        const int col = CardColumn(dot), row = CardRow(line);
        (col >= left && col < right && row >= top && row < bottom ? inside : outside)++;
      }
    EXPECT_EQ(outside, 0);
    EXPECT_GT(inside, (right - left - 8) * (bottom - top - 8));
  }
}

TEST_F(KPanelResinTest, PageIsUsableOnlyWithAFullColourRibbonWithAKPanel) {
  struct {
    LONG ribbon;
    bool split;
    bool usable;
  } const cases[] = {
      {0, false, true},   // YMCKO
      {0, true, false},   // split: three panels on the front, one on the back
      {2, true, true},    // YMCKOK split keeps four on the front
      {3, false, false},  // resin only
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("ribbon " + std::to_string(c.ribbon) + (c.split ? " split" : ""));
    page_ = nullptr;
    OpenKPanel([&](SettingsRecord& r) {
      r.priv.DEVICE_Ribbon = c.ribbon;
      if (c.split) {
        r.dm.dmDuplex = DMDUP_VERTICAL;
        settings::Set(r.priv, settings::DEVICE_SplitRibbon, true);
      }
    });
    EXPECT_EQ(Enabled(IDC_KPANEL_FULL_CARD), c.usable);
    EXPECT_EQ(Enabled(IDC_AREA_FRONT), c.usable);
    EXPECT_TRUE(automation::Click(sheet_, IDCANCEL));
    SheetResult();
  }
}

TEST_F(KPanelResinTest, ModeBoxesExcludeEachOtherAndEnableTheirControls) {
  OpenKPanel([](SettingsRecord& r) {
    r.priv.DEVICE_Ribbon = 2;
    r.dm.dmDuplex = DMDUP_VERTICAL;
    settings::Set(r.priv, settings::DEVICE_SplitRibbon, true);
    r.priv.DEVICE_JobFlags |= settings::kKPanelFullCard;
  });
  EXPECT_FALSE(Enabled(IDC_AREA_WIDTH));
  EXPECT_TRUE(Enabled(IDC_KPANEL_K_ONLY));
  ASSERT_TRUE(automation::Click(page_, IDC_KPANEL_DEFINED));
  EXPECT_EQ(automation::CheckState(page_, IDC_KPANEL_FULL_CARD), BST_UNCHECKED);
  EXPECT_TRUE(Enabled(IDC_AREA_WIDTH));
  EXPECT_TRUE(Enabled(IDC_AREA_DELETE));
  EXPECT_TRUE(Enabled(IDC_KPANEL_YMC_UNDER_K));
  ASSERT_TRUE(automation::Click(page_, IDC_KPANEL_K_ONLY));

  // The back with split ribbon: no choice of YMC under K.
  ASSERT_TRUE(automation::Click(page_, IDC_AREA_BACK));
  ASSERT_TRUE(automation::Click(page_, IDC_KPANEL_UNDEFINED));
  EXPECT_TRUE(Enabled(IDC_AREA_WIDTH));
  EXPECT_FALSE(Enabled(IDC_KPANEL_K_ONLY));
  EXPECT_FALSE(Enabled(IDC_KPANEL_YMC_UNDER_K));

  const SettingsRecord& r = Accept();
  const DWORD flags = r.priv.DEVICE_JobFlags;
  EXPECT_EQ(flags & (0x7u << 2), settings::kKPanelDefinedAreas);
  EXPECT_EQ(flags & (0x7u << 5), settings::kKPanelUndefinedAreas << 3);
  EXPECT_TRUE(settings::Get(r.priv, settings::KPANEL_Front_UnderColor));
}

TEST_F(KPanelResinTest, FieldsTakeWhatFitsAndTheDefaultSquareIsStored) {
  OpenKPanel(DefinedFront);
  EXPECT_EQ(Text(IDC_AREA_WIDTH), u"0.200");
  ASSERT_TRUE(automation::Type(page_, IDC_AREA_WIDTH, u"9.9"));  // wider than the card
  EXPECT_EQ(Text(IDC_AREA_WIDTH), u"0.200");
  ASSERT_TRUE(automation::Type(page_, IDC_AREA_WIDTH, u"0.1"));  // below 60 dots: typing goes on
  EXPECT_EQ(Text(IDC_AREA_WIDTH), u"0.1");
  ASSERT_TRUE(automation::Type(page_, IDC_AREA_WIDTH, u"0.5"));
  ASSERT_TRUE(automation::Focus(page_, IDC_AREA_X));
  EXPECT_EQ(Text(IDC_AREA_WIDTH), u"0.500");

  // Showing the page stored the square it shows in the empty area.
  const SettingsRecord& r = Accept();
  const AreaRect& a = r.priv.KPANEL_Front_Areas[0];
  EXPECT_EQ(a.left, 0u);
  EXPECT_EQ(a.right, 150u);
  EXPECT_EQ(a.top, static_cast<DWORD>(kL - 60));
  EXPECT_EQ(a.bottom, static_cast<DWORD>(kL));
}

TEST_F(KPanelResinTest, AreaNumberStaysWithinTheAreas) {
  OpenKPanel([](SettingsRecord& r) {
    DefinedFront(r);
    r.priv.KPANEL_Front_Areas[0] = AreaRect{100, 100, 200, 200};
    r.priv.KPANEL_Front_Areas[1] = AreaRect{300, 300, 400, 400};
  });
  // Two areas: a 4 given otherwise falls back to 1, the spinner reaches
  // the free third.
  ASSERT_TRUE(automation::Type(page_, IDC_AREA_NUMBER, u"4"));
  ASSERT_TRUE(ShowPage(sheet_, 0));
  for (int i = 1; !GetDlgItem(automation::CurrentPage(sheet_), IDC_KPANEL_FULL_CARD); ++i)
    ASSERT_TRUE(ShowPage(sheet_, i));
  EXPECT_EQ(Text(IDC_AREA_NUMBER), u"1");
  EXPECT_EQ(Text(IDC_AREA_X), Inches(100));
  ASSERT_TRUE(automation::Type(page_, IDC_AREA_NUMBER, u"4"));
  ASSERT_TRUE(automation::Spin(page_, IDC_AREA_NUMBER_SPIN, 1));
  EXPECT_EQ(Text(IDC_AREA_NUMBER), u"3");
  EXPECT_TRUE(automation::Click(sheet_, IDCANCEL));
}

}  // namespace
}  // namespace t65::test
