// The companion programs' printer: printer data, the driver's name and help.
#include "apps/common/printer_access.h"

#include "win/kernel.h"
#include "win/registry.h"
#include "win/winspool.h"

namespace {

// The starting size of m_buffer; a larger value grows it to the size the spooler reports.
constexpr DWORD kFirstBufferBytes = 256;
constexpr LPCWSTR kDefaultMaker = u"Velto Electronics, Inc";

// Reads a driver record of `level` into `buffer`; false with the last error.
bool ReadDriver(HANDLE printer, DWORD level, std::vector<BYTE>& buffer) {
  // The first call only asks for the size; a needed size of 0 means the printer has no record at
  // this level, and false is returned.
  DWORD needed = 0;
  GetPrinterDriverW(printer, nullptr, level, nullptr, 0, &needed);
  if (needed == 0) return false;
  buffer.assign(needed, 0);
  return GetPrinterDriverW(printer, nullptr, level, buffer.data(), needed, &needed) != FALSE;
}

}  // namespace

// Administrator access is needed to write or delete printer data. The caller closes the handle;
// null is returned when the printer cannot be opened.
HANDLE CPrinter::Open(BOOL administrator) {
  PRINTER_DEFAULTSW defaults{nullptr, nullptr,
                             static_cast<DWORD>(administrator ? PRINTER_ALL_ACCESS : PRINTER_ACCESS_USE)};
  HANDLE printer = nullptr;
  return OpenPrinterW(m_strName.data(), &printer, &defaults) ? printer : nullptr;
}

// On platforms older than NT the value is emptied rather than removed: an empty REG_BINARY is
// written. On NT, DeletePrinterDataW is looked up at run time in an already loaded winspool.drv,
// and false is returned when the module or the function is missing.
bool CPrinter::DeleteValue(HANDLE printer, LPCWSTR valueName) {
  if (GetVersion() & 0x80000000)
    return SetPrinterDataW(printer, const_cast<LPWSTR>(valueName), REG_BINARY, nullptr, 0) == ERROR_SUCCESS;
  using DeleteFn = DWORD (*)(HANDLE, LPWSTR);
  HMODULE spooler = GetModuleHandleW(u"winspool.drv");
  auto remove = spooler
                    ? reinterpret_cast<DeleteFn>(reinterpret_cast<void*>(GetProcAddress(spooler, "DeletePrinterDataW")))
                    : nullptr;
  return remove && remove(printer, const_cast<LPWSTR>(valueName)) == ERROR_SUCCESS;
}

// One byte is held back for the terminator. A 300-byte value fails the first read, which offers
// 255 bytes; the buffer then grows to 301, the value is read again, and byte 300 is set to 0. The
// needed size is checked once more before the terminator is written.
LPCSTR CPrinter::QueryPrinterText(LPCWSTR valueName, BOOL administrator, BOOL refresh) {
  HANDLE printer = Open(administrator);
  if (!printer) return nullptr;
  if (administrator && refresh) DeleteValue(printer, valueName);
  if (m_buffer.size() < kFirstBufferBytes) m_buffer.resize(kFirstBufferBytes);
  DWORD type = 0, needed = 0;
  LPWSTR name = const_cast<LPWSTR>(valueName);
  DWORD result =
      GetPrinterDataW(printer, name, &type, m_buffer.data(), static_cast<DWORD>(m_buffer.size() - 1), &needed);
  if ((result == ERROR_MORE_DATA || result == ERROR_INSUFFICIENT_BUFFER) && needed >= m_buffer.size()) {
    m_buffer.resize(needed + 1);
    result = GetPrinterDataW(printer, name, &type, m_buffer.data(), needed, &needed);
  }
  ClosePrinter(printer);
  if (result != ERROR_SUCCESS || needed >= m_buffer.size()) {
    SetLastError(result);
    return nullptr;
  }
  m_buffer[needed] = 0;
  return reinterpret_cast<LPCSTR>(m_buffer.data());
}

// The error code from SetPrinterDataW becomes the last error, so callers can report it in the same
// way as the other failures.
bool CPrinter::SetPrinterBlob(LPCWSTR valueName, const BYTE* bytes, DWORD count) {
  HANDLE printer = Open(TRUE);
  if (!printer) return false;
  bool done;
  if (bytes && count) {
    DWORD result =
        SetPrinterDataW(printer, const_cast<LPWSTR>(valueName), REG_BINARY, const_cast<LPBYTE>(bytes), count);
    done = result == ERROR_SUCCESS;
    if (!done) SetLastError(result);
  } else {
    done = DeleteValue(printer, valueName);
  }
  ClosePrinter(printer);
  return done;
}

// The name points into m_buffer, where the spooler places the level 2 record's strings, so the
// next call that fills the buffer invalidates it.
LPCWSTR CPrinter::GetDriverName() {
  HANDLE printer = Open(FALSE);
  if (!printer) return nullptr;
  bool read = ReadDriver(printer, 2, m_buffer);
  ClosePrinter(printer);
  return read ? reinterpret_cast<const DRIVER_INFO_2W*>(m_buffer.data())->pName : nullptr;
}

bool CPrinter::FindHelpFile(LPCWSTR maker, std::u16string& path) {
  HANDLE printer = Open(FALSE);
  if (!printer) return false;
  std::vector<BYTE> info;
  bool read = ReadDriver(printer, 3, info);
  ClosePrinter(printer);
  if (!read) return false;
  const auto* driver = reinterpret_cast<const DRIVER_INFO_3W*>(info.data());

  // An empty or null maker falls back to the default maker, so the key is always
  // Software\<maker>\Drivers\<driver name>.
  std::u16string key = std::u16string(u"Software\\") + (maker && *maker ? maker : kDefaultMaker) + u"\\Drivers\\" +
                       (driver->pName ? driver->pName : u"");
  HKEY hkey = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, key.c_str(), 0, KEY_READ, &hkey) == ERROR_SUCCESS) {
    WCHAR value[MAX_PATH] = {};
    // The zeroed array and the size that keeps back one character leave the text terminated even
    // when the stored value has no terminator.
    DWORD type = 0, size = sizeof value - sizeof(WCHAR);
    LONG result = RegQueryValueExW(hkey, u"HelpFile", nullptr, &type, reinterpret_cast<LPBYTE>(value), &size);
    RegCloseKey(hkey);
    if (result == ERROR_SUCCESS) {
      path = value;
      return true;
    }
  }

  // Fallback: the help file's name placed in the driver file's directory. Driver "C:\d\T65NTGR.so"
  // with help "C:\h\T65NTUI.hlp" gives "C:\d\T65NTUI.chm". The last three characters are replaced
  // whatever the extension is.
  if (!driver->pDriverPath || !driver->pHelpFile) return false;
  std::u16string driverPath = driver->pDriverPath, helpPath = driver->pHelpFile;
  size_t dirEnd = driverPath.find_last_of(u'\\');
  if (dirEnd == std::u16string::npos) return false;
  size_t nameStart = helpPath.find_last_of(u'\\');
  path = driverPath.substr(0, dirEnd + 1) + helpPath.substr(nameStart == std::u16string::npos ? 0 : nameStart + 1);
  if (path.size() > 3) path.replace(path.size() - 3, 3, u"chm");
  return true;
}
