#include "apps/common/install.h"

#include "t65/platform.h"
#include "win/kernel.h"
#include "win/winspool.h"

namespace t65::client {

const char16_t kDriverName[] = u"T65 Card Printer";
const char16_t kDefaultPort[] = u"T65EMU:";

namespace {

LPWSTR W(std::u16string& s) { return s.data(); }

BOOL InstallDriver(std::string& step) {
  const std::u16string dir = t65::ToWindowsPath(t65::DriversDirectory());
  std::u16string name = kDriverName, driver = dir + u"\\T65NTGR.so", config = dir + u"\\T65NTUI.so",
                 monitor = u"T65NTL", datatype = u"RAW";
  DRIVER_INFO_3W info{};
  info.cVersion = 3;
  info.pName = W(name);
  info.pDriverPath = W(driver);
  info.pDataFile = W(driver);
  info.pConfigFile = W(config);
  info.pMonitorName = W(monitor);
  info.pDefaultDataType = W(datatype);
  if (AddPrinterDriverW(nullptr, 3, reinterpret_cast<LPBYTE>(&info))) return TRUE;
  if (GetLastError() == ERROR_PRINTER_DRIVER_ALREADY_INSTALLED) return TRUE;
  step = "AddPrinterDriverW";
  return FALSE;
}

}  // namespace

BOOL InstallPrinter(const std::u16string& name, const std::u16string& port, std::string& step) {
  if (!InstallDriver(step)) return FALSE;
  std::u16string printer = name, portName = port, driver = kDriverName, datatype = u"RAW";
  PRINTER_INFO_2W info{};
  info.pPrinterName = W(printer);
  info.pPortName = W(portName);
  info.pDriverName = W(driver);
  info.pDatatype = W(datatype);
  info.Attributes = PRINTER_ATTRIBUTE_LOCAL;
  HANDLE h = AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&info));
  if (!h) {
    step = "AddPrinterW";
    return FALSE;
  }
  ClosePrinter(h);
  return TRUE;
}

}  // namespace t65::client
