// Focus, activation, mouse capture and the cursor clip rectangle. Focus and
// capture belong to the calling thread's input state.
#include <algorithm>
#include <iterator>

#include "internal.h"

using namespace t65::user;

namespace {

// Cursor state is process-wide, unlike focus and capture; g_cursorLock guards these four values.
std::mutex g_cursorLock;
bool g_clipped = false;
RECT g_clip{};
POINT g_cursor{0, 0};
HCURSOR g_current = nullptr;

// Resource ids LoadCursorW answers for a null instance; entry i pairs with g_cursorObjects[i].
const WORD kSystemCursors[] = {32512, 32513, 32514, 32515, 32642, 32643, 32644, 32645, 32646, 32648, 32649};
// One distinct object per system cursor stands for its handle.
int g_cursorObjects[std::size(kSystemCursors)];

}  // namespace

// Only an enabled window of the calling thread can take focus; null clears it. Focus is stored
// before WM_KILLFOCUS goes out, so the losing window already sees the new owner.
HWND SetFocus(HWND hWnd) {
  auto q = CurrentQueue();
  if (hWnd) {
    auto w = FindOrFail(hWnd);
    if (!w) return nullptr;
    if (w->thread != GetCurrentThreadId() || !IsWindowEnabled(hWnd)) return nullptr;
  }
  HWND old = q->focus;
  // The same window again sends nothing and returns its handle.
  if (old == hWnd) return old;
  q->focus = hWnd;
  if (old && IsWindow(old)) SendMessageW(old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(hWnd), 0);
  // The loser may have moved focus elsewhere while it was told.
  if (hWnd && q->focus == hWnd && IsWindow(hWnd)) SendMessageW(hWnd, WM_SETFOCUS, reinterpret_cast<WPARAM>(old), 0);
  return old;
}

HWND GetFocus() {
  HWND f = CurrentQueue()->focus;
  // The stored handle may name a window destroyed since; that reads as no focus.
  return IsWindow(f) ? f : nullptr;
}

// The first visible top-level window of this thread in activation order, most recent first;
// GetForegroundWindow is the same without the thread test.
HWND GetActiveWindow() {
  DWORD me = GetCurrentThreadId();
  for (HWND h : TopLevelWindows()) {
    auto w = Find(h);
    if (w && w->thread == me && (w->style & WS_VISIBLE)) return h;
  }
  return nullptr;
}

HWND SetActiveWindow(HWND hWnd) {
  HWND old = GetActiveWindow();
  if (!FindOrFail(hWnd)) return nullptr;
  // Activation goes to the root window even when hWnd is a child.
  ActivateTopLevel(GetAncestor(hWnd, GA_ROOT), true);
  return old;
}

HWND GetForegroundWindow() {
  for (HWND h : TopLevelWindows()) {
    auto w = Find(h);
    if (w && (w->style & WS_VISIBLE)) return h;
  }
  return nullptr;
}

// TRUE when something was active before or hWnd is a window.
BOOL SetForegroundWindow(HWND hWnd) { return SetActiveWindow(hWnd) != nullptr || IsWindow(hWnd); }

BOOL BringWindowToTop(HWND hWnd) { return SetForegroundWindow(hWnd); }

// Nothing flashes; the result only tells whether hWnd is active.
BOOL FlashWindow(HWND hWnd, BOOL) { return hWnd == GetActiveWindow(); }

BOOL AttachThreadInput(DWORD, DWORD, BOOL) { return TRUE; }

// The previous holder gets WM_CAPTURECHANGED with the new window in lParam; taking capture twice
// for one window sends nothing.
HWND SetCapture(HWND hWnd) {
  auto q = CurrentQueue();
  HWND old = q->capture;
  if (!FindOrFail(hWnd)) return nullptr;
  q->capture = hWnd;
  if (old && old != hWnd && IsWindow(old)) SendMessageW(old, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(hWnd));
  return old;
}

BOOL ReleaseCapture() {
  auto q = CurrentQueue();
  HWND old = q->capture;
  // Cleared before the message, so the old holder's handler already sees no capture.
  q->capture = nullptr;
  if (old && IsWindow(old)) SendMessageW(old, WM_CAPTURECHANGED, 0, 0);
  return TRUE;
}

HWND GetCapture() {
  HWND c = CurrentQueue()->capture;
  return IsWindow(c) ? c : nullptr;
}

HCURSOR LoadCursorW(HINSTANCE hInstance, LPCWSTR lpCursorName) {
  if (!hInstance && IS_INTRESOURCE(lpCursorName)) {
    auto id = static_cast<WORD>(reinterpret_cast<ULONG_PTR>(lpCursorName));
    for (size_t i = 0; i < std::size(kSystemCursors); ++i)
      if (kSystemCursors[i] == id) return reinterpret_cast<HCURSOR>(&g_cursorObjects[i]);
  }
  SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
  return nullptr;
}

HCURSOR SetCursor(HCURSOR hCursor) {
  std::lock_guard guard(g_cursorLock);
  // Only recorded; nothing is drawn.
  HCURSOR old = g_current;
  g_current = hCursor;
  return old;
}

HCURSOR GetCursor() {
  std::lock_guard guard(g_cursorLock);
  return g_current;
}

BOOL ClipCursor(const RECT* lpRect) {
  std::lock_guard guard(g_cursorLock);
  // Null removes the clip; setting one does not move the stored position into it.
  g_clipped = lpRect != nullptr;
  if (lpRect) g_clip = *lpRect;
  return TRUE;
}

BOOL GetClipCursor(LPRECT lpRect) {
  if (!lpRect) return FALSE;
  std::lock_guard guard(g_cursorLock);
  *lpRect = g_clipped ? g_clip : RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  return TRUE;
}

BOOL SetCursorPos(int X, int Y) {
  std::lock_guard guard(g_cursorLock);
  if (g_clipped) {
    // The clip rectangle is half-open, like every rectangle.
    X = std::clamp<int>(X, g_clip.left, std::max<int>(g_clip.left, g_clip.right - 1));
    // Clip {10, 10, 20, 20}: X 25 becomes 19, X 3 becomes 10; an empty clip pins to left and top.
    Y = std::clamp<int>(Y, g_clip.top, std::max<int>(g_clip.top, g_clip.bottom - 1));
  }
  g_cursor = POINT{X, Y};
  return TRUE;
}

BOOL GetCursorPos(LPPOINT lpPoint) {
  if (!lpPoint) return FALSE;
  std::lock_guard guard(g_cursorLock);
  *lpPoint = g_cursor;
  return TRUE;
}
