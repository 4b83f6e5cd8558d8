// The dialog procedures of the pages and of the dialogs they open.
#pragma once
#include "win/user.h"

namespace t65::ui {

struct SheetContext;

INT_PTR CALLBACK CardPageProc(HWND page, UINT msg, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK DeviceOptionsPageProc(HWND page, UINT msg, WPARAM wParam, LPARAM lParam);
// Image Color, Calibrate, Magnetic Encoding, Printer Info and Device Settings.
INT_PTR CALLBACK ImageColorPageProc(HWND page, UINT msg, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK CalibratePageProc(HWND page, UINT msg, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK MagneticPageProc(HWND page, UINT msg, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK PrinterInfoPageProc(HWND page, UINT msg, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK DeviceSettingsPageProc(HWND page, UINT msg, WPARAM wParam, LPARAM lParam);

// Selects the ribbon installed in the printer on the Device Options page
// (`mode` of ReadSupplyInfo): 1 the selection was right, 2 it was changed, 0
// or below the printer's ribbon could not be learnt.
int AutoSelectRibbon(HWND page, SheetContext* context, int mode);

// The About dialog for the sheet's printer.
void ShowAboutDialog(HWND owner, const SheetContext* context);

// Area pages.
INT_PTR CALLBACK KPanelResinPageProc(HWND page, UINT msg, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK OverlayPageProc(HWND page, UINT msg, WPARAM wParam, LPARAM lParam);

}  // namespace t65::ui
