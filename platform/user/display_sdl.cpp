// The desktop display on SDL2: each shown top-level window of the window
// manager is a desktop window showing its backing store, and the desktop's
// mouse, keyboard and window events go back as DesktopInput. One thread of
// its own owns everything of SDL; the window manager's threads hand it
// commands and wake it with an SDL user event.
#include <SDL.h>

#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "desktop.h"
#include "internal.h"
#include "win/wingdi.h"

namespace t65::user {
namespace {

struct Command {
  enum Kind { kShow, kHide, kGone, kFrame, kMove };
  Kind kind = kShow;
  HWND root = nullptr;
  RECT rect{};
  std::string title;
  bool framed = true;
  HWND owner = nullptr;
  std::vector<BYTE> pixels;  // kFrame: top-down 32-bit BGRX rows of rect's size
};

struct Shown {
  SDL_Window* window = nullptr;
  HWND owner = nullptr;
  bool framed = true;
  LONG width = 0, height = 0;
  std::vector<BYTE> pixels;  // the last frame, shown again when the desktop asks
};

std::string Utf8(const std::u16string& s) {
  std::string out;
  int n = WideCharToMultiByte(CP_UTF8, 0, s.c_str(), -1, nullptr, 0, nullptr, nullptr);
  if (n <= 1) return out;
  out.resize(static_cast<size_t>(n));
  WideCharToMultiByte(CP_UTF8, 0, s.c_str(), -1, out.data(), n, nullptr, nullptr);
  out.resize(static_cast<size_t>(n - 1));
  return out;
}

std::u16string Utf16(const char* s) {
  std::u16string out;
  int n = MultiByteToWideChar(CP_UTF8, 0, s, -1, nullptr, 0);
  if (n <= 1) return out;
  out.resize(static_cast<size_t>(n));
  MultiByteToWideChar(CP_UTF8, 0, s, -1, out.data(), n);
  out.resize(static_cast<size_t>(n - 1));
  return out;
}

UINT VirtualKey(SDL_Keycode k) {
  if (k >= SDLK_a && k <= SDLK_z) return static_cast<UINT>('A' + (k - SDLK_a));
  if (k >= SDLK_0 && k <= SDLK_9) return static_cast<UINT>(k);
  if (k >= SDLK_F1 && k <= SDLK_F12) return static_cast<UINT>(VK_F1 + (k - SDLK_F1));
  switch (k) {
    case SDLK_BACKSPACE:
      return VK_BACK;
    case SDLK_TAB:
      return VK_TAB;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      return VK_RETURN;
    case SDLK_ESCAPE:
      return VK_ESCAPE;
    case SDLK_SPACE:
      return VK_SPACE;
    case SDLK_PAGEUP:
      return VK_PRIOR;
    case SDLK_PAGEDOWN:
      return VK_NEXT;
    case SDLK_END:
      return VK_END;
    case SDLK_HOME:
      return VK_HOME;
    case SDLK_LEFT:
      return VK_LEFT;
    case SDLK_UP:
      return VK_UP;
    case SDLK_RIGHT:
      return VK_RIGHT;
    case SDLK_DOWN:
      return VK_DOWN;
    case SDLK_INSERT:
      return VK_INSERT;
    case SDLK_DELETE:
      return VK_DELETE;
    case SDLK_LSHIFT:
    case SDLK_RSHIFT:
      return VK_SHIFT;
    case SDLK_LCTRL:
    case SDLK_RCTRL:
      return VK_CONTROL;
    case SDLK_LALT:
    case SDLK_RALT:
      return VK_MENU;
  }
  return 0;
}

class SdlDisplay {
 public:
  // Opens the desktop on a thread of its own; false when it cannot be opened.
  bool Start() {
    thread_ = std::thread([this] { Run(); });
    std::unique_lock lock(lock_);
    started_.wait(lock, [this] { return state_ != kStarting; });
    if (state_ == kRunning) return true;
    lock.unlock();
    thread_.join();
    return false;
  }
  ~SdlDisplay() {
    if (!thread_.joinable()) return;
    {
      std::lock_guard guard(lock_);
      stop_ = true;
    }
    Wake();
    thread_.join();
  }

  void Post(Command c) {
    {
      std::lock_guard guard(lock_);
      commands_.push_back(std::move(c));
    }
    Wake();
  }

  void MarkPainted(HWND root) {
    std::lock_guard guard(lock_);
    painted_.insert(root);
  }
  std::vector<HWND> TakePainted(DWORD thread) {
    std::vector<HWND> mine;
    std::lock_guard guard(lock_);
    for (auto it = painted_.begin(); it != painted_.end();) {
      auto w = Find(*it);
      if (!w) {
        it = painted_.erase(it);
      } else if (w->thread == thread) {
        mine.push_back(*it);
        it = painted_.erase(it);
      } else {
        ++it;
      }
    }
    return mine;
  }

