// A driver configuration library for the service's tests. On
// PRINTER_EVENT_INITIALIZE it writes the value "Initialized" into the new
// printer's data through the spooler, as a real driver writes its form store;
// its default DEVMODE is larger than a first guess so that the service must
// ask again. Printer names starting with "Refused" make the event fail.
#include <cstring>
#include <string>

#include "fake_driver.h"
#include "win/kernel.h"
#include "win/winspool.h"

#define EXPORT extern "C" __attribute__((visibility("default")))

EXPORT BOOL DrvPrinterEvent(LPWSTR pPrinterName, INT DriverEvent, DWORD, LPARAM) {
  if (DriverEvent != PRINTER_EVENT_INITIALIZE) return TRUE;
  if (std::u16string(pPrinterName).rfind(u"Refused", 0) == 0) {
    SetLastError(ERROR_INVALID_DATA);
    return FALSE;
  }
  PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
  HANDLE h = nullptr;
  if (!OpenPrinterW(pPrinterName, &h, &defaults)) return FALSE;
  DWORD event = PRINTER_EVENT_INITIALIZE;
  DWORD error =
      SetPrinterDataW(h, const_cast<LPWSTR>(u"Initialized"), REG_DWORD, reinterpret_cast<LPBYTE>(&event), sizeof event);
  ClosePrinter(h);
  SetLastError(error);
  return error == ERROR_SUCCESS;
}

EXPORT BOOL DrvConvertDevMode(LPWSTR pPrinterName, PDEVMODEW, PDEVMODEW pdmOut, PLONG pcbNeeded, DWORD fMode) {
  if (fMode != CDM_DRIVER_DEFAULT || !pcbNeeded) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const LONG size = sizeof(DEVMODEW) + kFakeDriverExtra;
  if (!pdmOut || *pcbNeeded < size) {
    *pcbNeeded = size;
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  std::memset(pdmOut, 0, size);
  lstrcpynW(pdmOut->dmDeviceName, pPrinterName, CCHDEVICENAME);
  pdmOut->dmSpecVersion = DM_SPECVERSION;
  pdmOut->dmSize = sizeof(DEVMODEW);
  pdmOut->dmDriverExtra = kFakeDriverExtra;
  pdmOut->dmFields = DM_ORIENTATION;
  pdmOut->dmOrientation = DMORIENT_LANDSCAPE;
  std::memset(reinterpret_cast<BYTE*>(pdmOut) + sizeof(DEVMODEW), kFakeDriverFill, kFakeDriverExtra);
  *pcbNeeded = size;
  return TRUE;
}
