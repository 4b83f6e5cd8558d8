// The About dialog: the driver's maker, version and date, and the printer.
#include <algorithm>
#include <string>

#include "ui/core/exports.h"
#include "ui/core/localization.h"
#include "ui/core/sheet_context.h"
#include "ui/pages/pages.h"
#include "ui/resources/ids.h"
#include "win/kernel.h"

namespace t65::ui {

namespace {

constexpr int kTextChars = 512;

// A localized string of the driver; empty when it has none.
std::u16string Text(int id) {
  WCHAR text[kTextChars] = {};
  LoadUiText(UiModule(), 0, id, text, kTextChars);
  return text == std::u16string_view(kTextUnavailable) ? std::u16string() : std::u16string(text);
}

// What follows the "::" of a tagged string ("abVer::3.2.0.8").
std::u16string AfterTag(int id) {
  WCHAR text[kTextChars] = {};
  LoadStringW(UiModule(), static_cast<UINT>(id), text, kTextChars);
  std::u16string s = text;
  size_t tag = s.find(u"::");
  return tag == std::u16string::npos ? s : s.substr(tag + 2);
}

INT_PTR CALLBACK AboutProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_INITDIALOG: {
      for (int id :
           {IDC_ABOUT_MAKER, IDC_ABOUT_PRINTER_LABEL, IDC_ABOUT_VERSION_LABEL, IDC_ABOUT_DATE_LABEL, IDC_ABOUT_LICENCE})
        SetDlgItemTextW(dialog, id, Text(id).c_str());
      SetDlgItemTextW(dialog, IDC_ABOUT_CREDIT, Text(IDS_ABOUT_CREDIT).c_str());
      SetDlgItemTextW(dialog, IDC_ABOUT_PRINTER, reinterpret_cast<LPCWSTR>(lParam));
      SetDlgItemTextW(dialog, IDC_ABOUT_DATE, AfterTag(IDS_ABOUT_DATE).c_str());
      SetDlgItemTextW(dialog, IDC_ABOUT_VERSION, AfterTag(IDS_ABOUT_VERSION).c_str());
      return TRUE;
    }
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
        EndDialog(dialog, LOWORD(wParam));
        return TRUE;
      }
      return FALSE;
  }
  return FALSE;
}

}  // namespace

void ShowAboutDialog(HWND owner, const SheetContext* context) {
  // The printer's name as the record carries it, whole even when it fills
  // all of dmDeviceName.
  const WCHAR* name = context->record.dm.dmDeviceName;
  std::u16string printer(name, std::find(name, name + CCHDEVICENAME, u'\0'));
  DialogBoxParamW(UiModule(), MAKEINTRESOURCEW(IDD_ABOUT), owner, AboutProc, reinterpret_cast<LPARAM>(printer.c_str()));
}

}  // namespace t65::ui
