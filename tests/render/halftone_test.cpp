// The halftoners on hand-made lines and history rows: dye levels with their
// heat history and smoothing, the resin rules of a colour side's K panel,
// the threshold and error-diffusion resin halftones.
#include <gtest/gtest.h>

#include <cstring>

#include "render/halftone.h"
#include "render/line_record.h"
#include "render/resin_halftone.h"
#include "render/tables.h"

namespace t65::test {
namespace {

using namespace t65::render;

constexpr DWORD kWhite = 0x00FFFFFF;
constexpr DWORD kResinWhite = 0xFFFFFFFF;  // resin, no dye
constexpr DWORD kResinBlack = 0xFF000000;  // resin over dye black
constexpr DWORD kGrey = 0x00808080;        // dye in every panel
constexpr DWORD kGrey128 = 0x007F7F7F;     // grey density 128

class HalftoneTest : public ::testing::Test {
 protected:
  void SetUp() override {
    BuildDitherTables(dither_, true, true);
    BuildGreyTables(grey_);
    for (int i = 0; i < kMaxPanels; ++i) records_[i] = record_[i];
  }
  // A line over the panels' records; panel histories 0..3, scratch row 4.
  HalftoneLine Line(const DWORD* pixels, int count, LONG y = 0) {
    for (BYTE* r : records_) StartLineRecord(r);
    return {pixels, count, 0, y, records_, history_[0], history_[4]};
  }
  BYTE Level(int panel, int dot) const { return GetDot(record_[panel], dot); }
  BYTE* Row(int panel) { return history_[panel]; }
  const BYTE* Threshold() const { return dither_ + kMultilevelSize; }

