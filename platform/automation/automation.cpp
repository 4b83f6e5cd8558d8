// Automation: snapshots of windows, the log of windows shown, waiting for
// windows, and user actions run on the thread that owns the window. It
// watches the window manager as its observer from the library's load on.
#include "t65/automation.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>

#include "platform/comctl/comctl.h"
#include "platform/user/internal.h"
#include "t65/platform.h"
#include "t65/window_observer.h"
#include "win/commctrl.h"
#include "win/prsht.h"

namespace t65::user {
namespace {

// Shared by every automation call and observer callback; lock guards all members, and changed
// wakes waiters whenever a window is shown, answered or gone.
struct AutomationState {
  std::mutex lock;
  std::condition_variable changed;
  std::vector<automation::LogEntry> log;
  automation::MessageBoxAnswerer answerer;
  std::map<HWND, automation::WindowInfo> boxes;  // message boxes up, as they were asked
};

// A function-local static, so the state is built on first use, even when that use comes from the
// observer registered at load time.
AutomationState& State() {
  static AutomationState state;
  return state;
}

const DWORD kActionTimeout = 30000;

void Append(automation::LogEntry entry) {
  // When T65_WINDOW_LOG names a file, each entry is also appended there as one line; the file is
  // opened and closed for every entry.
  if (const char* path = std::getenv("T65_WINDOW_LOG")) {
    if (FILE* f = std::fopen(path, "a")) {
      std::fprintf(f, "%s\n", automation::Describe(entry).c_str());
      std::fclose(f);
    }
  }
  AutomationState& s = State();
  std::lock_guard guard(s.lock);
  s.log.push_back(std::move(entry));
  s.changed.notify_all();
}

// Runs `act` on the control's thread if the user could reach the control.
bool Act(HWND dialog, int id, const std::function<bool(HWND)>& act) {
  // ok stays FALSE when the call could not run, so both the run and the action must succeed.
  LRESULT ok = FALSE;
  bool ran = RunOnWindowThread(
      dialog,
      [&]() -> LRESULT {
        HWND ctl = GetDlgItem(dialog, id);
        // The action is refused for a control that is missing, hidden or disabled, or inside a
        // disabled dialog, as a user could not reach it either.
        if (!ctl || !IsWindowVisible(ctl) || !IsWindowEnabled(ctl) || !IsWindowEnabled(dialog)) return FALSE;
        return act(ctl) ? TRUE : FALSE;
      },
      &ok, kActionTimeout, true);
  return ran && ok;
}

std::u16string ClassOf(HWND h) {
  auto w = Find(h);
  return w ? w->cls->name : std::u16string();
}

// Packs client coordinates into the lParam form that mouse messages take, with x in the low word.
LPARAM Point(LONG x, LONG y) { return MAKELONG(x, y); }

class Observer final : public WindowObserver {
 public:
  void WindowShown(HWND hwnd) override {
    automation::LogEntry entry;
    entry.window = automation::Inspect(hwnd);
    Append(std::move(entry));
  }

  void WindowGone(HWND) override {
    AutomationState& s = State();
    std::lock_guard guard(s.lock);
    s.changed.notify_all();
  }

  // The box is recorded before it is answered so MessageBoxAnswered can log how it looked; the
  // answerer is copied under the lock and called outside it.
  int AnswerMessageBox(HWND box, UINT flags, int defaultId) override {
    automation::WindowInfo shown = automation::Inspect(box);
    automation::MessageBoxAnswerer answerer;
    {
      std::lock_guard guard(State().lock);
      State().boxes[box] = shown;
      answerer = State().answerer;
    }
    // Without an answerer, or when it throws, the box takes its default id.
    if (!answerer) return defaultId;
    try {
      return answerer(shown, flags);
    } catch (...) {
      return defaultId;
    }
  }

  void MessageBoxAnswered(HWND box, UINT flags, int answer) override {
    automation::LogEntry entry;
    entry.kind = automation::LogEntry::MessageBoxAnswered;
    {
      std::lock_guard guard(State().lock);
      auto it = State().boxes.find(box);
      if (it != State().boxes.end()) {
        // A box that AnswerMessageBox never saw is logged with an empty window.
        entry.window = std::move(it->second);
        State().boxes.erase(it);
      }
    }
    entry.flags = flags;
    entry.answer = answer;
    Append(std::move(entry));
  }

  bool Attended() override { return automation::Listening(); }

