// The page protocol: the context of each message, the sheet's notifications,
// the sheet-wide validation pass, the read-only rule, help and sub-dialogs.
#include "ui/pages/page_protocol.h"

#include <cstring>
#include <string>

#include "ui/core/companions.h"
#include "ui/core/exports.h"
#include "ui/core/localization.h"
#include "ui/core/printer_info.h"
#include "ui/pages/page_table.h"
#include "ui/resources/ids.h"
#include "win/commctrl.h"
#include "win/kernel.h"
#include "win/prsht.h"
#include "win/shellapi.h"

namespace t65::ui {

namespace {

// A dialog procedure hands back a notification result through DWLP_MSGRESULT; TRUE tells the
// dialog manager the message was handled.
INT_PTR Answer(HWND page, LONG_PTR value) {
  SetWindowLongPtrW(page, DWLP_MSGRESULT, value);
  return TRUE;
}

// Only templates given as integer resource IDs can match; a named template gives -1.
int TemplateOf(const PROPSHEETPAGEW& page) {
  return IS_INTRESOURCE(page.pszTemplate) ? static_cast<int>(reinterpret_cast<ULONG_PTR>(page.pszTemplate)) : -1;
}

// Returning TRUE keeps the enumeration going, so every descendant of the page is disabled.
BOOL CALLBACK DisableChild(HWND child, LPARAM) {
  EnableWindow(child, FALSE);
  return TRUE;
}

// Asks every page of the list whether the settings may be accepted; the
// first answer that is neither valid one ends the pass, with the position of
// the page that gave it in `refusing`.
int ValidationPass(HWND page, SheetContext* c, int* refusing) {
  for (int i = 0; i < c->pageCount; ++i) {
    *refusing = i;
    DLGPROC proc = c->pages[i].pfnDlgProc;
    if (!proc) return kPageUnchecked;
    int answer = kPageUnchecked;
    // The answer comes back through the pointer in lParam and starts as kPageUnchecked. A page
    // that ignores the command therefore refuses, and so does a null procedure. The HWND passed is
    // the applying page, not page i.
    proc(page, WM_COMMAND, IDC_PAGE_VALIDATE, reinterpret_cast<LPARAM>(&answer));
    if (answer != kPageValid && answer != kPageValidToo) return answer;
  }
  return kPageValid;
}

}  // namespace

SheetContext* PageContext(HWND page, UINT msg, LPARAM lParam) {
  // The sheet's WM_INITDIALOG carries the page record, whose lParam holds the context;
  // RunSubDialog passes its own record the same way.
  if (msg == WM_INITDIALOG) SetWindowLongPtrW(page, DWLP_USER, lParam);
  auto* record = reinterpret_cast<const PROPSHEETPAGEW*>(GetWindowLongPtrW(page, DWLP_USER));
  if (!record) return nullptr;
  auto* c = reinterpret_cast<SheetContext*>(record->lParam);
  return IsValidContext(c) ? c : nullptr;
}

int PagePosition(const SheetContext* c, int dialogTemplate) {
  for (int i = 0; i < c->pageCount; ++i)
    if (TemplateOf(c->pages[i]) == dialogTemplate) return i;
  return -1;
}

void** PageSlot(SheetContext* c, int dialogTemplate) {
  int position = PagePosition(c, dialogTemplate);
  // Slots run parallel to the page list, so a page's slot sits at its position.
  return position < 0 ? nullptr : &c->slots[position];
}

int ApplyProtocol(HWND page, SheetContext* c, int dialogTemplate, UINT code) {
  int position = PagePosition(c, dialogTemplate);
  if (position < 0) return 0;
  // Cancel is always allowed once the page is in the list. A page outside the list gets 0, which
  // CommonPageMessage turns into a refused cancel.
  if (code == PSN_QUERYCANCEL) return 1;
  if (code == PSN_RESET) {
    c->applied = TRUE;
    return 1;
  }
  // Every page of the sheet gets PSN_APPLY. The first one validates all pages, and the others find
  // applied set and answer 1.
  if (c->applied) return 1;
  c->applied = TRUE;
  int refusing = position;
  int answer = ValidationPass(page, c, &refusing);
  if (answer == kPageValid) {
    if (c->mayEdit && c->hostCallback)
      c->hostCallback(c->hostSheet, CPSFUNC_SET_RESULT, reinterpret_cast<LPARAM>(c->hostSheet), CPSUI_OK);
    return 1;
  }
  // The flag is cleared so the next apply validates again.
  c->applied = FALSE;
  // A revert takes the reset path: applied is set and 1 is answered.
  if (answer == kPageRevert) return ApplyProtocol(page, c, dialogTemplate, PSN_RESET);
  if (answer == kPageInvalidShowMe) {
    // Show the page that refused, counting from the end of the tabs: the host
    // may have put pages of its own in front of the driver's.
    HWND sheet = GetParent(page);
    HWND tabs = reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETTABCONTROL, 0, 0));
    int tabCount = static_cast<int>(SendMessageW(tabs, TCM_GETITEMCOUNT, 0, 0));
    // Example: with 2 host pages in front of 5 driver pages there are 7 tabs, so refusing page 2
    // is tab 7 - 5 + 2 = 4. The message is posted, so the switch waits until this notification is
    // done.
    PostMessageW(sheet, PSM_SETCURSEL, static_cast<WPARAM>(tabCount - c->pageCount + refusing), 0);
  }
  return 0;
}

