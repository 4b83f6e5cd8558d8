// The printer's stored default settings record, as GetPrinterW level 2 reads it.
#pragma once
#include <string>
#include <vector>

#include "win/winspool.h"

namespace t65::test {

// Empty when the printer cannot be opened or has no record.
inline std::vector<BYTE> StoredDefault(std::u16string printer) {
  HANDLE h = nullptr;
  if (!OpenPrinterW(printer.data(), &h, nullptr)) return {};
  DWORD needed = 0;
  GetPrinterW(h, 2, nullptr, 0, &needed);
  std::vector<BYTE> info(needed);
  BOOL ok = GetPrinterW(h, 2, info.data(), needed, &needed);
  ClosePrinter(h);
  const DEVMODEW* dm = ok ? reinterpret_cast<const PRINTER_INFO_2W*>(info.data())->pDevMode : nullptr;
  if (!dm) return {};
  const auto* bytes = reinterpret_cast<const BYTE*>(dm);
  return {bytes, bytes + dm->dmSize + dm->dmDriverExtra};
}

}  // namespace t65::test
