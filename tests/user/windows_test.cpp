// Windows, classes, the tree, messages, queues, timers, focus and capture.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "win/kernel.h"
#include "win/user.h"

namespace {

// One delivery: which window got which message.
struct Seen {
  HWND hwnd;
  UINT msg;
  bool operator==(const Seen&) const = default;
};
// Thread-local, so the owner thread in the cross-thread test logs into its own copy and leaves the
// main thread's list untouched.
thread_local std::vector<Seen> t_seen;

// Logs every message before handling it. For WM_USER with wParam 3, the nested sends return 1, 11,
// 111 and finally 1111. WM_USER + 1 doubles lParam, so 21 gives 42.
LRESULT CALLBACK RecordingProc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam) {
  t_seen.push_back({h, msg});
  if (msg == WM_USER) {
    // Re-entrant: counts down by sending to itself.
    return wParam == 0 ? 1 : 10 * SendMessageW(h, WM_USER, wParam - 1, 0) + 1;
  }
  if (msg == WM_USER + 1) return static_cast<LRESULT>(lParam * 2);
  return DefWindowProcW(h, msg, wParam, lParam);
}

class WindowsTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    WNDCLASSW wc{};
    wc.lpfnWndProc = RecordingProc;
    // TreeTextAndLongs reads and writes these 16 extra bytes.
    wc.cbWndExtra = 16;
    wc.lpszClassName = u"T65TestWindow";
    RegisterClassW(&wc);
  }
  void SetUp() override { t_seen.clear(); }
  // Skips handles that are already gone, since tests destroy some windows themselves and
  // destroying a parent also removes its children.
  void TearDown() override {
    for (HWND h : made)
      if (IsWindow(h)) DestroyWindow(h);
  }
  // Top-level windows get WS_POPUP and children get WS_CHILD. The id travels in the menu argument,
  // and r is given as corners, e.g. {10, 20, 60, 40} makes a 50 by 20 window at (10, 20).
  HWND Make(HWND parent = nullptr, int id = 0, DWORD style = 0, RECT r = {0, 0, 100, 50}) {
    HWND h = CreateWindowExW(0, u"T65TestWindow", u"title", style | (parent ? WS_CHILD : WS_POPUP), r.left, r.top,
                             r.right - r.left, r.bottom - r.top, parent,
                             reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)), nullptr, nullptr);
    made.push_back(h);
    return h;
  }
  // Messages `h` received, in delivery order.
  std::vector<UINT> MessagesOf(HWND h) {
    std::vector<UINT> out;
    for (auto& s : t_seen)
      if (s.hwnd == h) out.push_back(s.msg);
    return out;
  }
  std::vector<HWND> made;
};

TEST_F(WindowsTest, FailuresSetTheLastError) {
  WNDCLASSW again{};
  again.lpfnWndProc = RecordingProc;
  // Registering the same name in different case must fail, because class names ignore case.
  again.lpszClassName = u"t65testwindow";  // names ignore case
  // Clearing the error first proves that the failing call set the code, rather than leaving it
  // over from an earlier call.
  SetLastError(0);
  EXPECT_EQ(RegisterClassW(&again), 0);
  EXPECT_EQ(GetLastError(), 1410u);

  struct Case {
    const char16_t* cls;
    DWORD style;
    DWORD error;
  } cases[] = {
      {u"NoSuchClass", WS_POPUP, 1407},    // class not found
      {u"T65TestWindow", WS_CHILD, 1406},  // child without parent
  };
  for (auto& c : cases) {
    SetLastError(0);
    EXPECT_EQ(CreateWindowExW(0, c.cls, u"", c.style, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr), nullptr);
    EXPECT_EQ(GetLastError(), c.error);
  }
  SetLastError(0);
  // A handle that was never created.
  EXPECT_EQ(SendMessageW(reinterpret_cast<HWND>(0x1234), WM_USER, 0, 0), 0);
  EXPECT_EQ(GetLastError(), 1400u);
}

TEST_F(WindowsTest, CreationAndDestructionOrder) {
  HWND parent = Make();
  HWND child = Make(parent, 7);
  EXPECT_EQ(MessagesOf(parent), (std::vector<UINT>{WM_NCCREATE, WM_CREATE}));
  // Clears the log so that only destruction messages are checked below.
  t_seen.clear();
  ASSERT_TRUE(DestroyWindow(parent));
  // The parent hears of its end first and is gone last.
  std::vector<Seen> ends;
  for (auto& s : t_seen)
    if (s.msg == WM_DESTROY || s.msg == WM_NCDESTROY) ends.push_back(s);
  EXPECT_EQ(ends, (std::vector<Seen>{
                      {parent, WM_DESTROY}, {child, WM_DESTROY}, {child, WM_NCDESTROY}, {parent, WM_NCDESTROY}}));
  EXPECT_FALSE(IsWindow(parent));
  EXPECT_FALSE(IsWindow(child));
}

