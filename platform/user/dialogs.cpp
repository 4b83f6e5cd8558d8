// Dialogs from templates: creation, the default dialog procedure and the
// modal loop.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "internal.h"
#include "t65/dlgtemplate.h"
#include "win/wingdi.h"

using namespace t65::user;

// Deletes only the font created from the template. A font set later through WM_SETFONT is stored
// in font and is not deleted here.
t65::user::DialogState::~DialogState() {
  if (ownFont) DeleteObject(ownFont);
}

namespace {

// The template's default point size, and also the reference size at which the base units are 6 by
// 13.
const WORD kDefaultPointSize = 8;

// Rounds units*base/divisor to the nearest integer, with halves going away from zero. For example,
// Scale(10, 6, 4) = 15.
int Scale(int units, int base, int divisor) { return static_cast<int>(std::lround(units * base / double(divisor))); }

// Pixels per 4 horizontal and per 8 vertical dialog units of a font of the
// given size; with no font, those of the system font.
void BaseUnits(const t65::DialogDescription& d, int* x, int* y) {
  // Without DS_SETFONT the 8x16 units apply, the same values GetDialogBaseUnits returns.
  if (!(d.style & DS_SETFONT)) {
    *x = 8;
    *y = 16;
    return;
  }
  // At 10 points, x = round(60/8 = 7.5) = 8 and y = round(130/8 = 16.25) = 16. The max(1, …) keeps
  // tiny sizes from producing zero.
  WORD pt = d.pointSize ? d.pointSize : kDefaultPointSize;
  *x = std::max(1, Scale(6, pt, kDefaultPointSize));
  *y = std::max(1, Scale(13, pt, kDefaultPointSize));
}

// The template's font at the screen's 96 dots per inch; none without DS_SETFONT.
HFONT DialogFont(const t65::DialogDescription& d) {
  if (!(d.style & DS_SETFONT)) return nullptr;
  WORD pt = d.pointSize ? d.pointSize : kDefaultPointSize;
  // The negative height asks for that character height in pixels: 8 points gives round(8*96/72 =
  // 10.67), so -11.
  return CreateFontW(-Scale(pt, 96, 72), 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0,
                     d.face.empty() ? u"MS Shell Dlg" : d.face.c_str());
}

// Returns the first child in Children order that is a visible, enabled tab stop, or nullptr if
// there is none.
HWND FirstTabStop(HWND hDlg) {
  for (HWND c : Children(hDlg)) {
    auto w = Find(c);
    if (w && (w->style & WS_TABSTOP) && !(w->style & WS_DISABLED) && (w->style & WS_VISIBLE)) return c;
  }
  return nullptr;
}

// Every other handled message answers with the value stored at DWLP_MSGRESULT.
bool ReturnsValueDirectly(UINT msg) {
  // Messages whose answer is the dialog procedure's own return value.
  return msg == WM_INITDIALOG;
}

// Parses the template, scales it to pixels, creates the hidden dialog, then its controls, sends
// WM_INITDIALOG and finally shows the dialog if the template asks. Returns nullptr on any failure.
HWND CreateFromTemplate(HINSTANCE inst, const void* data, size_t size, HWND parent, DLGPROC proc, LPARAM param,
                        bool modal) {
  t65::DialogDescription d;
  if (!t65::ParseDialogTemplate(data, size, &d)) {
    SetLastError(ERROR_INVALID_DATA);
    return nullptr;
  }
  int bx, by;
  BaseUnits(d, &bx, &by);
  RECT r{d.x, d.y, d.x + d.cx, d.y + d.cy};
  // Dialog units become pixels: x scales by bx/4 and y by by/8. With the system font, cx=200 gives
  // 400 pixels and cy=100 gives 200.
  r = RECT{Scale(r.left, bx, 4), Scale(r.top, by, 8), Scale(r.right, bx, 4), Scale(r.bottom, by, 8)};
  // Centers on the screen and keeps the size, ignoring the template's x and y.
  if (d.style & DS_CENTER) {
    int w = r.right - r.left, h = r.bottom - r.top;
    r.left = (GetSystemMetrics(SM_CXSCREEN) - w) / 2;
    r.top = (GetSystemMetrics(SM_CYSCREEN) - h) / 2;
    r.right = r.left + w;
    r.bottom = r.top + h;
  }
  // The dialog is created hidden so that its controls and WM_INITDIALOG are ready before it
  // appears.
  DWORD style = d.style & ~WS_VISIBLE;
  HWND hDlg = CreateWindowInternal(d.exStyle, d.className.empty() ? u"#32770" : d.className.c_str(), d.caption.c_str(),
                                   style, r.left, r.top, r.right - r.left, r.bottom - r.top, parent, nullptr, inst,
                                   nullptr, [&](Window& w) {
                                     w.dialog = std::make_unique<DialogState>();
                                     w.dialog->baseX = bx;
                                     w.dialog->baseY = by;
                                     w.dialog->modal = modal;
                                     // proc is stored only if the extra bytes hold it. Otherwise
                                     // DefDlgProcW finds no procedure and handles every message
                                     // itself.
                                     if (w.extra.size() >= DWLP_DLGPROC + sizeof(DLGPROC)) {
                                       auto p = reinterpret_cast<LONG_PTR>(proc);
                                       std::memcpy(w.extra.data() + DWLP_DLGPROC, &p, sizeof p);
                                     }
                                   });
  if (!hDlg) return nullptr;
  HFONT font = DialogFont(d);
  if (font) {
    // The same font is kept in ownFont, so ~DialogState deletes it, and in font, which WM_GETFONT
    // reports.
    Find(hDlg)->dialog->ownFont = font;
    Find(hDlg)->dialog->font = font;
  }
  for (const t65::DialogItem& item : d.items) {
    // A nonzero textResource is passed as an integer id instead of text.
    LPCWSTR text = item.textResource ? MAKEINTRESOURCEW(item.textResource) : item.text.c_str();
    const void* creation = item.creationData.empty() ? nullptr : item.creationData.data();
    // Each control is forced to WS_CHILD, gets its id through the menu argument, and is scaled
    // like the dialog.
    HWND ctl =
        CreateWindowExW(item.exStyle | WS_EX_NOPARENTNOTIFY, item.className.c_str(), text, item.style | WS_CHILD,
                        Scale(item.x, bx, 4), Scale(item.y, by, 8), Scale(item.cx, bx, 4), Scale(item.cy, by, 8), hDlg,
                        reinterpret_cast<HMENU>(static_cast<UINT_PTR>(item.id)), inst, const_cast<void*>(creation));
    if (ctl && font) SendMessageW(ctl, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    // One failed control aborts the whole dialog unless DS_NOFAILCREATE is set. The error is saved
    // around DestroyWindow so the caller still sees the cause.
    if (!ctl && !(d.style & DS_NOFAILCREATE)) {
      DWORD err = GetLastError();
      DestroyWindow(hDlg);
      SetLastError(err);
      return nullptr;
    }
  }
  // The proposed control goes to WM_INITDIALOG as wParam. A nonzero answer means focus it, unless
  // the dialog ended or the control is gone by then.
  HWND focus = FirstTabStop(hDlg);
  if (SendMessageW(hDlg, WM_INITDIALOG, reinterpret_cast<WPARAM>(focus), param) && IsWindow(hDlg)) {
    auto w = Find(hDlg);
    if (w && !w->dialog->ended && focus && IsWindow(focus)) SetFocus(focus);
  }
  // WM_INITDIALOG may have destroyed the dialog.
  if (!IsWindow(hDlg)) return nullptr;
  if ((d.style & WS_VISIBLE) && !Find(hDlg)->dialog->ended) ShowWindow(hDlg, SW_SHOWNORMAL);
  return hDlg;
}

const void* LoadTemplate(HINSTANCE inst, LPCWSTR name, size_t* size) {
  HRSRC res = FindResourceW(inst, name, RT_DIALOG);
  if (!res) return nullptr;
  HGLOBAL mem = LoadResource(inst, res);
  *size = SizeofResource(inst, res);
  return mem ? LockResource(mem) : nullptr;
}

INT_PTR RunModal(HINSTANCE inst, const void* data, size_t size, HWND parent, DLGPROC proc, LPARAM param) {
  // The owner is the parent's top-level window. It is disabled only if it was enabled, and
  // re-enabled only in that case.
  HWND owner = parent ? GetAncestor(parent, GA_ROOT) : nullptr;
  HWND hDlg = CreateFromTemplate(inst, data, size, owner, proc, param, true);
  if (!hDlg) return -1;
  // Looked up afresh on each use because dispatching may destroy the dialog. A missing state ends
  // the loop and gives -1.
  auto state = [&]() -> DialogState* {
    auto w = Find(hDlg);
    return w ? w->dialog.get() : nullptr;
  };
  bool disabledOwner = false;
  if (owner && IsWindowEnabled(owner)) {
    EnableWindow(owner, FALSE);
    disabledOwner = true;
  }
  if (state() && !state()->ended) {
    ShowWindow(hDlg, SW_SHOWNORMAL);
    StartUnattendedWait(hDlg);
  }
  bool unattended = false;
  // Runs until EndDialog sets ended, or until the window disappears.
  while (state() && !state()->ended) {
    MSG msg;
    BOOL got = GetMessageW(&msg, nullptr, 0, 0);
    if (got == 0) {
      // WM_QUIT is posted again so the caller's loop also stops.
      PostQuitMessage(static_cast<int>(msg.wParam));  // the outer loop ends too
      break;
    }
    if (got == -1) break;
    // A message that EndOfUnattendedWait claims is not dispatched, and the result is reported
    // after the loop.
    if (EndOfUnattendedWait(hDlg, msg)) {
      unattended = true;
    } else if (!IsDialogMessageW(hDlg, &msg)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
  }
  // The result is read before the dialog is destroyed, and the owner is enabled again before that
  // destruction.
  INT_PTR result = state() ? state()->result : -1;
  if (unattended && IsWindow(hDlg)) NoteDialogAnsweredUnattended(hDlg, result);
  if (disabledOwner && IsWindow(owner)) EnableWindow(owner, TRUE);
  if (IsWindow(hDlg)) DestroyWindow(hDlg);
  return result;
}

}  // namespace

LRESULT DefDlgProcW(HWND hDlg, UINT Msg, WPARAM wParam, LPARAM lParam) {
  // The dialog procedure runs first, and an exception from it counts as unhandled.
  auto proc = reinterpret_cast<DLGPROC>(GetWindowLongPtrW(hDlg, DWLP_DLGPROC));
  INT_PTR handled = 0;
  if (proc) {
    try {
      handled = proc(hDlg, Msg, wParam, lParam);
    } catch (...) {
      handled = 0;
    }
  }
  // For WM_INITDIALOG the procedure's own return value is the answer; for any other message it is
  // DWLP_MSGRESULT.
  if (handled) return ReturnsValueDirectly(Msg) ? handled : GetWindowLongPtrW(hDlg, DWLP_MSGRESULT);
  switch (Msg) {
    case WM_INITDIALOG:
      return 0;
    case WM_CLOSE: {
      // The close box means Cancel, unless Cancel is present and disabled.
      HWND cancel = GetDlgItem(hDlg, IDCANCEL);
      if (!cancel || IsWindowEnabled(cancel))
        SendMessageW(hDlg, WM_COMMAND, MAKELONG(IDCANCEL, BN_CLICKED), reinterpret_cast<LPARAM>(cancel));
      return 0;
    }
    case WM_SETFOCUS:
      // Focus goes to the first tab stop, not to the control that had it before.
      if (HWND first = FirstTabStop(hDlg)) SetFocus(first);
      return 0;
    // The dialog keeps its font in its dialog state, apart from the window font used by
    // DefWindowProcW.
    case WM_GETFONT: {
      auto w = Find(hDlg);
      return w && w->dialog ? reinterpret_cast<LRESULT>(w->dialog->font) : 0;
    }
    case WM_SETFONT: {
      auto w = Find(hDlg);
      if (w && w->dialog) w->dialog->font = reinterpret_cast<HFONT>(wParam);
      return 0;
    }
    case WM_COMMAND:
    case WM_NOTIFY:
      // These stop here with 0 instead of reaching DefWindowProcW.
      return 0;
  }
  // Everything else, such as text, painting and icons, gets the plain window defaults.
  return DefWindowProcW(hDlg, Msg, wParam, lParam);
}

INT_PTR DialogBoxIndirectParamW(HINSTANCE hInstance, LPCDLGTEMPLATEW hDialogTemplate, HWND hWndParent,
                                DLGPROC lpDialogFunc, LPARAM dwInitParam) {
  try {
    // An in-memory template carries no size: trust it to be well formed.
    return RunModal(hInstance, hDialogTemplate, SIZE_MAX / 2, hWndParent, lpDialogFunc, dwInitParam);
  } catch (const std::bad_alloc&) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return -1;
  }
}

INT_PTR DialogBoxParamW(HINSTANCE hInstance, LPCWSTR lpTemplateName, HWND hWndParent, DLGPROC lpDialogFunc,
                        LPARAM dwInitParam) {
  size_t size = 0;
  const void* data = LoadTemplate(hInstance, lpTemplateName, &size);
  // A template that cannot be found or loaded gives -1.
  if (!data) return -1;
  try {
    return RunModal(hInstance, data, size, hWndParent, lpDialogFunc, dwInitParam);
  } catch (const std::bad_alloc&) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return -1;
  }
}