  void DialogAnsweredUnattended(HWND dialog, INT_PTR result) override {
    automation::LogEntry entry;
    entry.kind = automation::LogEntry::DialogAnsweredUnattended;
    entry.window = automation::Inspect(dialog);
    entry.answer = static_cast<int>(result);
    Append(std::move(entry));
  }
};

// Runs when the library loads and registers the observer for the life of the process.
const bool g_observing = [] {
  static Observer observer;
  SetWindowObserver(&observer);
  return true;
}();

}  // namespace
}  // namespace t65::user

namespace t65::automation {

using namespace t65::user;

std::vector<LogEntry> Log() {
  std::lock_guard guard(State().lock);
  // Returns a copy, so the caller needs no lock.
  return State().log;
}

void ClearLog() {
  std::lock_guard guard(State().lock);
  State().log.clear();
}

std::string Describe(const LogEntry& e) {
  // Shown entries list each control with text as [id class "text"] plus hidden, disabled or check
  // marks; answered entries give the flags and answer instead.
  std::string line = e.kind == LogEntry::Shown ? (e.window.messageBox ? "message box" : "window") : "answered";
  line += " \"" + ToUtf8(e.window.caption) + "\"";
  if (e.kind == LogEntry::MessageBoxAnswered) {
    char buf[48];
    std::snprintf(buf, sizeof buf, " flags=0x%x answer=%d", e.flags, e.answer);
    return line + buf;
  }
  if (e.kind == LogEntry::DialogAnsweredUnattended)
    return line + " answer=" + std::to_string(e.answer) + " (nobody at the screen)";
  for (const ControlInfo& c : e.window.controls) {
    if (c.text.empty()) continue;
    line += " [" + std::to_string(c.id) + " " + ToUtf8(c.className) + " \"" + ToUtf8(c.text) + "\"";
    if (!c.visible) line += " hidden";
    if (!c.enabled) line += " disabled";
    // BST_CHECKED shows as checked; any other nonzero state shows as indeterminate.
    if (c.check) line += c.check == BST_CHECKED ? " checked" : " indeterminate";
    line += "]";
  }
  return line;
}

WindowInfo Inspect(HWND window) {
  WindowInfo info;
  LRESULT found = FALSE;
  // Read on the window's own thread; if the call does not run, info stays default-built.
  RunOnWindowThread(
      window,
      [&]() -> LRESULT {
        info.hwnd = window;
        info.caption = WindowText(window);
        info.className = ClassOf(window);
        info.messageBox = IsMessageBox(window);
        for (HWND c : Children(window)) {
          ControlInfo ci;
          ci.hwnd = c;
          ci.id = GetDlgCtrlID(c);
          ci.className = ClassOf(c);
          ci.style = static_cast<DWORD>(GetWindowLongW(c, GWL_STYLE));
          int len = GetWindowTextLengthW(c);
          // The buffer holds the length plus the NUL; resize then trims it to what GetWindowTextW
          // copied.
          ci.text.assign(static_cast<size_t>(len) + 1, 0);
          ci.text.resize(static_cast<size_t>(GetWindowTextW(c, ci.text.data(), len + 1)));
          // Password edits report stars of the same length, so logs never carry the typed text.
          if (CompareNoCase(ci.className, WC_EDITW) == 0 && (ci.style & ES_PASSWORD))
            ci.text.assign(ci.text.size(), u'*');
          ci.visible = IsWindowVisible(c);
          ci.enabled = IsWindowEnabled(c);
          if (CompareNoCase(ci.className, WC_BUTTONW) == 0)
            ci.check = static_cast<int>(SendMessageW(c, BM_GETCHECK, 0, 0));
          info.controls.push_back(std::move(ci));
        }
        return TRUE;
      },
      &found, kActionTimeout);
  return info;
}

HWND ActiveWindow() {
  for (HWND h : TopLevelWindows()) {
    auto w = Find(h);
    // The first visible window in TopLevelWindows order.
    if (w && (w->style & WS_VISIBLE)) return h;
  }
  return nullptr;
}

HWND WaitForWindow(std::u16string_view caption, DWORD timeoutMs, const std::vector<HWND>& ignore) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  AutomationState& s = State();
  for (;;) {
    for (HWND h : TopLevelWindows()) {
      auto w = Find(h);
      if (!w || !(w->style & WS_VISIBLE) || std::find(ignore.begin(), ignore.end(), h) != ignore.end()) continue;
      // Dialogs that have ended but are not yet gone are skipped.
      if (w->dialog && w->dialog->ended) continue;
      // An empty caption matches any visible window.
      if (caption.empty() || WindowText(h) == caption) return h;
    }
    std::unique_lock lock(s.lock);
    // Waits at most 50 ms per round, waking early on any change, then rescans; it gives up only
    // once the deadline has passed.
    if (s.changed.wait_until(lock, std::min(deadline, std::chrono::steady_clock::now() +
                                                          std::chrono::milliseconds(50))) == std::cv_status::timeout &&
        std::chrono::steady_clock::now() >= deadline)
      return nullptr;
  }
}