 private:
  enum State { kStarting, kRunning, kFailed };

  void Wake() {
    SDL_Event e{};
    e.type = wakeEvent_;
    SDL_PushEvent(&e);
  }

  void Run() {
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_PING, "0");
    // The window surface stays the desktop's own. With a GPU texture in its
    // place SDL makes the window again at the first frame: the desktop window
    // goes and a new one comes, and a click in between is lost.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    bool ok = SDL_Init(SDL_INIT_VIDEO) == 0;
    // When the desktop cannot be reached SDL settles for a driver that shows
    // nothing (offscreen): that is no desktop.
    const char* driver = ok ? SDL_GetCurrentVideoDriver() : nullptr;
    if (ok && !(driver && (std::strcmp(driver, "x11") == 0 || std::strcmp(driver, "wayland") == 0))) {
      SDL_QuitSubSystem(SDL_INIT_VIDEO);
      SDL_SetError("the desktop cannot be reached");
      ok = false;
    }
    if (!ok) std::fprintf(stderr, "no desktop display (%s): windows stay headless\n", SDL_GetError());
    if (ok) {
      wakeEvent_ = SDL_RegisterEvents(1);
      SDL_StartTextInput();
    }
    {
      std::lock_guard guard(lock_);
      state_ = ok ? kRunning : kFailed;
    }
    started_.notify_all();
    if (!ok) return;
    for (;;) {
      SDL_Event e;
      if (SDL_WaitEventTimeout(&e, 200)) {
        Handle(e);
        while (SDL_PollEvent(&e)) Handle(e);
      }
      std::deque<Command> todo;
      {
        std::lock_guard guard(lock_);
        if (stop_) break;
        todo.swap(commands_);
      }
      for (Command& c : todo) Do(c);
    }
    // The windows go; the desktop's libraries stay loaded until the process
    // ends, so that what they keep is still theirs then (SDL_Quit unloads
    // them and leak checkers take their memory for lost).
    for (auto& [root, shown] : shown_) SDL_DestroyWindow(shown.window);
    shown_.clear();
  }

  void Do(Command& c) {
    auto it = shown_.find(c.root);
    switch (c.kind) {
      case Command::kShow: {
        LONG width = std::max<LONG>(c.rect.right - c.rect.left, 1),
             height = std::max<LONG>(c.rect.bottom - c.rect.top, 1);
        if (it == shown_.end()) {
          Uint32 flags = SDL_WINDOW_HIDDEN;
          if (!c.framed) flags |= SDL_WINDOW_BORDERLESS | SDL_WINDOW_POPUP_MENU | SDL_WINDOW_SKIP_TASKBAR;
          SDL_Window* win = SDL_CreateWindow(c.title.c_str(), c.rect.left, c.rect.top, width, height, flags);
          if (!win) {
            std::fprintf(stderr, "cannot show a window on the desktop: %s\n", SDL_GetError());
            return;
          }
          it = shown_.emplace(c.root, Shown{win, c.owner, c.framed, width, height, {}}).first;
          byId_[SDL_GetWindowID(win)] = c.root;
          auto owner = shown_.find(c.owner);
          if (owner != shown_.end()) SDL_SetWindowModalFor(win, owner->second.window);
        } else {
          SDL_SetWindowTitle(it->second.window, c.title.c_str());
          // Shown again where the program put it while it was hidden.
          SDL_SetWindowPosition(it->second.window, c.rect.left, c.rect.top);
        }
        SDL_ShowWindow(it->second.window);
        if (c.framed) {
          SDL_RaiseWindow(it->second.window);
          SDL_SetWindowInputFocus(it->second.window);
        }
        Present(it->second);
        break;
      }
      case Command::kHide:
        if (it != shown_.end()) SDL_HideWindow(it->second.window);
        break;
      case Command::kGone: {
        if (it == shown_.end()) break;
        // The keyboard goes back to the owner, as the owner's input came back.
        auto owner = shown_.find(it->second.owner);
        bool hadKeyboard = SDL_GetKeyboardFocus() == it->second.window;
        if (lastPressed_ == c.root) lastPressed_ = owner != shown_.end() ? owner->first : nullptr;
        byId_.erase(SDL_GetWindowID(it->second.window));
        SDL_DestroyWindow(it->second.window);
        shown_.erase(it);
        if (hadKeyboard && owner != shown_.end()) SDL_SetWindowInputFocus(owner->second.window);
        break;
      }
      case Command::kFrame: {
        if (it == shown_.end()) break;
        Shown& s = it->second;
        LONG width = c.rect.right - c.rect.left, height = c.rect.bottom - c.rect.top;
        if (width != s.width || height != s.height) {
          SDL_SetWindowSize(s.window, width, height);
          s.width = width;
          s.height = height;
        } else if (c.pixels == s.pixels) {
          break;  // a DC taken only to measure text leaves the picture as it was
        }
        s.pixels = std::move(c.pixels);
        Present(s);
        break;
      }
      case Command::kMove:
        if (it != shown_.end()) SDL_SetWindowPosition(it->second.window, c.rect.left, c.rect.top);
        break;
    }
  }

