// Companion programs: locating and starting the toolbox, the status monitor
// and the registered programs; the driver's help file.
#include "ui/core/companions.h"

#include <string>
#include <vector>

#include "ui/core/exports.h"
#include "ui/resources/ids.h"
#include "win/kernel.h"
#include "win/registry.h"
#include "win/shellapi.h"
#include "win/winspool.h"

namespace t65::ui {

namespace {

// Indexed by ToolboxFunction, so its order must match that enum's values. The static_assert checks
// only the count: kToolboxDeviceConfig (11) + 1 = 12 names.
constexpr LPCWSTR kToolboxFunctions[] = {
    u"ToolBox",          u"Clean",           u"CleanPrompt",        u"CalibrateSettings",
    u"CalibrateSensors", u"CalibrateRibbon", u"CalibrateLaminator", u"LowRibbon",
    u"LowFilm",          u"LowLaminate",     u"LowSupplies",        u"DeviceConfig",
};
constexpr int kToolboxKinds = sizeof kToolboxFunctions / sizeof kToolboxFunctions[0];
static_assert(kToolboxKinds == kToolboxDeviceConfig + 1);

// Indexed by ConfiguredProgram, so kCalibrateExe, kDiagnosticExe and kStatusMonExe pick the value
// names in this order.
constexpr LPCWSTR kConfiguredValues[] = {u"CalibrateExe", u"DiagnosticExe", u"StatusMonExe"};
constexpr DWORD kProgramPathBytes = 522;  // MAX_PATH + 1 characters
constexpr size_t kMaxProgramPath = MAX_PATH;

// The driver record (level 2) of a printer; empty when it cannot be read.
std::vector<BYTE> DriverInfo(HANDLE printer) {
  // The first call only asks for the size; needed stays 0 when the printer or its driver cannot be
  // queried.
  DWORD needed = 0;
  GetPrinterDriverW(printer, nullptr, 2, nullptr, 0, &needed);
  if (needed == 0) return {};
  std::vector<BYTE> buffer(needed);
  if (!GetPrinterDriverW(printer, nullptr, 2, buffer.data(), needed, &needed)) return {};
  return buffer;
}

std::vector<BYTE> DriverInfo(LPCWSTR printerName) {
  HANDLE printer = nullptr;
  if (!OpenPrinterW(const_cast<LPWSTR>(printerName), &printer, nullptr)) return {};
  std::vector<BYTE> info = DriverInfo(printer);
  ClosePrinter(printer);
  return info;
}

// Null for the empty buffer that DriverInfo returns on failure, so callers test a single pointer.
const DRIVER_INFO_2W* AsDriverInfo(const std::vector<BYTE>& buffer) {
  return buffer.empty() ? nullptr : reinterpret_cast<const DRIVER_INFO_2W*>(buffer.data());
}

std::u16string LoadText(UINT id) {
  WCHAR text[MAX_PATH];
  // LoadStringW cuts texts longer than MAX_PATH - 1 characters.
  int length = LoadStringW(UiModule(), id, text, MAX_PATH);
  return length > 0 ? std::u16string(text, length) : std::u16string();
}

// "<driver directory>\<file named by string `fileId`>", or empty when the
// directory or the name cannot be read or the path would pass MAX_PATH.
std::u16string CompanionPath(LPCWSTR printerName, UINT fileId) {
  HANDLE printer = nullptr;
  if (!OpenPrinterW(const_cast<LPWSTR>(printerName), &printer, nullptr)) return {};
  WCHAR dir[MAX_PATH + 1];
  // The handle is closed before the path is built; only the directory text is kept.
  bool haveDir = ReadDriverDirectory(printer, dir, MAX_PATH + 1);
  ClosePrinter(printer);
  std::u16string file = LoadText(fileId);
  if (!haveDir || file.empty()) return {};
  std::u16string path = std::u16string(dir) + u"\\" + file;
  // Example: directory "C:\drv" and file "tb.exe" give "C:\drv\tb.exe". A path longer than
  // MAX_PATH characters gives empty text, which callers treat as failure.
  return path.size() <= kMaxProgramPath ? path : std::u16string();
}

// One argument written by the Windows command-line rules, so that the program
// reads back exactly the text, whatever quotes, backslashes or blanks it
// holds; inside quotes when it needs them or `alwaysQuoted`.
std::u16string QuotedArgument(LPCWSTR text, bool alwaysQuoted) {
  std::u16string plain = text;
  // Text with no blank, tab or quote goes out bare. Empty text is always quoted, so it still
  // counts as one argument.
  if (!alwaysQuoted && !plain.empty() && plain.find_first_of(u" \t\"") == std::u16string::npos) return plain;
  std::u16string out = u"\"";
  size_t backslashes = 0;
  // Backslashes are counted and written only once the next character is known. Before a quote,
  // each one is doubled and one more escapes the quote; elsewhere they stay as they are. Example:
  // a\"b becomes "a\\\"b".
  for (char16_t c : plain) {
    if (c == u'\\') {
      ++backslashes;
      continue;
    }
    out.append(c == u'"' ? backslashes * 2 + 1 : backslashes, u'\\');
    backslashes = 0;
    out += c;
  }
  out.append(backslashes * 2, u'\\');
  return out + u"\"";
}

// The printer name after "-p" is always quoted, e.g. -p"Card Printer".
std::u16string PrinterArgument(LPCWSTR printerName) { return u"-p" + QuotedArgument(printerName, true); }

// The value of a key under "Software\<maker>\<subKey>"; false when the key
// or the value is missing or is no text.
bool ReadConfigurationValue(const std::u16string& subKey, LPCWSTR valueName, LPWSTR buffer) {
  std::u16string maker = LoadText(IDS_MAKER);
  if (maker.empty()) return false;
  std::u16string key = u"Software\\" + maker + u"\\" + subKey;
  HKEY hkey = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, key.c_str(), 0, KEY_READ, &hkey) != ERROR_SUCCESS) return false;
  // The size leaves one WCHAR free. At most 520 bytes (260 characters) are read, so the terminator
  // written at size / 2 stays inside a buffer of 261 characters.
  DWORD type = 0, size = kProgramPathBytes - sizeof(WCHAR);
  LONG result = RegQueryValueExW(hkey, valueName, nullptr, &type, reinterpret_cast<LPBYTE>(buffer), &size);
  RegCloseKey(hkey);
  if (result != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ)) return false;
  // Registry text need not end with a terminator, so one is written after the bytes read.
  buffer[size / sizeof(WCHAR)] = u'\0';
  return buffer[0] != u'\0';
}

}  // namespace

