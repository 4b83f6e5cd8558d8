// The settings schema: the rows of every field of the settings record.
#include "settings/schema.h"

#include <cstring>

#include "settings/fields.h"

namespace t65::settings {

// Returns 0 when the row has no defaults. A single default fills every element. A longer list is
// indexed by element, so it needs one entry per element. For example, MAGENCODE.TrackDensity's
// {210, 75, 210} gives 75 for element 1, while IMAGE.ToneTable's lone 511 fills all 12 elements.
LONG FieldSpec::Default(int element) const {
  if (defaults.empty()) return 0;
  return defaults.size() == 1 ? defaults[0] : defaults[element];
}

// The range is inclusive, and hasAlso admits one extra value outside it. IMAGE.Contrast takes
// -50..50 or kRibbonDefault, and IMAGE.ToneTable takes -256..256 or 511. The value arrives as
// int64_t, the type ReadElement returns, so a U32 element above 0x7FFFFFFF still compares as a
// large positive number.
bool FieldSpec::Accepts(int64_t value) const { return (value >= lo && value <= hi) || (hasAlso && value == also); }

namespace {

using enum FieldType;
using enum Taken;
// Short tags for the rows below. Each row's offset is measured from the start of the block named
// here, not from the start of the whole record.
constexpr Block kPub = Block::Public;
constexpr Block kPriv = Block::Private;

// Turns a list of constants into a static array that a row's .defaults can view inline, as in
// kIs<210, 75, 210>; one entry applies to every element of the row.
template <LONG... V>
constexpr LONG kIs[] = {V...};

// These are the dmFields bits of a default record. DM_PAPERLENGTH, DM_PAPERWIDTH, DM_SCALE and
// DM_COLLATE are left out, although the table has rows for those members.
constexpr DWORD kDefaultFields = DM_ORIENTATION | DM_PAPERSIZE | DM_COPIES | DM_DEFAULTSOURCE | DM_PRINTQUALITY |
                                 DM_COLOR | DM_DUPLEX | DM_YRESOLUTION | DM_TTOPTION | DM_FORMNAME | DM_ICMMETHOD |
                                 DM_ICMINTENT | DM_DITHERTYPE;
// Pins the combined mask, so adding or dropping a bit from the list above stops the build until
// the expected value is updated too.
static_assert(kDefaultFields == 0x05817F03);

// Resin heat per heat class 0..7, front and back alike.
constexpr LONG kHeat[] = {20, -15, 0, -15, -15, 0, 0, 0};

// Each list pairs stored values with display names, and ChoiceName looks a value up in one. A row
// checks values through its own lo and hi, so a list need not cover the accepted range;
// dmICMIntent accepts 1..4 with no list at all.
constexpr Choice kOrientations[] = {{DMORIENT_PORTRAIT, "portrait"}, {DMORIENT_LANDSCAPE, "landscape"}};
// 256 is the only source the dmDefaultSource row accepts, since its lo and hi are both 256, and it
// is also the default.
constexpr Choice kSources[] = {{256, "Card Hopper"}};
constexpr Choice kColours[] = {{DMCOLOR_MONOCHROME, "monochrome"}, {DMCOLOR_COLOR, "colour"}};
// Both duplex modes share one name. Only DMDUP_SIMPLEX makes IsTwoSided in the panel rules return
// false; the other two behave alike there.
constexpr Choice kDuplex[] = {
    {DMDUP_SIMPLEX, "one side"}, {DMDUP_VERTICAL, "both sides"}, {DMDUP_HORIZONTAL, "both sides"}};
constexpr Choice kIcmMethods[] = {{DMICMMETHOD_NONE, "none"}, {DMICMMETHOD_SYSTEM, "system colour management"}};
// The CARD.Size row accepts exactly 0 and 1, matching these two entries.
constexpr Choice kCardSizes[] = {{0, "CR-80"}, {1, "CR-79"}};
// Covers 0..8, the DEVICE.Ribbon row's accepted range. The negative ribbon numbers in the panel
// rules have no name here, so ChoiceName returns null for them.
constexpr Choice kRibbons[] = {{0, "YMCKO - Full Color/Resin Black/Overlay"},
                               {1, "YMCKO - Full Color - Half Panel"},
                               {2, "YMCKOK - Full Color/2 Resin Black/Overlay"},
                               {3, "K - Standard Resin"},
                               {4, "K - Premium Resin"},
                               {5, "Colored Resin"},
                               {6, "Metallic Resin"},
                               {7, "KO - Premium Resin/Overlay"},
                               {8, "BO - Dye-Sub Black/Overlay"}};
// A single entry, matching the DEVICE.Resolution row's range of 0..0.
constexpr Choice kResolutions[] = {{0, "Normal"}};
constexpr Choice kLaminationSides[] = {
    {0, "No Lamination"}, {1, "Laminate Front Side"}, {2, "Laminate Back Side"}, {3, "Laminate Both Sides"}};
// ColorMatch 1 is the value for which PanelHeat adds 36 rather than 26 to dye heat. The row's
// default is 3.
constexpr Choice kColorMatches[] = {{0, "None"}, {1, "Algebraic"}, {2, "Monitor"}, {3, "System Color Management"}};
// Names for DEVICE.Dither, whose row accepts 0 and 1.
constexpr Choice kDithers[] = {{0, "Optimized for Graphics"}, {1, "Optimized for Photos"}};
// Names for MAGENCODE.Mode, whose row accepts 0 and 1.
constexpr Choice kMagModes[] = {{0, "ISO Encoding"}, {1, "JIS II Encoding"}};
// Lists two surfaces, but the CARD.Surface row accepts only 0..0, so only the first can pass
// validation.
constexpr Choice kSurfaces[] = {{0, "Glossy"}, {1, "Matte"}};
constexpr Choice kFilms[] = {{0, "Clear"}};

// Front K-panel values are stored as they are. The back list below holds the same values shifted
// left by 3, so each side keeps its choice in its own bits of DEVICE.JobFlags.
constexpr Choice kKPanelUse[] = {{kKPanelFullCard, "Full Card"},
                                 {kKPanelDefinedAreas, "Defined Area(s)"},
                                 {kKPanelUndefinedAreas, "Undefined Area(s)"}};
// Back values are compared in their shifted position; for example, the back full-card value is
// kKPanelFullCard << 3.
constexpr Choice kKPanelUseBack[] = {{kKPanelFullCard << 3, "Full Card"},
                                     {kKPanelDefinedAreas << 3, "Defined Area(s)"},
                                     {kKPanelUndefinedAreas << 3, "Undefined Area(s)"}};
// Front overlay-area values are used unshifted; the back list shifts each one left by 8 so both
// sides share DEVICE.JobFlags.
constexpr Choice kOverlayAreas[] = {{kOverlayFullCard, "Full Card"},
                                    {kOverlayDefinedAreas, "Defined Area(s)"},
                                    {kOverlayUndefinedAreas, "Undefined Area(s)"},
                                    {kOverlayOmitSmartChip, "Omit Smart Chip Area"},
                                    {kOverlayOmitMagStripe, "Omit Mag Stripe Area"},
                                    {kOverlayOmitSignature, "Omit Signature Area"}};
// The three omit values are wrapped in LONG{...}, a brace conversion that compiles only while the
// shifted constant still fits in LONG.
constexpr Choice kOverlayAreasBack[] = {{kOverlayFullCard << 8, "Full Card"},
                                        {kOverlayDefinedAreas << 8, "Defined Area(s)"},
                                        {kOverlayUndefinedAreas << 8, "Undefined Area(s)"},
                                        {LONG{kOverlayOmitSmartChip << 8}, "Omit Smart Chip Area"},
                                        {LONG{kOverlayOmitMagStripe << 8}, "Omit Mag Stripe Area"},
                                        {LONG{kOverlayOmitSignature << 8}, "Omit Signature Area"}};
// Front area-use values sit unshifted in DEVICE.JobFlags next to the front print-area choice.
constexpr Choice kAreaUse[] = {{kAreaForPrintAndOverlay, "For Print and Overlay"},
                               {kAreaForOverlayOnly, "For Overlay Only"},
                               {kAreaForPrintOnly, "For Print Only (No Overlay)"}};
// The same three area-use values shifted left by 8, as with kOverlayAreasBack.
constexpr Choice kAreaUseBack[] = {{kAreaForPrintAndOverlay << 8, "For Print and Overlay"},
                                   {kAreaForOverlayOnly << 8, "For Overlay Only"},
                                   {kAreaForPrintOnly << 8, "For Print Only (No Overlay)"}};
// Unit names for the CARD.Units bit of DEVICE.JobFlags.
constexpr Choice kUnits[] = {{0, "inches"}, {1, "millimetres"}};
// Choices for the front and back under-colour bits; both sides share this one unshifted list.
constexpr Choice kUnderColor[] = {{0, "Print YMC under K"}, {1, "Print K Only"}};
// Choices for the MAGENCODE.ManualEject bit.
constexpr Choice kEject[] = {{0, "automatic"}, {1, "manual"}};
// Each value is a single bit, 1 << 5 or 1 << 4, matched under the front SolutionType mask of
// DEVICE.ExtFlags.
constexpr Choice kSecurityTypes[] = {{1u << 5, "first type"}, {1u << 4, "second type"}};
// 0 means no visual security. The four positions are the single bits 6 through 9 under the front
// Solutions mask.
constexpr Choice kSecurityPositions[] = {{0, "No Visual Security"},
                                         {1u << 6, "position 1"},
                                         {1u << 7, "position 2"},
                                         {1u << 8, "position 3"},
                                         {1u << 9, "position 4"}};

// Bit names for dmFields. Each entry has a null name member, so FindFlagBit never returns one of
// these.
constexpr FlagBit kDmFields[] = {{DM_ORIENTATION, nullptr, "DM_ORIENTATION"},
                                 {DM_PAPERSIZE, nullptr, "DM_PAPERSIZE"},
                                 {DM_PAPERLENGTH, nullptr, "DM_PAPERLENGTH"},
                                 {DM_PAPERWIDTH, nullptr, "DM_PAPERWIDTH"},
                                 {DM_SCALE, nullptr, "DM_SCALE"},
                                 {DM_COPIES, nullptr, "DM_COPIES"},
                                 {DM_DEFAULTSOURCE, nullptr, "DM_DEFAULTSOURCE"},
                                 {DM_PRINTQUALITY, nullptr, "DM_PRINTQUALITY"},
                                 {DM_COLOR, nullptr, "DM_COLOR"},
                                 {DM_DUPLEX, nullptr, "DM_DUPLEX"},
                                 {DM_YRESOLUTION, nullptr, "DM_YRESOLUTION"},
                                 {DM_TTOPTION, nullptr, "DM_TTOPTION"},
                                 {DM_COLLATE, nullptr, "DM_COLLATE"},
                                 {DM_FORMNAME, nullptr, "DM_FORMNAME"},
                                 {DM_ICMMETHOD, nullptr, "DM_ICMMETHOD"},
                                 {DM_ICMINTENT, nullptr, "DM_ICMINTENT"},
                                 {DM_DITHERTYPE, nullptr, "DM_DITHERTYPE"}};

// Neither bit has a settings name, so FindFlagBit cannot reach either of them.
constexpr FlagBit kFeatureBits[] = {{FEATURE_MirrorDots.mask, nullptr, "dot-order mirroring available"},
                                    {FEATURE_MagEncoding.mask, nullptr, "magnetic encoding available"}};
// Bits 13 and 14 are listed one at a time with raw shifts because CAPABILITY_AlternateForms covers
// both. The assert below pins that pairing, so a change to the mask breaks the build instead of
// the descriptions.
constexpr FlagBit kCapabilityBits[] = {{CAPABILITY_TwoSided.mask, nullptr, "two-sided printing"},
                                       {CAPABILITY_ShiftLeft.mask, nullptr, "shift-left option"},
                                       {CAPABILITY_QCommand.mask, nullptr, "extra 'Q' magnetic command"},
                                       {CAPABILITY_PassThrough.mask, nullptr, "application pass-through"},
                                       {1u << 13, nullptr, "alternate form sizes (with bit 14)"},
                                       {1u << 14, nullptr, "alternate form sizes (with bit 13)"},
                                       {CAPABILITY_SecondMagOption.mask, nullptr, "second magnetic option command"},
                                       {CAPABILITY_CustomSize.mask, nullptr, "custom card sizes"}};
static_assert(CAPABILITY_AlternateForms.mask == ((1u << 13) | (1u << 14)));
// Only the two rotate bits have settings names, so FindFlagBit finds DEVICE.RotateFront and
// DEVICE.RotateBack and no other option bit.
constexpr FlagBit kOptionBits[] = {{DEVICE_ResinText.mask, nullptr, "solid black text printed with resin (K)"},
                                   {DEVICE_OptionBit5.mask, nullptr, "kept by the user interface"},
                                   {DEVICE_ResinBlackPixels.mask, nullptr, "near-black pixels printed with resin"},
                                   {DEVICE_RemoveDyeUnderBlack.mask, nullptr, "dye removed under those pixels"},
                                   {DEVICE_RotateFront.mask, "DEVICE.RotateFront", "front image turned 180 degrees"},
                                   {DEVICE_MirrorDots.mask, nullptr, "mirror the dot order"},
                                   {DEVICE_OverlayFront.mask, nullptr, "overlay panel on the front"},
                                   {DEVICE_OverlayBack.mask, nullptr, "overlay panel on the back"},
                                   {DEVICE_RotateBack.mask, "DEVICE.RotateBack", "back image turned 180 degrees"}};
// Bits of DEVICE.PrintFlags. Named entries such as "DEVICE.SplitRibbon" can be reached through
// FindFlagBit; the ones with a null name serve only as descriptions.
constexpr FlagBit kPrintBits[] = {
    {DEVICE_BacksideOnly.mask, "DEVICE.BacksideOnly", "print the back side only"},
    {DEVICE_SplitRibbon.mask, "DEVICE.SplitRibbon", "one panel set split over both sides"},
    {MAGENCODE_ShiftLeft.mask, "MAGENCODE.ShiftLeft", "magnetic data shifted left"},
    {MAGENCODE_QCommand.mask, nullptr, "extra 'Q' magnetic command"},
    {DEVICE_DisablePrint.mask, "DEVICE.DisablePrint", "encode only"},
    {MAGENCODE_Coercivity.mask, "MAGENCODE.Coercivity", "low-coercivity stripe"},
    {DEVICE_PassThrough.mask, nullptr, "application pass-through data"},
    {DEVICE_AlternateForms.mask, nullptr, "alternate form sizes"},
    {DEVICE_BufferSingleCard.mask, "DEVICE.BufferSingleCard", "buffer a single card"},
    {MAGENCODE_SecondOption.mask, nullptr, "second magnetic option command"},
    {OVERLAY_Front_FullOverlay.mask, nullptr, "front overlay covered completely"},
    {OVERLAY_Back_FullOverlay.mask, nullptr, "back overlay covered completely"},
    {DEVICE_PrintBit29.mask, nullptr, "kept by the user interface"}};
// Bits of DEVICE.JobFlags. Entries that carry a choice list name the values found inside their
// mask, and the back lists hold values already shifted into the back's bits.
constexpr FlagBit kJobBits[] = {
    {CARD_Units.mask, "CARD.Units", "measurement units", kUnits},
    {KPANEL_Front_AllBlack.mask, "KPANEL.Front.AllBlack", "front K panel", kKPanelUse},
    {KPANEL_Back_AllBlack.mask, "KPANEL.Back.AllBlack", "back K panel", kKPanelUseBack},
    {KPANEL_Front_UnderColor.mask, "KPANEL.Front.UnderColor", "front K panel under colour", kUnderColor},
    {KPANEL_Back_UnderColor.mask, "KPANEL.Back.UnderColor", "back K panel under colour", kUnderColor},
    {MAGENCODE_ManualEject.mask, "MAGENCODE.ManualEject", "magnetic encoding eject", kEject},
    {OVERLAY_Front_PrintArea.mask, "OVERLAY.Front.PrintArea", "front overlay print area", kOverlayAreas},
    {OVERLAY_Front_PrintAreaType.mask, "OVERLAY.Front.PrintAreaType", "front area use", kAreaUse},
    {OVERLAY_Back_PrintArea.mask, "OVERLAY.Back.PrintArea", "back overlay print area", kOverlayAreasBack},
    {OVERLAY_Back_PrintAreaType.mask, "OVERLAY.Back.PrintAreaType", "back area use", kAreaUseBack},
    {DEVICE_LinkCardToJob.mask, "DEVICE.LinkCardToJob", "link the card to the job"}};
// Bits of DEVICE.ExtFlags. The two front security masks use kSecurityTypes and kSecurityPositions,
// whose values are single bits.
constexpr FlagBit kExtBits[] = {
    {DEVICE_OptionCheckAbsent.mask, nullptr, "device option check box absent"},
    {DEVICE_BackOnFront.mask, "DEVICE.BackOnFront", "back image printed on the front"},
    {OVERLAY_Front_Security_SolutionType.mask, "OVERLAY.Front.Security.SolutionType", "front visual security type",
     kSecurityTypes},
    {OVERLAY_Front_Security_Solutions.mask, "OVERLAY.Front.Security.Solutions", "front visual security position",
     kSecurityPositions},
    {MAGENCODE_MLE.mask, "MAGENCODE.MLE", "MLE support"},
    {MAGENCODE_ThirdCoercivity.mask, nullptr, "third coercivity choice"},
    {DEVICE_NoCardEject.mask, "DEVICE.NoCardEject", "do not eject the card"},
    {DEVICE_EjectFrontSideUp.mask, "DEVICE.EjectFrontSideUp", "eject the card front side up"},
    {DEVICE_AutoRibbon.mask, nullptr, "ribbon follows the installed ribbon"}};
// None of these has a settings name, so FindFlagBit never returns a state bit.
constexpr FlagBit kStateBits[] = {{STATE_OtherDialect.mask, nullptr, "other printer command dialect"},
                                  {STATE_NoCommonTree.mask, nullptr, "no common option tree"},
                                  {STATE_OwnPages.mask, nullptr, "driver's own pages"}};
// Neither bit is named, so both are reachable only by walking the DEVICE.InternalFlags row's list.
constexpr FlagBit kInternalBits[] = {{INTERNAL_BackOnFrontAllowed.mask, nullptr, "back image on the front allowed"},
                                     {INTERNAL_LongFlipCommand.mask, nullptr, "four-byte flip command"}};

// Unit labels shared by several rows, so each spelling appears only once.
constexpr const char* kThousandthsMm = "thousandths of a mm";
constexpr const char* kTenthsMm = "tenths of a millimetre";
constexpr const char* kDots = "printer dots: left, top, right, bottom";

// clang-format off
constexpr FieldSpec kSchema[] = {
  // DEVMODEW
  {.name = "dmDeviceName", .block = kPub, .offset = 0, .width = 2, .count = 32, .type = Text, .taken = Never},
  {.name = "dmSpecVersion", .block = kPub, .offset = 64, .width = 2, .count = 1, .type = U16, .taken = Never, .defaults = kIs<DM_SPECVERSION>},
  {.name = "dmDriverVersion", .block = kPub, .offset = 66, .width = 2, .count = 1, .type = U16, .taken = Never, .defaults = kIs<kDriverVersion>},
  {.name = "dmSize", .block = kPub, .offset = 68, .width = 2, .count = 1, .type = U16, .taken = Never, .defaults = kIs<kPublicSize>},
  {.name = "dmDriverExtra", .block = kPub, .offset = 70, .width = 2, .count = 1, .type = U16, .taken = Never, .defaults = kIs<kPrivateSize>},
  {.name = "dmFields", .block = kPub, .offset = 72, .width = 4, .count = 1, .type = U32, .taken = Never, .defaults = kIs<kDefaultFields>, .bits = kDmFields},
  {.name = "dmOrientation", .block = kPub, .offset = 76, .width = 2, .count = 1, .type = I16, .taken = Range, .lo = 1, .hi = 2, .dmBit = DM_ORIENTATION, .defaults = kIs<DMORIENT_PORTRAIT>, .choices = kOrientations},
  {.name = "dmPaperSize", .block = kPub, .offset = 78, .width = 2, .count = 1, .type = I16, .taken = Paper, .dmBit = DM_PAPERSIZE, .defaults = kIs<257>},
  {.name = "dmPaperLength", .block = kPub, .offset = 80, .width = 2, .count = 1, .type = I16, .taken = Paper, .dmBit = DM_PAPERLENGTH, .unit = kTenthsMm},
  {.name = "dmPaperWidth", .block = kPub, .offset = 82, .width = 2, .count = 1, .type = I16, .taken = Paper, .dmBit = DM_PAPERWIDTH, .unit = kTenthsMm},
  {.name = "dmScale", .block = kPub, .offset = 84, .width = 2, .count = 1, .type = I16, .taken = Range, .lo = 1, .hi = 100, .dmBit = DM_SCALE, .defaults = kIs<100>, .unit = "percent"},
  {.name = "dmCopies", .block = kPub, .offset = 86, .width = 2, .count = 1, .type = I16, .taken = Range, .lo = 1, .hi = 10000, .dmBit = DM_COPIES, .defaults = kIs<1>},
  {.name = "dmDefaultSource", .block = kPub, .offset = 88, .width = 2, .count = 1, .type = I16, .taken = Range, .lo = 256, .hi = 256, .dmBit = DM_DEFAULTSOURCE, .defaults = kIs<256>, .choices = kSources},
  {.name = "dmPrintQuality", .block = kPub, .offset = 90, .width = 2, .count = 1, .type = I16, .taken = Never, .dmBit = DM_PRINTQUALITY, .defaults = kIs<300>, .unit = "dpi"},
  {.name = "dmColor", .block = kPub, .offset = 92, .width = 2, .count = 1, .type = I16, .taken = Range, .lo = 1, .hi = 2, .dmBit = DM_COLOR, .defaults = kIs<DMCOLOR_COLOR>, .choices = kColours},
  {.name = "dmDuplex", .block = kPub, .offset = 94, .width = 2, .count = 1, .type = I16, .taken = Range, .lo = 1, .hi = 3, .dmBit = DM_DUPLEX, .defaults = kIs<DMDUP_SIMPLEX>, .choices = kDuplex},
  {.name = "dmYResolution", .block = kPub, .offset = 96, .width = 2, .count = 1, .type = I16, .taken = Never, .dmBit = DM_YRESOLUTION, .defaults = kIs<300>, .unit = "dpi"},
  {.name = "dmTTOption", .block = kPub, .offset = 98, .width = 2, .count = 1, .type = I16, .taken = Never, .dmBit = DM_TTOPTION, .defaults = kIs<DMTT_BITMAP>},
  {.name = "dmCollate", .block = kPub, .offset = 100, .width = 2, .count = 1, .type = I16, .taken = Range, .lo = 0, .hi = 1, .dmBit = DM_COLLATE},
  {.name = "dmFormName", .block = kPub, .offset = 102, .width = 2, .count = 32, .type = Text, .taken = Paper, .dmBit = DM_FORMNAME},
  {.name = "dmICMMethod", .block = kPub, .offset = 188, .width = 4, .count = 1, .type = U32, .taken = Never, .dmBit = DM_ICMMETHOD, .defaults = kIs<DMICMMETHOD_NONE>, .choices = kIcmMethods},
  {.name = "dmICMIntent", .block = kPub, .offset = 192, .width = 4, .count = 1, .type = U32, .taken = Range, .lo = 1, .hi = 4, .dmBit = DM_ICMINTENT, .defaults = kIs<2>},

  // PrivateDevmode
  {.name = "Signature", .block = kPriv, .offset = 0, .width = 1, .count = 4, .type = Bytes, .taken = Signature, .since = 0x0100},
  {.name = "DEVICE.FeatureMask", .block = kPriv, .offset = 4, .width = 4, .count = 1, .type = U32, .taken = Never, .since = 0x0100, .defaults = kIs<0x60018500>, .bits = kFeatureBits},
  {.name = "DEVICE.OptionFlags", .block = kPriv, .offset = 8, .width = 4, .count = 1, .type = U32, .taken = Whole, .since = 0x0100, .defaults = kIs<0x20000410>, .bits = kOptionBits},
  {.name = "CARD.Size", .block = kPriv, .offset = 12, .width = 4, .count = 1, .type = U32, .taken = Range, .lo = 0, .hi = 1, .since = 0x0100, .choices = kCardSizes},
  {.name = "CARD.Form.Flags", .block = kPriv, .offset = 16, .width = 4, .count = 1, .type = U32, .taken = Paper, .since = 0x0100},
  {.name = "CARD.Form.NameRef", .block = kPriv, .offset = 20, .width = 4, .count = 1, .type = U32, .taken = Paper, .since = 0x0100},
  {.name = "CARD.Form.Name", .block = kPriv, .offset = 24, .width = 2, .count = 32, .type = Text, .taken = Paper, .since = 0x0100},
  {.name = "CARD.Form.Index", .block = kPriv, .offset = 88, .width = 4, .count = 1, .type = U32, .taken = Paper, .since = 0x0100},
  {.name = "CARD.Form.Size", .block = kPriv, .offset = 92, .width = 4, .count = 2, .type = I32, .taken = Paper, .since = 0x0100, .unit = kThousandthsMm},
  {.name = "CARD.Form.ImageableArea", .block = kPriv, .offset = 100, .width = 4, .count = 4, .type = I32, .taken = Paper, .since = 0x0100, .unit = kThousandthsMm},
  {.name = "CARD.Form.RequestedSize", .block = kPriv, .offset = 116, .width = 4, .count = 2, .type = I32, .taken = Paper, .since = 0x0100, .unit = kThousandthsMm},
  {.name = "CARD.Form.RequestedArea", .block = kPriv, .offset = 124, .width = 4, .count = 4, .type = I32, .taken = Paper, .since = 0x0100, .unit = kThousandthsMm},
  {.name = "DEVICE.Ribbon", .block = kPriv, .offset = 140, .width = 4, .count = 1, .type = I32, .taken = Range, .lo = 0, .hi = 8, .since = 0x0100, .choices = kRibbons},
  {.name = "DEVICE.Resolution", .block = kPriv, .offset = 144, .width = 4, .count = 1, .type = I32, .taken = Range, .lo = 0, .hi = 0, .since = 0x0100, .choices = kResolutions},
  {.name = "IMAGE.IntensityYMC", .block = kPriv, .offset = 148, .width = 2, .count = 1, .type = I16, .taken = Range, .lo = -99, .hi = 99, .since = 0x0100},
  {.name = "gap150", .block = kPriv, .offset = 150, .width = 1, .count = 2, .type = Bytes, .taken = Never, .since = 0x0100},
  {.name = "LAMINATION.Side", .block = kPriv, .offset = 152, .width = 4, .count = 1, .type = I32, .taken = Range, .lo = 0, .hi = 3, .since = 0x0100, .choices = kLaminationSides},
  {.name = "LAMINATION.Type", .block = kPriv, .offset = 156, .width = 4, .count = 1, .type = I32, .taken = Range, .lo = 0, .hi = 5, .since = 0x0100, .defaults = kIs<3>},
  {.name = "LAMINATION.DwellTime1", .block = kPriv, .offset = 160, .width = 2, .count = 1, .type = U16, .taken = Range, .lo = 11, .hi = 255, .since = 0x0100, .defaults = kIs<43>},
  {.name = "LAMINATION.DwellTime2", .block = kPriv, .offset = 162, .width = 2, .count = 1, .type = U16, .taken = Range, .lo = 11, .hi = 255, .since = 0x0100, .defaults = kIs<52>},
  {.name = "LAMINATION.TransferTemp1", .block = kPriv, .offset = 164, .width = 2, .count = 1, .type = U16, .taken = Range, .lo = 0, .hi = 93, .since = 0x0100, .defaults = kIs<64>},
  {.name = "LAMINATION.TransferTemp2", .block = kPriv, .offset = 166, .width = 2, .count = 1, .type = U16, .taken = Range, .lo = 0, .hi = 93, .since = 0x0100, .defaults = kIs<66>},
  {.name = "MAGENCODE.Track1", .block = kPriv, .offset = 168, .width = 4, .count = 1, .type = U32, .taken = TrackWord, .since = 0x0100, .defaults = kIs<0x02420204>},
  {.name = "MAGENCODE.Track2", .block = kPriv, .offset = 172, .width = 4, .count = 1, .type = U32, .taken = TrackWord, .since = 0x0100, .defaults = kIs<0x04410201>},
  {.name = "MAGENCODE.Track3", .block = kPriv, .offset = 176, .width = 4, .count = 1, .type = U32, .taken = TrackWord, .since = 0x0100, .defaults = kIs<0x04410204>},
  {.name = "DEVICE.ColorMatch", .block = kPriv, .offset = 180, .width = 4, .count = 1, .type = I32, .taken = Range, .lo = 0, .hi = 3, .since = 0x0100, .defaults = kIs<3>, .choices = kColorMatches},
  {.name = "IMAGE.ToneTable", .block = kPriv, .offset = 184, .width = 2, .count = 12, .type = I16, .taken = Range, .lo = -256, .hi = 256, .hasAlso = true, .also = 511, .since = 0x0100, .defaults = kIs<511>},
  {.name = "IMAGE.Contrast", .block = kPriv, .offset = 208, .width = 2, .count = 1, .type = I16, .taken = Range, .lo = -50, .hi = 50, .hasAlso = true, .also = kRibbonDefault, .since = 0x0100, .defaults = kIs<kRibbonDefault>},
  {.name = "IMAGE.Gamma", .block = kPriv, .offset = 210, .width = 2, .count = 1, .type = I16, .taken = Range, .lo = -50, .hi = 50, .hasAlso = true, .also = kRibbonDefault, .since = 0x0100, .defaults = kIs<kRibbonDefault>},
  {.name = "IMAGE.YellowBalance", .block = kPriv, .offset = 212, .width = 2, .count = 1, .type = I16, .taken = Range, .lo = -50, .hi = 50, .hasAlso = true, .also = kRibbonDefault, .since = 0x0100, .defaults = kIs<kRibbonDefault>},
  {.name = "IMAGE.MagentaBalance", .block = kPriv, .offset = 214, .width = 2, .count = 1, .type = I16, .taken = Range, .lo = -50, .hi = 50, .hasAlso = true, .also = kRibbonDefault, .since = 0x0100, .defaults = kIs<kRibbonDefault>},
  {.name = "IMAGE.CyanBalance", .block = kPriv, .offset = 216, .width = 2, .count = 1, .type = I16, .taken = Range, .lo = -50, .hi = 50, .hasAlso = true, .also = kRibbonDefault, .since = 0x0100, .defaults = kIs<kRibbonDefault>},
  {.name = "IMAGE.SpareLevel", .block = kPriv, .offset = 218, .width = 2, .count = 1, .type = I16, .taken = Range, .lo = -50, .hi = 50, .hasAlso = true, .also = kRibbonDefault, .since = 0x0100, .defaults = kIs<kRibbonDefault>},
  {.name = "DEVICE.Dither", .block = kPriv, .offset = 220, .width = 4, .count = 1, .type = I32, .taken = Range, .lo = 0, .hi = 1, .since = 0x0100, .choices = kDithers},
  {.name = "CALIBRATE.Vertical", .block = kPriv, .offset = 224, .width = 4, .count = 1, .type = I32, .taken = Range, .lo = -100, .hi = 100, .since = 0x0110},
  {.name = "CALIBRATE.Horizontal", .block = kPriv, .offset = 228, .width = 4, .count = 1, .type = I32, .taken = Range, .lo = -100, .hi = 100, .since = 0x0110},
  {.name = "DEVICE.ExtraOption3", .block = kPriv, .offset = 232, .width = 4, .count = 1, .type = I32, .taken = Range, .lo = 0, .hi = 0, .since = 0x0110},
  {.name = "DEVICE.CapabilityMask", .block = kPriv, .offset = 236, .width = 4, .count = 1, .type = U32, .taken = Never, .since = 0x0110, .defaults = kIs<0x001A31F3>, .bits = kCapabilityBits},
  {.name = "DEVICE.PrintFlags", .block = kPriv, .offset = 240, .width = 4, .count = 1, .type = U32, .taken = Whole, .since = 0x0120, .defaults = kIs<0x00001000>, .bits = kPrintBits},
  {.name = "IMAGE.KPanelHeatFront[0..3]", .block = kPriv, .offset = 244, .width = 4, .count = 4, .type = I32, .taken = Range, .lo = -99, .hi = 99, .since = 0x0120, .defaults = std::span(kHeat).first<4>()},
  {.name = "MAGENCODE.Mode", .block = kPriv, .offset = 260, .width = 4, .count = 1, .type = I32, .taken = Range, .lo = 0, .hi = 1, .since = 0x0120, .choices = kMagModes},
  {.name = "MAGENCODE.Reserved", .block = kPriv, .offset = 264, .width = 4, .count = 4, .type = U32, .taken = Range, .lo = 0, .hi = 0, .since = 0x0120},
  {.name = "DEVICE.ExtraOption1", .block = kPriv, .offset = 280, .width = 4, .count = 1, .type = U32, .taken = Range, .lo = 0, .hi = 0, .since = 0x0120},
  {.name = "DEVICE.ExtraOption2", .block = kPriv, .offset = 284, .width = 4, .count = 1, .type = U32, .taken = Range, .lo = 0, .hi = 1, .since = 0x0120},
  {.name = "LAMINATION.DwellTime3", .block = kPriv, .offset = 288, .width = 2, .count = 1, .type = U16, .taken = Range, .lo = 11, .hi = 255, .since = 0x0120, .defaults = kIs<53>},
  {.name = "LAMINATION.TransferTemp3", .block = kPriv, .offset = 290, .width = 2, .count = 1, .type = U16, .taken = Range, .lo = 0, .hi = 93, .since = 0x0120, .defaults = kIs<72>},
  {.name = "reserved292", .block = kPriv, .offset = 292, .width = 4, .count = 3, .type = U32, .taken = Never, .since = 0x0120},
  {.name = "DEVICE.StateFlags", .block = kPriv, .offset = 304, .width = 4, .count = 1, .type = U32, .taken = Never, .since = 0x0120, .defaults = kIs<0x00001800>, .bits = kStateBits},
  {.name = "DEVICE.JobFlags", .block = kPriv, .offset = 308, .width = 4, .count = 1, .type = U32, .taken = Whole, .since = 0x0120, .defaults = kIs<0x30704000>, .bits = kJobBits},
  {.name = "CARD.CustomWidth", .block = kPriv, .offset = 312, .width = 4, .count = 1, .type = U32, .taken = SizePair, .lo = 25400, .hi = 69900, .since = 0x0120, .unit = kThousandthsMm},
  {.name = "CARD.CustomLength", .block = kPriv, .offset = 316, .width = 4, .count = 1, .type = U32, .taken = SizePair, .lo = 76200, .hi = 101600, .since = 0x0120, .unit = kThousandthsMm},
  {.name = "MAGENCODE.Retries", .block = kPriv, .offset = 320, .width = 4, .count = 1, .type = U32, .taken = Range, .lo = 1, .hi = 5, .since = 0x0140, .defaults = kIs<2>},
  {.name = "LAMINATION.Vertical", .block = kPriv, .offset = 324, .width = 4, .count = 1, .type = I32, .taken = Range, .lo = -100, .hi = 100, .since = 0x0140},
  {.name = "LAMINATION.Horizontal", .block = kPriv, .offset = 328, .width = 4, .count = 1, .type = I32, .taken = Range, .lo = -100, .hi = 100, .since = 0x0140},
  {.name = "CARD.TypeTuning", .block = kPriv, .offset = 332, .width = 4, .count = 9, .type = U32, .taken = Range, .lo = 0, .hi = 0, .since = 0x0140},
  {.name = "OVERLAY.Front.Areas", .block = kPriv, .offset = 368, .width = 4, .count = 20, .type = U32, .taken = Areas, .hi = 825, .alongHi = 1200, .since = 0x0140, .unit = kDots},
  {.name = "OVERLAY.Back.Areas", .block = kPriv, .offset = 448, .width = 4, .count = 20, .type = U32, .taken = Areas, .hi = 825, .alongHi = 1200, .since = 0x0140, .unit = kDots},
  {.name = "KPANEL.Front.Areas", .block = kPriv, .offset = 528, .width = 4, .count = 20, .type = U32, .taken = Areas, .hi = 825, .alongHi = 1200, .since = 0x0140, .unit = kDots},
  {.name = "KPANEL.Back.Areas", .block = kPriv, .offset = 608, .width = 4, .count = 20, .type = U32, .taken = Areas, .hi = 825, .alongHi = 1200, .since = 0x0140, .unit = kDots},
  {.name = "CARD.Thickness", .block = kPriv, .offset = 688, .width = 4, .count = 1, .type = U32, .taken = Range, .lo = 0, .hi = 0, .since = 0x0140},
  {.name = "CARD.Type", .block = kPriv, .offset = 692, .width = 4, .count = 1, .type = I32, .taken = Range, .lo = 0, .hi = 0, .since = 0x0140},
  {.name = "IMAGE.KPanelHeatFront[4..7]", .block = kPriv, .offset = 696, .width = 4, .count = 4, .type = I32, .taken = Range, .lo = -99, .hi = 99, .since = 0x0140, .defaults = std::span(kHeat).last<4>()},
  {.name = "CARD.CustomTypeName1", .block = kPriv, .offset = 712, .width = 2, .count = 64, .type = Text, .taken = String, .since = 0x0150},
  {.name = "CARD.CustomTypeName2", .block = kPriv, .offset = 840, .width = 2, .count = 64, .type = Text, .taken = String, .since = 0x0150},
  {.name = "CARD.Surface", .block = kPriv, .offset = 968, .width = 4, .count = 1, .type = U32, .taken = Range, .lo = 0, .hi = 0, .since = 0x0150, .choices = kSurfaces},
  {.name = "DEVICE.InternalFlags", .block = kPriv, .offset = 972, .width = 4, .count = 1, .type = U32, .taken = Never, .since = 0x0150, .defaults = kIs<0x00000808>, .bits = kInternalBits},
  {.name = "DEVICE.ExtFlags", .block = kPriv, .offset = 976, .width = 4, .count = 1, .type = U32, .taken = Whole, .since = 0x0150, .bits = kExtBits},
  {.name = "DEVICE.Film", .block = kPriv, .offset = 980, .width = 4, .count = 1, .type = I32, .taken = Range, .lo = 0, .hi = 0, .since = 0x0150, .choices = kFilms},
  {.name = "IMAGE.KPanelHeatBack", .block = kPriv, .offset = 984, .width = 4, .count = 8, .type = I32, .taken = Range, .lo = -99, .hi = 99, .since = 0x0153, .defaults = kHeat},
  {.name = "DEVICE.ExtraOption4", .block = kPriv, .offset = 1016, .width = 4, .count = 1, .type = U32, .taken = Range, .lo = 0, .hi = 1, .since = 0x0150},
  {.name = "IMAGE.OverlayHeat", .block = kPriv, .offset = 1020, .width = 4, .count = 1, .type = I32, .taken = Range, .lo = -99, .hi = 99, .since = 0x0153},
  {.name = "IMAGE.ExtraLevel", .block = kPriv, .offset = 1024, .width = 2, .count = 1, .type = I16, .taken = Range, .lo = -256, .hi = 256, .since = 0x0153},
  {.name = "MAGENCODE.TrackDensity", .block = kPriv, .offset = 1026, .width = 2, .count = 3, .type = U16, .taken = Range, .lo = 75, .hi = 210, .since = 0x0150, .defaults = kIs<210, 75, 210>, .unit = "bits per inch"},
  {.name = "reserved1032", .block = kPriv, .offset = 1032, .width = 2, .count = 1, .type = I16, .taken = Never, .since = 0x0150},
  {.name = "gap1034", .block = kPriv, .offset = 1034, .width = 1, .count = 2, .type = Bytes, .taken = Never, .since = 0x0150},
  {.name = "LAMINATION.Type2", .block = kPriv, .offset = 1036, .width = 4, .count = 1, .type = I32, .taken = Range, .lo = 0, .hi = 5, .since = 0x0153, .defaults = kIs<3>},
  {.name = "LAMINATION.DwellTime4", .block = kPriv, .offset = 1040, .width = 2, .count = 1, .type = U16, .taken = Range, .lo = 11, .hi = 255, .since = 0x0150},
  {.name = "LAMINATION.TransferTemp4", .block = kPriv, .offset = 1042, .width = 2, .count = 1, .type = U16, .taken = Range, .lo = 0, .hi = 93, .since = 0x0150},
  {.name = "reserved1044", .block = kPriv, .offset = 1044, .width = 1, .count = 56, .type = Bytes, .taken = Never, .since = 0x0150},
  // caSize, caFlags, caIlluminantIndex, three gammas, reference black and
  // white, contrast, brightness, colourfulness, red-green tint.
  {.name = "IMAGE.ColorAdjustment", .block = kPriv, .offset = 1100, .width = 2, .count = 12, .type = U16, .taken = Never, .since = 0x0150, .defaults = kIs<sizeof(COLORADJUSTMENT), 0, 0, 10000, 10000, 10000, 0, 10000, 0, 0, 0, 0>},
};
// clang-format on

constexpr RecordVersion kVersions[] = {{0x0100, 248}, {0x0110, 288},  {0x0120, 384},
                                       {0x0140, 768}, {0x0150, 1124}, {0x0153, 1124}};

}  // namespace

// Each entry pairs a driver version with its private block size, growing from 248 to 1124. The
// last two versions share 1124, so a private size alone does not tell 0x0150 from 0x0153.
std::span<const RecordVersion> RecordVersions() { return kVersions; }

// Rows are kept in ascending offset within each block, with the public rows first.
std::span<const FieldSpec> Schema() { return kSchema; }

// Linear search by exact, case-sensitive name, such as "DEVICE.Ribbon". The split heat rows must
// be asked for with their bracket suffix, as in "IMAGE.KPanelHeatFront[0..3]". Unknown names give
// null.
const FieldSpec* FindField(std::string_view name) {
  for (const FieldSpec& f : kSchema)
    if (name == f.name) return &f;
  return nullptr;
}

// Walks every row's flag list and skips bits whose name is null. The first match wins. For
// example, "DEVICE.SplitRibbon" returns its bit and, through word, the DEVICE.PrintFlags row.
const FlagBit* FindFlagBit(std::string_view name, const FieldSpec** word) {
  for (const FieldSpec& f : kSchema)
    for (const FlagBit& b : f.bits)
      if (b.name && name == b.name) {
        // word may be null when only the bit is wanted.
        if (word) *word = &f;
        return &b;
      }
  // On a miss, *word is left as the caller set it.
  return nullptr;
}

namespace {
// A value of type T at an unaligned place of a record.
template <class T>
int64_t Load(const BYTE* at) {
  // memcpy reads through any alignment and avoids reading the byte buffer through a pointer of
  // type T.
  T v;
  std::memcpy(&v, at, sizeof v);
  // Converting to int64_t keeps the sign of SHORT and LONG and zero-extends WORD and DWORD.
  return v;
}
template <class T>
void Store(BYTE* at, int64_t value) {
  // static_cast truncates to T's width, so out-of-range values wrap; for example, 70000 stored as
  // a WORD becomes 4464.
  const T v = static_cast<T>(value);
  std::memcpy(at, &v, sizeof v);
}
}  // namespace

// Element i lies i * width bytes past the row's offset within the block from BlockOf; for example,
// IMAGE.ToneTable element 3 sits at 184 + 3 * 2 = 190.
int64_t ReadElement(const void* block, const FieldSpec& f, int i) {
  const BYTE* at = static_cast<const BYTE*>(block) + f.offset + i * f.width;
  switch (f.type) {
    // The type decides the sign: bytes FF FF read as -1 for I16 and as 65535 for U16.
    case I16:
      return Load<SHORT>(at);
    case U16:
      return Load<WORD>(at);
    case I32:
      return Load<LONG>(at);
    case U32:
      return Load<DWORD>(at);
    // Text and Bytes rows have no numeric value and read as 0.
    default:
      return 0;
  }
}

// Signed and unsigned types of one width share a store, because the bits written are the same.
void WriteElement(void* block, const FieldSpec& f, int i, int64_t value) {
  BYTE* at = static_cast<BYTE*>(block) + f.offset + i * f.width;
  switch (f.type) {
    case I16:
    case U16:
      return Store<WORD>(at, value);
    case I32:
    case U32:
      return Store<DWORD>(at, value);
    // Text and Bytes rows are left unchanged.
    default:
      return;
  }
}

// Row offsets are relative to their block, so this is the base to hand to ReadElement or
// WriteElement. For example, DEVICE.Ribbon's offset 140 is counted from priv, which SettingsRecord
// places at 220.
const void* BlockOf(const SettingsRecord& r, const FieldSpec& f) {
  return f.block == Block::Public ? static_cast<const void*>(&r.dm) : static_cast<const void*>(&r.priv);
}
// The same choice for a writable record, used before WriteElement.
void* BlockOf(SettingsRecord& r, const FieldSpec& f) {
  return f.block == Block::Public ? static_cast<void*>(&r.dm) : static_cast<void*>(&r.priv);
}

// Linear search that returns the first entry whose value matches. An empty list or an unlisted
// value gives null, so callers must handle a missing name.
const char* ChoiceName(std::span<const Choice> choices, LONG value) {
  for (const Choice& c : choices)
    if (c.value == value) return c.name;
  return nullptr;
}

}  // namespace t65::settings