HWND CreateDialogIndirectParamW(HINSTANCE hInstance, LPCDLGTEMPLATEW lpTemplate, HWND hWndParent, DLGPROC lpDialogFunc,
                                LPARAM lParamInit) {
  try {
    // Modeless: the owner is not disabled and the parent is used as given.
    return CreateFromTemplate(hInstance, lpTemplate, SIZE_MAX / 2, hWndParent, lpDialogFunc, lParamInit, false);
  } catch (const std::bad_alloc&) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
}

HWND CreateDialogParamW(HINSTANCE hInstance, LPCWSTR lpTemplateName, HWND hWndParent, DLGPROC lpDialogFunc,
                        LPARAM dwInitParam) {
  size_t size = 0;
  const void* data = LoadTemplate(hInstance, lpTemplateName, &size);
  if (!data) return nullptr;
  try {
    return CreateFromTemplate(hInstance, data, size, hWndParent, lpDialogFunc, dwInitParam, false);
  } catch (const std::bad_alloc&) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
}

// Does not destroy the dialog; it marks it ended and hides it. The modal loop destroys it, while a
// modeless dialog stays until the caller destroys it.
BOOL EndDialog(HWND hDlg, INT_PTR nResult) {
  auto w = FindOrFail(hDlg);
  if (!w) return FALSE;
  if (!w->dialog) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  w->dialog->ended = true;
  w->dialog->result = nResult;
  ShowWindow(hDlg, SW_HIDE);
  // Makes GetMessageW return so the loop checks ended again.
  PostMessageW(hDlg, WM_NULL, 0, 0);  // wakes the modal loop
  return TRUE;
}

// Converts with the dialog's own base units. With bx=8, a left of 10 becomes 20.
BOOL MapDialogRect(HWND hDlg, LPRECT lpRect) {
  auto w = FindOrFail(hDlg);
  if (!w || !lpRect) return FALSE;
  if (!w->dialog) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  int bx = w->dialog->baseX, by = w->dialog->baseY;
  *lpRect = RECT{Scale(lpRect->left, bx, 4), Scale(lpRect->top, by, 8), Scale(lpRect->right, bx, 4),
                 Scale(lpRect->bottom, by, 8)};
  return TRUE;
}

// Always returns the system font's 8x16, whatever font a dialog uses.
LONG GetDialogBaseUnits() { return MAKELONG(8, 16); }
