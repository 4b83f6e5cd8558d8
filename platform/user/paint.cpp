// Painting: update regions, WM_PAINT and WM_ERASEBKGND, window DCs over the
// backing store of each top-level window.
#include <algorithm>
#include <map>
#include <mutex>

#include "desktop.h"
#include "internal.h"
#include "win/commctrl.h"
#include "win/wingdi.h"

namespace t65::user {
namespace {

struct Store {
  HBITMAP bitmap = nullptr;
  LONG width = 0, height = 0;
};

std::mutex g_lock;  // stores and window DCs
std::map<HWND, Store>& Stores() {
  static auto* stores = new std::map<HWND, Store>;
  return *stores;
}
std::map<HDC, HWND>& WindowDCs() {
  static auto* dcs = new std::map<HDC, HWND>;
  return *dcs;
}

bool Empty(const RECT& r) { return r.left >= r.right || r.top >= r.bottom; }
RECT Intersection(const RECT& a, const RECT& b) {
  return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
}
RECT Union(const RECT& a, const RECT& b) {
  if (Empty(a)) return b;
  if (Empty(b)) return a;
  return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right), std::max(a.bottom, b.bottom)};
}
RECT ClientOf(const Window& w) { return {0, 0, w.rect.right - w.rect.left, w.rect.bottom - w.rect.top}; }

// With the table lock held: the top-level window of w, the position of w's
// client origin in it, and the part of w's client area its ancestors let
// show (in w's client coordinates).
std::shared_ptr<Window> Placement(std::shared_ptr<Window> w, POINT* origin, RECT* visible) {
  *origin = {0, 0};
  *visible = ClientOf(*w);
  bool shown = true;
  while (w->parent) {
    if (!(w->style & WS_VISIBLE)) shown = false;
    origin->x += w->rect.left;
    origin->y += w->rect.top;
    auto p = Find(w->parent);
    if (!p) break;
    RECT area = ClientOf(*p);
    OffsetRect(&area, -origin->x, -origin->y);
    *visible = Intersection(*visible, area);
    w = p;
  }
  if (!shown) *visible = RECT{0, 0, 0, 0};
  return w;
}

void AddUpdate(const std::shared_ptr<Window>& w, RECT r, bool erase) {
  r = Intersection(r, ClientOf(*w));
  if (Empty(r)) return;
  w->update = Union(w->update, r);
  w->erase = w->erase || erase;
}

// With the table lock held: r (in w's client coordinates) and the children it covers.
void InvalidateTree(const std::shared_ptr<Window>& w, const RECT& r, bool erase) {
  AddUpdate(w, r, erase);
  for (HWND c : w->children) {
    auto child = Find(c);
    if (!child || !(child->style & WS_VISIBLE)) continue;
    RECT in = Intersection(r, child->rect);
    if (Empty(in)) continue;
    OffsetRect(&in, -child->rect.left, -child->rect.top);
    InvalidateTree(child, in, erase);
  }
}

// The update region of a window and whether erasing is due; with `take` the
// window is valid afterwards. False when there is no such window.
bool ReadUpdate(HWND hwnd, RECT* r, bool* erase, bool take) {
  std::lock_guard guard(TableLock());
  auto w = FindOrFail(hwnd);
  if (!w) return false;
  *r = w->update;
  *erase = w->erase;
  if (take) {
    w->update = RECT{};
    w->erase = false;
  }
  return true;
}

// With the table lock held: the first window of the tree, parents first, that is due.
HWND FirstDue(const std::shared_ptr<Window>& w, bool rootVisibleOnly) {
  if (!(w->style & WS_VISIBLE) && (w->parent || rootVisibleOnly)) return nullptr;
  if (!Empty(w->update)) return w->hwnd;
  for (auto it = w->children.rbegin(); it != w->children.rend(); ++it)
    if (auto child = Find(*it))
      if (HWND due = FirstDue(child, rootVisibleOnly)) return due;
  return nullptr;
}

HBITMAP StoreFor(HWND root, LONG width, LONG height) {
  width = std::max<LONG>(width, 1);
  height = std::max<LONG>(height, 1);
  std::lock_guard guard(g_lock);
  Store& s = Stores()[root];
  if (s.bitmap && s.width == width && s.height == height) return s.bitmap;
  if (s.bitmap) DeleteObject(s.bitmap);  // DCs still drawing keep it until released
  HDC screen = CreateCompatibleDC(nullptr);
  HBITMAP colour = CreateBitmap(1, 1, 1, 32, nullptr);
  HGDIOBJ old = SelectObject(screen, colour);
  s.bitmap = CreateCompatibleBitmap(screen, width, height);
  SelectObject(screen, old);
  DeleteObject(colour);
  DeleteDC(screen);
  s.width = width;
  s.height = height;
  return s.bitmap;
}

