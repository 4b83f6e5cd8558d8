// Ribbon and panel rules, code tables and the named views of the record:
// pure functions, no spooler.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "settings/fields.h"
#include "settings/panels.h"
#include "settings/record.h"

namespace t65::settings {
namespace {

// Builds the smallest record the tests need. It sets both size fields from the header constants,
// copies the signature into the private block, sets duplex from twoSided and writes the split
// flag. The capability mask is a fixed value; clearing it turns off the back side even when duplex
// is set.
SettingsRecord Record(LONG ribbon, bool twoSided, bool split = false) {
  SettingsRecord r{};
  r.dm.dmSize = kPublicSize;
  r.dm.dmDriverExtra = kPrivateSize;
  r.dm.dmDuplex = twoSided ? DMDUP_VERTICAL : DMDUP_SIMPLEX;
  std::memcpy(r.priv.Signature, kSignature, 4);
  r.priv.DEVICE_CapabilityMask = 0x001A31F3;
  r.priv.DEVICE_Ribbon = ribbon;
  Set(r.priv, DEVICE_SplitRibbon, split);
  return r;
}

// One expected row: the front, back and both counts for a ribbon, duplex and split choice,
// filtered by the kinds mask. In every row with a known ribbon, both equals front plus back.
// Ribbons 9 and -4 are outside the tables and give -1 for all three.
struct CountCase {
  LONG ribbon;
  bool twoSided;
  bool split;
  DWORD kinds;
  LONG front, back, both;
};

// Worked example: ribbon 0, two-sided, no split, kinds 3 gives 5 panels per side and 10 for both.
// Turning split on drops the back to 2, and the total becomes 6.
TEST(PanelCount, ReferenceValues) {
  const CountCase cases[] = {
      {0, true, false, 1, 4, 4, 8},      {0, true, false, 2, 1, 1, 2},   {0, true, false, 3, 5, 5, 10},
      {0, true, false, 4, 3, 3, 6},      {0, true, false, 8, 1, 1, 2},   {0, true, true, 1, 3, 1, 4},
      {0, true, true, 3, 4, 2, 6},       {0, true, true, 4, 3, 0, 3},    {0, true, true, 8, 0, 1, 1},
      {7, true, false, 1, 1, 1, 2},      {7, true, false, 3, 2, 2, 4},   {7, true, false, 8, 1, 1, 2},
      {8, true, false, 4, 1, 1, 2},      {8, true, false, 8, 0, 0, 0},   {-1, true, false, 65, 5, 5, 10},
      {-1, true, false, 192, 1, 1, 2},   {-1, true, false, 3, 6, 6, 12}, {-1, true, false, 1, 4, 4, 8},
      {2, true, true, 3, 5, 2, 7},       {-2, true, true, 8, 1, 1, 2},   {-6, true, true, 3, 4, 1, 5},
      {-3, true, true, 4, 3, 3, 6},      {-10, true, false, 3, 2, 2, 4}, {1, true, true, 1, 3, 1, 4},
      {0, false, false, 3, 5, 0, 5},     {0, false, true, 3, 4, 0, 4},   {9, true, false, 1, -1, -1, -1},
      {-4, false, false, 3, -1, -1, -1},
  };
  for (const auto& c : cases) {
    SettingsRecord r = Record(c.ribbon, c.twoSided, c.split);
    // The loop runs every row inside one test, so the trace is what tells a failure's inputs
    // apart.
    SCOPED_TRACE(::testing::Message() << "ribbon " << c.ribbon << " two-sided " << c.twoSided << " split " << c.split
                                      << " kinds " << c.kinds);
    // The page index is 0 throughout this table. It only picks a side when kSideRendered is asked
    // for, as the next test shows.
    EXPECT_EQ(PanelCount(r.dm, r.priv, c.kinds, kSideFront, 0), c.front);
    EXPECT_EQ(PanelCount(r.dm, r.priv, c.kinds, kSideBack, 0), c.back);
    EXPECT_EQ(PanelCount(r.dm, r.priv, c.kinds, kSideBoth, 0), c.both);
  }
}

TEST(PanelCount, RenderedSideFollowsThePage) {
  // Two-sided: odd pages are backs.
  SettingsRecord r = Record(0, true, true);
  EXPECT_EQ(PanelCount(r.dm, r.priv, kKindAll, kSideRendered, 0), 4);
  EXPECT_EQ(PanelCount(r.dm, r.priv, kKindAll, kSideRendered, 1), 2);
  // One-sided split: the back is chosen for an odd page, then dropped.
  r = Record(0, false, true);
  // Here the odd page selects the back, and a one-sided split record has no back panels, so the
  // count is 0 rather than falling back to the front.
  EXPECT_EQ(PanelCount(r.dm, r.priv, kKindAll, kSideRendered, 1), 0);
  // Without split or two sides an odd page is still the front.
  r = Record(0, false, false);
  EXPECT_EQ(PanelCount(r.dm, r.priv, kKindAll, kSideRendered, 1), 5);
  // Two-sided needs the capability as well as dmDuplex.
  r = Record(0, true);
  // Duplex alone is not enough: with the mask cleared the back count is 0 even though dmDuplex is
  // DMDUP_VERTICAL.
  r.priv.DEVICE_CapabilityMask = 0;
  EXPECT_EQ(PanelCount(r.dm, r.priv, kKindAll, kSideBack, 0), 0);
}

// With ribbon 0 split, the front carries colour and the back does not, yet both still counts as
// colour. The back's panel codes start three characters above the front's. Resin ribbon 3 starts
// its front codes at '3'.
TEST(PanelRules, ColourSideAndCodeBase) {
  SettingsRecord ymcko = Record(0, true, true), resin = Record(3, true), bo = Record(8, true);
  EXPECT_TRUE(ColourSide(ymcko.dm, ymcko.priv, kSideFront));
  EXPECT_FALSE(ColourSide(ymcko.dm, ymcko.priv, kSideBack));  // K O only
  EXPECT_TRUE(ColourSide(ymcko.dm, ymcko.priv, kSideBoth));
  EXPECT_EQ(PanelCodeBase(ymcko.dm, ymcko.priv, kSideFront), '0');
  EXPECT_EQ(PanelCodeBase(ymcko.dm, ymcko.priv, kSideBack), '3');
  EXPECT_FALSE(ColourSide(resin.dm, resin.priv, kSideBoth));
  EXPECT_EQ(PanelCodeBase(resin.dm, resin.priv, kSideFront), '3');
  EXPECT_FALSE(ColourSide(bo.dm, bo.priv, kSideFront));  // B is one print panel
}

// Ribbon 1 without split marks panels 0 to 2 as half length on both sides. With split, front panel
// 0 stays half length and back panel 0 does not. Ribbon 0 has no half length panels.
TEST(PanelRules, HalfLengthPanels) {
  SettingsRecord r = Record(1, true);
  for (int side : {kSideFront, kSideBack})
    for (int panel = 0; panel < 5; ++panel) EXPECT_EQ(IsHalfLengthPanel(r.priv, side, panel), panel < 3);
  r = Record(1, true, true);
  EXPECT_TRUE(IsHalfLengthPanel(r.priv, kSideFront, 0));
  EXPECT_FALSE(IsHalfLengthPanel(r.priv, kSideBack, 0));
  r = Record(0, true);
  EXPECT_FALSE(IsHalfLengthPanel(r.priv, kSideFront, 0));
}

// Each row ties a ribbon value to its printer code, heat class, K panel count and family flag; -1
// means the ribbon has none. Ribbon -10 maps to code 0, so zero is a real code. The round trip
// back through RibbonFromPrinterCode is checked only for rows that have a code, for example ribbon
// 2 to code 8 and back to 2.
TEST(PanelRules, RibbonTables) {
  struct Row {
    LONG ribbon;
    LONG code;
    LONG heatClass;
    int kPanels;
    bool ymcko;
  };
  const Row rows[] = {
      {0, 7, 2, 1, true},   {1, 13, 2, 1, true},   {2, 8, 2, 2, false},    {3, 1, 0, 0, false},
      {4, 2, 2, 0, false},  {5, 3, 1, 0, false},   {6, 4, 3, 0, false},    {7, 5, 2, 0, false},
      {8, 9, -1, 0, false}, {-1, 19, 2, 1, true},  {-2, 20, 2, 2, false},  {-3, -1, -1, 0, false},
      {-6, 6, 2, 2, false}, {-7, -1, 4, 0, false}, {-10, 0, -1, 0, false}, {9, -1, -1, 0, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.ribbon);
    EXPECT_EQ(RibbonCode(row.ribbon), row.code);
    EXPECT_EQ(RibbonHeatClass(row.ribbon), row.heatClass);
    EXPECT_EQ(KPanelsOfRibbon(row.ribbon), row.kPanels);
    EXPECT_EQ(IsYmckoFamily(row.ribbon), row.ymcko);
    if (row.code >= 0) {
      EXPECT_EQ(RibbonFromPrinterCode(row.code), row.ribbon);
    }
  }
  EXPECT_FALSE(RibbonFromPrinterCode(99).has_value());
}

TEST(PanelHeat, Rules) {
  SettingsRecord r = Record(0, true);
  PrivateDevmode& p = r.priv;
  p.IMAGE_IntensityYMC = 5;
  p.DEVICE_ColorMatch = 3;
  // Front K heats become 10 to 17 and back heats 30 to 37, so each expected value below shows
  // which array and slot was read.
  for (int i = 0; i < 8; ++i) {
    KPanelHeatFront(p, i) = 10 + i;
    p.IMAGE_KPanelHeatBack[i] = 30 + i;
  }
  p.IMAGE_OverlayHeat = 95;
  EXPECT_EQ(PanelHeat(r.dm, p, kSideFront, 4), 99);  // 95 + 11, clamped
  EXPECT_EQ(PanelHeat(r.dm, p, kSideFront, 0), 31);  // dye: 5 + 26
  // Slot 2 is ribbon 0's heat class in the ribbon table, which is why front[2] is the one read.
  EXPECT_EQ(PanelHeat(r.dm, p, kSideFront, 3), 22);  // K: front[2] + 10
  EXPECT_EQ(PanelHeat(r.dm, p, kSideBack, 3), 42);   // K: back[2] + 10
  // Changing colour match from 3 to 1 moves the dye offset from 26 to 36 in the expected values.
  p.DEVICE_ColorMatch = 1;
  EXPECT_EQ(PanelHeat(r.dm, p, kSideFront, 1), 41);  // 5 + 36
  // With this flag set, a front K panel reads the back array: back[2] + 10 = 42.
  Set(p, DEVICE_BacksideOnly, true);
  EXPECT_EQ(PanelHeat(r.dm, p, kSideFront, 3), 42);  // arrays exchanged

  SettingsRecord resin = Record(3, true);
  // Ribbon 3 has heat class 0, so its K heat comes from front[0]: -5 + 10 = 5, the same plus-ten
  // rule as above.
  KPanelHeatFront(resin.priv, 0) = -5;
  EXPECT_EQ(PanelHeat(resin.dm, resin.priv, kSideFront, 0), 5);  // class 0
  SettingsRecord bo = Record(8, true);
  bo.priv.IMAGE_IntensityYMC = -10;
  EXPECT_EQ(PanelHeat(bo.dm, bo.priv, kSideFront, 0), 16);  // no class: YMC + 26
  bo.priv.IMAGE_IntensityYMC = -99;
  bo.priv.IMAGE_OverlayHeat = -99;
  // Low values are not clamped: -99 + 26 = -73 for dye, and -99 + 11 = -88 for overlay. The clamp
  // seen at 95 + 11 acts only at the top here.
  EXPECT_EQ(PanelHeat(bo.dm, bo.priv, kSideFront, 0), -73);
  EXPECT_EQ(PanelHeat(bo.dm, bo.priv, kSideFront, 4), -88);
}

// PrivateOf finds the private block at dmSize, not at kPublicSize. It returns null until the
// signature is present there, and again when dmDriverExtra is too short.
TEST(RecordViews, PrivateBlockFoundThroughDmSize) {
  // A record whose public part is 4 bytes longer than ours.
  std::vector<BYTE> bytes(kPublicSize + 4 + kPrivateSize);
  auto* dm = reinterpret_cast<DEVMODEW*>(bytes.data());
  dm->dmSize = kPublicSize + 4;
  dm->dmDriverExtra = kPrivateSize;
  EXPECT_EQ(PrivateOf(dm), nullptr);
  std::memcpy(bytes.data() + kPublicSize + 4, kSignature, 4);
  EXPECT_EQ(reinterpret_cast<const BYTE*>(PrivateOf(dm)), bytes.data() + kPublicSize + 4);
  dm->dmDriverExtra = 3;  // too short to hold a signature
  EXPECT_EQ(PrivateOf(dm), nullptr);
}

// Every caller byte is 0xAB, so the checks tell copied bytes from filled ones. The last of the
// caller's 248 private bytes arrives in priv, the byte after it is zero, and so is the last byte
// of the full private size. privBytes reports the 248 the caller supplied.
TEST(RecordViews, CopyCallerRecordStopsAtTheCallersBytes) {
  // Exactly 220 + 248 bytes: any read past them is caught by AddressSanitizer.
  const size_t size = kPublicSize + 248;
  auto bytes = std::make_unique<BYTE[]>(size);
  std::memset(bytes.get(), 0xAB, size);
  auto* dm = reinterpret_cast<DEVMODEW*>(bytes.get());
  dm->dmSize = kPublicSize;
  dm->dmDriverExtra = 248;
  DEVMODEW pub;
  PrivateDevmode priv;
  DWORD privBytes = 0;
  CopyCallerRecord(dm, &pub, &priv, &privBytes);
  EXPECT_EQ(privBytes, 248u);
  const BYTE* p = reinterpret_cast<const BYTE*>(&priv);
  EXPECT_EQ(p[247], 0xAB);
  EXPECT_EQ(p[248], 0);
  EXPECT_EQ(p[kPrivateSize - 1], 0);
}

TEST(RecordViews, TrackWords) {
  const std::pair<DWORD, bool> cases[] = {
      {0x02420204, true},  {0x04410201, true}, {0x04410208, true}, {0x02420206, false},  // two density bits
      {0x00420204, false},                                                               // no ASCII offset
      {0x02400204, false},                                                               // no character size
      {0x02420004, false},                                                               // no LRC
      {0x06420204, false},                                                               // two offsets
      {0, false},
  };
  // The word is printed in hex on failure, since the cases differ by single bytes.
  for (auto [word, valid] : cases) EXPECT_EQ(IsValidTrackWord(word), valid) << std::hex << word;
}

TEST(RecordViews, LaminationGroups) {
  PrivateDevmode p{};
  // Types 4 and 5 share group 3, and 6 falls in no group. Values written through the type 5
  // accessors are therefore read back under type 4, from LAMINATION_DwellTime3.
  const std::pair<LONG, int> groups[] = {{0, 1}, {1, 1}, {2, 1}, {3, 2}, {4, 3}, {5, 3}, {-1, 4}, {-2, 4}, {6, 0}};
  for (auto [type, group] : groups) EXPECT_EQ(LaminationGroup(type), group) << type;
  p.LAMINATION_Type = 5;
  *LaminationDwellTime(p) = 99;
  *LaminationTransferTemp(p) = 80;
  p.LAMINATION_Type = 4;
  EXPECT_EQ(*LaminationDwellTime(p), 99);
  EXPECT_EQ(*LaminationTransferTemp(p), 80);
  EXPECT_EQ(p.LAMINATION_DwellTime3, 99);
  p.LAMINATION_Type = 7;
  // A type with no group gets a null pointer, so callers must check before dereferencing.
  EXPECT_EQ(LaminationDwellTime(p), nullptr);
}

// The current-class accessors index the K heat arrays by the ribbon's heat class. Ribbon 5, class
// 1, writes slot 1 of the front and back arrays. Ribbon -7, class 4, writes slot 0 of
// IMAGE_KPanelHeatFront_4_7, so front heats span two arrays.
TEST(RecordViews, HeatOfCurrentClass) {
  SettingsRecord r = Record(5, true);  // class 1
  SetCurrentKPanelHeat(r.priv, kSideFront, 12);
  SetCurrentKPanelHeat(r.priv, kSideBack, -7);
  EXPECT_EQ(KPanelHeatFront(r.priv, 1), 12);
  EXPECT_EQ(r.priv.IMAGE_KPanelHeatBack[1], -7);
  r.priv.DEVICE_Ribbon = -7;  // class 4 lives in the second front array
  SetCurrentKPanelHeat(r.priv, kSideFront, 33);
  EXPECT_EQ(r.priv.IMAGE_KPanelHeatFront_4_7[0], 33);

  r.priv.DEVICE_Ribbon = 8;  // no class
  // Ribbon 8 has no class. Reads give 0 and writes must change nothing, which the whole-record
  // memcmp against this copy proves.
  SettingsRecord before = r;
  EXPECT_EQ(CurrentKPanelHeat(r.priv, kSideFront), 0);
  EXPECT_EQ(CurrentKPanelHeat(r.priv, kSideBack), 0);
  SetCurrentKPanelHeat(r.priv, kSideFront, 50);
  SetCurrentKPanelHeat(r.priv, kSideBack, 50);
  EXPECT_EQ(std::memcmp(&before, &r, sizeof r), 0);

  const std::pair<int, LONG> defaults[] = {{0, 20}, {1, -15}, {2, 0}, {3, -15}, {4, -15}, {5, 0}};
  for (auto [heatClass, value] : defaults) EXPECT_EQ(DefaultResinHeat(heatClass), value);
}

// kRibbonDefault in the image fields resolves by ribbon. Ribbons 0 and -6 give balances of 32, 36
// and 42, while 3, -7 and the unknown 9 give zeros. Contrast and gamma resolve to 0 in every case.
TEST(RecordViews, RibbonDefaultsOfImageLevels) {
  struct Case {
    LONG ribbon;
    LONG contrast, yellow, magenta, cyan;
  };
  const Case cases[] = {{0, 0, 32, 36, 42}, {-6, 0, 32, 36, 42}, {3, 0, 0, 0, 0}, {-7, 0, 0, 0, 0}, {9, 0, 0, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ribbon);
    SettingsRecord r = Record(c.ribbon, false);
    PrivateDevmode& p = r.priv;
    p.IMAGE_Contrast = p.IMAGE_Gamma = p.IMAGE_YellowBalance = p.IMAGE_MagentaBalance = p.IMAGE_CyanBalance =
        kRibbonDefault;
    EXPECT_EQ(ResolvedContrast(p), c.contrast);
    EXPECT_EQ(ResolvedGamma(p), 0);
    EXPECT_EQ(ResolvedYellowBalance(p), c.yellow);
    EXPECT_EQ(ResolvedMagentaBalance(p), c.magenta);
    EXPECT_EQ(ResolvedCyanBalance(p), c.cyan);
  }
  SettingsRecord r = Record(0, false);
  r.priv.IMAGE_YellowBalance = -12;  // a set value is not replaced
  EXPECT_EQ(ResolvedYellowBalance(r.priv), -12);
}

}  // namespace
}  // namespace t65::settings
