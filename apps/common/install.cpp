#include "apps/common/install.h"

#include "t65/platform.h"
#include "t65/registry.h"
#include "ui/resources/ids.h"
#include "win/kernel.h"
#include "win/winspool.h"

namespace t65::client {

const char16_t kDriverName[] = u"T65 Card Printer";
const char16_t kDefaultPort[] = u"T65EMU:";

namespace {

LPWSTR W(std::u16string& s) { return s.data(); }

// The driver's registry key names the help file its pages open (the help
// viewer's name of it); the key is the maker's, as the driver reads it.
BOOL WriteDriverRegistry(const std::u16string& dir, const std::u16string& config, std::string& step) {
  step = "the driver's registry values";
  HMODULE ui = LoadLibraryW(config.c_str());
  if (!ui) return FALSE;
  WCHAR maker[128];
  int length = LoadStringW(ui, IDS_MAKER, maker, 128);
  FreeLibrary(ui);
  if (length <= 0) return FALSE;
  std::u16string key = u"Software\\" + std::u16string(maker, length) + u"\\Drivers\\" + kDriverName;
  if (!t65::SetRegistryValue(key, u"HelpFile", dir + u"\\T65NTUI.chm")) {
    SetLastError(ERROR_WRITE_FAULT);
    return FALSE;
  }
  return TRUE;
}

BOOL InstallDriver(std::string& step) {
  const std::u16string dir = t65::ToWindowsPath(t65::DriversDirectory());
  std::u16string name = kDriverName, driver = dir + u"\\T65NTGR.so", config = dir + u"\\T65NTUI.so",
                 help = dir + u"\\T65NTUI.hlp", monitor = u"T65NTL", datatype = u"RAW";
  DRIVER_INFO_3W info{};
  info.cVersion = 3;
  info.pName = W(name);
  info.pDriverPath = W(driver);
  info.pDataFile = W(driver);
  info.pConfigFile = W(config);
  info.pHelpFile = W(help);
  info.pMonitorName = W(monitor);
  info.pDefaultDataType = W(datatype);
  if (!AddPrinterDriverW(nullptr, 3, reinterpret_cast<LPBYTE>(&info)) &&
      GetLastError() != ERROR_PRINTER_DRIVER_ALREADY_INSTALLED) {
    step = "AddPrinterDriverW";
    return FALSE;
  }
  return WriteDriverRegistry(dir, config, step);
}

}  // namespace

BOOL InstallPrinter(const std::u16string& name, const std::u16string& port, std::string& step, bool bidirectional) {
  if (!InstallDriver(step)) return FALSE;
  std::u16string printer = name, portName = port, driver = kDriverName, datatype = u"RAW";
  PRINTER_INFO_2W info{};
  info.pPrinterName = W(printer);
  info.pPortName = W(portName);
  info.pDriverName = W(driver);
  info.pDatatype = W(datatype);
  // The driver speaks with the printer through its language monitor: the
  // printer is bidirectional, and its print jobs start the status monitor.
  info.Attributes = PRINTER_ATTRIBUTE_LOCAL | (bidirectional ? PRINTER_ATTRIBUTE_ENABLE_BIDI : 0);
  HANDLE h = AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&info));
  if (!h) {
    step = "AddPrinterW";
    return FALSE;
  }
  ClosePrinter(h);
  return TRUE;
}

}  // namespace t65::client