// A DC of hwnd's client area, clipped to what shows of it and, when given, to
// clip (client coordinates).
HDC WindowDC(HWND hwnd, const RECT* clip) {
  HWND root;
  POINT origin;
  RECT visible;
  LONG width, height;
  {
    std::lock_guard guard(TableLock());
    auto w = FindOrFail(hwnd);
    if (!w) return nullptr;
    auto top = Placement(w, &origin, &visible);
    root = top->hwnd;
    width = top->rect.right - top->rect.left;
    height = top->rect.bottom - top->rect.top;
  }
  bool resized;
  {
    std::lock_guard guard(g_lock);
    auto it = Stores().find(root);
    resized = it != Stores().end() &&
              (it->second.width != std::max<LONG>(width, 1) || it->second.height != std::max<LONG>(height, 1));
  }
  HBITMAP store = StoreFor(root, width, height);
  // A new store holds nothing yet: the whole tree is due again.
  if (resized) InvalidateRect(root, nullptr, TRUE);
  HDC dc = CreateCompatibleDC(nullptr);
  if (!dc) return nullptr;
  SelectObject(dc, store);
  SetViewportOrgEx(dc, origin.x, origin.y, nullptr);
  IntersectClipRect(dc, visible.left, visible.top, visible.right, visible.bottom);
  if (clip) IntersectClipRect(dc, clip->left, clip->top, clip->right, clip->bottom);
  std::lock_guard guard(g_lock);
  WindowDCs()[dc] = hwnd;
  return dc;
}

void PaintNow(HWND hwnd) {
  bool due;
  {
    std::lock_guard guard(TableLock());
    auto w = Find(hwnd);
    due = w && !Empty(w->update);
  }
  if (!due) return;
  RECT before = UpdateOf(hwnd);
  SendMessageW(hwnd, WM_PAINT, 0, 0);
  PaintDispatched(hwnd, before);
}

// Children paint from the bottom of the z-order up: the last made first, so
// that a group box made after the controls it frames stays beneath them.
void PaintChildren(HWND hwnd) {
  std::vector<HWND> children = Children(hwnd);
  for (auto it = children.rbegin(); it != children.rend(); ++it) {
    HWND c = *it;
    if (!(GetWindowLongW(c, GWL_STYLE) & WS_VISIBLE)) continue;
    PaintNow(c);
    PaintChildren(c);
  }
}

}  // namespace

HBRUSH BackgroundBrush(const Window& w) {
  HBRUSH b = w.cls ? w.cls->wc.hbrBackground : nullptr;
  auto n = reinterpret_cast<ULONG_PTR>(b);
  if (n && n <= COLOR_INFOBK + 1) return GetSysColorBrush(static_cast<int>(n - 1));
  if (!b && w.dialog) return GetSysColorBrush(COLOR_BTNFACE);
  return b;
}

bool PaintDue(HWND filter, MSG* msg) {
  DWORD me = GetCurrentThreadId();
  std::lock_guard guard(TableLock());
  for (HWND top : TopLevelWindows()) {
    auto w = Find(top);
    if (!w || w->thread != me) continue;
    HWND due = FirstDue(w, true);
    if (!due) continue;
    if (filter && filter != due && !IsChild(filter, due)) continue;
    *msg = MSG{due, WM_PAINT, 0, 0, GetTickCount(), {0, 0}};
    return true;
  }
  return false;
}

RECT UpdateOf(HWND hwnd) {
  std::lock_guard guard(TableLock());
  auto w = Find(hwnd);
  return w ? w->update : RECT{};
}

void PaintDispatched(HWND hwnd, const RECT& before) {
  std::lock_guard guard(TableLock());
  auto w = Find(hwnd);
  if (w && EqualRect(&w->update, &before)) {
    w->update = RECT{};
    w->erase = false;
  }
}

void InvalidateUnder(HWND hwnd) {
  std::lock_guard guard(TableLock());
  auto w = Find(hwnd);
  if (!w || !w->parent) return;
  if (auto p = Find(w->parent)) InvalidateTree(p, w->rect, true);
}

void NoteControlMessage(HWND hwnd, UINT msg) {
  bool looks = false;
  switch (msg) {
    case WM_SETTEXT:
    case WM_ENABLE:
    case WM_SETFONT:
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
    case WM_CHAR:
    case WM_KEYDOWN:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_SETICON:
      looks = true;
      break;
    default:
      // Setters of the standard and common controls (their getters are harmless).
      looks = (msg >= BM_SETCHECK && msg <= BM_SETIMAGE && msg != BM_GETSTATE && msg != BM_GETIMAGE) ||
              (msg >= EM_SETSEL && msg <= EM_GETLIMITTEXT) || msg == STM_SETICON || msg == STM_SETIMAGE ||
              (msg >= CB_ADDSTRING && msg <= CB_FINDSTRINGEXACT) || (msg >= WM_USER && msg < WM_USER + 0x80) ||
              (msg >= LVM_FIRST && msg < LVM_FIRST + 0x100) || (msg >= TCM_FIRST && msg < TCM_FIRST + 0x80);
  }
  if (!looks) return;
  std::lock_guard guard(TableLock());
  auto w = Find(hwnd);
  if (!w || !w->parent || !w->cls || !w->cls->system || w->dialog) return;
  InvalidateTree(w, ClientOf(*w), true);
}