  void Present(Shown& s) {
    if (s.pixels.size() != static_cast<size_t>(s.width) * s.height * 4) return;
    SDL_Surface* screen = SDL_GetWindowSurface(s.window);
    if (!screen) return;
    SDL_Surface* frame = SDL_CreateRGBSurfaceWithFormatFrom(s.pixels.data(), s.width, s.height, 32, s.width * 4,
                                                            SDL_PIXELFORMAT_XRGB8888);
    if (!frame) return;
    SDL_SetSurfaceBlendMode(frame, SDL_BLENDMODE_NONE);
    SDL_BlitSurface(frame, nullptr, screen, nullptr);
    SDL_FreeSurface(frame);
    SDL_UpdateWindowSurface(s.window);
  }

  HWND RootOf(Uint32 windowId) {
    auto it = byId_.find(windowId);
    return it == byId_.end() ? nullptr : it->second;
  }
  // Where the pointer is now in the window. Asked of the desktop: the
  // position of the last motion event is stale when the pointer was warped
  // (a virtual X server's test input moves it without motion events).
  POINT Pointer(Uint32 windowId) {
    int x = 0, y = 0, wx = 0, wy = 0;
    SDL_GetGlobalMouseState(&x, &y);
    if (SDL_Window* w = SDL_GetWindowFromID(windowId)) SDL_GetWindowPosition(w, &wx, &wy);
    return POINT{x - wx, y - wy};
  }

  // The window the keyboard types into: the one the desktop says, else the
  // last one a button was pressed in (a desktop without a window manager
  // leaves the keyboard focus wherever the pointer is). A pop-up is never
  // active: its owner types (SDL gives a shown pop-up the keyboard when no
  // window manager runs).
  HWND KeyboardRoot(Uint32 windowId) {
    HWND root = RootOf(windowId);
    if (!root) return lastPressed_;
    auto it = shown_.find(root);
    if (it != shown_.end() && !it->second.framed && shown_.count(it->second.owner)) return it->second.owner;
    return root;
  }

  void Handle(const SDL_Event& e) {
    DesktopInput in;
    SDL_Keymod mods = SDL_GetModState();
    in.shift = mods & KMOD_SHIFT;
    in.ctrl = mods & KMOD_CTRL;
    in.alt = mods & KMOD_LALT;  // the right Alt key may be AltGr, which types
    switch (e.type) {
      case SDL_MOUSEMOTION:
        in.kind = DesktopInput::kMove;
        in.root = RootOf(e.motion.windowID);
        in.pt = {e.motion.x, e.motion.y};
        break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP:
        in.kind = DesktopInput::kButton;
        in.root = RootOf(e.button.windowID);
        in.pt = Pointer(e.button.windowID);
        in.down = e.type == SDL_MOUSEBUTTONDOWN;
        in.clicks = e.button.clicks;
        if (in.down && in.root) lastPressed_ = in.root;
        if (e.button.button == SDL_BUTTON_LEFT)
          in.button = 0;
        else if (e.button.button == SDL_BUTTON_RIGHT)
          in.button = 1;
        else if (e.button.button == SDL_BUTTON_MIDDLE)
          in.button = 2;
        else
          return;
        break;
      case SDL_MOUSEWHEEL: {
        in.kind = DesktopInput::kWheel;
        in.root = RootOf(e.wheel.windowID);
        in.wheel = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y;
        in.pt = Pointer(e.wheel.windowID);
        if (in.wheel == 0) return;
        break;
      }
      case SDL_KEYDOWN:
      case SDL_KEYUP:
        in.kind = DesktopInput::kKey;
        in.root = KeyboardRoot(e.key.windowID);
        in.vk = VirtualKey(e.key.keysym.sym);
        in.scan = e.key.keysym.scancode;
        in.down = e.type == SDL_KEYDOWN;
        in.repeat = e.key.repeat != 0;
        if (!in.vk) return;
        break;
      case SDL_TEXTINPUT:
        if (in.alt && !in.ctrl) return;  // Alt with a key is a command, not text
        in.kind = DesktopInput::kText;
        in.root = KeyboardRoot(e.text.windowID);
        in.text = Utf16(e.text.text);
        break;
      case SDL_WINDOWEVENT: {
        in.root = RootOf(e.window.windowID);
        auto it = shown_.find(in.root);
        switch (e.window.event) {
          case SDL_WINDOWEVENT_EXPOSED:
            if (it != shown_.end()) Present(it->second);
            return;
          case SDL_WINDOWEVENT_FOCUS_GAINED:
            in.kind = DesktopInput::kActivate;
            break;
          case SDL_WINDOWEVENT_FOCUS_LOST:
            in.kind = DesktopInput::kDeactivate;
            break;
          case SDL_WINDOWEVENT_CLOSE:
            in.kind = DesktopInput::kClose;
            break;
          case SDL_WINDOWEVENT_MOVED:
            in.kind = DesktopInput::kMoved;
            in.pt = {e.window.data1, e.window.data2};
            break;
          default:
            return;
        }
        break;
      }
      default:
        return;
    }
    if (in.root) DeliverInput(in);
  }

