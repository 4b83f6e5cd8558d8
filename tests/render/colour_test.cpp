// Colour matching: the separation table built at surface creation from the
// driver's ribbon records, tone curve and the user's image levels, the two
// corrections, and the dither tables.
#include <gtest/gtest.h>

#include "render/colour_table.h"
#include "render/tables.h"
#include "render/work_buffers.h"
#include "tests/render/render_fixture.h"

namespace t65::test {
namespace {

using namespace t65::render;

constexpr int kY = kSeparationY, kM = kSeparationM, kC = kSeparationC, kK = kSeparationK;

DWORD Rgb(BYTE r, BYTE g, BYTE b, BYTE resin = 0) { return r | (g << 8) | (b << 16) | (DWORD(resin) << 24); }

class ColourTest : public RenderTest {
 protected:
  // The separation table of a device opened with `r`; the device stays
  // open until the test ends.
  const SeparationTableData& TableFor(settings::SettingsRecord& r) {
    d_ = Open(r);
    EXPECT_NE(d_.pdev, nullptr);
    return *reinterpret_cast<const SeparationTableData*>(Dev()->buffers[SeparationTable].items);
  }
  PrinterDevice* Dev() { return reinterpret_cast<PrinterDevice*>(d_.pdev); }
  void TearDown() override {
    Close(d_);
    RenderTest::TearDown();
  }
  TestDevice d_;
};

// Tone curve values used below: T[32] = 1, T[128] = 32, T[255] = 255.
TEST_F(ColourTest, RibbonRecordAndToneCurveMakeTheTable) {
  auto r = Settings();  // ribbon 0, image levels at the ribbon's values
  const SeparationTableData& t = TableFor(r);
  ASSERT_NE(d_.pdev, nullptr);
  // Gains 116, 100, 96; curve weights 12, 28, 32; balance weights 18, 14, 8.
  EXPECT_EQ(t.channel[kY].a[255], 255 * 116);
  EXPECT_EQ(t.channel[kM].b[128], 28 * 32);
  EXPECT_EQ(t.channel[kC].b[255], 32 * 255);
  EXPECT_EQ(t.channel[kC].d[255], 8 * 255);
  EXPECT_EQ(t.channel[kY].d[32], 18);
  // Gain and curve weight 0 for K: the correction itself never adds resin.
  for (int i = 0; i < 256; ++i) ASSERT_EQ(t.channel[kK].a[i] | t.channel[kK].b[i], 0) << i;

  // Pure cyan: (255 x 96 + 32 x 255 - 8 x 255) >> 7 = 239.
  EXPECT_EQ(AlgebraicPixel(t, Rgb(0, 255, 255)), Rgb(255 - 239, 255, 255));
  // Black stays black: K cancels the balance term.
  EXPECT_EQ(AlgebraicPixel(t, Rgb(0, 0, 0)) & 0xFFFFFF, 0u);
}

TEST_F(ColourTest, ImageLevelsAdjustTheRibbonRecord) {
  struct Case {
    SHORT contrast, gamma, yellow;
    int gainY, curveY, balanceY;
  } cases[] = {
      {255, 255, 255, 116, 12, 18},  // the ribbon's own values
      {0, 255, 255, 116, 12, 18},    // 128 minus the curve weight
      {10, 255, 255, 126, 12, 18},  {255, 5, 255, 111, 17, 18},
      {10, 5, 255, 121, 17, 18},    // contrast first, then gamma
      {255, 255, 20, 116, 12, 30},  // balance 50 - v
      {60, -51, 51, 116, 12, 18},   // outside -50..50: kept
  };
  for (const Case& c : cases) {
    auto r = Settings();
    r.priv.IMAGE_Contrast = c.contrast;
    r.priv.IMAGE_Gamma = c.gamma;
    r.priv.IMAGE_YellowBalance = c.yellow;
    const SeparationTableData& t = TableFor(r);
    ASSERT_NE(d_.pdev, nullptr);
    SCOPED_TRACE(testing::Message() << c.contrast << " " << c.gamma << " " << c.yellow);
    EXPECT_EQ(t.channel[kY].a[1], c.gainY);
    EXPECT_EQ(t.channel[kY].b[32], c.curveY);
    EXPECT_EQ(t.channel[kY].d[32], c.balanceY);
    Close(d_);
  }
}

TEST_F(ColourTest, ResinOnlyRibbonHasItsOwnRecord) {
  auto r = Settings();
  r.priv.DEVICE_Ribbon = 3;
  const SeparationTableData& t = TableFor(r);
  ASSERT_NE(d_.pdev, nullptr);
  EXPECT_EQ(t.channel[kC].a[1], 128);
  EXPECT_EQ(t.channel[kC].b[255], 0);
  EXPECT_EQ(t.channel[kC].d[32], 50);
}

TEST_F(ColourTest, RibbonWithoutARecordFailsTheSurface) {
  auto r = Settings();
  TestDevice d = Open(r);
  ASSERT_NE(d.pdev, nullptr);
  auto* dev = reinterpret_cast<PrinterDevice*>(d.pdev);
  SeparationTableData table;
  Priv(dev).DEVICE_Ribbon = -10;  // has panels, but no separation record
  SetLastError(0);
  EXPECT_FALSE(BuildSeparationTable(dev, &table));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_DATA));
  HANDLE module = dev->driverModule;
  dev->driverModule = nullptr;
  Priv(dev).DEVICE_Ribbon = 0;
  SetLastError(0);
  EXPECT_FALSE(BuildSeparationTable(dev, &table));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_DATA));
  dev->driverModule = module;
  Close(d);
}

