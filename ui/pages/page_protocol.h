// The protocol every page follows towards the sheet and the other pages:
// the context a message belongs to, the notifications of the sheet, the
// sheet-wide validation when the user applies, the read-only rule and help.
#pragma once
#include <string>

#include "ui/core/sheet_context.h"
#include "win/user.h"

namespace t65::ui {

// PageValidate answers.
constexpr int kPageValid = 1;
constexpr int kPageRevert = 2;
constexpr int kPageUnchecked = 3;  // what each page is asked with
constexpr int kPageInvalidShowMe = 4;
constexpr int kPageValidToo = 5;

// The context of a page's message: stores the page record on WM_INITDIALOG,
// then answers the context of the record when both are intact; null before
// WM_INITDIALOG or with a damaged context.
SheetContext* PageContext(HWND page, UINT msg, LPARAM lParam);

// The page's position in the sheet's page list; -1 when it is not there.
int PagePosition(const SheetContext* context, int dialogTemplate);
// The page's data slot; null when the page is not in the list.
void** PageSlot(SheetContext* context, int dialogTemplate);

// The messages every page answers alike (WM_HELP, WM_CONTEXTMENU, the sheet's
// PSN_* notifications); true when `msg` was one of them, with the dialog
// procedure's answer in `result`. PSN_SETACTIVE sends the page
// IDC_PAGE_REFRESH.
bool CommonPageMessage(HWND page, SheetContext* context, int dialogTemplate, UINT msg, WPARAM wParam, LPARAM lParam,
                       INT_PTR* result);

// What one page answers itself: the dialog procedure's result for a message
// the shared part of the procedure left, FALSE when the page leaves it too.
using PageHandler = INT_PTR (*)(HWND page, SheetContext* c, UINT msg, WPARAM wParam, LPARAM lParam);

// The frame of every page's dialog procedure: the context of the message
// (nothing is handled before WM_INITDIALOG or with a damaged context), the
// messages every page answers alike, then own(context) for the rest. No
// exception leaves a dialog procedure.
template <class Own>
INT_PTR PageFrame(int dialogTemplate, HWND page, UINT msg, WPARAM wParam, LPARAM lParam, Own own) {
  try {
    SheetContext* c = PageContext(page, msg, lParam);
    if (!c) return FALSE;
    INT_PTR result = FALSE;
    if (CommonPageMessage(page, c, dialogTemplate, msg, wParam, lParam, &result)) return result;
    return own(c);
  } catch (...) {
    return FALSE;
  }
}

// A page's dialog procedure: the frame, then the page's handler.
INT_PTR PageProcedure(int dialogTemplate, PageHandler own, HWND page, UINT msg, WPARAM wParam, LPARAM lParam);

// The apply protocol for PSN_APPLY, PSN_RESET and PSN_QUERYCANCEL: 1 when
// the sheet may go on, 0 when not.
int ApplyProtocol(HWND page, SheetContext* context, int dialogTemplate, UINT code);

// Disables every child of the page when the user may not change settings;
// the last step of every page refresh.
void ApplyReadOnlyRule(HWND page, const SheetContext* context);

// The printer's own name (PRINTER_INFO_5), as the companion programs are
// given it.
bool SheetPrinterName(const SheetContext* context, std::u16string* name);

// Opens the help topic of a page or a dialog of the pages.
void OpenHelp(SheetContext* context, int dialogTemplate);

// Answers a UDN_DELTAPOS: allowed changes go through (FALSE), others are
// refused (TRUE with the dialog result 1).
INT_PTR SpinnerGuard(HWND page, bool allowed);

// A modal dialog of a page on a context of its own: the page's printer,
// permission, owner and help, but no settings record.
INT_PTR RunSubDialog(HWND owner, const SheetContext* context, int dialogTemplate, DLGPROC proc);

// A message box of a page: the printer's name as caption.
int PageMessage(HWND page, const SheetContext* context, int stringId, UINT flags);

}  // namespace t65::ui