  std::thread thread_;
  std::mutex lock_;
  std::condition_variable started_;
  State state_ = kStarting;
  bool stop_ = false;
  std::deque<Command> commands_;
  std::set<HWND> painted_;
  Uint32 wakeEvent_ = 0;
  // The display thread's own.
  std::map<HWND, Shown> shown_;
  std::map<Uint32, HWND> byId_;
  HWND lastPressed_ = nullptr;
};

bool Wanted() {
  const char* choice = std::getenv("T65_DISPLAY");
  if (choice && std::string(choice) == "none") return false;
  auto set = [](const char* name) {
    const char* v = std::getenv(name);
    return v && *v;
  };
  return set("DISPLAY") || set("WAYLAND_DISPLAY");
}

// The display, or null when headless; opened at the first call.
SdlDisplay* TheDisplay() {
  static SdlDisplay display;
  static bool running = Wanted() && display.Start();
  return running ? &display : nullptr;
}

Command For(Command::Kind kind, HWND root) {
  Command c;
  c.kind = kind;
  c.root = root;
  return c;
}

// A command with what the desktop shows of the window.
Command Describe(Command::Kind kind, HWND root) {
  Command c = For(kind, root);
  std::lock_guard guard(TableLock());
  auto w = Find(root);
  if (!w) return c;
  c.rect = w->rect;
  c.title = Utf8(w->text);
  c.framed = (w->style & WS_CAPTION) == WS_CAPTION;
  c.owner = w->owner;
  return c;
}

}  // namespace

bool DesktopShown() { return TheDisplay() != nullptr; }

void DesktopWindowShown(HWND root) {
  if (SdlDisplay* d = TheDisplay()) {
    d->Post(Describe(Command::kShow, root));
    d->MarkPainted(root);
  }
}

void DesktopWindowHidden(HWND root) {
  if (SdlDisplay* d = TheDisplay()) d->Post(For(Command::kHide, root));
}

void DesktopWindowMoved(HWND root) {
  if (SdlDisplay* d = TheDisplay()) d->Post(Describe(Command::kMove, root));
}

void DesktopWindowGone(HWND root) {
  if (SdlDisplay* d = TheDisplay()) d->Post(For(Command::kGone, root));
}

void DesktopPainted(HWND root) {
  if (SdlDisplay* d = TheDisplay()) d->MarkPainted(root);
}

void DesktopIdle() {
  SdlDisplay* d = TheDisplay();
  if (!d) return;
  for (HWND root : d->TakePainted(GetCurrentThreadId())) {
    if (!IsWindowVisible(root)) continue;
    HBITMAP store = BackingStore(root);
    BITMAP bm{};
    if (!store || !GetObjectW(store, sizeof bm, &bm)) continue;
    Command c = Describe(Command::kFrame, root);
    c.rect = RECT{0, 0, bm.bmWidth, bm.bmHeight};
    c.pixels.resize(static_cast<size_t>(bm.bmWidth) * bm.bmHeight * 4);
    BITMAPINFO bmi{};
    bmi.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), bm.bmWidth, -bm.bmHeight, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    HDC screen = GetDC(nullptr);
    int lines = GetDIBits(screen, store, 0, static_cast<UINT>(bm.bmHeight), c.pixels.data(), &bmi, DIB_RGB_COLORS);
    ReleaseDC(nullptr, screen);
    if (lines == bm.bmHeight) d->Post(std::move(c));
  }
}

}  // namespace t65::user
