/*
 * Builds a settings record from scratch. FillDefaults zeroes the record, copies the device name
 * and signature, and writes the default of each schema field that has one. BuildDefaultRecord then
 * validates the form, and only when that succeeds does it set the public resolution and
 * colour-matching fields from the private block.
 */
#include <cstring>

#include "settings/fields.h"
#include "settings/panels.h"
#include "settings/schema.h"
#include "settings/settings.h"
#include "win/kernel.h"

namespace t65::settings {

namespace {

// Every field at its default; dmDeviceName takes the first characters of
// `deviceName`.
void FillDefaults(SettingsRecord& r, LPCWSTR deviceName) {
  // Zeroing first leaves every field without a schema default at 0.
  std::memset(&r, 0, sizeof r);
  if (deviceName)
    for (int i = 0; i < CCHDEVICENAME && deviceName[i]; ++i) r.dm.dmDeviceName[i] = deviceName[i];
  std::memcpy(r.priv.Signature, kSignature, sizeof kSignature);
  for (const FieldSpec& f : Schema()) {
    if (f.defaults.empty()) continue;
    for (int i = 0; i < f.count; ++i) WriteElement(BlockOf(r, f), f, i, f.Default(i));
  }
}

}  // namespace

BOOL BuildDefaultRecord(HANDLE hPrinter, LPCWSTR deviceName, DEVMODEW* record) {
  if (!record) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  auto* r = reinterpret_cast<SettingsRecord*>(record);
  FillDefaults(*r, deviceName);
  // A failed form check still returns TRUE, and resolution and colour method are then not applied.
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
  // System colour matching is chosen only when ColorMatch is 3 and ColourSide reports the front
  // side; every other case gets DMICMMETHOD_NONE.
  bool system = p->DEVICE_ColorMatch == 3 && ColourSide(*record, *p, kSideFront);
  record->dmICMMethod = system ? DMICMMETHOD_SYSTEM : DMICMMETHOD_NONE;
}

}  // namespace t65::settings
