// A companion program's way to its printer: printer data through the spooler
// (answered by the language monitor when the spooler does not hold it), the
// driver's name and its help file. Texts returned point into the object's
// buffer and stay valid until the next call that fills it.
#pragma once
#include <string>
#include <vector>

#include "win/types.h"

class CPrinter {
 public:
  explicit CPrinter(LPCWSTR printerName) : m_strName(printerName ? printerName : u"") {}
  virtual ~CPrinter() = default;

  // The value as 8-bit text, or null. With `administrator` and `refresh` the
  // stored value is deleted first, so that the printer is asked again.
  LPCSTR QueryPrinterText(LPCWSTR valueName, BOOL administrator, BOOL refresh);
  // Writes the bytes as REG_BINARY; no bytes (or none counted) delete the value.
  bool SetPrinterBlob(LPCWSTR valueName, const BYTE* bytes, DWORD count);
  LPCWSTR GetDriverName();
  // The help file: the "HelpFile" value of the maker's driver key, else the
  // driver's help file name beside the driver file, as a .chm.
  bool FindHelpFile(LPCWSTR maker, std::u16string& path);

  LPCWSTR Name() const { return m_strName.c_str(); }

 protected:
  HANDLE Open(BOOL administrator);
  bool DeleteValue(HANDLE printer, LPCWSTR valueName);

  std::u16string m_strName;
  std::vector<BYTE> m_buffer;
};
