// Cards separated and halftoned end to end: pages drawn on the surface, the
// written stream read back by the emulator's decoder, and the decoded
// panels checked against what was drawn.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "render/work_buffers.h"
#include "settings/fields.h"
#include "tests/support/jobcapture.h"
#include "tests/render/render_fixture.h"

namespace t65::test {
namespace {

using namespace t65::render;

constexpr DWORD kBlack = 0x000000;
constexpr DWORD kCyan = 0xFFFF00;         // R = 0
constexpr DWORD kResinText = 0xFF000000;  // black with the resin mark of captured text
constexpr DWORD kGrey128 = 0x7F7F7F;      // grey density 128

LPWSTR Doc() { return const_cast<LPWSTR>(u"card"); }

bool Printed(const t65emu::Panel* p, size_t line, int x) {
  return p && line < p->lines.size() && p->lines[line][kCr80HeadOffset + x] >= 2;
}
bool Dyed(const t65emu::Panel* p, size_t line, int x) {
  return p && line < p->lines.size() && p->lines[line][kCr80HeadOffset + x] > 0;
}

class SeparationTest : public RenderTest {
 protected:
  // One card of one page drawn by `draw`; its front decoded into card_.
  template <typename Draw>
  void PrintCard(settings::SettingsRecord& r, Draw draw) {
    TestDevice d = Open(r);
    ASSERT_NE(d.so, nullptr);
    dev_ = reinterpret_cast<PrinterDevice*>(d.pdev);
    ASSERT_TRUE(DrvStartDoc(d.so, Doc(), 1));
    ASSERT_TRUE(Page(d, [&] { draw(d); })) << GetLastError();
    if (IsTwoSidedJob(dev_)) {
      ASSERT_TRUE(Page(d, [&] {}));
    }
    ASSERT_TRUE(DrvEndDoc(d.so, 0));
    auto s = Decoded();
    ASSERT_TRUE(HasCards(s, 1));
    card_ = s.cards[0];
    Close(d);
  }
  const t65emu::Panel* Panel(char code, int side = 0) const { return FindPanel(card_, side, code); }

