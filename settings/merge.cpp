#include <cstring>

#include "settings/fields.h"
#include "settings/settings.h"
#include "win/kernel.h"

namespace t65::settings {

namespace {

template <class T>
void TakeIn(T& dest, T src, long lo, long hi) {
  if (src >= lo && src <= hi) dest = src;
}

template <class T, size_t N>
void TakeEachIn(T (&dest)[N], const T (&src)[N], long lo, long hi) {
  for (size_t i = 0; i < N; ++i) TakeIn(dest[i], src[i], lo, hi);
}

void TakeTrack(DWORD& dest, DWORD src) {
  if (IsValidTrackWord(src)) dest = src;
}

void TakeArea(AreaRect (&dest)[5], const AreaRect (&src)[5]) {
  for (int i = 0; i < 5; ++i) {
    const AreaRect& a = src[i];
    if (a.left <= 825 && a.right <= 825 && a.top <= 1200 && a.bottom <= 1200) dest[i] = a;
  }
}

void TakeString(WCHAR (&dest)[64], const WCHAR (&src)[64]) {
  if (src[0] == 0) return;
  int len = 0;
  while (len < 64 && src[len]) ++len;
  if (len == 64) return;
  std::memset(dest, 0, sizeof dest);
  std::memcpy(dest, src, len * sizeof(WCHAR));
}

// Public fields whose DM bit both records carry, when acceptable.
void MergePublic(DEVMODEW& dest, const DEVMODEW& src) {
  const DWORD f = src.dmFields & dest.dmFields;
  if (f & DM_ORIENTATION) TakeIn(dest.dmOrientation, src.dmOrientation, 1, 2);
  if (f & DM_SCALE) TakeIn(dest.dmScale, src.dmScale, 1, 100);
  if (f & DM_COPIES) TakeIn(dest.dmCopies, src.dmCopies, 1, 10000);
  if (f & DM_DEFAULTSOURCE) TakeIn(dest.dmDefaultSource, src.dmDefaultSource, 256, 256);
  if (f & DM_COLOR) TakeIn(dest.dmColor, src.dmColor, 1, 2);
  if (f & DM_DUPLEX) TakeIn(dest.dmDuplex, src.dmDuplex, 1, 3);
  if (f & DM_COLLATE) TakeIn(dest.dmCollate, src.dmCollate, 0, 1);
  if (f & DM_ICMINTENT) TakeIn<DWORD>(dest.dmICMIntent, src.dmICMIntent, 1, 4);
}

void MergePaper(DEVMODEW& dest, const DEVMODEW& src) {
  const bool dims = (src.dmFields & DM_PAPERLENGTH) && (src.dmFields & DM_PAPERWIDTH) && src.dmPaperLength > 0 &&
                    src.dmPaperWidth > 0;
  const bool size = (src.dmFields & DM_PAPERSIZE) && (dest.dmFields & DM_PAPERSIZE) && src.dmPaperSize != 0;
  const bool name = (src.dmFields & DM_FORMNAME) && (dest.dmFields & DM_FORMNAME) && src.dmFormName[0] != 0;
  if (!dims && !size && !name) return;
  if (dims) {
    dest.dmPaperLength = src.dmPaperLength;
    dest.dmPaperWidth = src.dmPaperWidth;
    dest.dmFields |= DM_PAPERLENGTH | DM_PAPERWIDTH;
  } else {
    dest.dmPaperLength = dest.dmPaperWidth = 0;
  }
  dest.dmPaperSize = size ? src.dmPaperSize : 0;
  if (name)
    std::memcpy(dest.dmFormName, src.dmFormName, sizeof dest.dmFormName);
  else
    std::memset(dest.dmFormName, 0, sizeof dest.dmFormName);
}

struct Group {
  WORD version;
  WORD extra;
};
constexpr Group kGroups[] = {{0x0100, 248}, {0x0110, 288}, {0x0120, 384}, {0x0140, 768}, {0x0150, 1124}};

void Group0100(PrivateDevmode& d, const PrivateDevmode& s) {
  d.DEVICE_OptionFlags = s.DEVICE_OptionFlags;
  TakeIn(d.CARD_Size, s.CARD_Size, 0, 1);
  TakeIn(d.DEVICE_Ribbon, s.DEVICE_Ribbon, 0, 8);
  TakeIn(d.DEVICE_Resolution, s.DEVICE_Resolution, 0, 0);
  TakeIn(d.IMAGE_IntensityYMC, s.IMAGE_IntensityYMC, -99, 99);
  TakeIn(d.LAMINATION_Side, s.LAMINATION_Side, 0, 3);
  TakeIn(d.LAMINATION_Type, s.LAMINATION_Type, 0, 5);
  TakeIn(d.LAMINATION_DwellTime1, s.LAMINATION_DwellTime1, 11, 255);
  TakeIn(d.LAMINATION_DwellTime2, s.LAMINATION_DwellTime2, 11, 255);
  TakeIn(d.LAMINATION_TransferTemp1, s.LAMINATION_TransferTemp1, 0, 93);
  TakeIn(d.LAMINATION_TransferTemp2, s.LAMINATION_TransferTemp2, 0, 93);
  TakeTrack(d.MAGENCODE_Track1, s.MAGENCODE_Track1);
  TakeTrack(d.MAGENCODE_Track2, s.MAGENCODE_Track2);
  TakeTrack(d.MAGENCODE_Track3, s.MAGENCODE_Track3);
  TakeIn(d.DEVICE_ColorMatch, s.DEVICE_ColorMatch, 0, 3);
  ValidateImageLevels(d, s);
  TakeIn(d.DEVICE_Dither, s.DEVICE_Dither, 0, 1);
}

void Group0110(PrivateDevmode& d, const PrivateDevmode& s) {
  TakeIn(d.CALIBRATE_Vertical, s.CALIBRATE_Vertical, -100, 100);
  TakeIn(d.CALIBRATE_Horizontal, s.CALIBRATE_Horizontal, -100, 100);
  TakeIn(d.DEVICE_ExtraOption3, s.DEVICE_ExtraOption3, 0, 0);
}

void Group0120(PrivateDevmode& d, const PrivateDevmode& s) {
  d.DEVICE_PrintFlags = s.DEVICE_PrintFlags;
  TakeEachIn(d.IMAGE_KPanelHeatFront_0_3, s.IMAGE_KPanelHeatFront_0_3, -99, 99);
  TakeIn(d.MAGENCODE_Mode, s.MAGENCODE_Mode, 0, 1);
  TakeEachIn(d.MAGENCODE_Reserved, s.MAGENCODE_Reserved, 0, 0);
  TakeIn(d.DEVICE_ExtraOption1, s.DEVICE_ExtraOption1, 0, 0);
  TakeIn(d.DEVICE_ExtraOption2, s.DEVICE_ExtraOption2, 0, 1);
  TakeIn(d.LAMINATION_DwellTime3, s.LAMINATION_DwellTime3, 11, 255);
  TakeIn(d.LAMINATION_TransferTemp3, s.LAMINATION_TransferTemp3, 0, 93);
  d.DEVICE_JobFlags = s.DEVICE_JobFlags;
  if (s.CARD_CustomWidth == 0 && s.CARD_CustomLength == 0) {
    d.CARD_CustomWidth = d.CARD_CustomLength = 0;
  } else if (s.CARD_CustomWidth >= 25400 && s.CARD_CustomWidth <= 69900 && s.CARD_CustomLength >= 76200 &&
             s.CARD_CustomLength <= 101600) {
    d.CARD_CustomWidth = s.CARD_CustomWidth;
    d.CARD_CustomLength = s.CARD_CustomLength;
  }
}

void Group0140(PrivateDevmode& d, const PrivateDevmode& s) {
  TakeIn(d.MAGENCODE_Retries, s.MAGENCODE_Retries, 1, 5);
  TakeIn(d.LAMINATION_Vertical, s.LAMINATION_Vertical, -100, 100);
  TakeIn(d.LAMINATION_Horizontal, s.LAMINATION_Horizontal, -100, 100);
  TakeEachIn(d.CARD_TypeTuning, s.CARD_TypeTuning, 0, 0);
  TakeArea(d.OVERLAY_Front_Areas, s.OVERLAY_Front_Areas);
  TakeArea(d.OVERLAY_Back_Areas, s.OVERLAY_Back_Areas);
  TakeArea(d.KPANEL_Front_Areas, s.KPANEL_Front_Areas);
  TakeArea(d.KPANEL_Back_Areas, s.KPANEL_Back_Areas);
  TakeIn(d.CARD_Thickness, s.CARD_Thickness, 0, 0);
  TakeIn(d.CARD_Type, s.CARD_Type, 0, 0);
  TakeEachIn(d.IMAGE_KPanelHeatFront_4_7, s.IMAGE_KPanelHeatFront_4_7, -99, 99);
}

void Group0150(PrivateDevmode& d, const PrivateDevmode& s, WORD version) {
  TakeString(d.CARD_CustomTypeName1, s.CARD_CustomTypeName1);
  TakeString(d.CARD_CustomTypeName2, s.CARD_CustomTypeName2);
  TakeIn(d.CARD_Surface, s.CARD_Surface, 0, 0);
  d.DEVICE_ExtFlags = s.DEVICE_ExtFlags;
  TakeIn(d.DEVICE_Film, s.DEVICE_Film, 0, 0);
  TakeIn(d.DEVICE_ExtraOption4, s.DEVICE_ExtraOption4, 0, 1);
  TakeEachIn(d.MAGENCODE_TrackDensity, s.MAGENCODE_TrackDensity, 75, 210);
  TakeIn(d.LAMINATION_DwellTime4, s.LAMINATION_DwellTime4, 11, 255);
  TakeIn(d.LAMINATION_TransferTemp4, s.LAMINATION_TransferTemp4, 0, 93);
  if (version >= 0x0153) {
    TakeEachIn(d.IMAGE_KPanelHeatBack, s.IMAGE_KPanelHeatBack, -99, 99);
    TakeIn(d.IMAGE_OverlayHeat, s.IMAGE_OverlayHeat, -99, 99);
    TakeIn(d.IMAGE_ExtraLevel, s.IMAGE_ExtraLevel, -256, 256);
    TakeIn(d.LAMINATION_Type2, s.LAMINATION_Type2, 0, 5);
  } else {
    // Older records had one heat set for both sides.
    for (int i = 0; i < 8; ++i) d.IMAGE_KPanelHeatBack[i] = KPanelHeatFront(d, i);
  }
}

void MergePrivate(PrivateDevmode& d, const DEVMODEW& srcPub, const PrivateDevmode& s, DWORD srcBytes) {
  const WORD version = srcPub.dmDriverVersion;
  if (srcBytes < kGroups[0].extra || std::memcmp(s.Signature, kSignature, sizeof kSignature) != 0) return;
  using Step = void (*)(PrivateDevmode&, const PrivateDevmode&);
  static constexpr Step kSteps[] = {Group0100, Group0110, Group0120, Group0140};
  for (size_t g = 0; g < sizeof kGroups / sizeof kGroups[0]; ++g) {
    if (version < kGroups[g].version || srcPub.dmDriverExtra < kGroups[g].extra) return;
    if (g < 4)
      kSteps[g](d, s);
    else
      Group0150(d, s, version);
  }
}

}  // namespace

void ValidateImageLevels(PrivateDevmode& dest, const PrivateDevmode& src) {
  for (int i = 0; i < 12; ++i) {
    SHORT v = src.IMAGE_ToneTable[i];
    if ((v >= -256 && v <= 256) || v == 511) dest.IMAGE_ToneTable[i] = v;
  }
  static constexpr SHORT PrivateDevmode::*kLevels[] = {
      &PrivateDevmode::IMAGE_Contrast,      &PrivateDevmode::IMAGE_Gamma,
      &PrivateDevmode::IMAGE_YellowBalance, &PrivateDevmode::IMAGE_MagentaBalance,
      &PrivateDevmode::IMAGE_CyanBalance,   &PrivateDevmode::IMAGE_SpareLevel,
  };
  for (auto level : kLevels) {
    SHORT v = src.*level;
    if ((v >= -50 && v <= 50) || v == kRibbonDefault) dest.*level = v;
  }
}

BOOL MergeRecord(HANDLE hPrinter, DEVMODEW* dest, const DEVMODEW* src) {
  PrivateDevmode* d = PrivateOf(dest);
  if (!d || !src) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // Work on a bounded copy: a caller's record may be shorter than ours and
  // its private block may sit at any offset.
  DEVMODEW srcPub;
  PrivateDevmode srcPriv;
  DWORD srcBytes = 0;
  CopyCallerRecord(src, &srcPub, &srcPriv, &srcBytes);

  MergePublic(*dest, srcPub);
  MergePaper(*dest, srcPub);
  MergePrivate(*d, srcPub, srcPriv, srcBytes);
  if (ValidateForm(hPrinter, dest)) {
    ApplyResolution(dest);
    ApplyColorMethod(dest);
  }
  return TRUE;
}

}  // namespace t65::settings
