#include <cstring>

#include "settings/fields.h"
#include "settings/panels.h"
#include "settings/settings.h"
#include "win/kernel.h"

namespace t65::settings {

namespace {

constexpr DWORD kDefaultFields = DM_ORIENTATION | DM_PAPERSIZE | DM_COPIES | DM_DEFAULTSOURCE | DM_PRINTQUALITY |
                                 DM_COLOR | DM_DUPLEX | DM_YRESOLUTION | DM_TTOPTION | DM_FORMNAME | DM_ICMMETHOD |
                                 DM_ICMINTENT | DM_DITHERTYPE;
static_assert(kDefaultFields == 0x05817F03);

void FillPublic(DEVMODEW& dm, LPCWSTR deviceName) {
  std::memset(&dm, 0, sizeof dm);
  if (deviceName)
    for (int i = 0; i < CCHDEVICENAME && deviceName[i]; ++i) dm.dmDeviceName[i] = deviceName[i];
  dm.dmSpecVersion = DM_SPECVERSION;
  dm.dmDriverVersion = kDriverVersion;
  dm.dmSize = kPublicSize;
  dm.dmDriverExtra = kPrivateSize;
  dm.dmFields = kDefaultFields;
  dm.dmOrientation = DMORIENT_PORTRAIT;
  dm.dmPaperSize = 257;
  dm.dmScale = 100;
  dm.dmCopies = 1;
  dm.dmDefaultSource = 256;
  dm.dmPrintQuality = 300;
  dm.dmColor = DMCOLOR_COLOR;
  dm.dmDuplex = DMDUP_SIMPLEX;
  dm.dmYResolution = 300;
  dm.dmTTOption = DMTT_BITMAP;
  dm.dmICMMethod = DMICMMETHOD_NONE;
  dm.dmICMIntent = 2;
}

void FillPrivate(PrivateDevmode& p) {
  std::memset(&p, 0, sizeof p);
  std::memcpy(p.Signature, kSignature, sizeof kSignature);
  p.DEVICE_FeatureMask = 0x60018500;
  p.DEVICE_OptionFlags = 0x20000410;
  p.LAMINATION_Type = 3;
  p.LAMINATION_DwellTime1 = 43;
  p.LAMINATION_DwellTime2 = 52;
  p.LAMINATION_TransferTemp1 = 64;
  p.LAMINATION_TransferTemp2 = 66;
  p.MAGENCODE_Track1 = 0x02420204;
  p.MAGENCODE_Track2 = 0x04410201;
  p.MAGENCODE_Track3 = 0x04410204;
  p.DEVICE_ColorMatch = 3;
  for (SHORT& v : p.IMAGE_ToneTable) v = 511;
  p.IMAGE_Contrast = p.IMAGE_Gamma = p.IMAGE_YellowBalance = p.IMAGE_MagentaBalance = p.IMAGE_CyanBalance =
      p.IMAGE_SpareLevel = kRibbonDefault;
  p.DEVICE_CapabilityMask = 0x001A31F3;
  p.DEVICE_PrintFlags = 0x00001000;
  static constexpr LONG kHeat[8] = {20, -15, 0, -15, -15, 0, 0, 0};
  for (int i = 0; i < 8; ++i) KPanelHeatFront(p, i) = p.IMAGE_KPanelHeatBack[i] = kHeat[i];
  p.LAMINATION_DwellTime3 = 53;
  p.LAMINATION_TransferTemp3 = 72;
  p.DEVICE_StateFlags = 0x00001800;
  p.DEVICE_JobFlags = 0x30704000;
  p.MAGENCODE_Retries = 2;
  p.DEVICE_InternalFlags = 0x00000808;
  p.MAGENCODE_TrackDensity[0] = 210;
  p.MAGENCODE_TrackDensity[1] = 75;
  p.MAGENCODE_TrackDensity[2] = 210;
  p.LAMINATION_Type2 = 3;
  p.IMAGE_ColorAdjustment = {sizeof(COLORADJUSTMENT), 0, 0, 10000, 10000, 10000, 0, 10000, 0, 0, 0, 0};
}

}  // namespace

BOOL BuildDefaultRecord(HANDLE hPrinter, LPCWSTR deviceName, DEVMODEW* record) {
  if (!record) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  auto* r = reinterpret_cast<SettingsRecord*>(record);
  FillPublic(r->dm, deviceName);
  FillPrivate(r->priv);
  if (ValidateForm(hPrinter, record)) {
    ApplyResolution(record);
    ApplyColorMethod(record);
  }
  return TRUE;
}

void ApplyResolution(DEVMODEW* record) {
  PrivateDevmode* p = PrivateOf(record);
  if (!p) return;
  Resolution res = ResolutionOf(p->DEVICE_Resolution);
  record->dmPrintQuality = res.printQuality;
  record->dmYResolution = res.yResolution;
}

void ApplyColorMethod(DEVMODEW* record) {
  PrivateDevmode* p = PrivateOf(record);
  if (!p) return;
  bool system = p->DEVICE_ColorMatch == 3 && ColourSide(*record, *p, kSideFront);
  record->dmICMMethod = system ? DMICMMETHOD_SYSTEM : DMICMMETHOD_NONE;
}

}  // namespace t65::settings
