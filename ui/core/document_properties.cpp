// Document and printer properties: the settings record of a document in
// every mode, and the entry points that show the sheets without compstui's
// caller.
#include <cstring>

#include "settings/settings.h"
#include "ui/core/exports.h"
#include "ui/core/sheet_context.h"
#include "win/kernel.h"
#include "win/winddiui.h"
#include "win/winspool.h"

namespace t65::ui {

LONG DocumentPropertiesCore(HWND owner, HANDLE printer, LPCWSTR deviceName, PDEVMODEW output, const DEVMODEW* input,
                            DWORD mode) {
  using namespace t65::settings;
  // Mode 0 or a missing output buffer is a size query, answered with the record size.
  if (mode == 0 || !output) return kRecordSize;
  if (mode & DM_PROMPT) {
    DOCUMENTPROPERTYHEADER header{};
    header.cbSize = sizeof header;
    header.hPrinter = printer;
    header.pszPrinterName = const_cast<LPWSTR>(deviceName);
    header.pdmIn = const_cast<PDEVMODEW>(input);
    header.pdmOut = output;
    // The sheet may write at most kRecordSize bytes into output.
    header.cbOut = kRecordSize;
    header.fMode = mode;
    DWORD result = 0;
    // The sheet's result is passed through; -1 is returned only when the sheet host cannot be
    // shown.
    if (ShowCommonSheet(owner, DrvDocumentPropertySheets, reinterpret_cast<LPARAM>(&header), &result) < 0) return -1;
    return static_cast<LONG>(result);
  }
  // Without DM_COPY or DM_UPDATE no record is wanted, so success is answered without writing.
  if (!(mode & (DM_COPY | DM_UPDATE))) return 1;
  SettingsRecord work;
  // The record is built in layers: the driver's defaults, then the printer's default record, then
  // the caller's input when DM_MODIFY is set.
  bool ok = BuildDefaultRecord(printer, deviceName, &work.dm) && MergePrinterDefault(printer, &work.dm);
  if (ok && (mode & DM_MODIFY)) ok = MergeRecord(printer, &work.dm, input);
  // The output is written even when a step failed; -1 then tells the caller.
  std::memcpy(output, &work, kRecordSize);
  return ok ? 1 : -1;
}

}  // namespace t65::ui

using namespace t65::ui;

LONG WINAPI DrvDocumentProperties(HWND hWnd, HANDLE hPrinter, LPWSTR pDeviceName, PDEVMODEW pdmOutput,
                                  PDEVMODEW pdmInput, DWORD fMode) {
  try {
    // Exceptions become -1 with ERROR_NOT_ENOUGH_MEMORY, so none leaves the exported function.
    return DocumentPropertiesCore(hWnd, hPrinter, pDeviceName, pdmOutput, pdmInput, fMode);
  } catch (...) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return -1;
  }
}

LONG WINAPI DrvAdvancedDocumentProperties(HWND hWnd, HANDLE hPrinter, LPWSTR pDeviceName, PDEVMODEW pdmOutput,
                                          PDEVMODEW pdmInput) {
  try {
    // Advanced properties always prompt and copy the result into pdmOutput.
    return DocumentPropertiesCore(hWnd, hPrinter, pDeviceName, pdmOutput, pdmInput, DM_ADVANCED | DM_PROMPT | DM_COPY);
  } catch (...) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return -1;
  }
}

BOOL WINAPI PrinterProperties(HWND hWnd, HANDLE hPrinter) {
  try {
    DEVICEPROPERTYHEADER header{};
    header.cbSize = sizeof header;
    header.hPrinter = hPrinter;
    // Whoever may not change the printer's data sees the sheet read-only.
    DWORD probe = 0;
    // Writing the probe value is the permission test; only whether it succeeds matters.
    if (SetPrinterDataW(hPrinter, const_cast<LPWSTR>(u"Permission"), REG_DWORD, reinterpret_cast<LPBYTE>(&probe),
                        sizeof probe) != ERROR_SUCCESS)
      header.Flags |= DPS_NOPERMISSION;
    DWORD result = 0;
    if (ShowCommonSheet(hWnd, DrvDevicePropertySheets, reinterpret_cast<LPARAM>(&header), &result) < 0) return FALSE;
    // Any nonzero sheet result counts as TRUE.
    return result != 0;
  } catch (...) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return FALSE;
  }
}
