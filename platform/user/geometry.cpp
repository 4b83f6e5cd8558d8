// Geometry in pixels: window rectangles, client areas and coordinate mapping.
// Headless windows have no frame, so the client area is the whole window.
#include "desktop.h"
#include "internal.h"

using namespace t65::user;

namespace {

// Screen position of the client origin of hwnd.
bool Origin(HWND hwnd, POINT* pt) {
  // Held for the whole walk, so the parent chain cannot change halfway.
  std::lock_guard guard(TableLock());
  *pt = POINT{0, 0};
  // Null and the desktop both have their origin at (0, 0).
  if (hwnd == nullptr || hwnd == GetDesktopWindow()) return true;
  auto w = Find(hwnd);
  if (!w) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return false;
  }
  // Adds the position of the window and of each ancestor; a child at (10, 5) in a top-level window
  // at (100, 50) has its origin at (110, 55).
  while (w) {
    pt->x += w->rect.left;
    pt->y += w->rect.top;
    w = w->parent ? Find(w->parent) : nullptr;
  }
  return true;
}

}  // namespace

BOOL GetWindowRect(HWND hWnd, LPRECT lpRect) {
  if (!lpRect) return FALSE;
  if (hWnd == GetDesktopWindow()) {
    *lpRect = RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    return TRUE;
  }
  std::lock_guard guard(TableLock());
  auto w = FindOrFail(hWnd);
  if (!w) return FALSE;
  POINT o;
  // Offsets the window's rectangle by its parent's client origin; a top-level window has a null
  // parent and so an offset of (0, 0).
  Origin(w->parent, &o);
  *lpRect = RECT{w->rect.left + o.x, w->rect.top + o.y, w->rect.right + o.x, w->rect.bottom + o.y};
  return TRUE;
}

BOOL GetClientRect(HWND hWnd, LPRECT lpRect) {
  if (!lpRect) return FALSE;
  if (hWnd == GetDesktopWindow()) return GetWindowRect(hWnd, lpRect);
  std::lock_guard guard(TableLock());
  auto w = FindOrFail(hWnd);
  if (!w) return FALSE;
  *lpRect = RECT{0, 0, w->rect.right - w->rect.left, w->rect.bottom - w->rect.top};
  return TRUE;
}

// The z-order argument is ignored; the rectangle is changed under the lock, and messages are sent
// only after it is released.
BOOL SetWindowPos(HWND hWnd, HWND, int X, int Y, int cx, int cy, UINT uFlags) {
  auto w = FindOrFail(hWnd);
  if (!w) return FALSE;
  bool moved = false, sized = false;
  RECT old = w->rect;
  {
    std::lock_guard guard(TableLock());
    RECT r = w->rect;
    if (!(uFlags & SWP_NOMOVE)) {
      // Moved and sized are true only when a value really differs, so repeating the current
      // position sends nothing.
      moved = X != r.left || Y != r.top;
      r = RECT{X, Y, X + (r.right - r.left), Y + (r.bottom - r.top)};
    }
    if (!(uFlags & SWP_NOSIZE)) {
      sized = cx != r.right - r.left || cy != r.bottom - r.top;
      // Negative sizes become zero.
      r.right = r.left + std::max(cx, 0);
      r.bottom = r.top + std::max(cy, 0);
    }
    w->rect = r;
  }
  if (moved || sized) {
    // The parent repaints the area the window used to cover, in the parent's coordinates.
    if (w->parent) InvalidateRect(w->parent, &old, TRUE);
    InvalidateUnder(hWnd);
    InvalidateRect(hWnd, nullptr, TRUE);
  }
  // MAKELONG keeps 16 bits of each coordinate.
  if (moved) SendMessageW(hWnd, WM_MOVE, 0, MAKELONG(w->rect.left, w->rect.top));
  // Only visible top-level windows are reported to DesktopWindowMoved.
  if (moved && !w->parent && (w->style & WS_VISIBLE)) DesktopWindowMoved(hWnd);
  if (sized) SendMessageW(hWnd, WM_SIZE, 0, MAKELONG(w->rect.right - w->rect.left, w->rect.bottom - w->rect.top));
  if (uFlags & SWP_SHOWWINDOW) ShowWindow(hWnd, SW_SHOWNA);
  // Showing comes before hiding, so with both flags the window ends up hidden.
  if (uFlags & SWP_HIDEWINDOW) ShowWindow(hWnd, SW_HIDE);
  return TRUE;
}

BOOL MoveWindow(HWND hWnd, int X, int Y, int nWidth, int nHeight, BOOL) {
  // The repaint flag is ignored; a real move or resize always invalidates.
  return SetWindowPos(hWnd, nullptr, X, Y, nWidth, nHeight, SWP_NOZORDER | SWP_NOACTIVATE);
}

BOOL ClientToScreen(HWND hWnd, LPPOINT lpPoint) {
  POINT o;
  // Fails for an unknown window, leaving the point unchanged.
  if (!lpPoint || !Origin(hWnd, &o)) return FALSE;
  lpPoint->x += o.x;
  lpPoint->y += o.y;
  return TRUE;
}

BOOL ScreenToClient(HWND hWnd, LPPOINT lpPoint) {
  POINT o;
  if (!lpPoint || !Origin(hWnd, &o)) return FALSE;
  lpPoint->x -= o.x;
  lpPoint->y -= o.y;
  return TRUE;
}

int MapWindowPoints(HWND hWndFrom, HWND hWndTo, LPPOINT lpPoints, UINT cPoints) {
  POINT from, to;
  if (!Origin(hWndFrom, &from) || !Origin(hWndTo, &to)) return 0;
  // From a window with origin (110, 55) to one at (100, 50), every point shifts by (10, 5).
  LONG dx = from.x - to.x, dy = from.y - to.y;
  for (UINT i = 0; i < cPoints; ++i) {
    lpPoints[i].x += dx;
    lpPoints[i].y += dy;
  }
  // Cleared so a caller can tell a zero offset from a failure, both of which can return 0.
  SetLastError(0);
  // Packs the offset as signed 16-bit values, dx low and dy high.
  return MAKELONG(static_cast<SHORT>(dx), static_cast<SHORT>(dy));
}

HWND ChildWindowFromPoint(HWND hWndParent, POINT Point) {
  RECT client;
  if (!GetClientRect(hWndParent, &client)) return nullptr;
  // The point is in the parent's client coordinates; outside the client area there is no window.
  if (Point.x < client.left || Point.y < client.top || Point.x >= client.right || Point.y >= client.bottom)
    return nullptr;
  std::lock_guard guard(TableLock());
  // Returns the first child in Children order whose rectangle holds the point; visibility is not
  // checked.
  for (HWND child : Children(hWndParent)) {
    auto w = Find(child);
    if (w && Point.x >= w->rect.left && Point.x < w->rect.right && Point.y >= w->rect.top && Point.y < w->rect.bottom)
      return child;
  }
  // A point on no child returns the parent itself.
  return hWndParent;
}
