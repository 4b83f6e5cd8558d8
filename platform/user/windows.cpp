// The window table: creation, destruction, the tree, texts, styles and the
// window longs.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <unordered_map>

#include "desktop.h"
#include "internal.h"

namespace t65::user {
namespace {

// All windows by handle, plus the top-level windows in activation order. Every read or change of
// the table is made while TableLock is held.
struct WindowTable {
  std::unordered_map<HWND, std::shared_ptr<Window>> windows;
  std::vector<HWND> topLevel;  // most recently activated first
  // Handles are handed out from here upward in steps of 4 and are never reused, so a stale handle
  // cannot name a newer window.
  ULONG_PTR next = 0x10010;
};

WindowTable& Table() {
  static WindowTable table;
  return table;
}

// Stands for the desktop: passed as a parent it makes a top-level window, and GetAncestor with
// GA_PARENT and SetParent return it for top-level windows.
const HWND kDesktop = reinterpret_cast<HWND>(static_cast<ULONG_PTR>(0x10004));
const int kScreenWidth = 1280;
const int kScreenHeight = 1024;

}  // namespace

// Recursive, because locked functions call others that lock again, such as IsChild calling Find or
// SetWindowLongPtrW calling GetWindowLongPtrW.
std::recursive_mutex& TableLock() {
  static std::recursive_mutex lock;
  return lock;
}

std::shared_ptr<Window> Find(HWND hwnd) {
  std::lock_guard guard(TableLock());
  auto& t = Table();
  auto it = t.windows.find(hwnd);
  return it == t.windows.end() ? nullptr : it->second;
}

std::shared_ptr<Window> FindOrFail(HWND hwnd) {
  auto w = Find(hwnd);
  if (!w) SetLastError(ERROR_INVALID_WINDOW_HANDLE);
  return w;
}

std::vector<HWND> Children(HWND hwnd) {
  std::lock_guard guard(TableLock());
  auto w = Find(hwnd);
  return w ? w->children : std::vector<HWND>{};
}

std::vector<HWND> TopLevelWindows() {
  std::lock_guard guard(TableLock());
  return Table().topLevel;
}

// Moves a top-level window to the front when activated, or to the back otherwise. A handle that is
// not in the list, such as a child's, is ignored.
void ActivateTopLevel(HWND hwnd, bool active) {
  std::lock_guard guard(TableLock());
  auto& list = Table().topLevel;
  auto it = std::find(list.begin(), list.end(), hwnd);
  if (it == list.end()) return;
  list.erase(it);
  if (active)
    list.insert(list.begin(), hwnd);
  else
    list.push_back(hwnd);
}

// Every window procedure call goes through here. A null procedure yields 0, an exception is logged
// and becomes 0, and NoteControlMessage runs only after a procedure that returned.
LRESULT CallProc(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (!proc) return 0;
  try {
    LRESULT r = proc(hwnd, msg, wParam, lParam);
    NoteControlMessage(hwnd, msg);
    return r;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "window procedure failed on message 0x%x: %s\n", msg, e.what());
  } catch (...) {
    std::fprintf(stderr, "window procedure failed on message 0x%x\n", msg);
  }
  return 0;
}

std::u16string WindowText(HWND hwnd) {
  std::lock_guard guard(TableLock());
  auto w = Find(hwnd);
  return w ? w->text : std::u16string();
}

// Copies at most cchMax - 1 characters and always terminates: "hello" with cchMax 3 writes "he"
// and returns 2. No buffer or a non-positive size writes nothing.
int CopyText(std::u16string_view text, LPWSTR buffer, int cchMax) {
  if (!buffer || cchMax <= 0) return 0;
  int n = std::min<int>(static_cast<int>(text.size()), cchMax - 1);
  std::copy_n(text.data(), n, buffer);
  buffer[n] = 0;
  return n;
}

