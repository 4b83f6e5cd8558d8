// Static control: labels, icons, bitmaps and frames.
#include "internal.h"

namespace t65::user {
namespace {

struct StaticState {
  HANDLE image = nullptr;
  WORD imageResource = 0;  // the template named a resource for the image
};

DWORD Kind(HWND h) { return static_cast<DWORD>(GetWindowLongW(h, GWL_STYLE)) & SS_TYPEMASK; }

}  // namespace

LRESULT CALLBACK StaticProc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam) {
  LRESULT answered;
  auto* s = StateFor<StaticState>(h, msg, wParam, lParam, &answered);
  if (!s) return answered;
  switch (msg) {
    case WM_CREATE: {
      auto cs = reinterpret_cast<const CREATESTRUCTW*>(lParam);
      if (cs->lpszName && IS_INTRESOURCE(cs->lpszName))
        s->imageResource = static_cast<WORD>(reinterpret_cast<ULONG_PTR>(cs->lpszName));
      return 0;
    }
    case STM_SETICON: {
      HANDLE old = s->image;
      s->image = reinterpret_cast<HANDLE>(wParam);
      return reinterpret_cast<LRESULT>(old);
    }
    case STM_GETICON:
      return reinterpret_cast<LRESULT>(s->image);
    case STM_SETIMAGE: {
      if ((wParam == IMAGE_ICON) != (Kind(h) == SS_ICON) && wParam != IMAGE_BITMAP) return 0;
      HANDLE old = s->image;
      s->image = reinterpret_cast<HANDLE>(lParam);
      return reinterpret_cast<LRESULT>(old);
    }
    case STM_GETIMAGE:
      return reinterpret_cast<LRESULT>(s->image);
    case WM_NCHITTEST:
      // Without SS_NOTIFY the mouse goes through to the window below.
      return (GetWindowLongW(h, GWL_STYLE) & SS_NOTIFY) ? HTCLIENT : HTTRANSPARENT;
    case WM_LBUTTONUP:
      if (GetWindowLongW(h, GWL_STYLE) & SS_NOTIFY) NotifyCommand(h, STN_CLICKED);
      return 0;
  }
  return DefWindowProcW(h, msg, wParam, lParam);
}

}  // namespace t65::user
