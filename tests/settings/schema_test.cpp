// The settings schema against the record's structs: every row at the place
// and width of the member it names, the rows tiling the private block, and
// every name found by its lookup.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "settings/record.h"
#include "settings/schema.h"

namespace t65::settings {
namespace {

struct Place {
  size_t offset;
  size_t size;
};

// Expands to one map entry keyed by the member's own name, holding its offset and size within
// PrivateDevmode.
#define T65_PRIVATE(m)                                             \
  {                                                                \
#m, { offsetof(PrivateDevmode, m), sizeof(PrivateDevmode::m) } \
  }
// The form's members are keyed as "CARD_Form.<member>", placed by their offset inside
// PrivateDevmode and sized from CardForm, the same spelling MemberName gives a "CARD.Form." row.
#define T65_FORM(m)                                                                 \
  {                                                                                 \
    "CARD_Form." #m, { offsetof(PrivateDevmode, CARD_Form.m), sizeof(CardForm::m) } \
  }
// Public members are placed relative to DEVMODEW. Their keys can't clash with private ones because
// the two structs' names differ, and the map would keep only the first of any duplicate key.
#define T65_PUBLIC(m)                                  \
  {                                                    \
#m, { offsetof(DEVMODEW, m), sizeof(DEVMODEW::m) } \
  }

// Every member of the structs, by name.
const std::map<std::string, Place>& Members() {
  // Built once, on the first call, from the structs themselves, so the offsets and sizes the tests
  // compare against come from the compiler, not from the schema.
  static const std::map<std::string, Place> members = {
      T65_PRIVATE(Signature),
      T65_PRIVATE(DEVICE_FeatureMask),
      T65_PRIVATE(DEVICE_OptionFlags),
      T65_PRIVATE(CARD_Size),
      T65_FORM(Flags),
      T65_FORM(NameRef),
      T65_FORM(Name),
      T65_FORM(Index),
      T65_FORM(Size),
      T65_FORM(ImageableArea),
      T65_FORM(RequestedSize),
      T65_FORM(RequestedArea),
      T65_PRIVATE(DEVICE_Ribbon),
      T65_PRIVATE(DEVICE_Resolution),
      T65_PRIVATE(IMAGE_IntensityYMC),
      T65_PRIVATE(gap150),
      T65_PRIVATE(LAMINATION_Side),
      T65_PRIVATE(LAMINATION_Type),
      T65_PRIVATE(LAMINATION_DwellTime1),
      T65_PRIVATE(LAMINATION_DwellTime2),
      T65_PRIVATE(LAMINATION_TransferTemp1),
      T65_PRIVATE(LAMINATION_TransferTemp2),
      T65_PRIVATE(MAGENCODE_Track1),
      T65_PRIVATE(MAGENCODE_Track2),
      T65_PRIVATE(MAGENCODE_Track3),
      T65_PRIVATE(DEVICE_ColorMatch),
      T65_PRIVATE(IMAGE_ToneTable),
      T65_PRIVATE(IMAGE_Contrast),
      T65_PRIVATE(IMAGE_Gamma),
      T65_PRIVATE(IMAGE_YellowBalance),
      T65_PRIVATE(IMAGE_MagentaBalance),
      T65_PRIVATE(IMAGE_CyanBalance),
      T65_PRIVATE(IMAGE_SpareLevel),
      T65_PRIVATE(DEVICE_Dither),
      T65_PRIVATE(CALIBRATE_Vertical),
      T65_PRIVATE(CALIBRATE_Horizontal),
      T65_PRIVATE(DEVICE_ExtraOption3),
      T65_PRIVATE(DEVICE_CapabilityMask),
      T65_PRIVATE(DEVICE_PrintFlags),
      T65_PRIVATE(IMAGE_KPanelHeatFront_0_3),
      T65_PRIVATE(MAGENCODE_Mode),
      T65_PRIVATE(MAGENCODE_Reserved),
      T65_PRIVATE(DEVICE_ExtraOption1),
      T65_PRIVATE(DEVICE_ExtraOption2),
      T65_PRIVATE(LAMINATION_DwellTime3),
      T65_PRIVATE(LAMINATION_TransferTemp3),
      T65_PRIVATE(reserved292),
      T65_PRIVATE(DEVICE_StateFlags),
      T65_PRIVATE(DEVICE_JobFlags),
      T65_PRIVATE(CARD_CustomWidth),
      T65_PRIVATE(CARD_CustomLength),
      T65_PRIVATE(MAGENCODE_Retries),
      T65_PRIVATE(LAMINATION_Vertical),
      T65_PRIVATE(LAMINATION_Horizontal),
      T65_PRIVATE(CARD_TypeTuning),
      T65_PRIVATE(OVERLAY_Front_Areas),
      T65_PRIVATE(OVERLAY_Back_Areas),
      T65_PRIVATE(KPANEL_Front_Areas),
      T65_PRIVATE(KPANEL_Back_Areas),
      T65_PRIVATE(CARD_Thickness),
      T65_PRIVATE(CARD_Type),
      T65_PRIVATE(IMAGE_KPanelHeatFront_4_7),
      T65_PRIVATE(CARD_CustomTypeName1),
      T65_PRIVATE(CARD_CustomTypeName2),
      T65_PRIVATE(CARD_Surface),
      T65_PRIVATE(DEVICE_InternalFlags),
      T65_PRIVATE(DEVICE_ExtFlags),
      T65_PRIVATE(DEVICE_Film),
      T65_PRIVATE(IMAGE_KPanelHeatBack),
      T65_PRIVATE(DEVICE_ExtraOption4),
      T65_PRIVATE(IMAGE_OverlayHeat),
      T65_PRIVATE(IMAGE_ExtraLevel),
      T65_PRIVATE(MAGENCODE_TrackDensity),
      T65_PRIVATE(reserved1032),
      T65_PRIVATE(gap1034),
      T65_PRIVATE(LAMINATION_Type2),
      T65_PRIVATE(LAMINATION_DwellTime4),
      T65_PRIVATE(LAMINATION_TransferTemp4),
      T65_PRIVATE(reserved1044),
      T65_PRIVATE(IMAGE_ColorAdjustment),
      T65_PUBLIC(dmDeviceName),
      T65_PUBLIC(dmSpecVersion),
      T65_PUBLIC(dmDriverVersion),
      T65_PUBLIC(dmSize),
      T65_PUBLIC(dmDriverExtra),
      T65_PUBLIC(dmFields),
      T65_PUBLIC(dmOrientation),
      T65_PUBLIC(dmPaperSize),
      T65_PUBLIC(dmPaperLength),
      T65_PUBLIC(dmPaperWidth),
      T65_PUBLIC(dmScale),
      T65_PUBLIC(dmCopies),
      T65_PUBLIC(dmDefaultSource),
      T65_PUBLIC(dmPrintQuality),
      T65_PUBLIC(dmColor),
      T65_PUBLIC(dmDuplex),
      T65_PUBLIC(dmYResolution),
      T65_PUBLIC(dmTTOption),
      T65_PUBLIC(dmCollate),
      T65_PUBLIC(dmFormName),
      T65_PUBLIC(dmICMMethod),
      T65_PUBLIC(dmICMIntent),
  };
  return members;
}

// The member a row names: dots become underscores ("DEVICE.Ribbon" ->
// DEVICE_Ribbon), a range of elements its suffix ("[0..3]" -> _0_3), and the
// members of the form keep their inner names (CARD.Form.Name -> CARD_Form.Name).
std::string MemberName(std::string name) {
  // The range suffix is turned into dots first, so the single replace below makes it "_0_3". For
  // example, "IMAGE.KPanelHeatFront[0..3]" becomes "IMAGE.KPanelHeatFront.0.3" and then
  // "IMAGE_KPanelHeatFront_0_3". The 6 is the length of "[0..3]".
  if (auto at = name.find("[0..3]"); at != std::string::npos) name.replace(at, 6, ".0.3");
  if (auto at = name.find("[4..7]"); at != std::string::npos) name.replace(at, 6, ".4.7");
  // Checked before the dots are replaced, since afterwards the prefix can no longer be told apart.
  const bool form = name.starts_with("CARD.Form.");
  std::replace(name.begin(), name.end(), '.', '_');
  // Index 9 is the underscore just after "CARD_Form", so "CARD.Form.Name" becomes "CARD_Form_Name"
  // and then "CARD_Form.Name", the key T65_FORM produced.
  if (form) name[9] = '.';
  return name;
}

// Each schema row must name a real member and match that member's offset and total byte size. Its
// per-element width must also agree with its type.
TEST(Schema, EveryRowSitsWhereItsMemberIs) {
  for (const FieldSpec& f : Schema()) {
    SCOPED_TRACE(f.name);
    auto m = Members().find(MemberName(f.name));
    // A failed lookup stops this row before the iterator is dereferenced, and it prints the
    // translated name so a spelling mismatch shows.
    ASSERT_NE(m, Members().end()) << MemberName(f.name);
    EXPECT_EQ(f.offset, m->second.offset);
    EXPECT_EQ(f.Bytes(), m->second.size);
    const bool twoBytes = f.type == FieldType::I16 || f.type == FieldType::U16 || f.type == FieldType::Text;
    const bool fourBytes = f.type == FieldType::I32 || f.type == FieldType::U32;
    // 16-bit integers and Text take width 2, 32-bit integers width 4, and every other type width
    // 1. Bytes() is compared separately above, so a multi-element row can be wider than its width.
    EXPECT_TRUE(twoBytes ? f.width == 2 : fourBytes ? f.width == 4 : f.width == 1);
  }
}

// Rows of one block are sorted by offset and walked with a running end. Private rows must each
// start exactly where the previous one stopped. Public rows may leave gaps but never overlap.
TEST(Schema, RowsTileThePrivateBlockAndNeverOverlap) {
  for (Block block : {Block::Public, Block::Private}) {
    std::vector<const FieldSpec*> rows;
    for (const FieldSpec& f : Schema())
      if (f.block == block) rows.push_back(&f);
    std::sort(rows.begin(), rows.end(), [](auto* a, auto* b) { return a->offset < b->offset; });
    // Reset for each block, so the first private row must sit at offset 0 of PrivateDevmode.
    DWORD end = 0;
    for (const FieldSpec* f : rows) {
      SCOPED_TRACE(f->name);
      if (block == Block::Private)
        EXPECT_EQ(f->offset, end);
      else
        EXPECT_GE(f->offset, end);
      end = f->offset + f->Bytes();
    }
    // The private rows must cover exactly kPrivateSize bytes. The public rows must end exactly at
    // the end of dmICMIntent, the last DEVMODEW member listed in Members.
    EXPECT_EQ(end, block == Block::Private ? kPrivateSize : offsetof(DEVMODEW, dmICMIntent) + 4);
  }
}

// Field names and named flag bits share one set, so a bit may not reuse a field's name or another
// bit's name. Each name must resolve to that exact row or bit object, not just an equal one.
TEST(Schema, NamesAreUniqueAndFound) {
  std::set<std::string> names;
  for (const FieldSpec& f : Schema()) {
    EXPECT_TRUE(names.insert(f.name).second) << f.name;
    EXPECT_EQ(FindField(f.name), &f);
    for (const FlagBit& b : f.bits) {
      // Unnamed bits are skipped, as they have no name to look up.
      if (!b.name) continue;
      EXPECT_TRUE(names.insert(b.name).second) << b.name;
      const FieldSpec* word = nullptr;
      // The lookup also reports, through the out pointer, the row that holds the bit; it must be
      // the row being walked.
      EXPECT_EQ(FindFlagBit(b.name, &word), &b);
      EXPECT_EQ(word, &f);
    }
  }
  EXPECT_EQ(FindField("DEVICE.NoSuchField"), nullptr);
  // A field's name used as a flag-bit name must not match.
  EXPECT_EQ(FindFlagBit("DEVICE.Ribbon"), nullptr);
}

// Every private row's `since` must equal the version of some entry in RecordVersions.
TEST(Schema, PrivateRowsBelongToARecordVersion) {
  for (const FieldSpec& f : Schema()) {
    if (f.block != Block::Private) continue;
    const auto versions = RecordVersions();
    EXPECT_TRUE(std::any_of(versions.begin(), versions.end(), [&](auto v) { return v.version == f.since; })) << f.name;
  }
}

}  // namespace
}  // namespace t65::settings