  PrinterDevice* dev_ = nullptr;
  t65emu::Card card_;
};

// Codes of the print panels of a side (the overlay left out).
std::string PrintPanels(const t65emu::Card& card, int side) {
  std::string codes;
  for (const auto& p : card.sides[side].panels)
    if (p.code != '4') codes += p.code;
  return codes;
}

TEST_F(SeparationTest, EveryRibbonSendsItsPanels) {
  struct Case {
    LONG ribbon;
    const char* panels;
  } cases[] = {
      {0, "0123"}, {1, "0123"}, {2, "0123"}, {3, "3"}, {4, "3"}, {5, "3"}, {6, "3"}, {7, "3"}, {8, "5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ribbon);
    jobcapture::Reset();
    auto r = Settings();
    r.priv.DEVICE_Ribbon = c.ribbon;
    PrintCard(r, [&](const TestDevice& d) {
      Fill(d, 10, 10, 60, 30, kCyan);
      Fill(d, 10, 40, 60, 50, kResinText);
    });
    EXPECT_EQ(PrintPanels(card_, 0), c.panels);
  }
}

TEST_F(SeparationTest, ColourSideSendsAKPanelOnlyWhenItPrintsResin) {
  auto r = Settings();
  PrintCard(r, [&](const TestDevice& d) { Fill(d, 10, 10, 60, 30, kBlack); });
  // Drawn black is dye: the K panel carries pre-heat only, and is not sent.
  EXPECT_EQ(PrintPanels(card_, 0), "012");

  jobcapture::Reset();
  PrintCard(r, [&](const TestDevice& d) { Fill(d, 10, 10, 60, 30, kResinText); });
  const t65emu::Panel* k = Panel('3');
  ASSERT_NE(k, nullptr);
  EXPECT_TRUE(Printed(k, 20, 30));
  EXPECT_FALSE(Printed(k, 20, 70));
  EXPECT_FALSE(Printed(k, 5, 30));
  // Pre-heat stays on the lines that print resin.
  EXPECT_EQ(k->lines[20][kCr80HeadOffset + 200], 1);
  EXPECT_TRUE(Dyed(Panel('0'), 20, 30)) << "resin over the dye";
}

TEST_F(SeparationTest, ResinOnlyRibbonKeepsItsPreHeat) {
  auto r = Settings();
  r.priv.DEVICE_Ribbon = 3;
  PrintCard(r, [&](const TestDevice& d) { Fill(d, 10, 10, 60, 30, kBlack); });
  const t65emu::Panel* k = Panel('3');
  ASSERT_NE(k, nullptr);
  // Blank lines above are skipped by the offset; the printed lines keep
  // level 1 on their white dots, and so do the lines below while their
  // pre-heat changes.
  EXPECT_EQ(k->offset, 20);
  ASSERT_GE(k->lines.size(), 20u);
  EXPECT_TRUE(Printed(k, 0, 30));
  EXPECT_EQ(k->lines[0][kCr80HeadOffset + 200], 1);
  for (size_t line = 20; line < k->lines.size(); ++line) EXPECT_FALSE(Printed(k, line, 30)) << line;
}

TEST_F(SeparationTest, SplitRibbonPrintsDyesInFrontAndResinBehind) {
  auto r = Settings();
  SetDuplex(r);
  settings::Set(r.priv, settings::DEVICE_SplitRibbon, true);
  TestDevice d = Open(r);
  ASSERT_NE(d.so, nullptr);
  ASSERT_TRUE(DrvStartDoc(d.so, Doc(), 1));
  ASSERT_TRUE(Page(d, [&] { Fill(d, 10, 10, 60, 30, kBlack); }));
  ASSERT_TRUE(Page(d, [&] {}));  // a white back
  ASSERT_TRUE(DrvEndDoc(d.so, 0));
  auto s = Decoded();
  ASSERT_TRUE(HasCards(s, 1));
  EXPECT_EQ(PrintPanels(s.cards[0], 0), "012");
  EXPECT_EQ(PrintPanels(s.cards[0], 1), "");

  jobcapture::Reset();
  ASSERT_TRUE(DrvStartDoc(d.so, Doc(), 1));
  ASSERT_TRUE(Page(d, [&] {}));
  ASSERT_TRUE(Page(d, [&] { Fill(d, 10, 10, 60, 30, kBlack); }));
  ASSERT_TRUE(DrvEndDoc(d.so, 0));
  s = Decoded();
  ASSERT_TRUE(HasCards(s, 1));
  EXPECT_EQ(PrintPanels(s.cards[0], 0), "");
  EXPECT_EQ(PrintPanels(s.cards[0], 1), "3");
  Close(d);
}

TEST_F(SeparationTest, AllBlackExtraction) {
  constexpr DWORD kWholeLine = settings::kKPanelFullCard, kInside = settings::kKPanelDefinedAreas,
                  kOutside = settings::kKPanelUndefinedAreas, kNoDye = 1u << 8;
  struct Case {
    const char* what;
    DWORD flags;
    bool resinIn, resinOut, dyeIn, dyeOut;
  } cases[] = {
      {"none", 0, false, false, true, true},
      {"whole line", kWholeLine, true, true, true, true},
      {"whole line, no dye", kWholeLine | kNoDye, true, true, false, false},
      {"inside the areas, no dye", kInside | kNoDye, true, false, false, true},
      {"outside the areas", kOutside, false, true, true, true},
      {"outside the areas, no dye", kOutside | kNoDye, false, true, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    jobcapture::Reset();
    auto r = Settings();
    r.priv.DEVICE_JobFlags = (r.priv.DEVICE_JobFlags & ~0x11Cu) | c.flags;
    // The area holds surface columns 100..199, rows 0..39.
    PrintCard(r, [&](const TestDevice& d) {
      auto* dev = reinterpret_cast<PrinterDevice*>(d.pdev);
      const RECTL& ia = dev->imageablePx;
      Priv(dev).KPANEL_Front_Areas[1] = {DWORD(ia.left + 100), DWORD(ia.top), DWORD(ia.left + 200), DWORD(ia.top + 40)};
      Fill(d, 120, 10, 140, 20, kBlack);    // inside
      Fill(d, 300, 10, 320, 20, kBlack);    // outside
      Fill(d, 150, 50, 160, 60, 0x010201);  // near black below the area
    });
    EXPECT_EQ(Printed(Panel('3'), 15, 130), c.resinIn);
    EXPECT_EQ(Printed(Panel('3'), 15, 310), c.resinOut);
    EXPECT_EQ(Dyed(Panel('0'), 15, 130), c.dyeIn);
    EXPECT_EQ(Dyed(Panel('0'), 15, 310), c.dyeOut);
    EXPECT_EQ(Printed(Panel('3'), 55, 155), c.resinOut) << "near black counts, below the area is outside";
  }
}

TEST_F(SeparationTest, NearBlackWithResinOption) {
  auto r = Settings();
  settings::Set(r.priv, settings::DEVICE_ResinBlackPixels, true);
  settings::Set(r.priv, settings::DEVICE_RemoveDyeUnderBlack, true);
  PrintCard(r, [&](const TestDevice& d) {
    Fill(d, 10, 10, 60, 30, 0x050505);    // densities 250
    Fill(d, 100, 10, 160, 30, 0x0B0B0B);  // 244: dye
  });
  EXPECT_TRUE(Printed(Panel('3'), 20, 30));
  EXPECT_FALSE(Dyed(Panel('0'), 20, 30));
  EXPECT_FALSE(Printed(Panel('3'), 20, 130));
  EXPECT_TRUE(Dyed(Panel('0'), 20, 130));
}

TEST_F(SeparationTest, FlatGreyOnAResinRibbonPrintsHalfTheMatrix) {
  auto r = Settings();
  r.priv.DEVICE_Ribbon = 4;
  PrintCard(r, [&](const TestDevice& d) { Fill(d, 0, 0, d.so->sizlBitmap.cx, 64, kGrey128); });
  const t65emu::Panel* k = Panel('3');
  ASSERT_NE(k, nullptr);
  ASSERT_GE(k->lines.size(), 64u);
  // Each 16 x 16 block prints the 128 cells whose threshold is at most 128;
  // the head offset 115 puts dot 0 of the image at matrix column 3.
  for (int block = 0; block < 4; ++block) {
    int printed = 0;
    for (int y = 16 * block; y < 16 * block + 16; ++y)
      for (int x = 13; x < 29; ++x) printed += Printed(k, y, x);
    EXPECT_EQ(printed, 128) << block;
  }
  EXPECT_TRUE(Printed(k, 0, 13));   // threshold 1
  EXPECT_FALSE(Printed(k, 0, 15));  // 129
  EXPECT_FALSE(Printed(k, 7, 26));  // 255
  EXPECT_TRUE(Printed(k, 15, 20));  // 128
}

TEST_F(SeparationTest, PhotoModeDiffusesAFlatGrey) {
  auto r = Settings();
  r.priv.DEVICE_Ribbon = 4;
  r.priv.DEVICE_Dither = 1;
  PrintCard(r, [&](const TestDevice& d) { Fill(d, 0, 0, 200, 100, kGrey128); });
  const t65emu::Panel* k = Panel('3');
  ASSERT_NE(k, nullptr);
  int printed = 0;
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 200; ++x) printed += Printed(k, y, x);
  EXPECT_NEAR(printed, 10000, 300);
}

TEST_F(SeparationTest, DyeBlackRibbonPrintsTheGreyDensity) {
  auto r = Settings();
  r.priv.DEVICE_Ribbon = 8;
  PrintCard(r, [&](const TestDevice& d) {
    Fill(d, 10, 10, 60, 30, kBlack);
    Fill(d, 100, 10, 160, 30, kGrey128);
  });
  const t65emu::Panel* b = Panel('5');
  ASSERT_NE(b, nullptr);
  // The first line of black prints in full; later ones are held back by
  // the heat history, yet stay above the grey.
  EXPECT_EQ(b->lines[10][kCr80HeadOffset + 30], 15);
  const int black = b->lines[20][kCr80HeadOffset + 30], grey = b->lines[20][kCr80HeadOffset + 130];
  EXPECT_GT(black, grey);
  EXPECT_GT(grey, 0);
  EXPECT_EQ(b->lines[20][kCr80HeadOffset + 80], 0);
}

TEST_F(SeparationTest, ColourMatchingRunsBeforeTheHalftone) {
  struct Case {
    LONG mode;
    bool yellow;
  } cases[] = {{0, false}, {1, false}, {2, true}, {3, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    jobcapture::Reset();
    auto r = Settings();
    r.priv.DEVICE_ColorMatch = c.mode;
    PrintCard(r, [&](const TestDevice& d) { Fill(d, 10, 10, 60, 30, kCyan); });
    // The monitor matrix adds yellow to cyan.
    EXPECT_EQ(Panel('0') != nullptr, c.yellow);
    EXPECT_TRUE(Dyed(Panel('2'), 20, 30));
  }
}

TEST_F(SeparationTest, RibbonWithoutAHalftoneFailsThePage) {
  auto r = Settings();
  TestDevice d = Open(r);
  ASSERT_NE(d.so, nullptr);
  // Settings never carry it, but the device must not print it either.
  Priv(reinterpret_cast<PrinterDevice*>(d.pdev)).DEVICE_Ribbon = -3;
  ASSERT_TRUE(DrvStartDoc(d.so, Doc(), 1));
  ASSERT_TRUE(DrvStartPage(d.so));
  SetLastError(0);
  EXPECT_FALSE(DrvSendPage(d.so));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_DATA));
  Close(d);
}

TEST_F(SeparationTest, APageSentAgainIsMatchedFromTheDrawnColours) {
  auto r = Settings();
  r.priv.DEVICE_ColorMatch = 2;
  PrintCard(r, [&](const TestDevice& d) { Fill(d, 10, 10, 60, 30, kCyan); });
  const t65emu::Panel* once = Panel('0');
  ASSERT_NE(once, nullptr);
  const auto expected = once->lines;

  jobcapture::Reset();
  TestDevice d = Open(r);
  ASSERT_NE(d.so, nullptr);
  ASSERT_TRUE(DrvStartDoc(d.so, Doc(), 1));
  ASSERT_TRUE(DrvStartPage(d.so));
  Fill(d, 10, 10, 60, 30, kCyan);
  jobcapture::FailWrites(ERROR_BROKEN_PIPE);
  EXPECT_FALSE(DrvSendPage(d.so));
  jobcapture::FailWrites(0);
  ASSERT_TRUE(DrvSendPage(d.so));
  auto s = Decoded();
  ASSERT_TRUE(HasCards(s, 1));
  const t65emu::Panel* again = FindPanel(s.cards[0], 0, '0');
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->lines, expected);
  Close(d);
}

}  // namespace
}  // namespace t65::test