TEST(ColourCorrection, MonitorMatrix) {
  // Neutral greys come back unchanged.
  for (BYTE v : {0, 1, 128, 254}) EXPECT_EQ(MonitorPixel(Rgb(v, v, v)), Rgb(v, v, v)) << int(v);
  // Pure cyan: Y' = 7 x 255 / 16 = 111, M' = 0, C' = 44 x 255 / 64 = 175.
  EXPECT_EQ(MonitorPixel(Rgb(0, 255, 255)), Rgb(255 - 175, 255, 255 - 111));
  // Red (M = Y = 255): Y' = (14 x 255 + 0 + 255 - 0) / 16 = 239,
  // M' = (60 x 255 - 4 x 255) / 64 = 223, C' = (20 x 255 - 20 x 255) / 64 = 0.
  EXPECT_EQ(MonitorPixel(Rgb(255, 0, 0)), Rgb(255, 255 - 223, 255 - 239));
}

TEST_F(ColourTest, CorrectionsKeepWhiteAndResinMarks) {
  auto r = Settings();
  const SeparationTableData& t = TableFor(r);
  ASSERT_NE(d_.pdev, nullptr);
  for (DWORD px : {Rgb(255, 255, 255), Rgb(255, 255, 255, 255)}) {
    EXPECT_EQ(AlgebraicPixel(t, px), px);
    EXPECT_EQ(MonitorPixel(px), px);
  }
  EXPECT_EQ(AlgebraicPixel(t, Rgb(0, 0, 0, 255)) >> 24, 255u);
  EXPECT_EQ(MonitorPixel(Rgb(10, 200, 30, 255)) >> 24, 255u);
}

TEST_F(ColourTest, MatchingFollowsTheColourMatchSetting) {
  const DWORD line[3] = {Rgb(0, 255, 255), Rgb(0, 255, 255), Rgb(255, 255, 255)};
  struct Case {
    LONG mode;
    DWORD first;
  } cases[] = {{0, line[0]}, {1, Rgb(16, 255, 255)}, {2, Rgb(80, 255, 144)}, {3, line[0]}};
  for (const Case& c : cases) {
    auto r = Settings();
    r.priv.DEVICE_ColorMatch = c.mode;
    TableFor(r);
    ASSERT_NE(d_.pdev, nullptr);
    DWORD out[3];
    MatchColours(Dev(), line, out, 3);
    EXPECT_EQ(out[0], c.first) << c.mode;
    EXPECT_EQ(out[1], c.first) << c.mode;
    EXPECT_EQ(out[2], line[2]) << c.mode;
    Close(d_);
  }
}

TEST_F(ColourTest, DitherTablesFollowTheRibbonsPanels) {
  auto r = Settings();
  TableFor(r);
  ASSERT_NE(d_.pdev, nullptr);
  const BYTE* t = Dev()->buffers[DitherTables].items;
  // Cell 0 steps up at remainder 1, cell 3 never below 240.
  EXPECT_EQ(t[0 * 256 + 0], 0);
  EXPECT_EQ(t[0 * 256 + 1], 1);
  EXPECT_EQ(t[0 * 256 + 16], 1);
  EXPECT_EQ(t[0 * 256 + 17], 2);
  EXPECT_EQ(t[3 * 256 + 239], 14);
  EXPECT_EQ(t[3 * 256 + 240], 15);
  EXPECT_EQ(t[1 * 256 + 0xBC], 0xB);  // order 13: remainder 12 stays
  EXPECT_EQ(t[1 * 256 + 0xBD], 0xC);
  // The threshold matrix follows the multilevel table.
  EXPECT_EQ(t[kMultilevelSize + 0], 1);
  EXPECT_EQ(t[kMultilevelSize + 7 * 16 + 13], 255);
  EXPECT_EQ(t[kMultilevelSize + 15 * 16 + 7], 128);
  Close(d_);

  r = Settings();
  r.priv.DEVICE_Ribbon = 4;  // resin only: the matrix comes first
  TableFor(r);
  ASSERT_NE(d_.pdev, nullptr);
  t = Dev()->buffers[DitherTables].items;
  EXPECT_EQ(t[0], 1);
  EXPECT_EQ(t[2], 129);
  EXPECT_EQ(t[8 * 16 + 8], 2);
}

}  // namespace
}  // namespace t65::test