TEST_F(WindowsTest, TreeTextAndLongs) {
  HWND parent = Make();
  HWND a = Make(parent, 1), b = Make(parent, 2);
  EXPECT_EQ(GetParent(a), parent);
  EXPECT_EQ(GetWindow(parent, GW_CHILD), a);
  EXPECT_EQ(GetWindow(a, GW_HWNDNEXT), b);
  EXPECT_EQ(GetWindow(b, GW_HWNDNEXT), nullptr);
  EXPECT_TRUE(IsChild(parent, b));
  EXPECT_EQ(GetDlgItem(parent, 2), b);
  EXPECT_EQ(GetDlgCtrlID(b), 2);

  EXPECT_TRUE(SetWindowTextW(a, u"Ribbon"));
  WCHAR buf[4];
  // A 4-unit buffer holds 3 characters plus the terminator.
  EXPECT_EQ(GetWindowTextW(a, buf, 4), 3);  // truncated to the buffer
  EXPECT_EQ(std::u16string(buf), u"Rib");
  // The length reports the full text, not what was copied out.
  EXPECT_EQ(GetWindowTextLengthW(a), 6);

  SetWindowLongPtrW(a, GWLP_USERDATA, 0x1234);
  EXPECT_EQ(GetWindowLongPtrW(a, GWLP_USERDATA), 0x1234);
  SetWindowLongPtrW(a, 8, -5);
  EXPECT_EQ(GetWindowLongPtrW(a, 8), -5);
  SetLastError(0);
  EXPECT_EQ(GetWindowLongPtrW(a, 12), 0);  // past the 16 extra bytes
  EXPECT_EQ(GetLastError(), 1413u);

  EXPECT_FALSE(IsWindowVisible(a));
  ShowWindow(parent, SW_SHOW);
  ShowWindow(a, SW_SHOW);
  EXPECT_TRUE(IsWindowVisible(a));
  ShowWindow(parent, SW_HIDE);
  EXPECT_FALSE(IsWindowVisible(a));  // a hidden parent hides its children
  // EnableWindow returns whether the window was disabled before; a was enabled, so the result is
  // FALSE.
  EXPECT_FALSE(EnableWindow(a, FALSE));
  EXPECT_FALSE(IsWindowEnabled(a));
  EXPECT_TRUE(EnableWindow(a, TRUE));  // was disabled
}

TEST_F(WindowsTest, GeometryMapsBetweenWindows) {
  HWND parent = Make(nullptr, 0, 0, {100, 200, 400, 500});
  HWND child = Make(parent, 1, 0, {10, 20, 60, 40});
  RECT r;
  ASSERT_TRUE(GetWindowRect(child, &r));
  // The child's origin is the parent's (100, 200) plus its own (10, 20), giving (110, 220).
  EXPECT_EQ((std::vector<LONG>{r.left, r.top, r.right, r.bottom}), (std::vector<LONG>{110, 220, 160, 240}));
  ASSERT_TRUE(GetClientRect(child, &r));
  EXPECT_EQ((std::vector<LONG>{r.left, r.top, r.right, r.bottom}), (std::vector<LONG>{0, 0, 50, 20}));
  POINT p{5, 5};
  // (5, 5) in the child becomes (15, 25) in the parent. The next call then reads these as screen
  // coordinates and subtracts the child's screen x of 110.
  MapWindowPoints(child, parent, &p, 1);
  EXPECT_EQ(p.x, 15);
  EXPECT_EQ(p.y, 25);
  ScreenToClient(child, &p);
  EXPECT_EQ(p.x, 15 - 110);
  MoveWindow(child, 0, 0, 30, 30, TRUE);
  auto msgs = MessagesOf(child);
  EXPECT_NE(std::find(msgs.begin(), msgs.end(), WM_SIZE), msgs.end());
  // After the move the child covers (0, 0) to (30, 30), so parent point (10, 10) lands on it.
  EXPECT_EQ(ChildWindowFromPoint(parent, POINT{10, 10}), child);
}

TEST_F(WindowsTest, SendMessageNestsOnTheSameThread) {
  HWND h = Make();
  EXPECT_EQ(SendMessageW(h, WM_USER, 3, 0), 1111);
}

