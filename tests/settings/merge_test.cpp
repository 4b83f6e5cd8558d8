// Defaults, merge, form validation, the form store and the stored printer
// default, against a spooler with an installed T65 printer.
#include <cstring>
#include <functional>
#include <memory>

#include "settings/fields.h"
#include "settings/form_store.h"
#include "settings/settings.h"
#include "t65/platform.h"
#include "tests/support/printer_fixture.h"
#include "win/kernel.h"

namespace t65::settings {
namespace {

using MergeTest = test::PrinterFixture;

// Reads a fixed-size WCHAR field up to its first NUL or max units, whichever comes first, so a
// name with no NUL still gives at most max units.
std::u16string Str(const WCHAR* s, size_t max) {
  size_t n = 0;
  while (n < max && s[n]) ++n;
  return {s, n};
}

template <class T>
T At(const SettingsRecord& r, size_t offset) {
  // Memcpy reads the value whatever its alignment or declared type, so each check goes by byte
  // offset alone.
  T v;
  std::memcpy(&v, reinterpret_cast<const BYTE*>(&r) + offset, sizeof v);
  return v;
}

TEST_F(MergeTest, DefaultRecordHoldsTheListedValues) {
  // The default record is checked at raw byte offsets, so a field that has moved in the struct
  // fails here even if its name still reads right.
  SettingsRecord r = Defaults();
  struct Field {
    size_t offset;  // from the start of the record
    int size;
    int64_t value;
  };
  // P is where the private block starts. Entries below P are offsets into the public record.
  constexpr size_t P = kPublicSize;
  const Field fields[] = {
      {64, 2, 0x0401},
      {66, 2, 0x0153},
      {68, 2, 220},
      {70, 2, 1124},
      {72, 4, 0x05817F03},
      {76, 2, 1},
      {78, 2, 257},
      {80, 2, 859},
      {82, 2, 540},
      {84, 2, 100},
      {86, 2, 1},
      {88, 2, 256},
      {90, 2, 300},
      {92, 2, 2},
      {94, 2, 1},
      {96, 2, 300},
      {98, 2, 1},
      {100, 2, 0},
      {188, 4, 2},
      {192, 4, 2},
      {P + 0, 4, 0x4F454D44},
      {P + 4, 4, 0x60018500},
      {P + 8, 4, 0x20000410},
      {P + 12, 4, 0},
      {P + 16, 4, 2},
      {P + 20, 4, 0},
      {P + 88, 4, 0},
      {P + 92, 4, 54018},
      {P + 96, 4, 85937},
      {P + 100, 4, 170},
      {P + 108, 4, 53849},
      {P + 112, 4, 85768},
      {P + 116, 4, 54018},
      {P + 136, 4, 85768},
      {P + 140, 4, 0},
      {P + 144, 4, 0},
      {P + 156, 4, 3},
      {P + 160, 2, 43},
      {P + 162, 2, 52},
      {P + 164, 2, 64},
      {P + 166, 2, 66},
      {P + 168, 4, 0x02420204},
      {P + 172, 4, 0x04410201},
      {P + 176, 4, 0x04410204},
      {P + 180, 4, 3},
      {P + 184, 2, 511},
      {P + 206, 2, 511},
      {P + 208, 2, 255},
      {P + 218, 2, 255},
      {P + 236, 4, 0x001A31F3},
      {P + 240, 4, 0x1000},
      {P + 244, 4, 20},
      {P + 248, 4, -15},
      {P + 252, 4, 0},
      {P + 256, 4, -15},
      {P + 288, 2, 53},
      {P + 290, 2, 72},
      {P + 304, 4, 0x1800},
      {P + 308, 4, 0x30704000},
      {P + 320, 4, 2},
      {P + 696, 4, -15},
      {P + 700, 4, 0},
      {P + 972, 4, 0x808},
      {P + 984, 4, 20},
      {P + 988, 4, -15},
      {P + 1000, 4, -15},
      {P + 1026, 2, 210},
      {P + 1028, 2, 75},
      {P + 1030, 2, 210},
      {P + 1036, 4, 3},
      {P + 1100, 2, 24},
      {P + 1106, 2, 10000},
      {P + 1114, 2, 10000},
  };
  for (const Field& f : fields) {
    // Both widths are read signed, so a 4-byte default of -15 compares correctly.
    int64_t v = f.size == 2 ? At<int16_t>(r, f.offset) : At<int32_t>(r, f.offset);
    // A 2-byte expected value above 0x7FFF could only come from an unsigned read, so such a field
    // is read again as uint16_t.
    if (f.size == 2 && f.value > 0x7FFF) v = At<uint16_t>(r, f.offset);
    EXPECT_EQ(v, f.value) << "offset " << f.offset;
  }
  // The name fields are checked on their own, each read up to its NUL within 32 units.
  EXPECT_EQ(Str(r.dm.dmDeviceName, 32), u"T65 Card Printer");
  EXPECT_EQ(Str(r.dm.dmFormName, 32), u"CR-80");
  EXPECT_EQ(Str(r.priv.CARD_Form.Name, 32), u"CR-80");
}

TEST_F(MergeTest, PublicFieldsTakenOnlyWhenAcceptable) {
  struct Case {
    const char* what;
    std::function<void(DEVMODEW&)> change;
    std::function<long(const DEVMODEW&)> get;
    long expected;
  };
  const Case cases[] = {
      {"copies 5", [](DEVMODEW& d) { d.dmCopies = 5; }, [](const DEVMODEW& d) { return d.dmCopies; }, 5},
      {"copies 0", [](DEVMODEW& d) { d.dmCopies = 0; }, [](const DEVMODEW& d) { return d.dmCopies; }, 1},
      {"copies 10001", [](DEVMODEW& d) { d.dmCopies = 10001; }, [](const DEVMODEW& d) { return d.dmCopies; }, 1},
      {"copies without DM_COPIES", [](DEVMODEW& d) { d.dmCopies = 5, d.dmFields &= ~DM_COPIES; },
       [](const DEVMODEW& d) { return d.dmCopies; }, 1},
      {"source 257", [](DEVMODEW& d) { d.dmDefaultSource = 257; }, [](const DEVMODEW& d) { return d.dmDefaultSource; },
       256},
      {"landscape", [](DEVMODEW& d) { d.dmOrientation = 2; }, [](const DEVMODEW& d) { return d.dmOrientation; }, 2},
      {"orientation 3", [](DEVMODEW& d) { d.dmOrientation = 3; }, [](const DEVMODEW& d) { return d.dmOrientation; }, 1},
      {"monochrome", [](DEVMODEW& d) { d.dmColor = 1; }, [](const DEVMODEW& d) { return d.dmColor; }, 1},
      {"duplex 2", [](DEVMODEW& d) { d.dmDuplex = 2; }, [](const DEVMODEW& d) { return d.dmDuplex; }, 2},
      {"duplex 4", [](DEVMODEW& d) { d.dmDuplex = 4; }, [](const DEVMODEW& d) { return d.dmDuplex; }, 1},
      {"intent 4", [](DEVMODEW& d) { d.dmICMIntent = 4; }, [](const DEVMODEW& d) { return d.dmICMIntent; }, 4},
      {"intent 5", [](DEVMODEW& d) { d.dmICMIntent = 5; }, [](const DEVMODEW& d) { return d.dmICMIntent; }, 2},
      {"scale not among our fields", [](DEVMODEW& d) { d.dmScale = 50, d.dmFields |= DM_SCALE; },
       [](const DEVMODEW& d) { return d.dmScale; }, 100},
      {"print quality never", [](DEVMODEW& d) { d.dmPrintQuality = 600; },
       [](const DEVMODEW& d) { return d.dmPrintQuality; }, 300},
  };
  // Each case starts from fresh defaults on both sides, so src differs from dest in the one
  // changed field only.
  for (const Case& c : cases) {
    SettingsRecord src = Defaults(), dest = Defaults();
    c.change(src.dm);
    // An unacceptable field leaves dest's default in place. Copies of 0 or 10001 leave 1, and a
    // field whose DM_ bit is clear, or which the merge never takes, such as scale or print
    // quality, is not copied.
    ASSERT_TRUE(MergeRecord(Printer(), &dest.dm, &src.dm));
    EXPECT_EQ(c.get(dest.dm), c.expected) << c.what;
  }
}

TEST_F(MergeTest, PrivateFieldsTakenOnlyFromTheirAcceptedSets) {
  struct Case {
    const char* what;
    std::function<void(PrivateDevmode&)> change;
    std::function<bool(const PrivateDevmode&)> check;
  };
  // Fills a 64-unit name field with the text and zeroes the rest, so the name always ends with a
  // NUL.
  auto name = [](WCHAR(&s)[64], const char16_t* text) {
    std::memset(s, 0, sizeof s);
    for (int i = 0; text[i]; ++i) s[i] = text[i];
  };
  const Case cases[] = {
      {"ribbon 8", [](auto& p) { p.DEVICE_Ribbon = 8; }, [](auto& p) { return p.DEVICE_Ribbon == 8; }},
      {"ribbon 9", [](auto& p) { p.DEVICE_Ribbon = 9; }, [](auto& p) { return p.DEVICE_Ribbon == 0; }},
      {"ribbon -1", [](auto& p) { p.DEVICE_Ribbon = -1; }, [](auto& p) { return p.DEVICE_Ribbon == 0; }},
      {"intensity 100", [](auto& p) { p.IMAGE_IntensityYMC = 100; }, [](auto& p) { return p.IMAGE_IntensityYMC == 0; }},
      {"intensity -99", [](auto& p) { p.IMAGE_IntensityYMC = -99; },
       [](auto& p) { return p.IMAGE_IntensityYMC == -99; }},
      {"dwell 10", [](auto& p) { p.LAMINATION_DwellTime1 = 10; },
       [](auto& p) { return p.LAMINATION_DwellTime1 == 43; }},
      {"dwell 255", [](auto& p) { p.LAMINATION_DwellTime1 = 255; },
       [](auto& p) { return p.LAMINATION_DwellTime1 == 255; }},
      {"temperature 94", [](auto& p) { p.LAMINATION_TransferTemp2 = 94; },
       [](auto& p) { return p.LAMINATION_TransferTemp2 == 66; }},
      {"track with two densities", [](auto& p) { p.MAGENCODE_Track1 |= 2; },
       [](auto& p) { return p.MAGENCODE_Track1 == 0x02420204u; }},
      {"track 128 bpi", [](auto& p) { p.MAGENCODE_Track2 = 0x04410202; },
       [](auto& p) { return p.MAGENCODE_Track2 == 0x04410202u; }},
      {"colour match 4", [](auto& p) { p.DEVICE_ColorMatch = 4; }, [](auto& p) { return p.DEVICE_ColorMatch == 3; }},
      {"contrast 50 / 51", [](auto& p) { p.IMAGE_Contrast = 50, p.IMAGE_Gamma = 51; },
       [](auto& p) { return p.IMAGE_Contrast == 50 && p.IMAGE_Gamma == 255; }},
      {"tone -256 / 257", [](auto& p) { p.IMAGE_ToneTable[0] = -256, p.IMAGE_ToneTable[1] = 257; },
       [](auto& p) { return p.IMAGE_ToneTable[0] == -256 && p.IMAGE_ToneTable[1] == 511; }},
      {"calibration -101", [](auto& p) { p.CALIBRATE_Vertical = -101, p.CALIBRATE_Horizontal = 100; },
       [](auto& p) { return p.CALIBRATE_Vertical == 0 && p.CALIBRATE_Horizontal == 100; }},
      {"model constants never", [](auto& p) { p.DEVICE_CapabilityMask = 0, p.DEVICE_FeatureMask = 0; },
       [](auto& p) { return p.DEVICE_CapabilityMask == 0x001A31F3u && p.DEVICE_FeatureMask == 0x60018500u; }},
      {"driver state never", [](auto& p) { p.DEVICE_StateFlags = 0, p.DEVICE_InternalFlags = 0; },
       [](auto& p) { return p.DEVICE_StateFlags == 0x1800u && p.DEVICE_InternalFlags == 0x808u; }},
      {"flag words whole", [](auto& p) { p.DEVICE_OptionFlags = 1, p.DEVICE_JobFlags = 2, p.DEVICE_ExtFlags = 8; },
       [](auto& p) { return p.DEVICE_OptionFlags == 1 && p.DEVICE_JobFlags == 2 && p.DEVICE_ExtFlags == 8; }},
      {"retries 6", [](auto& p) { p.MAGENCODE_Retries = 6; }, [](auto& p) { return p.MAGENCODE_Retries == 2; }},
      {"custom size pair", [](auto& p) { p.CARD_CustomWidth = 30000, p.CARD_CustomLength = 80000; },
       [](auto& p) { return p.CARD_CustomWidth == 30000 && p.CARD_CustomLength == 80000; }},
      {"custom size half out of range", [](auto& p) { p.CARD_CustomWidth = 30000, p.CARD_CustomLength = 1; },
       [](auto& p) { return p.CARD_CustomWidth == 0 && p.CARD_CustomLength == 0; }},
      {"areas within the card",
       [](auto& p) {
         // Right 825 with bottom 1200 is accepted. The back K panel area with right 826 is not
         // taken, and comes out with right 0.
         p.OVERLAY_Front_Areas[0] = {1, 2, 825, 1200}, p.KPANEL_Back_Areas[4] = {0, 0, 826, 10};
       },
       [](auto& p) {
         return p.OVERLAY_Front_Areas[0].right == 825 && p.OVERLAY_Front_Areas[0].bottom == 1200 &&
                p.KPANEL_Back_Areas[4].right == 0;
       }},
      {"media name", [&](auto& p) { name(p.CARD_CustomTypeName1, u"Gold"); },
       [](auto& p) { return p.CARD_CustomTypeName1[0] == u'G' && p.CARD_CustomTypeName1[4] == 0; }},
      {"media name without NUL",
       [](auto& p) {
         // A name filled to its end with no NUL is not taken, so dest's name comes out with a NUL
         // first.
         for (auto& c : p.CARD_CustomTypeName2) c = u'x';
       },
       [](auto& p) { return p.CARD_CustomTypeName2[0] == 0; }},
      {"density 74", [](auto& p) { p.MAGENCODE_TrackDensity[1] = 74, p.MAGENCODE_TrackDensity[2] = 128; },
       [](auto& p) { return p.MAGENCODE_TrackDensity[1] == 75 && p.MAGENCODE_TrackDensity[2] == 128; }},
      {"back heat", [](auto& p) { p.IMAGE_KPanelHeatBack[0] = -99, p.IMAGE_KPanelHeatBack[1] = 100; },
       [](auto& p) { return p.IMAGE_KPanelHeatBack[0] == -99 && p.IMAGE_KPanelHeatBack[1] == -15; }},
      {"film -1", [](auto& p) { p.DEVICE_Film = -1; }, [](auto& p) { return p.DEVICE_Film == 0; }},
      {"second lamination type", [](auto& p) { p.LAMINATION_Type2 = 5; },
       [](auto& p) { return p.LAMINATION_Type2 == 5; }},
  };
  for (const Case& c : cases) {
    SettingsRecord src = Defaults(), dest = Defaults();
    c.change(src.priv);
    // A value outside its accepted set leaves dest's default: ribbon 9 gives 0, dwell 10 gives 43
    // and colour match 4 gives 3. The model constants and driver state words are never taken at
    // all.
    ASSERT_TRUE(MergeRecord(Printer(), &dest.dm, &src.dm));
    EXPECT_TRUE(c.check(dest.priv)) << c.what;
  }
  // A caller's 0, 0 clears a custom size taken before.
  SettingsRecord src = Defaults(), dest = Defaults();
  // Dest holds a custom size taken earlier. Src's default of 0, 0 must clear it rather than be
  // refused as out of range.
  dest.priv.CARD_CustomWidth = 30000;
  dest.priv.CARD_CustomLength = 80000;
  ASSERT_TRUE(MergeRecord(Printer(), &dest.dm, &src.dm));
  EXPECT_EQ(dest.priv.CARD_CustomWidth, 0u);
  EXPECT_EQ(dest.priv.CARD_CustomLength, 0u);
}

// The caller's record is written and the result read at the offsets of the
// stored format, not through the record's struct, so that a field declared at
// the wrong offset is checked against the wrong range and shows.
TEST_F(MergeTest, PrivateRangesHoldAtTheirStoredOffsets) {
  struct Field {
    const char* name;
    size_t offset;  // in the private block
    int size;       // 2 or 4 bytes
    bool isSigned;
    // Lo and hi bound the accepted range. Dflt is the value the default record holds at that
    // offset, and an out-of-range value falls back to it.
    int64_t lo, hi, dflt;
  };
  const Field fields[] = {
      {"DEVICE.Ribbon", 140, 4, true, 0, 8, 0},
      {"DEVICE.Resolution", 144, 4, true, 0, 0, 0},
      {"IMAGE.IntensityYMC", 148, 2, true, -99, 99, 0},
      {"LAMINATION.Side", 152, 4, true, 0, 3, 0},
      {"LAMINATION.Type", 156, 4, true, 0, 5, 3},
      {"LAMINATION.DwellTime1", 160, 2, false, 11, 255, 43},
      {"LAMINATION.DwellTime2", 162, 2, false, 11, 255, 52},
      {"LAMINATION.TransferTemp1", 164, 2, false, 0, 93, 64},
      {"LAMINATION.TransferTemp2", 166, 2, false, 0, 93, 66},
      {"DEVICE.ColorMatch", 180, 4, true, 0, 3, 3},
      {"IMAGE.ToneTable[0]", 184, 2, true, -256, 256, 511},
      {"IMAGE.ToneTable[11]", 206, 2, true, -256, 256, 511},
      {"IMAGE.Contrast", 208, 2, true, -50, 50, 255},
      {"IMAGE.SpareLevel", 218, 2, true, -50, 50, 255},
      {"DEVICE.Dither", 220, 4, true, 0, 1, 0},
      {"CALIBRATE.Vertical", 224, 4, true, -100, 100, 0},
      {"CALIBRATE.Horizontal", 228, 4, true, -100, 100, 0},
      {"DEVICE.ExtraOption3", 232, 4, true, 0, 0, 0},
      {"IMAGE.KPanelHeatFront[0]", 244, 4, true, -99, 99, 20},
      {"IMAGE.KPanelHeatFront[3]", 256, 4, true, -99, 99, -15},
      {"MAGENCODE.Mode", 260, 4, true, 0, 1, 0},
      {"MAGENCODE.Reserved[0]", 264, 4, false, 0, 0, 0},
      {"DEVICE.ExtraOption1", 280, 4, false, 0, 0, 0},
      {"DEVICE.ExtraOption2", 284, 4, false, 0, 1, 0},
      {"LAMINATION.DwellTime3", 288, 2, false, 11, 255, 53},
      {"LAMINATION.TransferTemp3", 290, 2, false, 0, 93, 72},
      {"MAGENCODE.Retries", 320, 4, false, 1, 5, 2},
      {"LAMINATION.Vertical", 324, 4, true, -100, 100, 0},
      {"LAMINATION.Horizontal", 328, 4, true, -100, 100, 0},
      {"CARD.TypeTuning[0]", 332, 4, false, 0, 0, 0},
      {"CARD.Thickness", 688, 4, false, 0, 0, 0},
      {"CARD.Type", 692, 4, true, 0, 0, 0},
      {"IMAGE.KPanelHeatFront[4]", 696, 4, true, -99, 99, -15},
      {"IMAGE.KPanelHeatFront[7]", 708, 4, true, -99, 99, 0},
      {"CARD.Surface", 968, 4, false, 0, 0, 0},
      {"DEVICE.Film", 980, 4, true, 0, 0, 0},
      {"IMAGE.KPanelHeatBack[0]", 984, 4, true, -99, 99, 20},
      {"IMAGE.KPanelHeatBack[7]", 1012, 4, true, -99, 99, 0},
      {"DEVICE.ExtraOption4", 1016, 4, false, 0, 1, 0},
      {"IMAGE.OverlayHeat", 1020, 4, true, -99, 99, 0},
      {"IMAGE.ExtraLevel", 1024, 2, true, -256, 256, 0},
      {"MAGENCODE.TrackDensity[0]", 1026, 2, false, 75, 210, 210},
      {"MAGENCODE.TrackDensity[2]", 1030, 2, false, 75, 210, 210},
      {"LAMINATION.Type2", 1036, 4, true, 0, 5, 3},
      {"LAMINATION.DwellTime4", 1040, 2, false, 11, 255, 0},
      {"LAMINATION.TransferTemp4", 1042, 2, false, 0, 93, 0},
  };
  // Writes v little-endian in f.size bytes. A negative v goes in as two's complement, so -99 in 2
  // bytes becomes 0xFF9D.
  auto put = [](BYTE* block, const Field& f, int64_t v) {
    for (int i = 0; i < f.size; ++i) block[f.offset + i] = static_cast<BYTE>(static_cast<uint64_t>(v) >> (8 * i));
  };
  auto get = [](const BYTE* block, const Field& f) {
    uint64_t v = 0;
    for (int i = 0; i < f.size; ++i) v |= uint64_t{block[f.offset + i]} << (8 * i);
    const int bits = 8 * f.size;
    // A signed field whose top bit is set is made negative again by taking away 2 to the power of
    // bits: 0xFF9D read as 2 bytes gives 65437 - 65536 = -99.
    return f.isSigned && (v >> (bits - 1)) ? static_cast<int64_t>(v) - (int64_t{1} << bits) : static_cast<int64_t>(v);
  };
  // Every field at its lowest and highest accepted value, then just outside.
  enum Pass { kLow, kHigh, kBelow, kAbove };
  for (Pass pass : {kLow, kHigh, kBelow, kAbove}) {
    SettingsRecord src = Defaults(), dest = Defaults();
    BYTE* in = reinterpret_cast<BYTE*>(&src) + kPublicSize;
    // Fields with lo and hi both 0, such as DEVICE.Resolution, accept only 0. An unsigned field
    // with lo 0 is written as 0xFFFF on the below pass, so TransferTemp1 must come back as 64.
    for (const Field& f : fields)
      put(in, f, pass == kLow ? f.lo : pass == kHigh ? f.hi : pass == kBelow ? f.lo - 1 : f.hi + 1);
    ASSERT_TRUE(MergeRecord(Printer(), &dest.dm, &src.dm));
    const BYTE* out = reinterpret_cast<const BYTE*>(&dest) + kPublicSize;
    for (const Field& f : fields) {
      // Out of range on either side falls back to the default, not to the nearer bound: DwellTime1
      // written as 10 or 256 reads back 43.
      const int64_t expected = pass == kLow ? f.lo : pass == kHigh ? f.hi : f.dflt;
      EXPECT_EQ(get(out, f), expected) << f.name << " at " << f.offset << ", pass " << pass;
    }
  }
}

// A caller's record cut after `extra` private bytes, in a block of exactly
// that size so that AddressSanitizer sees any read beyond it.
std::unique_ptr<BYTE[]> OldRecord(const SettingsRecord& full, WORD version, WORD extra) {
  // The buffer is exactly kPublicSize + extra bytes, so the copy takes the public record and only
  // the first extra private bytes.
  auto bytes = std::make_unique<BYTE[]>(kPublicSize + extra);
  std::memcpy(bytes.get(), &full, kPublicSize + extra);
  auto* dm = reinterpret_cast<DEVMODEW*>(bytes.get());
  // MergeRecord decides from this version and dmDriverExtra how much of the private block it
  // takes, as the cases below show.
  dm->dmDriverVersion = version;
  dm->dmDriverExtra = extra;
  return bytes;
}

TEST_F(MergeTest, OldRecordsAreTakenGroupByGroup) {
  SettingsRecord full = Defaults();
  full.priv.DEVICE_Ribbon = 3;            // 0x0100 group
  full.priv.DEVICE_Dither = 1;            // 0x0100 group, offset 220
  full.priv.CALIBRATE_Vertical = 50;      // 0x0110 group
  full.priv.DEVICE_PrintFlags = 0x1004;   // 0x0120 group
  KPanelHeatFront(full.priv, 2) = 7;      // 0x0120 group
  full.priv.MAGENCODE_Retries = 4;        // 0x0140 group
  full.priv.DEVICE_ExtFlags = 0x2000;     // 0x0150 group
  full.priv.IMAGE_KPanelHeatBack[0] = 9;  // 0x0153 group
  full.priv.IMAGE_OverlayHeat = 12;       // 0x0153 group

  struct Case {
    WORD version, extra;
    bool g110, g120, g140, g150, g153;
  };
  // Version 0x0110 with 248 bytes takes no 0x0110 group, so a group needs its bytes as well as the
  // version. Version 0x0100 with all 1124 bytes takes only the first group, so extra bytes alone
  // are not enough either.
  const Case cases[] = {
      {0x0100, 248, false, false, false, false, false}, {0x0110, 248, false, false, false, false, false},
      {0x0110, 288, true, false, false, false, false},  {0x0120, 384, true, true, false, false, false},
      {0x0140, 768, true, true, true, false, false},    {0x0150, 1124, true, true, true, true, false},
      {0x0153, 1124, true, true, true, true, true},     {0x0100, 1124, false, false, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << std::hex << c.version << " / " << std::dec << c.extra);
    // Each case builds its own cut copy, so AddressSanitizer checks reads against that case's
    // size.
    auto src = OldRecord(full, c.version, c.extra);
    SettingsRecord dest = Defaults();
    ASSERT_TRUE(MergeRecord(Printer(), &dest.dm, reinterpret_cast<DEVMODEW*>(src.get())));
    const PrivateDevmode& p = dest.priv;
    // Ribbon and dither belong to the first group and are taken in every case.
    EXPECT_EQ(p.DEVICE_Ribbon, 3);
    EXPECT_EQ(p.DEVICE_Dither, 1);
    EXPECT_EQ(p.CALIBRATE_Vertical, c.g110 ? 50 : 0);
    // A group that is not taken keeps dest's defaults: print flags 0x1000, retries 2, front heat
    // 0.
    EXPECT_EQ(p.DEVICE_PrintFlags, c.g120 ? 0x1004u : 0x1000u);
    EXPECT_EQ(KPanelHeatFront(p, 2), c.g120 ? 7 : 0);
    EXPECT_EQ(p.MAGENCODE_Retries, c.g140 ? 4u : 2u);
    EXPECT_EQ(p.DEVICE_ExtFlags, c.g150 ? 0x2000u : 0u);
    EXPECT_EQ(p.IMAGE_OverlayHeat, c.g153 ? 12 : 0);
    // Records of 0x0150 carried one heat set: the back follows the front.
    EXPECT_EQ(p.IMAGE_KPanelHeatBack[0], c.g153 ? 9 : 20);
    // A 0x0150 record copies its front heat to the back, so back index 2 gets the 7 set at front
    // index 2. A 0x0153 record carries its own back set, where index 2 holds 0.
    EXPECT_EQ(p.IMAGE_KPanelHeatBack[2], c.g150 && !c.g153 ? 7 : 0);
  }
}

TEST_F(MergeTest, RecordWithoutOurSignatureGivesOnlyPublicFields) {
  SettingsRecord src = Defaults(), dest = Defaults();
  src.dm.dmCopies = 4;
  src.priv.DEVICE_Ribbon = 7;
  // Changing one signature byte makes the private block unrecognised: the public copies are still
  // taken, but the private ribbon is not.
  src.priv.Signature[3] = 'X';
  ASSERT_TRUE(MergeRecord(Printer(), &dest.dm, &src.dm));
  EXPECT_EQ(dest.dm.dmCopies, 4);
  EXPECT_EQ(dest.priv.DEVICE_Ribbon, 0);
  // A bare public record, as many applications pass it.
  DEVMODEW bare = src.dm;
  // A dmDriverExtra of 0 means no private bytes follow the public record, so only the public part
  // is read.
  bare.dmDriverExtra = 0;
  bare.dmCopies = 6;
  ASSERT_TRUE(MergeRecord(Printer(), &dest.dm, &bare));
  EXPECT_EQ(dest.dm.dmCopies, 6);
  EXPECT_FALSE(MergeRecord(Printer(), &dest.dm, nullptr));
}

// One form validation case: the paper fields the caller sets, then the form the merge settles on.
struct PaperCase {
  const char* what;
  DWORD fields;
  SHORT paperSize, width, length;
  const char16_t* formName;
  // expected
  SHORT outPaperSize, outWidth, outLength;
  DWORD cardSize;
  const char16_t* outFormName;
};

TEST_F(MergeTest, FormValidationSettlesOneDriverForm) {
  // Paper sizes are in tenths of a millimetre. 500 x 800 fits within both forms and comes out as
  // CR-79 with the asked size kept, 1000 x 1000 fits neither and falls back to CR-80, and 524 x
  // 841 with only the width bit set also gives CR-80.
  const PaperCase cases[] = {
      {"dimensions near CR-80", DM_PAPERWIDTH | DM_PAPERLENGTH, 0, 540, 859, nullptr, 257, 540, 859, 0, u"CR-80"},
      {"dimensions inside both forms", DM_PAPERWIDTH | DM_PAPERLENGTH, 0, 500, 800, nullptr, 258, 500, 800, 1,
       u"CR-79"},
      {"dimensions larger than any form", DM_PAPERWIDTH | DM_PAPERLENGTH, 0, 1000, 1000, nullptr, 257, 540, 859, 0,
       u"CR-80"},
      {"only one dimension bit", DM_PAPERWIDTH, 0, 524, 841, nullptr, 257, 540, 859, 0, u"CR-80"},
      {"form name CR-79", DM_FORMNAME, 0, 0, 0, u"CR-79", 258, 524, 841, 1, u"CR-79"},
      {"unknown form name", DM_FORMNAME, 0, 0, 0, u"Gold Card", 257, 540, 859, 0, u"CR-80"},
      {"paper size 258", DM_PAPERSIZE, 258, 0, 0, nullptr, 258, 524, 841, 1, u"CR-79"},
      {"paper size 259", DM_PAPERSIZE, 259, 0, 0, nullptr, 257, 540, 859, 0, u"CR-80"},
      {"spooler form far larger", DM_PAPERSIZE, 1, 0, 0, nullptr, 257, 540, 859, 0, u"CR-80"},
  };
  for (const PaperCase& c : cases) {
    SCOPED_TRACE(c.what);
    SettingsRecord src = Defaults(), dest = Defaults();
    // The paper size and form name bits are cleared first, so only the bits of the case say how
    // the form is chosen.
    src.dm.dmFields = (src.dm.dmFields & ~(DM_PAPERSIZE | DM_FORMNAME)) | c.fields;
    src.dm.dmPaperSize = c.paperSize;
    src.dm.dmPaperWidth = c.width;
    src.dm.dmPaperLength = c.length;
    std::memset(src.dm.dmFormName, 0, sizeof src.dm.dmFormName);
    // The name is copied unit by unit into a zeroed field, and a null formName leaves the field
    // empty.
    for (int i = 0; c.formName && c.formName[i]; ++i) src.dm.dmFormName[i] = c.formName[i];
    ASSERT_TRUE(MergeRecord(Printer(), &dest.dm, &src.dm));
    EXPECT_EQ(dest.dm.dmPaperSize, c.outPaperSize);
    EXPECT_EQ(dest.dm.dmPaperWidth, c.outWidth);
    EXPECT_EQ(dest.dm.dmPaperLength, c.outLength);
    EXPECT_EQ(dest.priv.CARD_Size, c.cardSize);
    EXPECT_EQ(dest.priv.CARD_Form.Index, c.cardSize);
    EXPECT_EQ(Str(dest.dm.dmFormName, 32), c.outFormName);
    // Whatever the request, the result carries no width or length bits and no name reference, only
    // the one chosen driver form.
    EXPECT_EQ(dest.dm.dmFields & (DM_PAPERWIDTH | DM_PAPERLENGTH), 0u);
    EXPECT_EQ(dest.priv.CARD_Form.NameRef, 0u);
  }
}

TEST_F(MergeTest, FormMatchRecordsWhatWasAskedFor) {
  SettingsRecord src = Defaults(), dest = Defaults();
  src.dm.dmFields |= DM_PAPERWIDTH | DM_PAPERLENGTH;
  src.dm.dmPaperWidth = 500;
  src.dm.dmPaperLength = 800;
  ASSERT_TRUE(MergeRecord(Printer(), &dest.dm, &src.dm));
  const CardForm& f = dest.priv.CARD_Form;
  EXPECT_EQ(f.Flags, static_cast<DWORD>(FORM_PRINTER));
  // Form sizes are in thousandths of a millimetre. The asked 500 x 800 tenths is recorded as
  // RequestedSize 50000 x 80000, while Size holds the chosen CR-79's 52400.
  EXPECT_EQ(f.Size.cx, 52400);
  EXPECT_EQ(f.ImageableArea.bottom, 83905);
  EXPECT_EQ(f.RequestedSize.cx, 50000);
  EXPECT_EQ(f.RequestedSize.cy, 80000);
  EXPECT_EQ(f.RequestedArea.right, 50000);
  // Chosen by name: flags 0 and the form's own size as the request.
  src = Defaults();
  src.dm.dmFields &= ~DM_PAPERSIZE;
  ASSERT_TRUE(MergeRecord(Printer(), &dest.dm, &src.dm));
  EXPECT_EQ(dest.priv.CARD_Form.Flags, 0u);
  EXPECT_EQ(dest.priv.CARD_Form.RequestedSize.cx, 54018);
}

TEST_F(MergeTest, AlternateFormsReplaceSizeWhenEnabled) {
  StoredForm alt[2] = {{FORM_PRINTER, 0, 60000, 90000, 0, 0, 60000, 90000},
                       {FORM_PRINTER, 0, 50000, 80000, 0, 0, 50000, 80000}};
  // The stored blob holds two 32-byte form records followed by two 64-byte name fields, which stay
  // zero here.
  BYTE blob[2 * 32 + 2 * 64] = {};
  std::memcpy(blob, alt, sizeof alt);
  ASSERT_TRUE(WriteStoreEntry(Printer(), kStoreAltForms, blob, sizeof blob));
  SettingsRecord r = Defaults();
  EXPECT_EQ(r.priv.CARD_Form.Size.cx, 54018);  // not enabled by default
  // With the option turned on, validation takes the first stored alternate form, so its 60000
  // thousandths becomes a dmPaperWidth of 600 tenths.
  r.priv.DEVICE_CapabilityMask |= 0x6000;
  Set(r.priv, DEVICE_AlternateForms, true);
  ASSERT_TRUE(ValidateForm(Printer(), &r.dm));
  EXPECT_EQ(r.priv.CARD_Form.Size.cx, 60000);
  EXPECT_EQ(r.dm.dmPaperWidth, 600);
}

TEST_F(MergeTest, MissingFormStoreFailsValidationAndKeepsPaperFields) {
  // Deleting both count values leaves the printer without a readable form store.
  for (const char16_t* value : {u"FormsCountSize", u"FormsCountData"})
    ASSERT_EQ(DeletePrinterDataW(Printer(), const_cast<LPWSTR>(value)), static_cast<DWORD>(ERROR_SUCCESS));
  t65::SetClockScale(0.001);  // the store reads retry for a second each
  SettingsRecord r = Defaults();
  EXPECT_EQ(r.dm.dmPaperSize, 257);
  // The defaults are still built when the store cannot be read: paper size 257 with no width and
  // no form name.
  EXPECT_EQ(r.dm.dmPaperWidth, 0);
  EXPECT_EQ(r.dm.dmFormName[0], 0);
  EXPECT_EQ(r.dm.dmICMMethod, static_cast<DWORD>(DMICMMETHOD_NONE));  // colour method skipped
  EXPECT_FALSE(ValidateForm(Printer(), &r.dm));
  SettingsRecord src = r;
  src.dm.dmCopies = 3;
  EXPECT_TRUE(MergeRecord(Printer(), &r.dm, &src.dm));  // the merge itself still succeeds
  EXPECT_EQ(r.dm.dmCopies, 3);
  // The clock scale is put back so that later tests wait at normal speed.
  t65::SetClockScale(1);
}

TEST_F(MergeTest, FormStoreEntries) {
  DWORD needed = 0;
  BYTE small[16];
  // A 16-byte buffer is too small. The call fails and reports the 192 bytes that the forms entry
  // needs: two 32-byte forms plus two 64-byte names.
  EXPECT_FALSE(ReadStoreEntry(Printer(), kStoreForms, small, sizeof small, &needed));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  EXPECT_EQ(needed, 192u);
  BYTE blob[192];
  ASSERT_TRUE(ReadStoreEntry(Printer(), kStoreForms, blob, sizeof blob, &needed));
  StoredForm second;
  // The second form record starts at byte 32, and its name is the second 64-byte field, at 64 +
  // 64.
  std::memcpy(&second, blob + 32, sizeof second);
  EXPECT_EQ(second.Flags, static_cast<DWORD>(FORM_PRINTER));
  EXPECT_EQ(second.cx, 52400);
  EXPECT_EQ(second.bottom, 83905);
  EXPECT_EQ(Str(reinterpret_cast<const WCHAR*>(blob + 64 + 64), 32), u"CR-79");
  DWORD count = 0;
  ASSERT_TRUE(ReadStoreEntry(Printer(), kStoreAltFormsCount, reinterpret_cast<LPBYTE>(&count), 4, &needed));
  EXPECT_EQ(count, 2u);

  // Entry number 8 is refused for reading and writing alike, with ERROR_INVALID_PARAMETER.
  EXPECT_FALSE(ReadStoreEntry(Printer(), 8, blob, sizeof blob, &needed));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  EXPECT_FALSE(WriteStoreEntry(Printer(), 8, blob, 4));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));

