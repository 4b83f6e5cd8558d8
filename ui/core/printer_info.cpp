// The printer's own name and attributes (PRINTER_INFO_5).
#include "ui/core/printer_info.h"

#include <vector>

#include "win/kernel.h"
#include "win/winspool.h"

namespace t65::ui {

bool ReadPrinterNameAndAttributes(HANDLE printer, std::u16string* name, DWORD* attributes) {
  DWORD needed = 0;
  // The sizing call has no buffer, so it must fail with ERROR_INSUFFICIENT_BUFFER; success or any
  // other error gives no usable size.
  if (GetPrinterW(printer, 5, nullptr, 0, &needed) || GetLastError() != ERROR_INSUFFICIENT_BUFFER) return false;
  std::vector<BYTE> info(needed);
  if (!GetPrinterW(printer, 5, info.data(), needed, &needed)) return false;
  const auto* p = reinterpret_cast<const PRINTER_INFO_5W*>(info.data());
  // The outputs are written only on success; a null name leaves both untouched.
  if (!p->pPrinterName) return false;
  *name = p->pPrinterName;
  *attributes = p->Attributes;
  return true;
}

}  // namespace t65::ui
