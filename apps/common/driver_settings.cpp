#include "apps/common/driver_settings.h"

#include <algorithm>
#include <cstddef>

#include "t65/platform.h"
#include "win/kernel.h"
#include "win/winspool.h"

namespace t65::client {

namespace {

typedef BOOL (*ConvertDevModeProc)(LPWSTR, PDEVMODEW, PDEVMODEW, PLONG, DWORD);

// Room for any record the driver writes; it says when it needs more.
constexpr LONG kRecordRoom = 4096;

}  // namespace

HMODULE LoadConfigModule(const std::u16string& printer, std::string& step) {
  std::u16string name = printer;
  HANDLE h = nullptr;
  if (!OpenPrinterW(name.data(), &h, nullptr)) {
    step = "OpenPrinterW " + ToUtf8(printer);
    return nullptr;
  }
  DWORD needed = 0;
  std::vector<BYTE> info;
  BOOL ok = GetPrinterDriverW(h, nullptr, 2, nullptr, 0, &needed) || GetLastError() == ERROR_INSUFFICIENT_BUFFER;
  if (ok) {
    info.assign(needed, 0);
    ok = GetPrinterDriverW(h, nullptr, 2, info.data(), needed, &needed);
  }
  DWORD error = GetLastError();
  ClosePrinter(h);
  if (!ok) {
    SetLastError(error);
    step = "GetPrinterDriverW";
    return nullptr;
  }
  LPCWSTR config = reinterpret_cast<const DRIVER_INFO_2W*>(info.data())->pConfigFile;
  HMODULE ui = config ? LoadLibraryW(config) : nullptr;
  if (!ui) step = "LoadLibraryW " + (config ? ToUtf8(config) : std::string("(no configuration file)"));
  return ui;
}

BOOL ConvertDevMode(const std::u16string& printer, const DEVMODEW* in, DWORD mode, std::vector<BYTE>& out,
                    std::string& step) {
  std::u16string name = printer;
  HMODULE ui = LoadConfigModule(printer, step);
  if (!ui) return FALSE;
  DWORD error;
  BOOL ok;
  auto convert = reinterpret_cast<ConvertDevModeProc>(reinterpret_cast<void*>(GetProcAddress(ui, "DrvConvertDevMode")));
  if (!convert) {
    error = GetLastError();
    FreeLibrary(ui);
    SetLastError(error);
    step = "GetProcAddress DrvConvertDevMode";
    return FALSE;
  }
  // The driver may change what it is given: it gets a copy, which holds the
  // header up to dmFields even when the record claims to be smaller, as the
  // driver reads the sizes there from any record.
  std::vector<BYTE> input;
  if (in) {
    const auto* bytes = reinterpret_cast<const BYTE*>(in);
    input.assign(bytes, bytes + std::max<size_t>(offsetof(DEVMODEW, dmFields), size_t{in->dmSize} + in->dmDriverExtra));
  }
  LONG size = kRecordRoom;
  for (int attempt = 0; attempt < 2; ++attempt) {
    out.assign(static_cast<size_t>(size), 0);
    ok = convert(name.data(), in ? reinterpret_cast<PDEVMODEW>(input.data()) : nullptr,
                 reinterpret_cast<PDEVMODEW>(out.data()), &size, mode);
    if (ok || GetLastError() != ERROR_INSUFFICIENT_BUFFER || size <= static_cast<LONG>(out.size())) break;
  }
  error = GetLastError();
  FreeLibrary(ui);
  SetLastError(error);
  if (!ok) {
    step = "DrvConvertDevMode";
    return FALSE;
  }
  if (size > 0 && static_cast<size_t>(size) < out.size()) out.resize(static_cast<size_t>(size));
  return TRUE;
}

}  // namespace t65::client