void DropBackingStore(HWND hwnd) {
  std::lock_guard guard(g_lock);
  auto it = Stores().find(hwnd);
  if (it == Stores().end()) return;
  DeleteObject(it->second.bitmap);
  Stores().erase(it);
}

HBITMAP BackingStore(HWND root) {
  std::lock_guard guard(g_lock);
  auto it = Stores().find(root);
  return it == Stores().end() ? nullptr : it->second.bitmap;
}

void RepaintTree(HWND root) {
  {
    std::lock_guard guard(TableLock());
    auto w = Find(root);
    if (!w) return;
    InvalidateTree(w, ClientOf(*w), true);
  }
  // A store of the right size exists before anything paints.
  if (HDC dc = GetDC(root)) ReleaseDC(root, dc);
  PaintNow(root);
  PaintChildren(root);
}

}  // namespace t65::user

using namespace t65::user;

BOOL InvalidateRect(HWND hWnd, const RECT* lpRect, BOOL bErase) {
  if (!hWnd) return TRUE;  // the whole screen: nothing of ours to repaint
  std::lock_guard guard(TableLock());
  auto w = FindOrFail(hWnd);
  if (!w) return FALSE;
  InvalidateTree(w, lpRect ? *lpRect : ClientOf(*w), bErase != FALSE);
  return TRUE;
}

BOOL ValidateRect(HWND hWnd, const RECT* lpRect) {
  std::lock_guard guard(TableLock());
  auto w = FindOrFail(hWnd);
  if (!w) return FALSE;
  // The region is one rectangle: validating part of it keeps all of it
  // unless the part covers it.
  RECT cover = lpRect ? *lpRect : ClientOf(*w);
  RECT both = Intersection(cover, w->update);
  if (!lpRect || (Empty(w->update) || EqualRect(&both, &w->update))) {
    w->update = RECT{};
    w->erase = false;
  }
  return TRUE;
}

BOOL GetUpdateRect(HWND hWnd, LPRECT lpRect, BOOL bErase) {
  bool erase;
  RECT r;
  if (!ReadUpdate(hWnd, &r, &erase, false)) return FALSE;
  if (lpRect) *lpRect = Empty(r) ? RECT{} : r;
  if (bErase && erase && !Empty(r)) {
    HDC dc = WindowDC(hWnd, &r);
    if (dc && SendMessageW(hWnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0)) {
      std::lock_guard guard(TableLock());
      if (auto w = Find(hWnd)) w->erase = false;
    }
    if (dc) ReleaseDC(hWnd, dc);
  }
  return !Empty(r);
}

BOOL UpdateWindow(HWND hWnd) {
  if (!FindOrFail(hWnd)) return FALSE;
  if (!IsWindowVisible(hWnd)) return TRUE;
  PaintNow(hWnd);
  PaintChildren(hWnd);
  return TRUE;
}

HDC BeginPaint(HWND hWnd, LPPAINTSTRUCT lpPaint) {
  if (!lpPaint) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  RECT r;
  bool erase;
  if (!ReadUpdate(hWnd, &r, &erase, true)) return nullptr;
  *lpPaint = PAINTSTRUCT{};
  HDC dc = WindowDC(hWnd, &r);
  if (!dc) return nullptr;
  lpPaint->hdc = dc;
  lpPaint->rcPaint = Empty(r) ? RECT{} : r;
  if (erase && !Empty(r)) lpPaint->fErase = SendMessageW(hWnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0) == 0;
  return dc;
}

BOOL EndPaint(HWND hWnd, const PAINTSTRUCT* lpPaint) {
  if (!lpPaint) return FALSE;
  return ReleaseDC(hWnd, lpPaint->hdc) != 0;
}

HDC GetDC(HWND hWnd) {
  if (!hWnd) {
    // The screen: a colour surface of one pixel, so compatible bitmaps have colour.
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP one = CreateBitmap(1, 1, 1, 32, nullptr);
    SelectObject(dc, one);
    DeleteObject(one);  // goes with the DC
    std::lock_guard guard(g_lock);
    WindowDCs()[dc] = nullptr;
    return dc;
  }
  return WindowDC(hWnd, nullptr);
}

int ReleaseDC(HWND, HDC hDC) {
  HWND hwnd;
  {
    std::lock_guard guard(g_lock);
    auto it = WindowDCs().find(hDC);
    if (it == WindowDCs().end()) return 0;
    hwnd = it->second;
    WindowDCs().erase(it);
  }
  if (hwnd) DesktopPainted(GetAncestor(hwnd, GA_ROOT));
  return DeleteDC(hDC);
}

HWND WindowFromDC(HDC hDC) {
  std::lock_guard guard(g_lock);
  auto it = WindowDCs().find(hDC);
  return it == WindowDCs().end() ? nullptr : it->second;
}
