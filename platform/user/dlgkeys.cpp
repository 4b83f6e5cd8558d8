// Keyboard navigation of dialogs: IsDialogMessageW takes the keys a dialog
// answers itself unless the control with the focus asks for them with
// WM_GETDLGCODE. Tab and Shift+Tab move between tab stops, the arrows within
// a group (checking an automatic radio button they land on), Enter presses
// the focused push button or the default one, Escape cancels, and Alt with a
// letter (or the letter alone where the focus takes no characters) goes to
// the control whose text marks it with '&'. The controls of child dialogs
// (property sheet pages) take part in their place.
#include <algorithm>

#include "internal.h"

using namespace t65::user;

namespace {

bool ControlParent(HWND h) {
  auto w = Find(h);
  return w && (w->dialog || (w->exStyle & WS_EX_CONTROLPARENT));
}

// The visible, enabled controls of the dialog in tab order.
void Controls(HWND parent, std::vector<HWND>* out) {
  for (HWND c : Children(parent)) {
    LONG style = GetWindowLongW(c, GWL_STYLE);
    if (!(style & WS_VISIBLE) || (style & WS_DISABLED)) continue;
    if (ControlParent(c))
      Controls(c, out);
    else
      out->push_back(c);
  }
}

bool TabStop(HWND h) { return (GetWindowLongW(h, GWL_STYLE) & WS_TABSTOP) != 0; }

DWORD ButtonKind(HWND h) {
  WCHAR cls[16] = {};
  GetClassNameW(h, cls, 16);
  return CompareNoCase(cls, u"Button") == 0 ? (GetWindowLongW(h, GWL_STYLE) & BS_TYPEMASK) : 0xFFFF;
}

// Focus that reaches an edit by the keyboard selects its text, as a click does not.
void FocusByKey(HWND h) {
  SetFocus(h);
  if (SendMessageW(h, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL) SendMessageW(h, EM_SETSEL, 0, -1);
}

void Tab(HWND dlg, HWND focus, bool back) {
  std::vector<HWND> all;
  Controls(dlg, &all);
  std::erase_if(all, [&](HWND c) { return !TabStop(c) && c != focus; });
  if (all.empty()) return;
  auto it = std::find(all.begin(), all.end(), focus);
  size_t n = all.size(), pos = it == all.end() ? (back ? 0 : n - 1) : static_cast<size_t>(it - all.begin());
  HWND next = all[back ? (pos + n - 1) % n : (pos + 1) % n];
  if (next != focus) FocusByKey(next);
}

void Arrow(HWND focus, bool back) {
  HWND parent = GetParent(focus);
  HWND next = parent ? GetNextDlgGroupItem(parent, focus, back) : nullptr;
  if (!next || next == focus) return;
  SetFocus(next);
  if (ButtonKind(next) == BS_AUTORADIOBUTTON) SendMessageW(next, BM_CLICK, 0, 0);
}

void Press(HWND dlg, HWND button, int id) {
  if (button && !IsWindowEnabled(button)) return;
  SendMessageW(dlg, WM_COMMAND, MAKELONG(id, BN_CLICKED), reinterpret_cast<LPARAM>(button));
}

// Enter: the focused push button, else the default one, else IDOK.
void Enter(HWND dlg, HWND focus) {
  DWORD kind = focus ? ButtonKind(focus) : 0xFFFF;
  if (kind == BS_PUSHBUTTON || kind == BS_DEFPUSHBUTTON) {
    Press(GetParent(focus), focus, GetDlgCtrlID(focus));
    return;
  }
  std::vector<HWND> all;
  Controls(dlg, &all);
  for (HWND c : all)
    if (ButtonKind(c) == BS_DEFPUSHBUTTON) {
      Press(GetParent(c), c, GetDlgCtrlID(c));
      return;
    }
  HWND ok = GetDlgItem(dlg, IDOK);
  Press(dlg, ok, IDOK);
}

// The character after the first single '&' of a text; 0 when there is none.
char16_t AccessKey(const std::u16string& text) {
  for (size_t i = 0; i + 1 < text.size(); ++i) {
    if (text[i] != u'&') continue;
    if (text[i + 1] != u'&') return text[i + 1];
    ++i;
  }
  return 0;
}

bool SameLetter(char16_t a, char16_t b) {
  return CompareNoCase(std::u16string_view(&a, 1), std::u16string_view(&b, 1)) == 0;
}

// Goes to the control marked with c, searching after the focus; false when none is.
bool Mnemonic(HWND dlg, HWND focus, char16_t c) {
  std::vector<HWND> all;
  Controls(dlg, &all);
  size_t n = all.size();
  auto it = std::find(all.begin(), all.end(), focus);
  size_t start = it == all.end() ? n - 1 : static_cast<size_t>(it - all.begin());
  for (size_t step = 1; step <= n; ++step) {
    HWND h = all[(start + step) % n];
    DWORD code = static_cast<DWORD>(SendMessageW(h, WM_GETDLGCODE, 0, 0));
    if ((code & DLGC_STATIC) && (GetWindowLongW(h, GWL_STYLE) & SS_NOPREFIX)) continue;
    char16_t key = AccessKey(WindowText(h));
    if (!key || !SameLetter(key, c)) continue;
    DWORD kind = ButtonKind(h);
    if ((code & DLGC_STATIC) || kind == BS_GROUPBOX) {
      // A label gives the focus to the next control that takes it.
      for (size_t k = 1; k < n; ++k) {
        HWND next = all[(start + step + k) % n];
        if (TabStop(next) || ButtonKind(next) == BS_AUTORADIOBUTTON) {
          FocusByKey(next);
          break;
        }
      }
    } else if (kind == BS_PUSHBUTTON || kind == BS_DEFPUSHBUTTON) {
      Press(GetParent(h), h, GetDlgCtrlID(h));
    } else if (kind != 0xFFFF) {
      SetFocus(h);
      SendMessageW(h, BM_CLICK, 0, 0);
    } else {
      FocusByKey(h);
    }
    return true;
  }
  return false;
}

}  // namespace

BOOL IsDialogMessageW(HWND hDlg, LPMSG lpMsg) {
  if (!lpMsg || !IsWindow(hDlg)) return FALSE;
  UINT m = lpMsg->message;
  bool key = m == WM_KEYDOWN || m == WM_CHAR || m == WM_SYSCHAR;
  if (!key || (lpMsg->hwnd != hDlg && !IsChild(hDlg, lpMsg->hwnd))) return FALSE;
  HWND focus = GetFocus();
  if (focus && focus != hDlg && !IsChild(hDlg, focus)) focus = nullptr;
  DWORD code =
      focus ? static_cast<DWORD>(SendMessageW(focus, WM_GETDLGCODE, lpMsg->wParam, reinterpret_cast<LPARAM>(lpMsg)))
            : 0;
  bool wantsAll = code & DLGC_WANTALLKEYS;
  auto dispatch = [&] {
    DispatchMessageW(lpMsg);
    return TRUE;
  };
  if (m == WM_SYSCHAR) return Mnemonic(hDlg, focus, static_cast<char16_t>(lpMsg->wParam)) ? TRUE : FALSE;
  if (m == WM_CHAR) {
    auto c = static_cast<char16_t>(lpMsg->wParam);
    bool navigation = c == u'\t' || c == u'\r' || c == 0x1B;
    if (navigation) return wantsAll || (c == u'\t' && (code & DLGC_WANTTAB)) ? dispatch() : TRUE;
    if (code & DLGC_WANTCHARS) return dispatch();
    if (c >= 0x20) Mnemonic(hDlg, focus, c);
    return TRUE;
  }
  if (wantsAll) return dispatch();
  switch (lpMsg->wParam) {
    case VK_TAB:
      if (code & DLGC_WANTTAB) return dispatch();
      Tab(hDlg, focus, GetKeyState(VK_SHIFT) < 0);
      return TRUE;
    case VK_LEFT:
    case VK_UP:
    case VK_RIGHT:
    case VK_DOWN:
      if (!focus || (code & DLGC_WANTARROWS)) return dispatch();
      Arrow(focus, lpMsg->wParam == VK_LEFT || lpMsg->wParam == VK_UP);
      return TRUE;
    case VK_RETURN:
      Enter(hDlg, focus);
      return TRUE;
    case VK_ESCAPE:
      Press(hDlg, GetDlgItem(hDlg, IDCANCEL), IDCANCEL);
      return TRUE;
  }
  return dispatch();
}