  BYTE dither_[kDitherTablesSize] = {};
  WORD grey_[3 * 256] = {};
  BYTE record_[kMaxPanels][kLineRecordSize] = {};
  BYTE* records_[kMaxPanels] = {};
  BYTE history_[5][kHistoryRowSize] = {};
};

TEST_F(HalftoneTest, DyeLevelsFollowTheHeatHistoryAndAreSmoothed) {
  const DWORD line[2] = {0x009BFFFF, 0x009BFFFF};  // yellow density 100
  DyeOnlyHalftone(Line(line, 2), dither_);
  // Dot 0, cell 0: index 100, (100 & 15) >= order 1: level 7. Dot 1, cell 4:
  // its left cell is 25 now, h = (0 + 25 / 2) / 4 = 3, index 97, 1 < order 9:
  // level 6.
  EXPECT_EQ(Level(0, 0), 7);
  EXPECT_EQ(Level(0, 1), 6);
  EXPECT_EQ(Level(1, 0), 0);
  // Cells 1 and 2 became 25 each; smoothed over 15 cells, 50 / 15 = 3 for
  // the cells that see both, 25 / 15 = 1 for cell 9.
  for (int i = 0; i <= 8; ++i) EXPECT_EQ(Row(0)[i], 3) << i;
  EXPECT_EQ(Row(0)[9], 1);
  EXPECT_EQ(Row(0)[10], 0);
  EXPECT_EQ(Row(1)[1], 0);

  // White lowers a dot's own cell by one before the smoothing.
  const DWORD white[1] = {kWhite};
  std::memset(Row(0), 0, kHistoryRowSize);
  Row(0)[1] = 30;
  DyeOnlyHalftone(Line(white, 1, 1), dither_);
  EXPECT_EQ(Row(0)[0], 29 / 15);
}

TEST_F(HalftoneTest, ResinDotsOfAColourSide) {
  struct Case {
    const char* what;
    BYTE left, self, right;
    DWORD dot, next;
    int count;
    BYTE level, cell;
  } cases[] = {
      // Weights 15 + 15 + 10 = 40: KT1[40] = 9.
      {"hot, white next: + 2", 31, 31, 31, kResinWhite, kWhite, 2, 11, 31},
      {"hot, dye next: - 1", 31, 31, 31, kResinWhite, kGrey, 2, 8, 31},
      {"hot, resin next without dye", 31, 31, 31, kResinWhite, kResinWhite, 2, 11, 31},  // KT1[45] = 9
      {"hot, resin over dye next", 31, 31, 31, kResinWhite, kResinBlack, 2, 8, 31},
      {"4 + 15 + 1 = 20: 12 + 2", 5, 31, 2, kResinWhite, kWhite, 2, 14, 31},
      {"cold: 15, never above", 0, 0, 0, kResinWhite, kWhite, 2, 15, 16},
      {"last dot looks at its own dye", 0, 0, 0, kResinBlack, 0, 1, 14, 16},
      {"pre-heat under dye", 0, 0, 0, kGrey, kWhite, 2, 1, 0},
      {"no pre-heat under dye from 14", 0, 31, 0, kGrey, kWhite, 2, 0, 15},
      {"pre-heat without dye below 24", 0, 31, 0, kWhite, kWhite, 2, 1, 15},
      {"no pre-heat without dye from 24", 31, 31, 0, kWhite, kWhite, 2, 0, 15},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::memset(history_, 0, sizeof history_);
    Row(3)[0] = c.left;
    Row(3)[1] = c.self;
    Row(3)[2] = c.right;
    const DWORD line[2] = {c.dot, c.next};
    const bool resin = ColourHalftone(Line(line, c.count), dither_, {});
    EXPECT_EQ(Level(3, 0), c.level);
    EXPECT_EQ(Row(3)[1], c.cell);
    EXPECT_EQ(resin, (c.dot >> 24) != 0 || (c.count > 1 && (c.next >> 24) != 0));
  }
}

TEST_F(HalftoneTest, NearBlackRules) {
  const DWORD nearBlack[1] = {0x00050505};  // densities 250
  struct Case {
    NearBlackRule rule;
    bool resin;
    bool dye;
  } cases[] = {{{false, false}, false, true}, {{true, false}, true, true}, {{true, true}, true, false}};
  for (const Case& c : cases) {
    std::memset(history_, 0, sizeof history_);
    EXPECT_EQ(ColourHalftone(Line(nearBlack, 1), dither_, c.rule), c.resin);
    EXPECT_EQ(Level(3, 0) >= 8, c.resin);
    for (int panel = 0; panel < 3; ++panel) EXPECT_EQ(Level(panel, 0) > 0, c.dye) << panel;
  }
  // Density 244 is not near black.
  const DWORD dark[1] = {0x000B0B0B};
  EXPECT_FALSE(ColourHalftone(Line(dark, 1), dither_, {true, true}));
}

TEST_F(HalftoneTest, ResinTableByRibbonAndMode) {
  struct Case {
    LONG ribbon;
    bool photos;
    ResinTable table;
    bool smooth;
  } cases[] = {
      {3, false, KT2, false}, {3, true, KT5, true},  {5, false, KT1, false}, {5, true, KT6, true},
      {6, false, KT4, false}, {6, true, KT8, false}, {4, false, KT3, true},  {7, true, KT7, true},
      {0, false, KT3, true},  {2, true, KT7, true},
  };
  for (const Case& c : cases) {
    ResinChoice choice{};
    ASSERT_TRUE(ChooseResinHalftone(c.ribbon, c.photos, &choice)) << c.ribbon;
    EXPECT_EQ(choice.table, c.table) << c.ribbon << c.photos;
    EXPECT_EQ(choice.smooth, c.smooth) << c.ribbon << c.photos;
    EXPECT_EQ(choice.photos, c.photos);
  }
  ResinChoice choice{};
  EXPECT_FALSE(ChooseResinHalftone(8, false, &choice));
  // The tables as expanded from their runs.
  EXPECT_EQ(kResinLevels[KT1][45], 9);
  EXPECT_EQ(kResinLevels[KT2][47], 5);
  EXPECT_EQ(kResinLevels[KT6][47], 6);
}

TEST_F(HalftoneTest, GraphicsPrintsWhereTheMatrixAllows) {
  DWORD line[16];
  for (DWORD& px : line) px = kGrey128;
  ResinChoice choice{};
  ASSERT_TRUE(ChooseResinHalftone(4, false, &choice));
  EXPECT_TRUE(ResinHalftone(Line(line, 16), choice, Threshold(), grey_, nullptr));
  // Row 0 of the matrix: 1 17 129 145 5 21 133 149 3 19 131 147 7 23 135 151.
  for (int x = 0; x < 16; ++x) EXPECT_EQ(Level(0, x) >= 5, (x & 2) == 0) << x;
  // Dots not printed are pre-heated while their history is cool.
  EXPECT_EQ(Level(0, 2), 1);
}

TEST_F(HalftoneTest, FirstLinesHeatUpSlowly) {
  DWORD line[3] = {0, 0, 0};  // black: every dot printed
  ResinChoice choice{};
  ASSERT_TRUE(ChooseResinHalftone(4, false, &choice));
  // Cell = min(2 y, 16) + cell / 2.
  const BYTE expected[] = {0, 2, 5, 8, 12, 16, 20, 24, 28, 30, 31, 31};
  for (LONG y = 0; y < LONG(sizeof expected); ++y) {
    ResinHalftone(Line(line, 3, y), choice, Threshold(), grey_, nullptr);
    EXPECT_EQ(Row(0)[2], expected[y]) << y;
  }
}

TEST_F(HalftoneTest, PhotosDiffuseTheError) {
  DWORD line[4];
  for (DWORD& px : line) px = kGrey128;
  SHORT rows[2 * kPhotoRowCells] = {};
  ResinChoice choice{};
  ASSERT_TRUE(ChooseResinHalftone(4, true, &choice));
  ResinHalftone(Line(line, 4), choice, Threshold(), grey_, rows);
  // 128 prints (error -127); 128 - 7 x 127 / 48 = 110 does not; 128 +
  // (7 x 110 - 5 x 127) / 48 = 130 prints; 128 + (5 x 110 - 7 x 125) / 48 =
  // 122 does not.
  EXPECT_GE(Level(0, 0), 5);
  EXPECT_LE(Level(0, 1), 1);
  EXPECT_GE(Level(0, 2), 5);
  EXPECT_LE(Level(0, 3), 1);
  // The next line received 3, 5, 7, 5, 3 of the first dot's error.
  EXPECT_EQ(rows[kPhotoRowCells + 0], 3 * -127);
  EXPECT_EQ(rows[kPhotoRowCells + 2], 7 * -127 + 5 * 110 + 3 * -125);
}

}  // namespace
}  // namespace t65::test