TEST_F(WindowsTest, SendMessageFromAnotherThreadRunsOnTheOwner) {
  std::atomic<HWND> remote{nullptr};
  std::atomic<DWORD> remoteThread{0};
  // The window belongs to this thread. Sends from the main thread run here while it waits in
  // GetMessageW.
  std::thread owner([&] {
    remoteThread = GetCurrentThreadId();
    remote = CreateWindowExW(0, u"T65TestWindow", u"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0)) DispatchMessageW(&msg);
    DestroyWindow(remote);
  });
  while (!remote) std::this_thread::yield();
  EXPECT_EQ(SendMessageW(remote, WM_USER + 1, 0, 21), 42);
  // Nested sends on the owner still work when the caller is another thread.
  EXPECT_EQ(SendMessageW(remote, WM_USER, 2, 0), 111);
  // WM_QUIT makes GetMessageW return 0, so the owner leaves its loop and destroys the window on
  // its own thread before join returns.
  PostThreadMessageW(remoteThread, WM_QUIT, 0, 0);
  owner.join();
}

TEST_F(WindowsTest, PostedMessagesComeInOrderAndQuitEndsTheLoop) {
  HWND h = Make();
  PostMessageW(h, WM_USER + 1, 0, 1);
  PostMessageW(h, WM_USER + 1, 0, 2);
  PostQuitMessage(5);
  std::vector<LPARAM> got;
  MSG msg;
  // The two posted messages come out before the quit, and the loop ends holding WM_QUIT with exit
  // code 5.
  while (GetMessageW(&msg, nullptr, 0, 0)) {
    got.push_back(msg.lParam);
    DispatchMessageW(&msg);
  }
  EXPECT_EQ(got, (std::vector<LPARAM>{1, 2}));
  EXPECT_EQ(msg.message, static_cast<UINT>(WM_QUIT));
  EXPECT_EQ(msg.wParam, 5u);
  EXPECT_FALSE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
}

// Counts thread-timer calls, which run when DispatchMessageW handles that timer's WM_TIMER.
int g_timerCalls = 0;
void CALLBACK CountTimer(HWND, UINT, UINT_PTR, DWORD) { ++g_timerCalls; }

TEST_F(WindowsTest, TimersTickUntilKilled) {
  HWND h = Make();
  // A window timer returns the id it was given.
  ASSERT_EQ(SetTimer(h, 9, 10, nullptr), 9u);
  g_timerCalls = 0;
  // A windowless timer gets a fresh nonzero id.
  UINT_PTR threadTimer = SetTimer(nullptr, 0, 10, CountTimer);
  ASSERT_NE(threadTimer, 0u);
  int ticks = 0;
  MSG msg;
  // Stops after three ticks of the window timer. Thread-timer messages that arrive in between are
  // dispatched and counted too.
  while (ticks < 3 && GetMessageW(&msg, nullptr, 0, 0)) {
    if (msg.message == WM_TIMER && msg.hwnd == h) {
      EXPECT_EQ(msg.wParam, 9u);
      ++ticks;
    }
    DispatchMessageW(&msg);
  }
  EXPECT_TRUE(KillTimer(h, 9));
  // A second kill fails because the timer is already gone.
  EXPECT_FALSE(KillTimer(h, 9));
  while (g_timerCalls < 2 && GetMessageW(&msg, nullptr, 0, 0)) DispatchMessageW(&msg);
  EXPECT_TRUE(KillTimer(nullptr, threadTimer));
  // Nothing is due any more.
  EXPECT_FALSE(PeekMessageW(&msg, nullptr, WM_TIMER, WM_TIMER, PM_REMOVE));
}

TEST_F(WindowsTest, FocusMovesWithKillAndSetFocus) {
  HWND parent = Make();
  HWND a = Make(parent, 1), b = Make(parent, 2);
  SetFocus(a);
  t_seen.clear();
  // SetFocus returns the window that held the focus before.
  EXPECT_EQ(SetFocus(b), a);
  EXPECT_EQ(t_seen, (std::vector<Seen>{{a, WM_KILLFOCUS}, {b, WM_SETFOCUS}}));
  EXPECT_EQ(GetFocus(), b);
  // A disabled window cannot take the focus; destroying the focused window
  // moves the focus to its parent.
  EnableWindow(a, FALSE);
  EXPECT_EQ(SetFocus(a), nullptr);
  DestroyWindow(b);
  EXPECT_EQ(GetFocus(), parent);
}

TEST_F(WindowsTest, CaptureAndCursorClip) {
  HWND a = Make(), b = Make();
  SetCapture(a);
  EXPECT_EQ(GetCapture(), a);
  t_seen.clear();
  SetCapture(b);
  // The old capture window is told that it lost the capture.
  EXPECT_EQ(MessagesOf(a), (std::vector<UINT>{WM_CAPTURECHANGED}));
  ReleaseCapture();
  EXPECT_EQ(GetCapture(), nullptr);

  RECT clip{10, 20, 30, 40}, got;
  ClipCursor(&clip);
  GetClipCursor(&got);
  EXPECT_EQ(got.right, 30);
  ClipCursor(nullptr);
  GetClipCursor(&got);
  // Removing the clip restores the full screen width.
  EXPECT_EQ(got.right, GetSystemMetrics(SM_CXSCREEN));

  HCURSOR sizing = LoadCursorW(nullptr, IDC_SIZENWSE), arrow = LoadCursorW(nullptr, IDC_ARROW);
  ASSERT_NE(sizing, nullptr);
  EXPECT_NE(sizing, arrow);
  // Loading the same system cursor again returns the same handle.
  EXPECT_EQ(LoadCursorW(nullptr, IDC_SIZENWSE), sizing);
  SetCursor(arrow);
  EXPECT_EQ(SetCursor(sizing), arrow);
  EXPECT_EQ(GetCursor(), sizing);
  EXPECT_EQ(LoadCursorW(nullptr, MAKEINTRESOURCEW(1)), nullptr);
}

}  // namespace