bool CommonPageMessage(HWND page, SheetContext* c, int dialogTemplate, UINT msg, WPARAM, LPARAM lParam,
                       INT_PTR* result) {
  switch (msg) {
    case WM_HELP:
    // Consumed with no action.
    case WM_CONTEXTMENU:
      *result = TRUE;
      return true;
    case WM_NOTIFY: {
      auto* hdr = reinterpret_cast<const NMHDR*>(lParam);
      switch (hdr->code) {
        case PSN_SETACTIVE:
          // Sent, not posted, so the page refreshes its controls before it shows.
          SendMessageW(page, WM_COMMAND, IDC_PAGE_REFRESH, 0);
          *result = Answer(page, 0);
          return true;
        case PSN_APPLY:
          *result = ApplyProtocol(page, c, dialogTemplate, PSN_APPLY) == 1 ? FALSE : Answer(page, PSNRET_INVALID);
          return true;
        case PSN_RESET:
          ApplyProtocol(page, c, dialogTemplate, PSN_RESET);
          *result = FALSE;
          return true;
        case PSN_HELP:
          OpenHelp(c, dialogTemplate);
          *result = TRUE;
          return true;
        case PSN_QUERYCANCEL:
          *result = ApplyProtocol(page, c, dialogTemplate, PSN_QUERYCANCEL) == 1 ? FALSE : Answer(page, TRUE);
          return true;
      }
      return false;
    }
  }
  return false;
}

// The lambda captures by reference, which holds because PageFrame calls it before returning.
INT_PTR PageProcedure(int dialogTemplate, PageHandler own, HWND page, UINT msg, WPARAM wParam, LPARAM lParam) {
  return PageFrame(dialogTemplate, page, msg, wParam, lParam,
                   [&](SheetContext* c) { return own(page, c, msg, wParam, lParam); });
}

void ApplyReadOnlyRule(HWND page, const SheetContext* c) {
  if (!c->mayEdit) EnumChildWindows(page, DisableChild, 0);
}

bool SheetPrinterName(const SheetContext* c, std::u16string* name) {
  DWORD attributes = 0;
  // The attributes are read but not used.
  return ReadPrinterNameAndAttributes(c->printer, name, &attributes);
}

void OpenHelp(SheetContext* c, int dialogTemplate) {
  if (!c->helpFile) return;
  int mapId = HelpMapId(dialogTemplate);
  if (!mapId) return;
  std::u16string parameters = u"-MapID ";
  // Example: map ID 30 gives "-MapID 30 ".
  for (char digit : std::to_string(mapId)) parameters += static_cast<char16_t>(digit);
  parameters += u' ';
  WCHAR registered[MAX_PATH + 1] = {};
  std::u16string printer, path;
  if (SheetPrinterName(c, &printer) && FindDriverHelpFile(printer.c_str(), registered)) {
    path = registered;
  } else {
    path = c->helpFile;
    if (path.size() < 3) return;
    // Falls back to the given help file with its last three characters replaced, so "x.hlp"
    // becomes "x.chm"; names shorter than three characters open no help.
    path.replace(path.size() - 3, 3, u"chm");
  }
  // If the command line would reach MAX_PATH, only the path is passed and the map ID is dropped.
  parameters = parameters.size() + path.size() < MAX_PATH ? parameters + path : path;
  HINSTANCE shown = ShellExecuteW(nullptr, u"open", u"Hh.exe", parameters.c_str(), nullptr, SW_SHOWNORMAL);
  // ShellExecuteW reports failure with a value of 32 or below; WinHelp then opens the given help
  // file, and its result is kept in helpResult.
  if (reinterpret_cast<INT_PTR>(shown) <= 32) c->helpResult = WinHelpW(c->owner, c->helpFile, HELP_FINDER, 0);
}

