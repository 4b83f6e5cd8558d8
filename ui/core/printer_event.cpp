// DrvPrinterEvent: the spooler tells the driver about printer changes.
#include "settings/form_store.h"
#include "ui/core/exports.h"
#include "win/kernel.h"
#include "win/winspool.h"

BOOL WINAPI DrvPrinterEvent(LPWSTR pPrinterName, INT DriverEvent, DWORD, LPARAM) {
  try {
    if (DriverEvent != PRINTER_EVENT_INITIALIZE) return TRUE;
    PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
    HANDLE hPrinter = nullptr;
    if (!OpenPrinterW(pPrinterName, &hPrinter, &defaults)) return TRUE;
    BOOL ok = t65::settings::WriteInitialForms(hPrinter);
    DWORD error = GetLastError();
    ClosePrinter(hPrinter);
    SetLastError(error);
    return ok;
  } catch (...) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return FALSE;
  }
}