bool WaitUntilGone(HWND window, DWORD timeoutMs) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  AutomationState& s = State();
  for (;;) {
    // Checks first, so a window already gone returns true even with a zero timeout.
    if (!Find(window)) return true;
    std::unique_lock lock(s.lock);
    s.changed.wait_for(lock, std::chrono::milliseconds(20));
    if (std::chrono::steady_clock::now() >= deadline) return false;
  }
}

bool Click(HWND dialog, int id) {
  return Act(dialog, id, [](HWND ctl) {
    // Buttons take BM_CLICK; other controls get a left press and release at the centre of their
    // client area, e.g. (50,10) for a 100x20 control.
    if (CompareNoCase(ClassOf(ctl), WC_BUTTONW) == 0) {
      SendMessageW(ctl, BM_CLICK, 0, 0);
      return true;
    }
    RECT r;
    GetClientRect(ctl, &r);
    SendMessageW(ctl, WM_LBUTTONDOWN, MK_LBUTTON, Point(r.right / 2, r.bottom / 2));
    SendMessageW(ctl, WM_LBUTTONUP, 0, Point(r.right / 2, r.bottom / 2));
    return true;
  });
}

bool Type(HWND dialog, int id, std::u16string_view text) {
  return Act(dialog, id, [&](HWND ctl) {
    if (CompareNoCase(ClassOf(ctl), WC_EDITW) != 0 || (GetWindowLongW(ctl, GWL_STYLE) & ES_READONLY)) return false;
    SetFocus(ctl);
    // Selecting all first makes typed characters replace the old text; an empty text sends one
    // backspace to clear it.
    SendMessageW(ctl, EM_SETSEL, 0, -1);
    if (text.empty() && GetWindowTextLengthW(ctl) > 0) SendMessageW(ctl, WM_CHAR, 0x08, 0);
    for (char16_t c : text) SendMessageW(ctl, WM_CHAR, c, 0);
    return true;
  });
}

bool Choose(HWND dialog, int id, int index) {
  return Act(dialog, id, [&](HWND ctl) {
    if (CompareNoCase(ClassOf(ctl), WC_COMBOBOXW) != 0) return false;
    // Out-of-range indexes fail before anything is sent.
    if (index < 0 || index >= SendMessageW(ctl, CB_GETCOUNT, 0, 0)) return false;
    SetFocus(ctl);
    // Opens the list, selects, sends CBN_SELENDOK, closes the list and sends CBN_SELCHANGE, in
    // that order.
    SendMessageW(ctl, CB_SHOWDROPDOWN, TRUE, 0);
    SendMessageW(ctl, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
    NotifyCommand(ctl, static_cast<WORD>(CBN_SELENDOK));
    SendMessageW(ctl, CB_SHOWDROPDOWN, FALSE, 0);
    NotifyCommand(ctl, static_cast<WORD>(CBN_SELCHANGE));
    return true;
  });
}

bool Choose(HWND dialog, int id, std::u16string_view text) {
  std::u16string want(text);
  LRESULT index = CB_ERR;
  RunOnWindowThread(
      dialog,
      [&]() -> LRESULT {
        // Looks the exact item text up on the window thread, searching from the start of the list;
        // a text not found fails without touching the control.
        return SendDlgItemMessageW(dialog, id, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                   reinterpret_cast<LPARAM>(want.c_str()));
      },
      &index, kActionTimeout);
  return index != CB_ERR && Choose(dialog, id, static_cast<int>(index));
}

bool Spin(HWND dialog, int id, int steps) {
  return Act(dialog, id, [&](HWND ctl) {
    if (CompareNoCase(ClassOf(ctl), UPDOWN_CLASSW) != 0) return false;
    // One user click per step, its direction from the sign of steps; zero steps succeeds without a
    // change.
    for (int i = 0; i < std::abs(steps); ++i) UpDownUserClick(ctl, steps > 0);
    return true;
  });
}

bool Slide(HWND dialog, int id, int code, int pos) {
  return Act(dialog, id, [&](HWND ctl) {
    if (CompareNoCase(ClassOf(ctl), TRACKBAR_CLASSW) != 0) return false;
    SetFocus(ctl);
    TrackbarUserScroll(ctl, code, pos);
    return true;
  });
}

bool ClickCell(HWND dialog, int id, int item, int subItem) {
  return Act(dialog, id, [&](HWND ctl) {
    if (CompareNoCase(ClassOf(ctl), WC_LISTVIEWW) != 0) return false;
    // LVM_GETSUBITEMRECT reads the sub-item from top and the rectangle kind from left on input.
    RECT r{LVIR_LABEL, subItem, 0, 0};
    if (!SendMessageW(ctl, LVM_GETSUBITEMRECT, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(&r))) return false;
    ListViewClick(ctl, POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
    return true;
  });
}

bool ChooseTab(HWND dialog, int id, int index) {
  return Act(dialog, id, [&](HWND ctl) {
    if (CompareNoCase(ClassOf(ctl), WC_TABCONTROLW) != 0) return false;
    return TabUserSelect(ctl, index);
  });
}

bool ChoosePage(HWND sheet, int index) { return ChooseTab(sheet, IDC_PS_TABCONTROL, index); }

HWND CurrentPage(HWND sheet, int* index) {
  HWND page = nullptr;
  LRESULT at = -1;
  RunOnWindowThread(
      sheet,
      [&]() -> LRESULT {
        page = reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETCURRENTPAGEHWND, 0, 0));
        HWND tab = GetDlgItem(sheet, IDC_PS_TABCONTROL);
        // The tab index is -1 when the sheet has no current page or no tab control.
        return page && tab ? SendMessageW(tab, TCM_GETCURSEL, 0, 0) : -1;
      },
      &at, kActionTimeout);
  if (index) *index = static_cast<int>(at);
  return page;
}