// For UDN_DELTAPOS, a nonzero result in DWLP_MSGRESULT cancels the change.
INT_PTR SpinnerGuard(HWND page, bool allowed) { return allowed ? FALSE : Answer(page, 1); }

namespace {

INT_PTR CALLBACK SubDialogProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
  SheetContext* c = PageContext(dialog, msg, lParam);
  // Only a context with exactly one page, as RunSubDialog builds, is handled here.
  if (!c || c->pageCount != 1) return FALSE;
  if (msg == WM_COMMAND) {
    WORD id = LOWORD(wParam);
    if (id == IDC_DIALOG_HELP) {
      OpenHelp(c, TemplateOf(c->pages[0]));
      return TRUE;
    }
    // IDOK, IDCANCEL and the standard IDs 3 to 7 end the dialog, and the ID becomes
    // DialogBoxParamW's result.
    if (id == IDOK || id == IDCANCEL || (id >= 3 && id <= 7)) {
      EndDialog(dialog, id);
      return TRUE;
    }
  }
  // The dialog's own procedure, kept in the record's callback slot.
  auto proc = reinterpret_cast<DLGPROC>(reinterpret_cast<void*>(c->pages[0].pfnCallback));
  return proc ? proc(dialog, msg, wParam, lParam) : FALSE;
}

}  // namespace

INT_PTR RunSubDialog(HWND owner, const SheetContext* context, int dialogTemplate, DLGPROC proc) {
  // A private heap holds both the context and the record, so HeapDestroy frees both at once, and a
  // failed heap or allocation yields -1. HEAP_ZERO_MEMORY leaves applied and hostCallback zero.
  HANDLE heap = HeapCreate(0, sizeof(SheetContext), 0);
  if (!heap) return -1;
  auto* c = static_cast<SheetContext*>(HeapAlloc(heap, HEAP_ZERO_MEMORY, sizeof(SheetContext)));
  auto* page = static_cast<PROPSHEETPAGEW*>(HeapAlloc(heap, HEAP_ZERO_MEMORY, sizeof(PROPSHEETPAGEW)));
  INT_PTR result = -1;
  if (c && page) {
    c->self = c->selfEnd = c;
    c->heap = heap;
    c->printer = context->printer;
    c->deviceName = context->deviceName;
    c->mayEdit = context->mayEdit;
    c->owner = context->owner;
    c->helpFile = context->helpFile;
    // Copies the slot pointers, not what they point to, and HeapDestroy does not release them.
    std::memcpy(c->slots, context->slots, sizeof c->slots);
    page->dwSize = sizeof *page;
    page->hInstance = UiModule();
    page->pszTemplate = MAKEINTRESOURCEW(dialogTemplate);
    page->pfnDlgProc = SubDialogProc;
    // The dialog's own procedure is stored in the callback slot, where SubDialogProc reads it
    // back.
    page->pfnCallback = reinterpret_cast<LPFNPSPCALLBACKW>(reinterpret_cast<void*>(proc));
    page->lParam = reinterpret_cast<LPARAM>(c);
    c->pages = page;
    c->pageCount = 1;
    // The record goes in as lParam, so PageContext finds the context exactly as it does for a
    // sheet page.
    result = DialogBoxParamW(UiModule(), MAKEINTRESOURCEW(dialogTemplate), owner, SubDialogProc,
                             reinterpret_cast<LPARAM>(page));
  }
  HeapDestroy(heap);
  return result;
}

int PageMessage(HWND page, const SheetContext* c, int stringId, UINT flags) {
  WCHAR text[512];
  // Text longer than 512 characters is cut.
  LoadUiText(UiModule(), 0, stringId, text, 512);
  return MessageBoxW(page, text, c->deviceName, flags);
}

}  // namespace t65::ui
