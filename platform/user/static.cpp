// Static control: labels, icons, bitmaps and frames.
#include "internal.h"
#include "look.h"

namespace t65::user {
namespace {

// Per-control state from StateFor; image holds the icon or bitmap handle loaded from the template
// or given by STM_SETICON / STM_SETIMAGE.
struct StaticState {
  HANDLE image = nullptr;
  WORD imageResource = 0;  // the template named a resource for the image
};

DWORD Kind(HWND h) { return static_cast<DWORD>(GetWindowLongW(h, GWL_STYLE)) & SS_TYPEMASK; }

// Owner-draw, the solid rectangles and the frames return early, so only icons, bitmaps and text
// get the SS_SUNKEN edge drawn at the end.
void Paint(HWND h, StaticState* s) {
  Painter p(h);
  if (!p.dc) return;
  DWORD style = static_cast<DWORD>(GetWindowLongW(h, GWL_STYLE)), kind = style & SS_TYPEMASK;
  RECT r = p.client;
  switch (kind) {
    case SS_OWNERDRAW: {
      // Whole-item draw request with item id and item data 0, marked disabled when the control is.
      DRAWITEMSTRUCT dis{ODT_STATIC,
                         static_cast<UINT>(GetDlgCtrlID(h)),
                         0,
                         ODA_DRAWENTIRE,
                         p.enabled ? 0u : static_cast<UINT>(ODS_DISABLED),
                         h,
                         p.dc,
                         r,
                         0};
      // Without a parent nothing is drawn at all.
      if (HWND parent = GetParent(h)) SendMessageW(parent, WM_DRAWITEM, dis.CtlID, reinterpret_cast<LPARAM>(&dis));
      return;
    }
    case SS_BLACKRECT:
      Fill(p.dc, r, COLOR_WINDOWFRAME);
      return;
    case SS_GRAYRECT:
      Fill(p.dc, r, COLOR_BTNSHADOW);
      return;
    case SS_WHITERECT:
      Fill(p.dc, r, COLOR_WINDOW);
      return;
    case SS_BLACKFRAME:
      Frame(p.dc, r, GetSysColor(COLOR_WINDOWFRAME));
      return;
    case SS_GRAYFRAME:
      Frame(p.dc, r, GetSysColor(COLOR_BTNSHADOW));
      return;
    case SS_WHITEFRAME:
      Frame(p.dc, r, GetSysColor(COLOR_BTNHIGHLIGHT));
      return;
    // Two Edge calls, the second one pixel inside the first with the opposite flag, make the
    // etched line.
    case SS_ETCHEDFRAME: {
      Edge(p.dc, r, false);
      RECT inner = r;
      InflateRect(&inner, -1, -1);
      Edge(p.dc, inner, true);
      return;
    }
    case SS_ICON:
    case SS_BITMAP: {
      Fill(p.dc, r, COLOR_BTNFACE);
      // With no image only the background is filled.
      if (!s->image) break;
      if (kind == SS_ICON) {
        // SS_CENTERIMAGE centres in the client area: a 100-wide client and 32-wide icon give x =
        // 34; otherwise the image sits at the top-left corner.
        int x = (style & SS_CENTERIMAGE) ? (r.right - GetSystemMetrics(SM_CXICON)) / 2 : 0;
        int y = (style & SS_CENTERIMAGE) ? (r.bottom - GetSystemMetrics(SM_CYICON)) / 2 : 0;
        DrawIcon(p.dc, x, y, static_cast<HICON>(s->image));
      } else {
        BITMAP bm{};
        // If GetObjectW fails, bm stays zero and the blit copies nothing.
        GetObjectW(s->image, sizeof bm, &bm);
        HDC mem = CreateCompatibleDC(p.dc);
        HGDIOBJ old = SelectObject(mem, s->image);
        int x = (style & SS_CENTERIMAGE) ? (r.right - bm.bmWidth) / 2 : 0;
        int y = (style & SS_CENTERIMAGE) ? (r.bottom - bm.bmHeight) / 2 : 0;
        BitBlt(p.dc, x, y, bm.bmWidth, bm.bmHeight, mem, 0, 0, SRCCOPY);
        SelectObject(mem, old);
        DeleteDC(mem);
      }
      break;
    }
    default: {
      Fill(p.dc, r, COLOR_BTNFACE);
      // Only SS_CENTER, SS_RIGHT and SS_LEFT wrap words; every other text kind draws left-aligned
      // without wrapping.
      UINT format = kind == SS_CENTER  ? DT_CENTER | DT_WORDBREAK
                    : kind == SS_RIGHT ? DT_RIGHT | DT_WORDBREAK
                    : kind == SS_LEFT  ? DT_LEFT | DT_WORDBREAK
                                       : DT_LEFT;  // SS_SIMPLE, SS_LEFTNOWORDWRAP
      if (style & SS_NOPREFIX) format |= DT_NOPREFIX;
      // SS_CENTERIMAGE turns any text kind into one vertically centred line with no wrapping.
      if (style & SS_CENTERIMAGE) format = (format & ~DT_WORDBREAK) | DT_SINGLELINE | DT_VCENTER;
      Text(p.dc, WindowText(h), r, format, p.enabled ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT);
    }
  }
  if (style & SS_SUNKEN) Edge(p.dc, r, false);
}

}  // namespace

LRESULT CALLBACK StaticProc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam) {
  LRESULT answered;
  auto* s = StateFor<StaticState>(h, msg, wParam, lParam, &answered);
  // A null state means StateFor has already produced the result in answered.
  if (!s) return answered;
  switch (msg) {
    case WM_CREATE: {
      auto cs = reinterpret_cast<const CREATESTRUCTW*>(lParam);
      // An integer name is a resource id for the picture; a string name stays the window text.
      if (cs->lpszName && IS_INTRESOURCE(cs->lpszName)) {
        s->imageResource = static_cast<WORD>(reinterpret_cast<ULONG_PTR>(cs->lpszName));
        // The picture the template names, from the module that made the control
        // (the program's own when none was named).
        HINSTANCE inst = cs->hInstance ? cs->hInstance : GetModuleHandleW(nullptr);
        // Only SS_ICON and SS_BITMAP load the picture; other kinds just record the id.
        if (Kind(h) == SS_ICON) s->image = LoadIconW(inst, cs->lpszName);
        if (Kind(h) == SS_BITMAP) s->image = LoadBitmapW(inst, cs->lpszName);
      }
      return 0;
    }
    case STM_SETICON: {
      HANDLE old = s->image;
      s->image = reinterpret_cast<HANDLE>(wParam);
      // The previous handle is returned and dropped from the control, not destroyed.
      return reinterpret_cast<LRESULT>(old);
    }
    case STM_GETICON:
      return reinterpret_cast<LRESULT>(s->image);
    case STM_SETIMAGE: {
      // A bitmap is taken by any kind, an icon only by SS_ICON, other image types only when the
      // kind is not SS_ICON; a refused image returns 0 and keeps the current one.
      if ((wParam == IMAGE_ICON) != (Kind(h) == SS_ICON) && wParam != IMAGE_BITMAP) return 0;
      HANDLE old = s->image;
      s->image = reinterpret_cast<HANDLE>(lParam);
      return reinterpret_cast<LRESULT>(old);
    }
    case STM_GETIMAGE:
      return reinterpret_cast<LRESULT>(s->image);
    case WM_GETDLGCODE:
      return DLGC_STATIC;
    case WM_NCHITTEST:
      // Without SS_NOTIFY the mouse goes through to the window below.
      return (GetWindowLongW(h, GWL_STYLE) & SS_NOTIFY) ? HTCLIENT : HTTRANSPARENT;
    case WM_LBUTTONUP:
      // STN_CLICKED is sent on release of the button, not on press.
      if (GetWindowLongW(h, GWL_STYLE) & SS_NOTIFY) NotifyCommand(h, STN_CLICKED);
      return 0;
    case WM_PAINT:
      Paint(h, s);
      return 0;
    case WM_ERASEBKGND:
      // Nonzero makes BeginPaint report fErase as false; Paint fills the background itself for
      // every kind except the frames and owner-draw.
      return 1;  // frames leave what they surround
  }
  return DefWindowProcW(h, msg, wParam, lParam);
}

}  // namespace t65::user
