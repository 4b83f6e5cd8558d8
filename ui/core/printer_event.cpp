// DrvPrinterEvent and DrvUpgradePrinter: the spooler tells the driver about
// printer changes.
#include "settings/form_store.h"
#include "ui/core/companions.h"
#include "ui/core/exports.h"
#include "win/kernel.h"
#include "win/winddiui.h"
#include "win/winsplp.h"
#include "win/winspool.h"

namespace {

// Opens the printer to administer it and writes the initial driver forms;
// false in `opened` when the printer cannot be opened.
BOOL WriteForms(LPWSTR printer, bool* opened) {
  PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
  HANDLE hPrinter = nullptr;
  *opened = OpenPrinterW(printer, &hPrinter, &defaults);
  if (!*opened) return FALSE;
  BOOL ok = t65::settings::WriteInitialForms(hPrinter);
  DWORD error = GetLastError();
  ClosePrinter(hPrinter);
  SetLastError(error);
  return ok;
}

typedef HANDLE(WINAPI* RevertProc)();
typedef BOOL(WINAPI* ImpersonateProc)(HANDLE);

// Opens and closes the printer as the spooler itself, so that its cached
// connection is refreshed; false when the router's services are missing.
bool RefreshAsSpooler(LPWSTR printer) {
  HMODULE router = LoadLibraryW(u"spoolss.dll");
  if (!router) return false;
  auto revert = reinterpret_cast<RevertProc>(reinterpret_cast<void*>(GetProcAddress(router, "RevertToPrinterSelf")));
  auto impersonate =
      reinterpret_cast<ImpersonateProc>(reinterpret_cast<void*>(GetProcAddress(router, "ImpersonatePrinterClient")));
  if (!revert || !impersonate) {
    FreeLibrary(router);
    return false;
  }
  HANDLE token = revert();
  HANDLE hPrinter = nullptr;
  if (OpenPrinterW(printer, &hPrinter, nullptr)) ClosePrinter(hPrinter);
  if (token) impersonate(token);
  FreeLibrary(router);
  return true;
}

}  // namespace

BOOL WINAPI DrvPrinterEvent(LPWSTR pPrinterName, INT DriverEvent, DWORD, LPARAM) {
  try {
    BOOL result = TRUE;
    bool opened = false;
    switch (DriverEvent) {
      case PRINTER_EVENT_INITIALIZE:
        result = WriteForms(pPrinterName, &opened);
        if (!opened) result = TRUE;
        break;
      case PRINTER_EVENT_CACHE_REFRESH:
        if (!RefreshAsSpooler(pPrinterName)) return FALSE;
        break;
      default:
        return TRUE;
    }
    t65::ui::LaunchToolbox(nullptr, pPrinterName, t65::ui::kToolboxDeviceConfig);
    return result;
  } catch (...) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return FALSE;
  }
}

BOOL WINAPI DrvUpgradePrinter(DWORD dwLevel, LPBYTE pDriverUpgradeInfo) {
  try {
    if ((dwLevel == 1 || dwLevel == 2) && pDriverUpgradeInfo) {
      // Both levels begin with the printer's name.
      LPWSTR printer = reinterpret_cast<DRIVER_UPGRADE_INFO_1*>(pDriverUpgradeInfo)->pPrinterName;
      bool opened = false;
      BOOL ok = WriteForms(printer, &opened);
      if (opened) return ok;
    }
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  } catch (...) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return FALSE;
  }
}
