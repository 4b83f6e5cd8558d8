// Letting a printer's driver set up a new printer, as it expects when it is
// installed: the initialisation event and its default DEVMODE.
#include <algorithm>
#include <cstring>

#include "service.h"
#include "win/devmode.h"
#include "win/kernel.h"
#include "win/winspool.h"

namespace t65::spooler {

namespace {

typedef BOOL (*PFN_DrvPrinterEvent)(LPWSTR pPrinterName, INT DriverEvent, DWORD Flags, LPARAM lParam);
typedef BOOL (*PFN_DrvConvertDevMode)(LPWSTR pPrinterName, PDEVMODEW pdmIn, PDEVMODEW pdmOut, PLONG pcbNeeded,
                                      DWORD fMode);

// The first buffer size tried for the default DEVMODE; one larger size the driver asks for may
// follow.
constexpr LONG kFirstDevModeBuffer = 4096;
constexpr LONG kMaxDevMode = 65536;  // dmSize and dmDriverExtra are WORDs

template <class F>
F Export(HMODULE module, const char* name) {
  // Casting through a plain function-pointer type turns GetProcAddress's result into F; a missing
  // export gives null.
  return reinterpret_cast<F>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
}

// A driver that fails without setting an error still yields a failure code.
DWORD DriverError() {
  DWORD error = GetLastError();
  return error != ERROR_SUCCESS ? error : ERROR_GEN_FAILURE;
}

DWORD DefaultDevMode(PFN_DrvConvertDevMode convert, std::u16string& name, std::vector<BYTE>& devMode) {
  LONG cb = kFirstDevModeBuffer;
  // At most two tries: first 4096 bytes, then the size the driver reported, e.g. 6000.
  for (int attempt = 0; attempt < 2; ++attempt) {
    devMode.assign(static_cast<size_t>(cb), 0);
    LONG size = cb;
    SetLastError(ERROR_SUCCESS);
    if (convert(name.data(), nullptr, reinterpret_cast<PDEVMODEW>(devMode.data()), &size, CDM_DRIVER_DEFAULT)) {
      DEVMODEW head{};
      // Copies only as much of the header as the buffer holds, so reading dmSize and dmDriverExtra
      // stays in bounds.
      std::memcpy(&head, devMode.data(), std::min(devMode.size(), sizeof head));
      size_t total = size_t{head.dmSize} + head.dmDriverExtra;
      // The record must reach past dmFields and fit the buffer; dmSize 220 with dmDriverExtra 1000
      // gives 1220 bytes, to which the buffer is then cut.
      if (head.dmSize < offsetof(DEVMODEW, dmFields) + sizeof(DWORD) || total > devMode.size())
        return ERROR_INVALID_DATA;
      devMode.resize(total);
      return ERROR_SUCCESS;
    }
    // Retries only for a reported size larger than the buffer and at most 65536; anything else
    // ends with the driver's error.
    if (GetLastError() != ERROR_INSUFFICIENT_BUFFER || size <= cb || size > kMaxDevMode) break;
    cb = size;
  }
  return DriverError();
}

}  // namespace

DWORD InitializePrinter(const std::u16string& printerName, const DriverRecord& driver,
                        std::optional<std::vector<BYTE>>& devMode) {
  if (!driver.configFile) return ERROR_UNKNOWN_PRINTER_DRIVER;
  HMODULE module = LoadLibraryW(driver.configFile->c_str());
  if (!module) return DriverError();
  DWORD error = ERROR_SUCCESS;
  try {
    std::u16string name = printerName;  // the driver gets a writable copy
    auto event = Export<PFN_DrvPrinterEvent>(module, "DrvPrinterEvent");
    SetLastError(ERROR_SUCCESS);
    // A driver without DrvPrinterEvent is set up without the event.
    if (event && !event(name.data(), PRINTER_EVENT_INITIALIZE, 0, 0)) error = DriverError();
    auto convert = Export<PFN_DrvConvertDevMode>(module, "DrvConvertDevMode");
    // A DEVMODE the caller already has is kept; the driver's default is asked for only when there
    // is none, and only after the event succeeded.
    if (error == ERROR_SUCCESS && convert && !devMode) {
      std::vector<BYTE> bytes;
      error = DefaultDevMode(convert, name, bytes);
      if (error == ERROR_SUCCESS) devMode = std::move(bytes);
    }
  } catch (...) {
    // An exception counts as a general failure, and the module is still freed below.
    error = ERROR_GEN_FAILURE;
  }
  // Freed on every path once the load succeeded.
  FreeLibrary(module);
  return error;
}

}  // namespace t65::spooler
