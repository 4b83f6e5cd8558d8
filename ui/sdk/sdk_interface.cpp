// VSDKDriverInterface: the commands applications run without the property
// sheet (settings as XML, automatic ribbon, film and laminate selection, the
// ribbon set-up dialog) and the pages each command runs on its own.
#include <cstdarg>
#include <cstring>
#include <string>

#include "settings/record.h"
#include "ui/core/exports.h"
#include "ui/core/localization.h"
#include "ui/core/sheet_context.h"
#include "ui/core/supplies.h"
#include "ui/pages/page_protocol.h"
#include "ui/pages/pages.h"
#include "ui/pages/supply_selection.h"
#include "ui/resources/ids.h"
#include "ui/sdk/popup_template.h"
#include "ui/sdk/xml_convert.h"
#include "win/kernel.h"
#include "win/prsht.h"

namespace t65::ui {

namespace {

constexpr int kTextChars = 64;

enum Command : int {
  kAutoRibbonSelect,
  kAutoFilmSelect,
  kAutoLaminateSelect,
  kRibbonSetup,
  kLanguageSupport,
  kXmlToDevmode,
  kDevmodeToXml,
};

constexpr const char16_t* kCommands[] = {
    u"AutoRibbonSelect", u"AutoFilmSelect", u"AutoLaminateSelect", u"RibbonSetup",
    u"LanguageSupport",  u"XMLToDevmode",   u"DevmodeToXML",
};

// The command's entry, searched from the last; -1 for an unknown name.
int FindCommand(LPCWSTR name) {
  if (!name) return -1;
  for (int i = static_cast<int>(std::size(kCommands)) - 1; i >= 0; --i)
    if (std::u16string_view(name) == kCommands[i]) return i;
  return -1;
}

void Replace(BSTR* result, const char16_t* text) {
  if (!result) return;
  SysFreeString(*result);
  *result = SysAllocString(text);
}

bool LongEnough(const DEVMODEW* record) { return record->dmSize + record->dmDriverExtra >= t65::settings::kRecordSize; }

// The page procedure a stand-alone dialog runs, kept in its page record.
DLGPROC PageProcOf(HWND dialog, UINT msg, LPARAM lParam) {
  const auto* page = msg == WM_INITDIALOG
                         ? reinterpret_cast<const PROPSHEETPAGEW*>(lParam)
                         : reinterpret_cast<const PROPSHEETPAGEW*>(GetWindowLongPtrW(dialog, DWLP_USER));
  return page ? reinterpret_cast<DLGPROC>(reinterpret_cast<void*>(page->pfnCallback)) : nullptr;
}

// The hidden selection dialogs: the page loads the record and refreshes,
// then the selection decides how the dialog ends.
template <int (*Select)(HWND, SheetContext*)>
INT_PTR CALLBACK SelectionProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
  DLGPROC pageProc = PageProcOf(dialog, msg, lParam);
  if (!pageProc) return FALSE;
  INT_PTR answer = pageProc(dialog, msg, wParam, lParam);
  if (msg == WM_INITDIALOG) {
    SheetContext* c = PageContext(dialog, WM_COMMAND, 0);
    if (!c) {
      EndDialog(dialog, IDCANCEL);
      return answer;
    }
    SendMessageW(dialog, WM_COMMAND, IDC_PAGE_REFRESH, 0);
    EndDialog(dialog, Select(dialog, c) ? IDOK : IDCANCEL);
  }
  return answer;
}

int RibbonSelected(HWND dialog, SheetContext* c) { return AutoSelectRibbon(dialog, c, kSupplyCached) > 0; }
int FilmSelected(HWND dialog, SheetContext* c) { return AutoSelectFilm(dialog, c, kSupplyCached) > 0; }
int LaminatesSelected(HWND dialog, SheetContext* c) {
  return AutoSelectLaminate(dialog, c, 0, kSupplyCached) > 0 && AutoSelectLaminate(dialog, c, 1, kSupplyCached) > 0;
}

// The ribbon set-up dialog: the Device Options procedure, ended by OK and
// Cancel.
INT_PTR CALLBACK RibbonSetupProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_COMMAND && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)) {
    EndDialog(dialog, LOWORD(wParam));
    return TRUE;
  }
  DLGPROC pageProc = PageProcOf(dialog, msg, lParam);
  if (!pageProc) return FALSE;
  if (msg != WM_INITDIALOG) return pageProc(dialog, msg, wParam, lParam);
  // The page gives the dialog its own title; the dialog keeps its caption.
  WCHAR caption[kTextChars * 2] = {};
  GetWindowTextW(dialog, caption, static_cast<int>(std::size(caption)));
  INT_PTR answer = pageProc(dialog, msg, wParam, lParam);
  SetWindowTextW(dialog, caption);
  return answer;
}

