// The printer driver's user interface as applications reach it: the
// configuration library named by the printer's driver record, called
// through the common property sheet when a sheet is shown.
#include <vector>

#include "win/compstui.h"
#include "win/kernel.h"
#include "win/winddiui.h"
#include "win/winspool.h"

namespace {

// The printer's configuration library, loaded for one call.
class ConfigModule {
 public:
  // Asks for the driver record at level 2, first with no buffer to learn its size and then into a
  // buffer of that size. On any failure module_ stays null, so Find returns null for every name
  // and the failing call's error is left as the last error.
  explicit ConfigModule(HANDLE hPrinter) {
    DWORD needed = 0;
    // The size query is expected to fail with ERROR_INSUFFICIENT_BUFFER; any other failure ends
    // construction with nothing loaded.
    if (!GetPrinterDriverW(hPrinter, nullptr, 2, nullptr, 0, &needed) && GetLastError() != ERROR_INSUFFICIENT_BUFFER)
      return;
    std::vector<BYTE> info(needed);
    if (!GetPrinterDriverW(hPrinter, nullptr, 2, info.data(), needed, &needed)) return;
    // pConfigFile points into info, where the record's strings follow its fixed part, so it is
    // only valid while info lives; it is used right away by LoadLibraryW.
    LPCWSTR config = reinterpret_cast<const DRIVER_INFO_2W*>(info.data())->pConfigFile;
    if (!config) {
      SetLastError(ERROR_UNKNOWN_PRINTER_DRIVER);
      return;
    }
    // A failed load leaves module_ null and the loader's error as the last error.
    module_ = LoadLibraryW(config);
  }
  ~ConfigModule() {
    if (!module_) return;
    // The last error is saved and restored around FreeLibrary so that the error from the driver
    // call made while this object lived reaches the caller.
    DWORD error = GetLastError();
    FreeLibrary(module_);
    SetLastError(error);
  }
  ConfigModule(const ConfigModule&) = delete;
  ConfigModule& operator=(const ConfigModule&) = delete;

  template <class F>
  F Find(const char* name) const {
    // The function pointer is converted through void*; the result is null when no library is
    // loaded or the name is not exported.
    return module_ ? reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(module_, name))) : nullptr;
  }

 private:
  HMODULE module_ = nullptr;
};

typedef LONG (*CommonSheetProc)(HWND, PFNPROPSHEETUI, LPARAM, LPDWORD);

// The common sheet around a driver's sheet callback: CPSUI_OK, CPSUI_CANCEL
// or an ERR_CPSUI_ code. The host is the platform module the configuration
// library brought in.
LONG CommonSheet(HWND hWnd, PFNPROPSHEETUI callback, LPARAM lParam) {
  // The host module is loaded and freed on each call to this function.
  HMODULE host = LoadLibraryW(u"compstui.dll");
  auto show =
      host ? reinterpret_cast<CommonSheetProc>(reinterpret_cast<void*>(GetProcAddress(host, "CommonPropertySheetUIW")))
           : nullptr;
  // When the host or its entry point is missing, ERR_CPSUI_GETLASTERROR is returned and the
  // loader's error remains the last error.
  LONG result = ERR_CPSUI_GETLASTERROR;
  if (show) result = show(hWnd, callback, lParam, nullptr);
  // The sheet's error is kept across FreeLibrary, which may change it.
  DWORD error = GetLastError();
  if (host) FreeLibrary(host);
  SetLastError(error);
  return result;
}

}  // namespace

LONG DocumentPropertiesW(HWND hWnd, HANDLE hPrinter, LPWSTR pDeviceName, PDEVMODEW pDevModeOutput,
                         PDEVMODEW pDevModeInput, DWORD fMode) {
  try {
    // config lives until the function returns, so the driver library stays loaded while its
    // callback runs.
    ConfigModule config(hPrinter);
    auto sheets = config.Find<PFNPROPSHEETUI>("DrvDocumentPropertySheets");
    // -1 covers both a library that could not be loaded and one without this export.
    if (!sheets) return -1;
    DOCUMENTPROPERTYHEADER header{};
    header.cbSize = sizeof header;
    header.hPrinter = hPrinter;
    header.pszPrinterName = pDeviceName;
    header.pdmIn = pDevModeInput;
    header.pdmOut = pDevModeOutput;
    header.fMode = fMode;
    // Without DM_PROMPT no sheet is shown: the callback is called with no sheet info and the
    // header as its argument, and its value is returned unchanged.
    if (!(fMode & DM_PROMPT)) return sheets(nullptr, reinterpret_cast<LPARAM>(&header));
    LONG shown = CommonSheet(hWnd, sheets, reinterpret_cast<LPARAM>(&header));
    // Negative ERR_CPSUI_ codes become -1. CPSUI_OK becomes 1, and any other result, CPSUI_CANCEL
    // included, becomes 2.
    if (shown < 0) return -1;
    return shown == CPSUI_OK ? 1 /* IDOK */ : 2 /* IDCANCEL */;
  } catch (...) {
    // Exceptions, such as a failed allocation in ConfigModule's vector, are reported as lack of
    // memory.
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return -1;
  }
}