bool ReadDriverDirectory(HANDLE printer, LPWSTR buffer, DWORD chars) {
  std::vector<BYTE> info = DriverInfo(printer);
  const DRIVER_INFO_2W* driver = AsDriverInfo(info);
  if (!driver || !driver->pDriverPath) return false;
  std::u16string path = driver->pDriverPath;
  size_t slash = path.find_last_of(u'\\');
  // lstrcpynW counts the terminator, so copying slash + 1 characters keeps only the text before
  // the backslash. "C:\drv\t65.dll" (slash at 6) gives "C:\drv", which needs chars of at least 7.
  if (slash == std::u16string::npos || slash + 1 > chars) return false;
  lstrcpynW(buffer, path.c_str(), static_cast<int>(slash + 1));
  return true;
}

bool StartProgram(HWND owner, LPCWSTR path, LPCWSTR arguments) {
  // The leading blank gives the program an empty first token, so its arguments are not taken for
  // its name. The buffer must be writable because CreateProcessW may change it.
  std::u16string commandLine = u" ";
  if (arguments) commandLine += arguments;
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (CreateProcessW(path, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) {
    // Neither handle is needed, since nothing waits for the program.
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return true;
  }
  // Only a program that needs elevation is retried through the shell, which can ask the user for
  // it. SEE_MASK_FLAG_NO_UI keeps the shell from showing error dialogs.
  if (GetLastError() != ERROR_ELEVATION_REQUIRED) return false;
  SHELLEXECUTEINFOW shell{};
  shell.cbSize = sizeof shell;
  shell.fMask = SEE_MASK_FLAG_NO_UI;
  shell.hwnd = owner;
  shell.lpFile = path;
  shell.lpParameters = arguments;
  shell.nShow = SW_SHOWNORMAL;
  return ShellExecuteExW(&shell) != FALSE;
}

bool LaunchToolbox(HWND owner, LPCWSTR printerName, int kind) {
  if (!printerName || kind < 0 || kind >= kToolboxKinds) return false;
  std::u16string path = CompanionPath(printerName, IDS_TOOLBOX_EXE);
  if (path.empty()) return false;
  // Example: kind kToolboxLowRibbon gives the arguments -p"<printer>" -fLowRibbon.
  std::u16string arguments = PrinterArgument(printerName) + u" -f" + kToolboxFunctions[kind];
  return StartProgram(owner, path.c_str(), arguments.c_str());
}

bool LaunchStatusMonitor(HWND owner, LPCWSTR printerName) {
  if (!printerName) return false;
  std::u16string path = CompanionPath(printerName, IDS_MONITOR_EXE);
  if (path.empty()) return false;
  return StartProgram(owner, path.c_str(), PrinterArgument(printerName).c_str());
}

bool LaunchConfiguredProgram(HWND owner, LPCWSTR printerName, int which) {
  // Values outside the enum are refused before they can index kConfiguredValues.
  if (!printerName || which < kCalibrateExe || which > kStatusMonExe) return false;
  std::u16string subKey = u"Printing System Config\\";
  // The diagnostic program is registered once under "Diagnostics"; the other two are registered
  // under the printer's driver name.
  if (which == kDiagnosticExe) {
    subKey += u"Diagnostics";
  } else {
    const DRIVER_INFO_2W* driver = nullptr;
    std::vector<BYTE> info = DriverInfo(printerName);
    if (!(driver = AsDriverInfo(info)) || !driver->pName) return false;
    subKey += driver->pName;
  }
  WCHAR path[kProgramPathBytes / sizeof(WCHAR)];
  if (!ReadConfigurationValue(subKey, kConfiguredValues[which], path)) return false;
  // The printer name is the program's only argument, whatever it holds.
  return StartProgram(owner, path, QuotedArgument(printerName, false).c_str());
}

bool FindDriverHelpFile(LPCWSTR printerName, LPWSTR buffer) {
  if (!printerName || !buffer) return false;
  std::vector<BYTE> info = DriverInfo(printerName);
  const DRIVER_INFO_2W* driver = AsDriverInfo(info);
  if (!driver || !driver->pName) return false;
  // The help file is read from "Software\<maker>\Drivers\<driver name>". buffer must hold MAX_PATH
  // + 1 characters, because ReadConfigurationValue may write the terminator at index 260.
  return ReadConfigurationValue(std::u16string(u"Drivers\\") + driver->pName, u"HelpFile", buffer);
}

}  // namespace t65::ui
