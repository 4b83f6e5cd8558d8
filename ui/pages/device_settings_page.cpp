// The Device Settings page, the one page of the device sheet: the fixed
// texts of its template, shown as they are.
#include "ui/pages/pages.h"

namespace t65::ui {

INT_PTR CALLBACK DeviceSettingsPageProc(HWND page, UINT msg, WPARAM, LPARAM lParam) {
  // The page edits nothing and answers no notification of the sheet.
  if (msg != WM_INITDIALOG) return FALSE;
  SetWindowLongPtrW(page, DWLP_USER, lParam);
  return TRUE;
}

}  // namespace t65::ui
