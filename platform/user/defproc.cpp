// Default handling of window messages.
#include "internal.h"
#include "win/wingdi.h"

using namespace t65::user;

// Gives default answers for the messages a window procedure passes on. An unknown handle, or a
// message not listed here, gets 0.
LRESULT DefWindowProcW(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
  auto w = Find(hWnd);
  if (!w) return 0;
  switch (Msg) {
    // Takes the first window text from the creation parameters and skips a name given as an
    // integer resource id. Returning TRUE lets creation go on.
    case WM_NCCREATE: {
      auto cs = reinterpret_cast<const CREATESTRUCTW*>(lParam);
      if (cs && cs->lpszName && !IS_INTRESOURCE(cs->lpszName)) {
        std::lock_guard guard(TableLock());
        w->text = cs->lpszName;
      }
      return TRUE;
    }
    // A null lParam clears the text to empty rather than leaving the old text.
    case WM_SETTEXT: {
      auto text = reinterpret_cast<LPCWSTR>(lParam);
      std::lock_guard guard(TableLock());
      w->text = text ? text : u"";
      return TRUE;
    }
    case WM_GETTEXT:
      // wParam is the size of the caller's buffer in characters, and CopyText produces the result.
      return CopyText(WindowText(hWnd), reinterpret_cast<LPWSTR>(lParam), static_cast<int>(wParam));
    case WM_GETTEXTLENGTH:
      return static_cast<LRESULT>(WindowText(hWnd).size());
    case WM_SETFONT:
      w->font = reinterpret_cast<HFONT>(wParam);
      return 0;
    case WM_GETFONT:
      return reinterpret_cast<LRESULT>(w->font);
    case WM_GETICON:
      // Any wParam other than ICON_SMALL picks the big-icon slot (index 1).
      return reinterpret_cast<LRESULT>(w->icons[wParam == ICON_SMALL ? 0 : 1]);
    case WM_SETICON: {
      int which = wParam == ICON_SMALL ? 0 : 1;
      HICON old = w->icons[which];
      w->icons[which] = reinterpret_cast<HICON>(lParam);
      // The previous icon handle is returned so the caller can dispose of it.
      return reinterpret_cast<LRESULT>(old);
    }
    case WM_CLOSE:
      DestroyWindow(hWnd);
      return 0;
    case WM_SYSCOMMAND:
      // The low four bits of wParam are masked off before the compare. Closing goes through
      // WM_CLOSE, so a window procedure can refuse it.
      if ((wParam & 0xFFF0) == SC_CLOSE) SendMessageW(hWnd, WM_CLOSE, 0, 0);
      return 0;
    case WM_NCHITTEST:
      // There is no non-client hit testing here: every point counts as client area.
      return HTCLIENT;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      // Pairing BeginPaint with EndPaint answers the paint request even when nothing is drawn.
      if (BeginPaint(hWnd, &ps)) EndPaint(hWnd, &ps);
      return 0;
    }
    case WM_ERASEBKGND: {
      // Returns 1 (erased) only when BackgroundBrush yields a brush. wParam carries the device
      // context.
      HBRUSH brush = BackgroundBrush(*w);
      if (!brush) return 0;
      RECT client;
      GetClientRect(hWnd, &client);
      FillRect(reinterpret_cast<HDC>(wParam), &client, brush);
      return 1;
    }
    case WM_SETCURSOR: {
      // The parent decides first; else the class cursor in the client area.
      if (w->parent && (GetWindowLongW(hWnd, GWL_STYLE) & WS_CHILD) && SendMessageW(w->parent, Msg, wParam, lParam))
        return TRUE;
      // Outside the client area the cursor is left as it is.
      if (LOWORD(lParam) != HTCLIENT) return FALSE;
      HCURSOR cursor = w->cls ? w->cls->wc.hCursor : nullptr;
      SetCursor(cursor ? cursor : LoadCursorW(nullptr, IDC_ARROW));
      return TRUE;
    }
    case WM_MOUSEWHEEL:
      // A child forwards the wheel to its parent, and that parent's default handling may forward
      // it again, up to the first window that is not a child.
      if (w->parent && (GetWindowLongW(hWnd, GWL_STYLE) & WS_CHILD))
        return SendMessageW(w->parent, Msg, wParam, lParam);
      return 0;
    case WM_HELP:
    case WM_CONTEXTMENU:
      // Unhandled requests travel up to the parent, as a dialog page expects.
      if (w->parent) return SendMessageW(w->parent, Msg, wParam, lParam);
      return 0;
  }
  return 0;
}
