// Companion programs: the toolbox and the status monitor started from the
// driver's directory, the programs an installation registers, the driver's
// help file and the common program starter. Nothing here waits for a program.
#pragma once
#include "win/types.h"

namespace t65::ui {

// Toolbox functions, passed as "-f<name>".
enum ToolboxFunction : int {
  kToolboxToolBox = 0,
  kToolboxClean = 1,
  kToolboxCleanPrompt = 2,
  kToolboxCalibrateSettings = 3,
  kToolboxCalibrateSensors = 4,
  kToolboxCalibrateRibbon = 5,
  kToolboxCalibrateLaminator = 6,
  kToolboxLowRibbon = 7,
  kToolboxLowFilm = 8,
  kToolboxLowLaminate = 9,
  kToolboxLowSupplies = 10,
  kToolboxDeviceConfig = 11,
};

// Programs of the configuration registry.
enum ConfiguredProgram : int { kCalibrateExe = 0, kDiagnosticExe = 1, kStatusMonExe = 2 };

// The callers pass the printer's PRINTER_INFO_5 name. Each answers false on
// failure and shows nothing.
bool LaunchToolbox(HWND owner, LPCWSTR printerName, int kind);
bool LaunchStatusMonitor(HWND owner, LPCWSTR printerName);
bool LaunchConfiguredProgram(HWND owner, LPCWSTR printerName, int which);

// The "HelpFile" value of the driver's registry key into `buffer` (MAX_PATH + 1
// characters).
bool FindDriverHelpFile(LPCWSTR printerName, LPWSTR buffer);

// Starts `path` with `arguments` (may be null) and does not wait; asks the
// shell when the program needs elevation. False on every failure, with the
// last error set.
bool StartProgram(HWND owner, LPCWSTR path, LPCWSTR arguments);

// The directory of the printer's driver file (DRIVER_INFO_2 pDriverPath up to
// its last backslash, without it) into `buffer` of `chars` characters.
bool ReadDriverDirectory(HANDLE printer, LPWSTR buffer, DWORD chars);

}  // namespace t65::ui