  DWORD driverCount = 0, spoolerCount = 0, combinedCount = 0;
  // Each list is released with LocalFree when its unique_ptr goes out of scope.
  auto free = [](FORM_INFO_1W* p) { LocalFree(p); };
  std::unique_ptr<FORM_INFO_1W, decltype(free)> driver(GetFormList(Printer(), FormList::Driver, &driverCount), free);
  std::unique_ptr<FORM_INFO_1W, decltype(free)> spooler(GetFormList(Printer(), FormList::Spooler, &spoolerCount), free);
  std::unique_ptr<FORM_INFO_1W, decltype(free)> combined(GetFormList(Printer(), FormList::Combined, &combinedCount),
                                                         free);
  ASSERT_TRUE(driver && spooler && combined);
  ASSERT_EQ(driverCount, 2u);
  EXPECT_EQ(std::u16string(driver.get()[0].pName), u"CR-80");
  // The second driver form's height in the list, 84150, differs from the stored imageable bottom
  // of 83905 checked above.
  EXPECT_EQ(driver.get()[1].Size.cy, 84150);
  // The combined list is the driver forms followed by the spooler forms, so spooler form 0 sits at
  // index 2, after the two driver forms.
  EXPECT_EQ(combinedCount, driverCount + spoolerCount);
  if (spoolerCount) {
    EXPECT_EQ(std::u16string(combined.get()[2].pName), std::u16string(spooler.get()[0].pName));
  }
}

