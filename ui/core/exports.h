// Entry points of the driver user interface that the spooler, the graphics
// engine, applications and the platform's winspool call.
#pragma once
#include "win/compstui.h"
#include "win/devmode.h"
#include "win/objbase.h"
#include "win/types.h"
#include "win/winddiui.h"

#define T65_EXPORT extern "C" __attribute__((visibility("default")))

T65_EXPORT BOOL WINAPI DllInitialize(HANDLE hModule, DWORD ulReason, LPVOID pContext);
T65_EXPORT BOOL WINAPI DrvConvertDevMode(LPWSTR pPrinterName, PDEVMODEW pdmIn, PDEVMODEW pdmOut, PLONG pcbNeeded,
                                         DWORD fMode);
T65_EXPORT LONG WINAPI DrvDeviceCapabilities(HANDLE hPrinter, LPWSTR pDeviceName, DWORD iDevCap, PVOID pvOutput,
                                             PDEVMODEW pDevMode);
T65_EXPORT BOOL WINAPI DrvPrinterEvent(LPWSTR pPrinterName, INT DriverEvent, DWORD Flags, LPARAM lParam);
T65_EXPORT LONG WINAPI DrvDocumentPropertySheets(PPROPSHEETUI_INFO pPSUIInfo, LPARAM lParam);
T65_EXPORT LONG WINAPI DrvDevicePropertySheets(PPROPSHEETUI_INFO pPSUIInfo, LPARAM lParam);
T65_EXPORT LONG WINAPI DrvDocumentProperties(HWND hWnd, HANDLE hPrinter, LPWSTR pDeviceName, PDEVMODEW pdmOutput,
                                             PDEVMODEW pdmInput, DWORD fMode);
T65_EXPORT LONG WINAPI DrvAdvancedDocumentProperties(HWND hWnd, HANDLE hPrinter, LPWSTR pDeviceName,
                                                     PDEVMODEW pdmOutput, PDEVMODEW pdmInput);
T65_EXPORT BOOL WINAPI PrinterProperties(HWND hWnd, HANDLE hPrinter);
T65_EXPORT BOOL WINAPI DevQueryPrintEx(PDEVQUERYPRINT_INFO pDQPInfo);
T65_EXPORT INT WINAPI DrvDocumentEvent(HANDLE hPrinter, HDC hdc, int iEsc, ULONG cbIn, PVOID pvIn, ULONG cbOut,
                                       PVOID pvOut);
T65_EXPORT BOOL WINAPI DrvUpgradePrinter(DWORD dwLevel, LPBYTE pDriverUpgradeInfo);
// The applications' interface: settings as XML and automatic supply
// selection; the further arguments depend on the command.
T65_EXPORT int VSDKDriverInterface(LPCWSTR command, BSTR* result, ...);

namespace t65::ui {
// This library's module handle, as DllInitialize received it.
HMODULE UiModule();
// The common property sheet host ("compstui.dll") loaded by name for one
// sheet: its result, or -1 when the host cannot be found.
LONG ShowCommonSheet(HWND owner, PFNPROPSHEETUI callback, LPARAM lParam, LPDWORD result);
}  // namespace t65::ui
