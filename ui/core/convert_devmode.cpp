// DrvConvertDevMode: the spooler's conversion of settings records.
#include <vector>

#include "settings/settings.h"
#include "ui/core/exports.h"
#include "win/kernel.h"
#include "win/winspool.h"

namespace {

using t65::settings::kRecordSize;

// Closes the printer on scope exit and puts back the last error that ClosePrinter could overwrite.
// A caller reading GetLastError after a failure therefore sees the error of the call that failed.
class PrinterHandle {
 public:
  explicit PrinterHandle(LPWSTR name) { ok_ = OpenPrinterW(name, &h_, nullptr); }
  ~PrinterHandle() {
    if (ok_) {
      DWORD error = GetLastError();
      ClosePrinter(h_);
      SetLastError(error);
    }
  }
  PrinterHandle(const PrinterHandle&) = delete;
  PrinterHandle& operator=(const PrinterHandle&) = delete;
  explicit operator bool() const { return ok_; }
  HANDLE get() const { return h_; }

 private:
  HANDLE h_ = nullptr;
  BOOL ok_ = FALSE;
};

BOOL DefaultConversion(LPWSTR pPrinterName, PDEVMODEW pdmOut, PLONG pcbNeeded) {
  // The needed size is reported before anything is checked, so even a call with a too-small or
  // missing output learns to pass kRecordSize bytes.
  const bool fits = *pcbNeeded >= static_cast<LONG>(kRecordSize) && pdmOut;
  *pcbNeeded = kRecordSize;
  if (!fits) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  PrinterHandle printer(pPrinterName);
  if (!printer) return FALSE;
  DWORD needed = 0;
  // A size query normally fails with ERROR_INSUFFICIENT_BUFFER; any other error ends the
  // conversion.
  if (!GetPrinterDriverW(printer.get(), nullptr, 2, nullptr, 0, &needed) && GetLastError() != ERROR_INSUFFICIENT_BUFFER)
    return FALSE;
  // The buffer holds at least one DRIVER_INFO_2W, so the fields read below stay inside it.
  std::vector<BYTE> buffer(needed > sizeof(DRIVER_INFO_2W) ? needed : sizeof(DRIVER_INFO_2W));
  if (!GetPrinterDriverW(printer.get(), nullptr, 2, buffer.data(), static_cast<DWORD>(buffer.size()), &needed))
    return FALSE;
  auto* driver = reinterpret_cast<const DRIVER_INFO_2W*>(buffer.data());
  if (!t65::settings::BuildDefaultRecord(printer.get(), driver->pName, pdmOut)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  return TRUE;
}

BOOL ConvertWithInput(LPWSTR pPrinterName, PDEVMODEW pdmIn, PDEVMODEW pdmOut, PLONG pcbNeeded) {
  // The output is first filled with the driver's defaults; the input record, when given, is then
  // merged over them.
  if (!DefaultConversion(pPrinterName, pdmOut, pcbNeeded)) return FALSE;
  if (!pdmIn) return TRUE;
  PrinterHandle printer(pPrinterName);
  if (!printer) return FALSE;
  t65::settings::MergeRecord(printer.get(), pdmOut, pdmIn);
  return TRUE;
}

}  // namespace

BOOL WINAPI DrvConvertDevMode(LPWSTR pPrinterName, PDEVMODEW pdmIn, PDEVMODEW pdmOut, PLONG pcbNeeded, DWORD fMode) {
  // Exceptions, such as a vector allocation failing, become FALSE with ERROR_NOT_ENOUGH_MEMORY, so
  // none leaves the exported function.
  try {
    if (!pcbNeeded) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return FALSE;
    }
    switch (fMode) {
      case CDM_DRIVER_DEFAULT:
        return DefaultConversion(pPrinterName, pdmOut, pcbNeeded);
      case CDM_CONVERT351:
        return ConvertWithInput(pPrinterName, pdmIn, pdmOut, pcbNeeded);
      case CDM_CONVERT:
        // Without both records this mode answers TRUE and writes nothing.
        if (!pdmIn || !pdmOut) return TRUE;
        return ConvertWithInput(pPrinterName, pdmIn, pdmOut, pcbNeeded);
      default:
        SetLastError(ERROR_INVALID_FUNCTION);
        return FALSE;
    }
  } catch (...) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return FALSE;
  }
}
