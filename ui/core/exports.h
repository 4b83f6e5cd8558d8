// Entry points of the driver user interface that the spooler and the
// platform's DeviceCapabilities call.
#pragma once
#include "win/devmode.h"
#include "win/types.h"

#define T65_EXPORT extern "C" __attribute__((visibility("default")))

T65_EXPORT BOOL WINAPI DllInitialize(HANDLE hModule, DWORD ulReason, LPVOID pContext);
T65_EXPORT BOOL WINAPI DrvConvertDevMode(LPWSTR pPrinterName, PDEVMODEW pdmIn, PDEVMODEW pdmOut, PLONG pcbNeeded,
                                         DWORD fMode);
T65_EXPORT LONG WINAPI DrvDeviceCapabilities(HANDLE hPrinter, LPWSTR pDeviceName, DWORD iDevCap, PVOID pvOutput,
                                             PDEVMODEW pDevMode);
T65_EXPORT BOOL WINAPI DrvPrinterEvent(LPWSTR pPrinterName, INT DriverEvent, DWORD Flags, LPARAM lParam);

namespace t65::ui {
// This library's module handle, as DllInitialize received it.
HMODULE UiModule();
}  // namespace t65::ui
