// Pointer input at a point of the screen as the desktop delivers it: the
// window under the point by hit testing (statics and disabled controls let
// it through to their parent), WM_SETCURSOR before an uncaptured message,
// the capture taking everything, the cursor kept in ClipCursor's rectangle,
// and the wheel sent to the focus.
#include <gtest/gtest.h>

#include <vector>

#include "t65/automation.h"
#include "win/user.h"

namespace {

namespace ui = t65::automation;

struct Seen {
  HWND window;
  UINT msg;
  WPARAM wParam;
  LPARAM lParam;
};
std::vector<Seen> g_seen;
bool g_captureOnPress = false;

LRESULT CALLBACK Recorder(HWND h, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_SETCURSOR || msg == WM_MOUSEMOVE || msg == WM_LBUTTONDOWN || msg == WM_LBUTTONUP ||
      msg == WM_MOUSEWHEEL)
    g_seen.push_back({h, msg, wParam, lParam});
  if (msg == WM_LBUTTONDOWN && g_captureOnPress) SetCapture(h);
  if (msg == WM_LBUTTONUP && GetCapture() == h) ReleaseCapture();
  if (msg == WM_SETCURSOR) return TRUE;
  return DefWindowProcW(h, msg, wParam, lParam);
}

class PointerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    static const bool registered = [] {
      WNDCLASSW wc{};
      wc.lpfnWndProc = Recorder;
      wc.lpszClassName = u"PointerTestWindow";
      return RegisterClassW(&wc) != 0;
    }();
    ASSERT_TRUE(registered);
    window_ = CreateWindowExW(0, u"PointerTestWindow", u"pointer", WS_POPUP | WS_VISIBLE, 100, 50, 300, 200, nullptr,
                              nullptr, nullptr, nullptr);
    ASSERT_NE(window_, nullptr);
    picture_ = Child(u"STATIC", 0, 10, 10, 100, 80);
    disabled_ = Child(u"BUTTON", WS_DISABLED, 150, 10, 60, 20);
    button_ = Child(u"BUTTON", 0, 150, 50, 60, 20);
    g_seen.clear();
    g_captureOnPress = false;
  }
  void TearDown() override {
    ClipCursor(nullptr);
    DestroyWindow(window_);
  }
  HWND Child(LPCWSTR cls, DWORD style, int x, int y, int cx, int cy) {
    return CreateWindowExW(0, cls, u"", WS_CHILD | WS_VISIBLE | style, x, y, cx, cy, window_, nullptr, nullptr,
                           nullptr);
  }
  // The messages the window itself received.
  std::vector<UINT> Received() {
    std::vector<UINT> out;
    for (const Seen& s : g_seen)
      if (s.window == window_) out.push_back(s.msg);
    return out;
  }

  HWND window_ = nullptr, picture_ = nullptr, disabled_ = nullptr, button_ = nullptr;
};

TEST_F(PointerTest, StaticsAndDisabledControlsLetThePointerThrough) {
  for (POINT p : {POINT{30, 40}, POINT{160, 15}}) {
    g_seen.clear();
    ASSERT_TRUE(ui::Press(window_, p.x, p.y));
    ASSERT_EQ(g_seen.size(), 2u);
    EXPECT_EQ(g_seen[0].msg, UINT{WM_SETCURSOR});
    EXPECT_EQ(reinterpret_cast<HWND>(g_seen[0].wParam), window_);
    EXPECT_EQ(LOWORD(g_seen[0].lParam), HTCLIENT);
    EXPECT_EQ(HIWORD(g_seen[0].lParam), WM_LBUTTONDOWN);
    EXPECT_EQ(g_seen[1].msg, UINT{WM_LBUTTONDOWN});
    EXPECT_EQ(g_seen[1].wParam, WPARAM{MK_LBUTTON});
    EXPECT_EQ(g_seen[1].lParam, MAKELPARAM(p.x, p.y));
    ASSERT_TRUE(ui::Release(window_, p.x, p.y));
  }
  // A live button takes it; its WM_SETCURSOR asks the parent first.
  g_seen.clear();
  ASSERT_TRUE(ui::MoveTo(window_, 170, 60));
  EXPECT_EQ(Received(), std::vector<UINT>{WM_SETCURSOR});
  EXPECT_EQ(reinterpret_cast<HWND>(g_seen[0].wParam), button_);
}

TEST_F(PointerTest, CaptureTakesEverythingAndTheCursorStaysInItsClip) {
  g_captureOnPress = true;
  ASSERT_TRUE(ui::Press(window_, 30, 40));
  ASSERT_EQ(GetCapture(), window_);
  RECT clip{100 + 20, 50 + 30, 100 + 60, 50 + 70};  // screen coordinates
  ClipCursor(&clip);
  g_seen.clear();
  ASSERT_TRUE(ui::MoveTo(window_, 170, 60));  // over the button, beyond the clip
  ASSERT_EQ(Received(), std::vector<UINT>{WM_MOUSEMOVE});
  EXPECT_EQ(g_seen[0].lParam, MAKELPARAM(59, 60));
  POINT at;
  GetCursorPos(&at);
  EXPECT_EQ(at.x, 100 + 59);
  ASSERT_TRUE(ui::Release(window_, 0, 0));
  EXPECT_EQ(g_seen.back().lParam, MAKELPARAM(20, 30));
  EXPECT_EQ(g_seen.back().wParam, WPARAM{0});
  EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(PointerTest, WheelGoesToTheFocusAndUpToItsParent) {
  SetFocus(button_);
  g_seen.clear();
  ASSERT_TRUE(ui::Wheel(window_, 30, 40, -120));
  ASSERT_EQ(Received(), std::vector<UINT>{WM_MOUSEWHEEL});
  EXPECT_EQ(static_cast<short>(HIWORD(g_seen[0].wParam)), -120);
  EXPECT_EQ(g_seen[0].lParam, MAKELPARAM(130, 90));
}

}  // namespace