LONG AdvancedDocumentPropertiesW(HWND hWnd, HANDLE hPrinter, LPWSTR pDeviceName, PDEVMODEW pDevModeOutput,
                                 PDEVMODEW pDevModeInput) {
  // DM_MODIFY is added only when there is an input record to start from. With a null input the
  // mode is DM_ADVANCED | DM_PROMPT | DM_COPY.
  DWORD mode = DM_ADVANCED | DM_PROMPT | DM_COPY | (pDevModeInput ? DM_MODIFY : 0);
  // Only IDOK maps to 1; a cancel and any error, including -1, map to 0.
  return DocumentPropertiesW(hWnd, hPrinter, pDeviceName, pDevModeOutput, pDevModeInput, mode) == 1 ? 1 : 0;
}

BOOL PrinterPropertiesW(HWND hWnd, HANDLE hPrinter) {
  try {
    ConfigModule config(hPrinter);
    auto sheets = config.Find<PFNPROPSHEETUI>("DrvDevicePropertySheets");
    if (!sheets) return FALSE;
    DEVICEPROPERTYHEADER header{};
    header.cbSize = sizeof header;
    header.hPrinter = hPrinter;
    // Opening with PRINTER_ALL_ACCESS serves only as a test of the caller's rights; the handle is
    // closed again at once.
    PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
    HANDLE probe = nullptr;
    // Without the right to administer the printer its sheet is read-only.
    // (The name is the handle's printer; level 5 answers it.)
    DWORD needed = 0;
    std::vector<BYTE> info;
    // If the name cannot be read, the header keeps a null name and no DPS_NOPERMISSION flag, and
    // the sheet is still shown.
    if (!GetPrinterW(hPrinter, 5, nullptr, 0, &needed) && GetLastError() == ERROR_INSUFFICIENT_BUFFER) {
      info.resize(needed);
      if (GetPrinterW(hPrinter, 5, info.data(), needed, &needed)) {
        // The name points into info, which must stay alive until CommonSheet returns; it is
        // declared for the whole try block for that reason.
        header.pszPrinterName = reinterpret_cast<PRINTER_INFO_5W*>(info.data())->pPrinterName;
        if (OpenPrinterW(header.pszPrinterName, &probe, &defaults))
          ClosePrinter(probe);
        else
          header.Flags |= DPS_NOPERMISSION;
      }
    }
    // TRUE only when the sheet ends with CPSUI_OK; a cancel and any error give FALSE.
    return CommonSheet(hWnd, sheets, reinterpret_cast<LPARAM>(&header)) == CPSUI_OK;
  } catch (...) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return FALSE;
  }
}

int DeviceCapabilitiesW(LPCWSTR pDevice, LPCWSTR, WORD fwCapability, LPWSTR pOutput, const DEVMODEW* pDevMode) {
  try {
    // A writable copy, because OpenPrinterW and the driver take non-const names; a null device
    // becomes the empty name.
    std::u16string name = pDevice ? pDevice : u"";
    HANDLE hPrinter = nullptr;
    // A printer that cannot be opened gives -1 with OpenPrinterW's error.
    if (!OpenPrinterW(name.data(), &hPrinter, nullptr)) return -1;
    LONG result = -1;
    {
      // The inner scope unloads the library before ClosePrinter runs.
      ConfigModule config(hPrinter);
      if (auto caps = config.Find<PFN_DrvDeviceCapabilities>("DrvDeviceCapabilities")) {
        // The driver may change the record it is given: it gets a copy.
        std::vector<BYTE> in;
        if (pDevMode) {
          const auto* bytes = reinterpret_cast<const BYTE*>(pDevMode);
          // Copies the public part plus the driver's private part. For example, dmSize 220 and
          // dmDriverExtra 100 give a 320-byte copy.
          in.assign(bytes, bytes + pDevMode->dmSize + pDevMode->dmDriverExtra);
        }
        result = caps(hPrinter, name.data(), fwCapability, pOutput,
                      pDevMode ? reinterpret_cast<PDEVMODEW>(in.data()) : nullptr);
      }
    }
    // The driver's error is kept across ClosePrinter.
    DWORD error = GetLastError();
    ClosePrinter(hPrinter);
    SetLastError(error);
    return result;
  } catch (...) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return -1;
  }
}
