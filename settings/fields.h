// Named views of the settings record: the bits of its flag words, the
// lamination group pair, the heat value of the current heat class, the
// ribbon code tables and the ribbon defaults of the image levels.
#pragma once
#include <optional>
#include <span>

#include "settings/record.h"

namespace t65::settings {

// One bit (or a bit field) of a flag word.
struct FlagBits {
  DWORD PrivateDevmode::*word;
  DWORD mask;
};

inline bool Get(const PrivateDevmode& p, FlagBits f) { return (p.*f.word & f.mask) != 0; }
inline DWORD Field(const PrivateDevmode& p, FlagBits f) { return p.*f.word & f.mask; }
inline void Set(PrivateDevmode& p, FlagBits f, bool on) {
  if (on)
    p.*f.word |= f.mask;
  else
    p.*f.word &= ~f.mask;
}
// Replaces a bit field with `value` (already shifted into place).
inline void SetField(PrivateDevmode& p, FlagBits f, DWORD value) {
  p.*f.word = (p.*f.word & ~f.mask) | (value & f.mask);
}

// DEVICE.OptionFlags
inline constexpr FlagBits DEVICE_ResinText{&PrivateDevmode::DEVICE_OptionFlags, 1u << 4};
inline constexpr FlagBits DEVICE_OptionBit5{&PrivateDevmode::DEVICE_OptionFlags, 1u << 5};
inline constexpr FlagBits DEVICE_ResinBlackPixels{&PrivateDevmode::DEVICE_OptionFlags, 1u << 6};
inline constexpr FlagBits DEVICE_RemoveDyeUnderBlack{&PrivateDevmode::DEVICE_OptionFlags, 1u << 7};
inline constexpr FlagBits DEVICE_RotateFront{&PrivateDevmode::DEVICE_OptionFlags, 1u << 8};
inline constexpr FlagBits DEVICE_MirrorDots{&PrivateDevmode::DEVICE_OptionFlags, 1u << 9};
inline constexpr FlagBits DEVICE_OverlayFront{&PrivateDevmode::DEVICE_OptionFlags, 1u << 10};
inline constexpr FlagBits DEVICE_OverlayBack{&PrivateDevmode::DEVICE_OptionFlags, 1u << 29};
inline constexpr FlagBits DEVICE_RotateBack{&PrivateDevmode::DEVICE_OptionFlags, 1u << 30};

// DEVICE.PrintFlags
inline constexpr FlagBits DEVICE_BacksideOnly{&PrivateDevmode::DEVICE_PrintFlags, 1u << 1};
inline constexpr FlagBits DEVICE_SplitRibbon{&PrivateDevmode::DEVICE_PrintFlags, 1u << 2};
inline constexpr FlagBits MAGENCODE_ShiftLeft{&PrivateDevmode::DEVICE_PrintFlags, 1u << 4};
inline constexpr FlagBits MAGENCODE_QCommand{&PrivateDevmode::DEVICE_PrintFlags, 1u << 5};
inline constexpr FlagBits DEVICE_DisablePrint{&PrivateDevmode::DEVICE_PrintFlags, 1u << 6};
inline constexpr FlagBits MAGENCODE_Coercivity{&PrivateDevmode::DEVICE_PrintFlags, 1u << 7};
inline constexpr FlagBits DEVICE_PassThrough{&PrivateDevmode::DEVICE_PrintFlags, 1u << 12};
inline constexpr FlagBits DEVICE_AlternateForms{&PrivateDevmode::DEVICE_PrintFlags, 1u << 14};
inline constexpr FlagBits DEVICE_BufferSingleCard{&PrivateDevmode::DEVICE_PrintFlags, 1u << 16};
inline constexpr FlagBits MAGENCODE_SecondOption{&PrivateDevmode::DEVICE_PrintFlags, 1u << 17};
inline constexpr FlagBits OVERLAY_Front_FullOverlay{&PrivateDevmode::DEVICE_PrintFlags, 1u << 19};
inline constexpr FlagBits OVERLAY_Back_FullOverlay{&PrivateDevmode::DEVICE_PrintFlags, 1u << 20};
inline constexpr FlagBits DEVICE_PrintBit29{&PrivateDevmode::DEVICE_PrintFlags, 1u << 29};

// DEVICE.JobFlags
inline constexpr FlagBits CARD_Units{&PrivateDevmode::DEVICE_JobFlags, 1u << 0};  // set: millimetres
inline constexpr FlagBits KPANEL_Front_AllBlack{&PrivateDevmode::DEVICE_JobFlags, 0x7u << 2};
inline constexpr FlagBits KPANEL_Back_AllBlack{&PrivateDevmode::DEVICE_JobFlags, 0x7u << 5};
inline constexpr FlagBits KPANEL_Front_UnderColor{&PrivateDevmode::DEVICE_JobFlags, 1u << 8};  // set: K only
inline constexpr FlagBits KPANEL_Back_UnderColor{&PrivateDevmode::DEVICE_JobFlags, 1u << 9};
inline constexpr FlagBits MAGENCODE_ManualEject{&PrivateDevmode::DEVICE_JobFlags, 1u << 10};
inline constexpr FlagBits OVERLAY_Front_PrintArea{&PrivateDevmode::DEVICE_JobFlags, 0x3Fu << 14};
inline constexpr FlagBits OVERLAY_Front_PrintAreaType{&PrivateDevmode::DEVICE_JobFlags, 0x3u << 20};
inline constexpr FlagBits OVERLAY_Back_PrintArea{&PrivateDevmode::DEVICE_JobFlags, 0x3Fu << 22};
inline constexpr FlagBits OVERLAY_Back_PrintAreaType{&PrivateDevmode::DEVICE_JobFlags, 0x3u << 28};
inline constexpr FlagBits DEVICE_LinkCardToJob{&PrivateDevmode::DEVICE_JobFlags, 1u << 31};

// K-panel choices of KPANEL_*_AllBlack, for the front (shift by 3 for the back).
constexpr DWORD kKPanelFullCard = 1u << 2;
constexpr DWORD kKPanelDefinedAreas = 1u << 3;
constexpr DWORD kKPanelUndefinedAreas = 1u << 4;
// Front overlay print areas (shift left by 8 for the back).
constexpr DWORD kOverlayFullCard = 0x4000;
constexpr DWORD kOverlayDefinedAreas = 0x8000;
constexpr DWORD kOverlayUndefinedAreas = 0x10000;
constexpr DWORD kOverlayOmitSmartChip = 0x30000;
constexpr DWORD kOverlayOmitMagStripe = 0x50000;
constexpr DWORD kOverlayOmitSignature = 0x90000;
// Front area use (shift left by 8 for the back).
constexpr DWORD kAreaForPrintOnly = 1u << 20;
constexpr DWORD kAreaForOverlayOnly = 1u << 21;
constexpr DWORD kAreaForPrintAndOverlay = kAreaForPrintOnly | kAreaForOverlayOnly;

// DEVICE.ExtFlags
inline constexpr FlagBits DEVICE_OptionCheckAbsent{&PrivateDevmode::DEVICE_ExtFlags, 1u << 0};
inline constexpr FlagBits DEVICE_BackOnFront{&PrivateDevmode::DEVICE_ExtFlags, 1u << 3};
inline constexpr FlagBits OVERLAY_Front_Security_SolutionType{&PrivateDevmode::DEVICE_ExtFlags, 0x3u << 4};
inline constexpr FlagBits OVERLAY_Front_Security_Solutions{&PrivateDevmode::DEVICE_ExtFlags, 0xFu << 6};
inline constexpr FlagBits MAGENCODE_MLE{&PrivateDevmode::DEVICE_ExtFlags, 1u << 10};
inline constexpr FlagBits MAGENCODE_ThirdCoercivity{&PrivateDevmode::DEVICE_ExtFlags, 1u << 12};
inline constexpr FlagBits DEVICE_NoCardEject{&PrivateDevmode::DEVICE_ExtFlags, 1u << 13};
inline constexpr FlagBits DEVICE_EjectFrontSideUp{&PrivateDevmode::DEVICE_ExtFlags, 1u << 14};
inline constexpr FlagBits DEVICE_AutoRibbon{&PrivateDevmode::DEVICE_ExtFlags, 1u << 15};

// Model constants and driver state.
inline constexpr FlagBits FEATURE_MirrorDots{&PrivateDevmode::DEVICE_FeatureMask, 1u << 9};
inline constexpr FlagBits FEATURE_MagEncoding{&PrivateDevmode::DEVICE_FeatureMask, 1u << 15};
inline constexpr FlagBits CAPABILITY_TwoSided{&PrivateDevmode::DEVICE_CapabilityMask, 1u << 0};
inline constexpr FlagBits CAPABILITY_ShiftLeft{&PrivateDevmode::DEVICE_CapabilityMask, 1u << 4};
inline constexpr FlagBits CAPABILITY_QCommand{&PrivateDevmode::DEVICE_CapabilityMask, 1u << 5};
inline constexpr FlagBits CAPABILITY_PassThrough{&PrivateDevmode::DEVICE_CapabilityMask, 1u << 12};
inline constexpr FlagBits CAPABILITY_AlternateForms{&PrivateDevmode::DEVICE_CapabilityMask, (1u << 13) | (1u << 14)};
inline constexpr FlagBits CAPABILITY_SecondMagOption{&PrivateDevmode::DEVICE_CapabilityMask, 1u << 17};
inline constexpr FlagBits CAPABILITY_CustomSize{&PrivateDevmode::DEVICE_CapabilityMask, 1u << 31};
inline constexpr FlagBits STATE_OtherDialect{&PrivateDevmode::DEVICE_StateFlags, 1u << 1};
inline constexpr FlagBits STATE_NoCommonTree{&PrivateDevmode::DEVICE_StateFlags, 1u << 11};
inline constexpr FlagBits STATE_OwnPages{&PrivateDevmode::DEVICE_StateFlags, 1u << 12};
inline constexpr FlagBits INTERNAL_BackOnFrontAllowed{&PrivateDevmode::DEVICE_InternalFlags, 1u << 3};
inline constexpr FlagBits INTERNAL_LongFlipCommand{&PrivateDevmode::DEVICE_InternalFlags, 1u << 11};

// Magnetic track word: five groups, exactly one allowed bit set in each.
bool IsValidTrackWord(DWORD word);

// Lamination: the group (1..4) of a lamination type, 0 for none. The
// pointers are null when the type has no group; writes then change nothing.
int LaminationGroup(LONG type);
WORD* LaminationDwellTime(PrivateDevmode& p);
WORD* LaminationTransferTemp(PrivateDevmode& p);
const WORD* LaminationDwellTime(const PrivateDevmode& p);
const WORD* LaminationTransferTemp(const PrivateDevmode& p);
// Defaults of the pages' Default buttons; groups 1..3.
WORD DefaultDwellTime(int group);
WORD DefaultTransferTemp(int group);

// Ribbon codes.
std::optional<int> HeatClass(LONG ribbon);
std::optional<int> PrinterRibbonCode(LONG ribbon);
// The ribbon that a printer-reported ribbon code names; none when unknown.
std::optional<LONG> RibbonFromPrinterCode(int printerCode);
// Default of the resin heat slider of a heat class.
LONG DefaultResinHeat(int heatClass);

// Resin heat of the current heat class; side 1 front, 2 back. Reads 0 and
// writes nothing when the ribbon has no heat class.
LONG CurrentKPanelHeat(const PrivateDevmode& p, int side);
void SetCurrentKPanelHeat(PrivateDevmode& p, int side, LONG value);

// Values of the image levels that stand for the ribbon default (255).
struct ImageLevelDefaults {
  LONG contrast;
  LONG gamma;
  LONG yellow;
  LONG magenta;
  LONG cyan;
};
ImageLevelDefaults RibbonImageDefaults(LONG ribbon);
// The ribbon colour rows the defaults come from: a ribbon code, then twelve
// values; T65NTUI carries the same rows as its resource 3100.
using RibbonColourRow = SHORT[13];
std::span<const RibbonColourRow> RibbonColourRows();
// A stored image level with the ribbon default resolved.
constexpr SHORT kRibbonDefault = 255;
LONG ResolvedContrast(const PrivateDevmode& p);
LONG ResolvedGamma(const PrivateDevmode& p);
LONG ResolvedYellowBalance(const PrivateDevmode& p);
LONG ResolvedMagentaBalance(const PrivateDevmode& p);
LONG ResolvedCyanBalance(const PrivateDevmode& p);

// Resolution table: (dmPrintQuality, dmYResolution).
struct Resolution {
  SHORT printQuality;
  SHORT yResolution;
};
Resolution ResolutionOf(LONG index);

// The module the settings code is linked into (T65NTUI or T65NTGR): its
// resources hold the ribbon table and the initial forms.
HMODULE SettingsModule();

}  // namespace t65::settings