// Lower-cases ASCII A-Z and the Latin-1 capitals U+00C0 to U+00DE by adding 32, skipping the
// multiplication sign U+00D7. All other characters compare as they are.
static char16_t Fold(char16_t c) {
  if ((c >= u'A' && c <= u'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7)) return c + 32;
  return c;
}

// Compares folded characters in order. When one string is a prefix of the other, the shorter sorts
// first, so "ab" against "ABC" gives -1.
int CompareNoCase(std::u16string_view a, std::u16string_view b) {
  size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    char16_t x = Fold(a[i]), y = Fold(b[i]);
    if (x != y) return x < y ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

bool StartsWithNoCase(std::u16string_view text, std::u16string_view prefix) {
  return text.size() >= prefix.size() && CompareNoCase(text.substr(0, prefix.size()), prefix) == 0;
}

void NotifyCommand(HWND ctl, WORD code) {
  HWND parent = GetParent(ctl);
  if (parent) SendMessageW(parent, WM_COMMAND, MAKELONG(GetDlgCtrlID(ctl), code), reinterpret_cast<LPARAM>(ctl));
}

// Fills in the sender and its control id, then sends WM_NOTIFY with that id as wParam. Without a
// parent nothing is sent and 0 is returned.
LRESULT NotifyParent(HWND ctl, NMHDR* hdr) {
  HWND parent = GetParent(ctl);
  hdr->hwndFrom = ctl;
  hdr->idFrom = static_cast<UINT_PTR>(GetDlgCtrlID(ctl));
  return parent ? SendMessageW(parent, WM_NOTIFY, hdr->idFrom, reinterpret_cast<LPARAM>(hdr)) : 0;
}

// Creates a window; `prepare` runs before the first message so that dialogs
// have their state in place when WM_NCCREATE arrives.
HWND CreateWindowInternal(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x, int y, int cx,
                          int cy, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param,
                          const std::function<void(Window&)>& prepare) {
  auto cls = FindClass(className);
  if (!cls) {
    SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
    return nullptr;
  }
  if (parent == kDesktop) parent = nullptr;
  if (parent && !IsWindow(parent)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  if ((style & WS_CHILD) && !parent) {
    SetLastError(ERROR_TLW_WITH_WSCHILD);
    return nullptr;
  }
  // A default position or size resets both values of its pair: CW_USEDEFAULT in x alone places the
  // window at 0,0 whatever y was.
  if (x == CW_USEDEFAULT) x = y = 0;
  if (cx == CW_USEDEFAULT) cx = cy = 0;

  auto w = std::make_shared<Window>();
  w->cls = cls;
  w->proc = cls->wc.lpfnWndProc;
  w->style = style;
  w->exStyle = exStyle;
  w->rect = RECT{x, y, x + std::max(cx, 0), y + std::max(cy, 0)};
  w->thread = GetCurrentThreadId();
  w->instance = instance;
  w->extra.assign(static_cast<size_t>(cls->wc.cbWndExtra), 0);
  // For a child, the menu argument is its control id. A top-level window created with a parent is
  // owned by that parent's root instead.
  if (style & WS_CHILD) {
    w->parent = parent;
    w->id = reinterpret_cast<UINT_PTR>(menu);
  } else if (parent) {
    w->owner = GetAncestor(parent, GA_ROOT);
  }
  if (prepare) prepare(*w);
  HWND hwnd;
  {
    // The window enters the table before WM_NCCREATE. Its procedure can therefore already use the
    // handle, and a refused creation can be undone through DestroyWindow.
    std::lock_guard guard(TableLock());
    auto& t = Table();
    hwnd = reinterpret_cast<HWND>(t.next);
    t.next += 4;
    w->hwnd = hwnd;
    t.windows[hwnd] = w;
    if (w->parent)
      Find(w->parent)->children.push_back(hwnd);
    else
      t.topLevel.push_back(hwnd);
  }
  CurrentQueue();  // the thread needs its queue for posted messages and timers

  CREATESTRUCTW cs{param,      instance,  menu,   parent, cy, cx, y, x, static_cast<LONG>(style),
                   windowName, className, exStyle};
  // A zero from WM_NCCREATE or a -1 from WM_CREATE refuses creation. The window, already in the
  // table, is destroyed with the usual messages, and the caller sees ERROR_INVALID_PARAMETER.
  if (!SendMessageW(hwnd, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs)) ||
      SendMessageW(hwnd, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
    DestroyWindow(hwnd);
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  // Only visible windows get WM_SHOWWINDOW here; a visible top-level window also moves to the
  // front of the activation order.
  if (style & WS_VISIBLE) {
    SendMessageW(hwnd, WM_SHOWWINDOW, TRUE, 0);
    if (!(style & WS_CHILD)) {
      ActivateTopLevel(hwnd, true);
      NoteWindowShown(hwnd);
    }
  }
  return hwnd;
}

// Sends WM_DESTROY to a window before its children and WM_NCDESTROY after them, then unlinks it.
// The destroying flag stops a second pass when a procedure destroys the same window while this one
// runs.
static void DestroyTree(HWND hwnd) {
  auto w = Find(hwnd);
  if (!w || w->destroying) return;
  w->destroying = true;
  SendMessageW(hwnd, WM_DESTROY, 0, 0);
  for (HWND child : Children(hwnd)) DestroyTree(child);
  RemoveTimersOf(hwnd);
  SendMessageW(hwnd, WM_NCDESTROY, 0, 0);
  // Table edits come last, under the lock; the local shared_ptr keeps the Window alive after its
  // entry is erased.
  std::lock_guard guard(TableLock());
  auto& t = Table();
  if (w->parent) {
    if (auto p = Find(w->parent)) std::erase(p->children, hwnd);
  }
  std::erase(t.topLevel, hwnd);
  t.windows.erase(hwnd);
}

}  // namespace t65::user

using namespace t65::user;

HWND CreateWindowExW(DWORD dwExStyle, LPCWSTR lpClassName, LPCWSTR lpWindowName, DWORD dwStyle, int X, int Y,
                     int nWidth, int nHeight, HWND hWndParent, HMENU hMenu, HINSTANCE hInstance, LPVOID lpParam) {
  try {
    return CreateWindowInternal(dwExStyle, lpClassName, lpWindowName, dwStyle, X, Y, nWidth, nHeight, hWndParent, hMenu,
                                hInstance, lpParam, nullptr);
  } catch (const std::bad_alloc&) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
}

BOOL DestroyWindow(HWND hWnd) {
  auto w = FindOrFail(hWnd);
  if (!w) return FALSE;
  // Only the thread that created a window may destroy it; a second call made during destruction
  // succeeds without doing anything.
  if (w->thread != GetCurrentThreadId()) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  if (w->destroying) return TRUE;
  // Owned pop-ups go first, then focus leaves the tree while its windows
  // still exist, so that an edit losing focus can still report it.
  for (HWND top : TopLevelWindows()) {
    auto t = Find(top);
    // The loop works on a copy of the top-level list, so the nested destruction may remove entries
    // while it continues.
    if (t && t->owner == hWnd) DestroyWindow(top);
  }
  HWND focus = GetFocus();
  // Focus goes to the parent, or to nothing for a top-level window, whose parent field is null.
  if (focus && (focus == hWnd || IsChild(hWnd, focus))) SetFocus(w->parent);
  HWND capture = GetCapture();
  if (capture && (capture == hWnd || IsChild(hWnd, capture))) ReleaseCapture();
  // A shown top-level window is hidden and sent to the back of the activation order before its
  // tree goes.
  bool wasShownTopLevel = !w->parent && (w->style & WS_VISIBLE);
  if (wasShownTopLevel) {
    w->style &= ~WS_VISIBLE;
    ActivateTopLevel(hWnd, false);
  }
  // A child's area is marked for repaint under it before the tree goes, as when it is hidden.
  if (w->parent) InvalidateUnder(hWnd);
  DestroyTree(hWnd);
  if (!w->parent) DropBackingStore(hWnd);
  NoteWindowGone(hWnd);
  return TRUE;
}

BOOL IsWindow(HWND hWnd) { return Find(hWnd) != nullptr; }

BOOL IsChild(HWND hWndParent, HWND hWnd) {
  std::lock_guard guard(TableLock());
  auto w = Find(hWnd);
  while (w && w->parent) {
    if (w->parent == hWndParent) return TRUE;
    w = Find(w->parent);
  }
  return FALSE;
}

HWND GetParent(HWND hWnd) {
  std::lock_guard guard(TableLock());
  auto w = FindOrFail(hWnd);
  if (!w) return nullptr;
  return w->parent ? w->parent : w->owner;
}

// Unlinks the window from its old sibling list and appends it last to the new one; the style,
// WS_CHILD included, is left as it is. Returns the desktop handle when the window had been
// top-level.
HWND SetParent(HWND hWndChild, HWND hWndNewParent) {
  std::lock_guard guard(TableLock());
  auto w = FindOrFail(hWndChild);
  if (!w) return nullptr;
  if (hWndNewParent == kDesktop) hWndNewParent = nullptr;
  auto p = hWndNewParent ? FindOrFail(hWndNewParent) : nullptr;
  if (hWndNewParent && !p) return nullptr;
  HWND old = w->parent;
  if (old) {
    if (auto o = Find(old)) std::erase(o->children, hWndChild);
  } else {
    std::erase(Table().topLevel, hWndChild);
  }
  w->parent = hWndNewParent;
  if (p)
    p->children.push_back(hWndChild);
  else
    Table().topLevel.push_back(hWndChild);
  return old ? old : kDesktop;
}

HWND GetDesktopWindow() { return kDesktop; }

HWND GetAncestor(HWND hwnd, UINT gaFlags) {
  std::lock_guard guard(TableLock());
  auto w = Find(hwnd);
  if (!w) return nullptr;
  // GA_PARENT answers the desktop for a top-level window. Any other flag walks up to the top-level
  // ancestor, which is the window itself when it has no parent.
  if (gaFlags == GA_PARENT) return w->parent ? w->parent : kDesktop;
  while (w->parent) w = Find(w->parent);
  return w->hwnd;
}

HWND GetWindow(HWND hWnd, UINT uCmd) {
  std::lock_guard guard(TableLock());
  auto w = FindOrFail(hWnd);
  if (!w) return nullptr;
  if (uCmd == GW_CHILD) return w->children.empty() ? nullptr : w->children.front();
  if (uCmd == GW_OWNER) return w->owner;
  // The siblings of a top-level window are the top-level list, so GW_HWNDFIRST and GW_HWNDNEXT
  // follow activation order.
  const std::vector<HWND>& siblings = w->parent ? Find(w->parent)->children : Table().topLevel;
  auto it = std::find(siblings.begin(), siblings.end(), hWnd);
  switch (uCmd) {
    case GW_HWNDFIRST:
      return siblings.front();
    case GW_HWNDLAST:
      return siblings.back();
    case GW_HWNDNEXT:
      // The last sibling has no next and the first has no previous; both give null without an
      // error.
      return (it == siblings.end() || it + 1 == siblings.end()) ? nullptr : *(it + 1);
    case GW_HWNDPREV:
      return (it == siblings.begin() || it == siblings.end()) ? nullptr : *(it - 1);
  }
  SetLastError(ERROR_INVALID_PARAMETER);
  return nullptr;
}

// Depth first: each child is passed before its own descendants, over snapshots of the child lists,
// skipping windows destroyed meanwhile. A FALSE from the callback ends the whole walk and makes
// every level return FALSE.
BOOL EnumChildWindows(HWND hWndParent, WNDENUMPROC lpEnumFunc, LPARAM lParam) {
  if (!lpEnumFunc) return FALSE;
  for (HWND child : Children(hWndParent)) {
    if (!IsWindow(child)) continue;
    if (!lpEnumFunc(child, lParam)) return FALSE;
    if (!EnumChildWindows(child, lpEnumFunc, lParam)) return FALSE;
  }
  return TRUE;
}

DWORD GetWindowThreadProcessId(HWND hWnd, LPDWORD lpdwProcessId) {
  auto w = FindOrFail(hWnd);
  if (!w) return 0;
  // All windows belong to the current process; the return value is the creating thread.
  if (lpdwProcessId) *lpdwProcessId = GetCurrentProcessId();
  return w->thread;
}

LONG_PTR GetWindowLongPtrW(HWND hWnd, int nIndex) {
  std::lock_guard guard(TableLock());
  auto w = FindOrFail(hWnd);
  if (!w) return 0;
  switch (nIndex) {
    case GWLP_WNDPROC:
      return reinterpret_cast<LONG_PTR>(w->proc);
    case GWLP_HINSTANCE:
      return reinterpret_cast<LONG_PTR>(w->instance);
    case GWLP_HWNDPARENT:
      return reinterpret_cast<LONG_PTR>(w->parent ? w->parent : w->owner);
    case GWLP_ID:
      return static_cast<LONG_PTR>(w->id);
    case GWL_STYLE:
      return static_cast<LONG>(w->style);
    case GWL_EXSTYLE:
      return static_cast<LONG>(w->exStyle);
    case GWLP_USERDATA:
      return w->userData;
  }
  // Other indexes are byte offsets into the class's cbWndExtra area, and the whole value must fit.
  // With 8 extra bytes and an 8-byte LONG_PTR, offset 0 is read and offset 4 fails with
  // ERROR_INVALID_INDEX.
  if (nIndex < 0 || static_cast<size_t>(nIndex) + sizeof(LONG_PTR) > w->extra.size()) {
    SetLastError(ERROR_INVALID_INDEX);
    return 0;
  }
  LONG_PTR v;
  std::memcpy(&v, w->extra.data() + nIndex, sizeof v);
  return v;
}

LONG_PTR SetWindowLongPtrW(HWND hWnd, int nIndex, LONG_PTR dwNewLong) {
  std::lock_guard guard(TableLock());
  auto w = FindOrFail(hWnd);
  if (!w) return 0;
  // The old value is read first, under the same recursive lock; for a bad extra offset, that read
  // has already set ERROR_INVALID_INDEX.
  LONG_PTR old = GetWindowLongPtrW(hWnd, nIndex);
  switch (nIndex) {
    case GWLP_WNDPROC:
      w->proc = reinterpret_cast<WNDPROC>(dwNewLong);
      return old;
    case GWLP_HINSTANCE:
      w->instance = reinterpret_cast<HINSTANCE>(dwNewLong);
      return old;
    case GWLP_HWNDPARENT:
      // Only a top-level window's owner can change; for a child the call just returns its parent.
      if (!w->parent) w->owner = reinterpret_cast<HWND>(dwNewLong);
      return old;
    case GWLP_ID:
      w->id = static_cast<UINT_PTR>(dwNewLong);
      return old;
    case GWL_STYLE:
      w->style = static_cast<DWORD>(dwNewLong);
      return old;
    case GWL_EXSTYLE:
      w->exStyle = static_cast<DWORD>(dwNewLong);
      return old;
    case GWLP_USERDATA:
      w->userData = dwNewLong;
      return old;
  }
  if (nIndex < 0 || static_cast<size_t>(nIndex) + sizeof(LONG_PTR) > w->extra.size()) {
    SetLastError(ERROR_INVALID_INDEX);
    return 0;
  }
  std::memcpy(w->extra.data() + nIndex, &dwNewLong, sizeof dwNewLong);
  return old;
}

LONG GetWindowLongW(HWND hWnd, int nIndex) { return static_cast<LONG>(GetWindowLongPtrW(hWnd, nIndex)); }
LONG SetWindowLongW(HWND hWnd, int nIndex, LONG dwNewLong) {
  return static_cast<LONG>(SetWindowLongPtrW(hWnd, nIndex, dwNewLong));
}

BOOL SetWindowTextW(HWND hWnd, LPCWSTR lpString) {
  if (!FindOrFail(hWnd)) return FALSE;
  return SendMessageW(hWnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(lpString ? lpString : u"")) != 0;
}

BOOL SetWindowTextA(HWND hWnd, LPCSTR lpString) {
  if (!FindOrFail(hWnd)) return FALSE;
  std::u16string text;
  if (lpString) {
    // The first call measures, counting the terminator. For "abc", n is 4, the buffer gets 4 units
    // and is cut back to 3. A failed conversion leaves an empty text.
    int n = MultiByteToWideChar(CP_ACP, 0, lpString, -1, nullptr, 0);
    text.resize(n > 0 ? n : 1);
    MultiByteToWideChar(CP_ACP, 0, lpString, -1, text.data(), n);
    text.resize(n > 0 ? n - 1 : 0);
  }
  return SetWindowTextW(hWnd, text.c_str());
}

int GetWindowTextW(HWND hWnd, LPWSTR lpString, int nMaxCount) {
  if (!FindOrFail(hWnd)) {
    if (lpString && nMaxCount > 0) lpString[0] = 0;
    return 0;
  }
  // The text comes from WM_GETTEXT, so a window procedure can answer from its own state.
  return static_cast<int>(SendMessageW(hWnd, WM_GETTEXT, nMaxCount, reinterpret_cast<LPARAM>(lpString)));
}

int GetWindowTextLengthW(HWND hWnd) {
  if (!FindOrFail(hWnd)) return 0;
  return static_cast<int>(SendMessageW(hWnd, WM_GETTEXTLENGTH, 0, 0));
}

BOOL ShowWindow(HWND hWnd, int nCmdShow) {
  auto w = FindOrFail(hWnd);
  if (!w) return FALSE;
  bool was = (w->style & WS_VISIBLE) != 0;
  // Every command other than SW_HIDE shows. Returns the previous visibility; a request for the
  // current state returns at once, without messages.
  bool show = nCmdShow != SW_HIDE;
  if (was == show) return was;
  SendMessageW(hWnd, WM_SHOWWINDOW, show, 0);
  {
    std::lock_guard guard(TableLock());
    if (show)
      w->style |= WS_VISIBLE;
    else
      w->style &= ~WS_VISIBLE;
  }
  // What shows anew is due for painting; what hides uncovers its parent.
  if (show)
    InvalidateRect(hWnd, nullptr, TRUE);
  else
    InvalidateUnder(hWnd);
  if (!w->parent) {
    ActivateTopLevel(hWnd, show);
    if (show)
      NoteWindowShown(hWnd);
    else
      DesktopWindowHidden(hWnd);
  }
  // Hiding moves focus out of the hidden tree, to the parent or to nothing.
  if (!show) {
    HWND focus = GetFocus();
    if (focus && (focus == hWnd || IsChild(hWnd, focus))) SetFocus(w->parent);
  }
  return was;
}

BOOL IsWindowVisible(HWND hWnd) {
  std::lock_guard guard(TableLock());
  auto w = Find(hWnd);
  // A window is visible only when it and every ancestor carry WS_VISIBLE; an unknown handle is not
  // visible.
  while (w) {
    if (!(w->style & WS_VISIBLE)) return FALSE;
    if (!w->parent) return TRUE;
    w = Find(w->parent);
  }
  return FALSE;
}

BOOL EnableWindow(HWND hWnd, BOOL bEnable) {
  auto w = FindOrFail(hWnd);
  if (!w) return FALSE;
  bool wasDisabled = (w->style & WS_DISABLED) != 0;
  // Returns whether the window was disabled before, and no change means no message. Focus inside a
  // window being disabled is dropped before the style changes.
  if (wasDisabled == !bEnable) return wasDisabled;
  if (!bEnable) {
    HWND focus = GetFocus();
    if (focus && (focus == hWnd || IsChild(hWnd, focus))) SetFocus(nullptr);
  }
  {
    std::lock_guard guard(TableLock());
    if (bEnable)
      w->style &= ~WS_DISABLED;
    else
      w->style |= WS_DISABLED;
  }
  SendMessageW(hWnd, WM_ENABLE, bEnable, 0);
  return wasDisabled;
}

BOOL IsWindowEnabled(HWND hWnd) {
  auto w = Find(hWnd);
  return w && !(w->style & WS_DISABLED);
}

BOOL IsIconic(HWND hWnd) {
  auto w = Find(hWnd);
  return w && (w->style & WS_MINIMIZE);
}

// A fixed 1280 by 1024 screen; any metric not listed here is 0.
int GetSystemMetrics(int nIndex) {
  switch (nIndex) {
    case SM_CXSCREEN:
      return kScreenWidth;
    case SM_CYSCREEN:
      return kScreenHeight;
    case SM_CXICON:
    case SM_CYICON:
      return 32;
    case SM_CXSMICON:
    case SM_CYSMICON:
      return 16;
  }
  return 0;
}
