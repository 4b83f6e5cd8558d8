// The printer's stored default settings record, as GetPrinterW level 2 reads
// it, and as `t65 devmode show` describes it.
#pragma once
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/run_program.h"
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

// `t65 devmode show` of the printer's stored default, kept in `home` for it.
inline Result StoredDefaultShown(std::u16string printer, const std::string& home) {
  const std::vector<BYTE> stored = StoredDefault(std::move(printer));
  if (stored.empty()) return {-1, "", "the printer has no stored default"};
  const std::filesystem::path record = std::filesystem::path(home) / "stored.bin";
  std::ofstream(record, std::ios::binary)
      .write(reinterpret_cast<const char*>(stored.data()), static_cast<std::streamsize>(stored.size()));
  return RunProgram(BuildProgram("t65"), home, "devmode show '" + record.string() + "'");
}

}  // namespace t65::test
