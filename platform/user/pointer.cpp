// Pointer input at a point of the screen, delivered as the desktop delivers
// it: the cursor kept inside the ClipCursor rectangle, the window under the
// point found by hit testing (hidden and disabled windows and those that
// answer HTTRANSPARENT let it through), the mouse capture taking everything,
// WM_SETCURSOR before each message of an uncaptured pointer.
#include "internal.h"

namespace t65::user {

namespace {

bool g_leftDown = false;  // the left button, between a press and its release

bool Shows(HWND h, POINT screen) {
  if (!(GetWindowLongW(h, GWL_STYLE) & WS_VISIBLE) || !IsWindowEnabled(h)) return false;
  RECT r;
  return GetWindowRect(h, &r) && screen.x >= r.left && screen.x < r.right && screen.y >= r.top && screen.y < r.bottom;
}

// The deepest window among `parent`'s descendants under the point that takes
// it, top of the z-order first; null when none does.
HWND Under(HWND parent, POINT screen, LRESULT* hit) {
  std::vector<HWND> children;
  {
    std::lock_guard guard(TableLock());
    children = Children(parent);
  }
  for (HWND child : children) {
    if (!Shows(child, screen)) continue;
    if (HWND deeper = Under(child, screen, hit)) return deeper;
    LRESULT h = SendMessageW(child, WM_NCHITTEST, 0, MAKELPARAM(screen.x, screen.y));
    if (h == HTTRANSPARENT) continue;
    *hit = h;
    return child;
  }
  return nullptr;
}

}  // namespace

bool DeliverPointer(HWND root, PointerAction action, POINT screen, int wheelDelta) {
  if (!IsWindow(root)) return false;
  SetCursorPos(screen.x, screen.y);
  GetCursorPos(&screen);  // where the clip rectangle let it go
  LRESULT hit = HTCLIENT;
  HWND under = Under(root, screen, &hit);
  if (!under) {
    under = root;
    hit = SendMessageW(root, WM_NCHITTEST, 0, MAKELPARAM(screen.x, screen.y));
  }
  if (action == PointerAction::Press) g_leftDown = true;
  if (action == PointerAction::Release) g_leftDown = false;
  const WPARAM keys = g_leftDown ? MK_LBUTTON : 0;
  if (action == PointerAction::Wheel) {
    HWND focus = GetFocus();
    SendMessageW(focus ? focus : under, WM_MOUSEWHEEL, MAKEWPARAM(keys, static_cast<WORD>(wheelDelta)),
                 MAKELPARAM(screen.x, screen.y));
    return true;
  }
  const UINT msg = action == PointerAction::Press     ? WM_LBUTTONDOWN
                   : action == PointerAction::Release ? WM_LBUTTONUP
                                                      : WM_MOUSEMOVE;
  HWND target = GetCapture();
  if (!target) {
    target = under;
    SendMessageW(target, WM_SETCURSOR, reinterpret_cast<WPARAM>(target), MAKELPARAM(hit, msg));
    if (hit != HTCLIENT) return true;  // the frame: no client message
  }
  POINT client = screen;
  ScreenToClient(target, &client);
  SendMessageW(target, msg, keys, MAKELPARAM(client.x, client.y));
  return true;
}

}  // namespace t65::user