bool Focus(HWND dialog, int id) {
  // Succeeds only if focus really moved to the control.
  return Act(dialog, id, [](HWND ctl) { return SetFocus(ctl), GetFocus() == ctl; });
}

bool Close(HWND window) {
  LRESULT ok = FALSE;
  return RunOnWindowThread(
             window,
             [&]() -> LRESULT {
               // A hidden window is not closed; the close goes through WM_SYSCOMMAND as the
               // caption's close button would.
               if (!IsWindowVisible(window)) return FALSE;
               SendMessageW(window, WM_SYSCOMMAND, SC_CLOSE, 0);
               return TRUE;
             },
             &ok, kActionTimeout, true) &&
         ok;
}

namespace {

// Pointer input at a point of the window's client area, on its thread.
bool Pointer(HWND window, user::PointerAction action, int x, int y, int delta = 0) {
  LRESULT ok = FALSE;
  return RunOnWindowThread(
             window,
             [&]() -> LRESULT {
               if (!IsWindowVisible(window)) return FALSE;
               POINT at{x, y};
               ClientToScreen(window, &at);
               // The point is made screen-relative and delivered to the window's root.
               return user::DeliverPointer(GetAncestor(window, GA_ROOT), action, at, delta);
             },
             &ok, kActionTimeout, true) &&
         ok;
}

}  // namespace

bool Press(HWND window, int x, int y) { return Pointer(window, user::PointerAction::Press, x, y); }
bool MoveTo(HWND window, int x, int y) { return Pointer(window, user::PointerAction::Move, x, y); }
bool Release(HWND window, int x, int y) { return Pointer(window, user::PointerAction::Release, x, y); }
bool Wheel(HWND window, int x, int y, int delta) { return Pointer(window, user::PointerAction::Wheel, x, y, delta); }

std::u16string Text(HWND dialog, int id) {
  std::u16string text;
  RunOnWindowThread(
      dialog,
      [&]() -> LRESULT {
        HWND ctl = GetDlgItem(dialog, id);
        if (!ctl) return 0;
        int len = GetWindowTextLengthW(ctl);
        text.assign(static_cast<size_t>(len) + 1, 0);
        text.resize(static_cast<size_t>(GetWindowTextW(ctl, text.data(), len + 1)));
        return 0;
      },
      nullptr, kActionTimeout);
  return text;
}

int CheckState(HWND dialog, int id) {
  // -1 for a missing control or when the call does not run.
  LRESULT state = -1;
  RunOnWindowThread(
      dialog,
      [&]() -> LRESULT {
        HWND ctl = GetDlgItem(dialog, id);
        return ctl ? SendMessageW(ctl, BM_GETCHECK, 0, 0) : -1;
      },
      &state, kActionTimeout);
  return static_cast<int>(state);
}

void SetMessageBoxAnswerer(MessageBoxAnswerer answerer) {
  std::lock_guard guard(State().lock);
  State().answerer = std::move(answerer);
}

void WaitForMessageBoxClicks() {
  // Every box gets 0 from the answerer instead of its default id.
  SetMessageBoxAnswerer([](const WindowInfo&, UINT) { return 0; });
}

// Without an answerer, AnswerMessageBox returns each box's default id.
void AnswerMessageBoxesWithDefault() { SetMessageBoxAnswerer(nullptr); }

}  // namespace t65::automation