// Runs one page as a modal dialog on a context made from the caller's record;
// the record takes the context's back when the dialog ends with IDOK.
void RunStandalone(int command, LPCWSTR caption, HANDLE printer, DEVMODEW* record) {
  if (!LongEnough(record)) return;
  int dialogTemplate = IDD_DEVICE_OPTIONS;
  DLGPROC pageProc = DeviceOptionsPageProc, proc = SelectionProc<RibbonSelected>;
  DWORD style = WS_POPUP;
  switch (command) {
    case kAutoFilmSelect:
      proc = SelectionProc<FilmSelected>;
      break;
    case kAutoLaminateSelect:
      dialogTemplate = IDD_LAMINATION;
      pageProc = LaminationPageProc;
      proc = SelectionProc<LaminatesSelected>;
      break;
    case kRibbonSetup:
      dialogTemplate = IDD_RIBBON_SETUP;
      proc = RibbonSetupProc;
      style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER;  // shown to the user
      break;
  }
  SheetContext context{};
  SheetContext* c = &context;
  c->self = c->selfEnd = c;
  c->printer = printer;
  c->deviceName = caption;
  c->mayEdit = TRUE;
  c->standalone = TRUE;
  std::memcpy(&c->record, record, t65::settings::kRecordSize);
  PROPSHEETPAGEW page{};
  page.dwSize = sizeof page;
  page.hInstance = UiModule();
  page.pszTemplate = MAKEINTRESOURCEW(dialogTemplate);
  page.pfnDlgProc = proc;
  page.pfnCallback = reinterpret_cast<LPFNPSPCALLBACKW>(reinterpret_cast<void*>(pageProc));
  page.lParam = reinterpret_cast<LPARAM>(c);
  c->pages = &page;
  c->pageCount = 1;

  std::u16string name;
  WCHAR model[kTextChars], maker[kTextChars];
  const bool scope = SheetPrinterName(c, &name) && LoadStringW(UiModule(), IDS_MODEL, model, kTextChars) > 0 &&
                     LoadStringW(UiModule(), IDS_MAKER, maker, kTextChars) > 0;
  if (scope) BeginLocalization(model, name.c_str(), maker);
  std::vector<DWORD> bytes = PopupTemplate(dialogTemplate, style);
  if (!bytes.empty() &&
      DialogBoxIndirectParamW(UiModule(), TemplateBytes(bytes), nullptr, proc, reinterpret_cast<LPARAM>(&page)) == IDOK)
    std::memcpy(record, &c->record, t65::settings::kRecordSize);
  if (scope) EndLocalization();
}

// A further argument: all bits set, or null, is a missing one.
bool Missing(const void* argument) { return !argument || argument == reinterpret_cast<const void*>(~uintptr_t{0}); }

}  // namespace

}  // namespace t65::ui

using namespace t65::ui;

int VSDKDriverInterface(LPCWSTR command, BSTR* result, ...) {
  try {
    const int entry = FindCommand(command);
    if (entry < 0) {
      Replace(result, u"Unsupported");
      return 0;
    }
    if (entry == kLanguageSupport) {
      Replace(result, u"Success");
      return 0;
    }
    va_list args;
    va_start(args, result);
    void* first = va_arg(args, void*);
    void* second = va_arg(args, void*);
    auto* record = static_cast<DEVMODEW*>(va_arg(args, void*));
    va_end(args);
    if (Missing(first) || Missing(second) || Missing(record)) return 0;
    switch (entry) {
      case kXmlToDevmode:
        ImportRecordXml(static_cast<LPCWSTR>(first), static_cast<BSTR>(second), record);
        break;
      case kDevmodeToXml:
        ExportRecordXml(static_cast<LPCWSTR>(first), static_cast<BSTR*>(second), record);
        break;
      default:
        RunStandalone(entry, static_cast<LPCWSTR>(first), static_cast<HANDLE>(second), record);
    }
  } catch (...) {
  }
  return 0;
}