TEST_F(MergeTest, StoringTheDefaultKeepsThePrinterName) {
  SettingsRecord r = Defaults();  // dmDeviceName holds the driver name
  r.dm.dmCopies = 3;
  ASSERT_TRUE(StorePrinterDefault(Printer(), &r.dm)) << GetLastError();
  std::u16string name;
  std::vector<BYTE> stored = StoredRecord(&name);
  // The stored record comes back under the printer's own name, not the driver name held in
  // dmDeviceName.
  EXPECT_EQ(name, kPrinter);
  // The size is checked first so that memcmp never reads past the stored bytes.
  ASSERT_EQ(stored.size(), kRecordSize);
  EXPECT_EQ(std::memcmp(stored.data(), &r, kRecordSize), 0);
  HANDLE again = nullptr;
  // The printer can still be opened by its name after the default is stored.
  ASSERT_TRUE(OpenPrinterW(PrinterName(), &again, nullptr));
  ClosePrinter(again);

  SettingsRecord merged = Defaults();
  // DmDeviceName is cleared first so that the check below shows the merge fills in the name.
  std::memset(merged.dm.dmDeviceName, 0, sizeof merged.dm.dmDeviceName);
  ASSERT_TRUE(MergePrinterDefault(Printer(), &merged.dm));
  EXPECT_EQ(merged.dm.dmCopies, 3);
  EXPECT_EQ(Str(merged.dm.dmDeviceName, 32), u"T65 Card Printer");
}

}  // namespace
}  // namespace t65::settings
