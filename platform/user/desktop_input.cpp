// Input from the desktop made into window messages, on the thread of the
// window it is for. The mouse goes to the window that captured it, else to
// the deepest visible, enabled window under it that does not answer
// WM_NCHITTEST with HTTRANSPARENT; the keyboard goes to the focus. Keys that
// type a control character (Backspace, Tab, Enter, Escape) are followed by
// that WM_CHAR, Alt with a letter or digit by WM_SYSCHAR, and typed text comes
// as WM_CHAR, one for each UTF-16 unit: the messages TranslateMessage would
// add on Windows, in the order the desktop gave the input.
#include <array>
#include <atomic>

#include "desktop.h"
#include "internal.h"

namespace t65::user {
namespace {

std::array<std::atomic<bool>, 256> g_keys{};  // down, as the threads took the input
std::atomic<UINT> g_buttons = 0;              // MK_ flags of the mouse buttons down

// A point as mouse messages carry it.
LPARAM Pack(POINT p) { return static_cast<LPARAM>(MAKELONG(static_cast<WORD>(p.x), static_cast<WORD>(p.y))); }

// Runs fn on the thread of root when it next looks at its queue, after the
// input before it; nobody waits for it.
void RunOnThreadOf(HWND root, std::function<void()> fn) {
  auto w = Find(root);
  if (!w) return;
  auto q = QueueOf(w->thread);
  if (!q) return;
  auto task = std::make_shared<Task>();
  task->fn = [fn = std::move(fn)]() -> LRESULT {
    fn();
    return 0;
  };
  std::lock_guard guard(q->lock);
  if (!q->alive) return;
  q->tasks.push_back(std::move(task));
  q->wake.notify_all();
}

// The window under pt (client coordinates of parent) among the children of
// parent: the first in the list is on top.
HWND Under(HWND parent, POINT pt, POINT screen) {
  for (HWND c : Children(parent)) {
    auto w = Find(c);
    if (!w || !(w->style & WS_VISIBLE) || (w->style & WS_DISABLED) || !PtInRect(&w->rect, pt)) continue;
    if (SendMessageW(c, WM_NCHITTEST, 0, Pack(screen)) == HTTRANSPARENT) continue;
    HWND deeper = Under(c, POINT{pt.x - w->rect.left, pt.y - w->rect.top}, screen);
    return deeper ? deeper : c;
  }
  return nullptr;
}

UINT MouseFlags(const DesktopInput& in) { return g_buttons | (in.shift ? MK_SHIFT : 0) | (in.ctrl ? MK_CONTROL : 0); }

void Mouse(const DesktopInput& in) {
  auto root = Find(in.root);
  if (!root) return;
  POINT screen{in.pt.x + root->rect.left, in.pt.y + root->rect.top};
  HWND target = GetCapture();
  if (!target) {
    // A window disabled under a modal dialog takes no input.
    if (root->style & WS_DISABLED) return;
    target = Under(in.root, in.pt, screen);
    if (!target) target = in.root;
  }
  POINT pt = screen;
  ScreenToClient(target, &pt);
  LPARAM where = Pack(pt);
  if (in.kind == DesktopInput::kMove) {
    PostMessageW(target, WM_MOUSEMOVE, MouseFlags(in), where);
    return;
  }
  static constexpr UINT kDown[] = {WM_LBUTTONDOWN, WM_RBUTTONDOWN, WM_MBUTTONDOWN};
  static constexpr UINT kFlag[] = {MK_LBUTTON, MK_RBUTTON, MK_MBUTTON};
  int b = in.button < 0 || in.button > 2 ? 0 : in.button;
  if (in.down)
    g_buttons |= kFlag[b];
  else
    g_buttons &= ~kFlag[b];
  UINT msg = kDown[b] + (in.down ? 0 : 1);
  auto w = Find(target);
  if (in.down && in.clicks % 2 == 0 && w && w->cls && (w->cls->wc.style & CS_DBLCLKS)) msg = kDown[b] + 2;
  PostMessageW(target, msg, MouseFlags(in), where);
}

// The wheel turns what has the focus.
void Wheel(const DesktopInput& in) {
  auto root = Find(in.root);
  if (!root || (root->style & WS_DISABLED)) return;
  HWND target = GetFocus();
  if (!target || GetAncestor(target, GA_ROOT) != in.root) target = in.root;
  POINT screen{in.pt.x + root->rect.left, in.pt.y + root->rect.top};
  auto delta = static_cast<SHORT>(in.wheel * WHEEL_DELTA);
  PostMessageW(target, WM_MOUSEWHEEL, MAKEWPARAM(MouseFlags(in), static_cast<WORD>(delta)), Pack(screen));
}

HWND KeyTarget(HWND root) {
  HWND focus = GetFocus();
  return focus && GetAncestor(focus, GA_ROOT) == root ? focus : root;
}

void Key(const DesktopInput& in) {
  g_keys[in.vk & 0xFF] = in.down;
  g_keys[VK_SHIFT] = in.shift;
  g_keys[VK_CONTROL] = in.ctrl;
  g_keys[VK_MENU] = in.alt;
  if (!IsWindow(in.root)) return;
  HWND target = KeyTarget(in.root);
  bool sys = (in.alt && !in.ctrl) || in.vk == VK_F10;
  UINT msg = in.down ? (sys ? WM_SYSKEYDOWN : WM_KEYDOWN) : (sys ? WM_SYSKEYUP : WM_KEYUP);
  LPARAM info = 1 | static_cast<LPARAM>(in.scan & 0xFF) << 16 | (in.alt ? 1L << 29 : 0);
  if (in.down && in.repeat) info |= 1L << 30;
  if (!in.down) info |= 3L << 30;
  PostMessageW(target, msg, in.vk, info);
  if (!in.down) return;
  if (sys) {
    bool alnum = (in.vk >= 'A' && in.vk <= 'Z') || (in.vk >= '0' && in.vk <= '9');
    if (alnum) PostMessageW(target, WM_SYSCHAR, in.vk >= 'A' ? in.vk + 32 : in.vk, info);
    return;
  }
  if (in.ctrl) return;
  if (in.vk == VK_BACK || in.vk == VK_TAB || in.vk == VK_RETURN || in.vk == VK_ESCAPE)
    PostMessageW(target, WM_CHAR, in.vk, info);
}

void Text(const DesktopInput& in) {
  if (!IsWindow(in.root)) return;
  HWND target = KeyTarget(in.root);
  for (char16_t c : in.text) PostMessageW(target, WM_CHAR, c, 1);
}

// A window brought to the front gets its focus back: the control that had
// it, else what the window gives it (a dialog's first tab stop). Windows
// without a caption (drop-down lists) are never activated.
void Activate(const DesktopInput& in) {
  auto w = Find(in.root);
  if (!w || (w->style & WS_CAPTION) != WS_CAPTION) return;
  if (in.kind == DesktopInput::kDeactivate) {
    HWND focus = GetFocus();
    if (w->dialog && focus && IsChild(in.root, focus)) w->dialog->lastFocus = focus;
    SendMessageW(in.root, WM_ACTIVATE, WA_INACTIVE, 0);
    return;
  }
  ActivateTopLevel(in.root, true);
  SendMessageW(in.root, WM_ACTIVATE, WA_ACTIVE, 0);
  HWND focus = GetFocus();
  if (focus && GetAncestor(focus, GA_ROOT) == in.root) return;
  HWND last = w->dialog ? w->dialog->lastFocus : nullptr;
  if (last && IsChild(in.root, last) && IsWindowVisible(last) && IsWindowEnabled(last))
    SetFocus(last);
  else
    SetFocus(in.root);
}

void Handle(const DesktopInput& in) {
  switch (in.kind) {
    case DesktopInput::kButton:
    case DesktopInput::kMove:
      Mouse(in);
      break;
    case DesktopInput::kWheel:
      Wheel(in);
      break;
    case DesktopInput::kKey:
      Key(in);
      break;
    case DesktopInput::kText:
      Text(in);
      break;
    case DesktopInput::kActivate:
    case DesktopInput::kDeactivate:
      Activate(in);
      break;
    case DesktopInput::kClose:
      if (IsWindowEnabled(in.root)) PostMessageW(in.root, WM_SYSCOMMAND, SC_CLOSE, 0);
      break;
    case DesktopInput::kMoved:
      // The desktop placed the window: its screen position follows.
      if (auto w = Find(in.root)) {
        std::lock_guard guard(TableLock());
        OffsetRect(&w->rect, in.pt.x - w->rect.left, in.pt.y - w->rect.top);
      }
      break;
  }
}

}  // namespace

void DeliverInput(const DesktopInput& in) {
  RunOnThreadOf(in.root, [in] { Handle(in); });
}

}  // namespace t65::user

SHORT GetKeyState(int nVirtKey) {
  return t65::user::g_keys[static_cast<unsigned>(nVirtKey) & 0xFF] ? static_cast<SHORT>(0x8000) : 0;
}
