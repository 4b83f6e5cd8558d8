// The printer's stored default record (PRINTER_INFO_2.pDevMode).
#include <vector>

#include "settings/form_store.h"
#include "settings/settings.h"
#include "win/kernel.h"

namespace t65::settings {

namespace {

// PRINTER_INFO_2 with its strings and record, in one buffer.
bool ReadPrinterInfo2(HANDLE hPrinter, std::vector<BYTE>& buffer) {
  DWORD needed = 0;
  if (GetPrinterInfoWithRetry(hPrinter, 2, nullptr, 0, &needed)) return false;
  if (GetLastError() != ERROR_INSUFFICIENT_BUFFER || needed < sizeof(PRINTER_INFO_2W)) return false;
  buffer.assign(needed, 0);
  return GetPrinterInfoWithRetry(hPrinter, 2, buffer.data(), needed, &needed);
}

}  // namespace

BOOL MergePrinterDefault(HANDLE hPrinter, DEVMODEW* record) {
  std::vector<BYTE> buffer;
  if (!ReadPrinterInfo2(hPrinter, buffer)) return FALSE;
  const auto* info = reinterpret_cast<const PRINTER_INFO_2W*>(buffer.data());
  if (!info->pDevMode) {
    SetLastError(ERROR_INVALID_DATA);
    return FALSE;
  }
  if (!MergeRecord(hPrinter, record, info->pDevMode)) return FALSE;
  for (int i = 0; i < CCHDEVICENAME; ++i) record->dmDeviceName[i] = 0;
  if (info->pDriverName)
    for (int i = 0; i < CCHDEVICENAME && info->pDriverName[i]; ++i) record->dmDeviceName[i] = info->pDriverName[i];
  return TRUE;
}

BOOL StorePrinterDefault(HANDLE hPrinter, const DEVMODEW* record) {
  if (!record) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::vector<BYTE> buffer;
  if (!ReadPrinterInfo2(hPrinter, buffer)) return FALSE;
  // The name written back is the printer's own: the record carries the
  // driver name in dmDeviceName, and writing that would rename the printer.
  auto* info = reinterpret_cast<PRINTER_INFO_2W*>(buffer.data());
  info->pDevMode = const_cast<DEVMODEW*>(record);
  info->pSecurityDescriptor = nullptr;
  return SetPrinterW(hPrinter, 2, buffer.data(), 0);
}

}  // namespace t65::settings
