// Update regions and WM_PAINT: what the queue hands out and when, what
// BeginPaint gives, and where a window's DC may draw.
#include <gtest/gtest.h>

#include <vector>

#include "win/kernel.h"
#include "win/user.h"
#include "win/wingdi.h"

namespace {

struct Seen {
  HWND hwnd;
  UINT msg;
  RECT paint{};
  BOOL erase = FALSE;
};
std::vector<Seen> g_seen;
bool g_paints = true;       // false: WM_PAINT is ignored, the region left as it is
HWND g_drawInto = nullptr;  // the parent draws red into this child while painting

LRESULT CALLBACK ProbeProc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_PAINT: {
      if (!g_paints) {
        g_seen.push_back({h, msg});
        return 0;
      }
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(h, &ps);
      g_seen.push_back({h, msg, ps.rcPaint, ps.fErase});
      if (g_drawInto && GetParent(g_drawInto) == h) {
        // A picture control: let it paint itself, then draw over it.
        InvalidateRect(g_drawInto, nullptr, FALSE);
        UpdateWindow(g_drawInto);
        HDC child = GetDC(g_drawInto);
        RECT all{-100, -100, 1000, 1000};
        HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
        FillRect(child, &all, red);  // clipped to the child
        DeleteObject(red);
        ReleaseDC(g_drawInto, child);
      }
      EndPaint(h, &ps);
      (void)dc;
      return 0;
    }
    case WM_ERASEBKGND:
    case WM_APP:
    case WM_TIMER:
      g_seen.push_back({h, msg});
      break;
  }
  return DefWindowProcW(h, msg, wParam, lParam);
}

class PaintOrder : public ::testing::Test {
 protected:
  void SetUp() override {
    static ATOM atom = [] {
      WNDCLASSW wc{};
      wc.lpfnWndProc = ProbeProc;
      wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
      wc.lpszClassName = u"PaintProbe";
      return RegisterClassW(&wc);
    }();
    ASSERT_NE(atom, 0);
    g_seen.clear();
    g_paints = true;
    g_drawInto = nullptr;
    parent = CreateWindowExW(0, u"PaintProbe", u"Probe", WS_POPUP, 0, 0, 200, 100, nullptr, nullptr, nullptr, nullptr);
    child = CreateWindowExW(0, u"PaintProbe", u"", WS_CHILD | WS_VISIBLE, 10, 10, 40, 20, parent, nullptr, nullptr,
                            nullptr);
    ASSERT_TRUE(parent && child);
  }
  void TearDown() override { DestroyWindow(parent); }

  // Dispatches what the queue has now.
  void Pump() {
    MSG m;
    for (int i = 0; i < 100 && PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE); ++i) DispatchMessageW(&m);
  }
  std::vector<std::pair<HWND, UINT>> Order() const {
    std::vector<std::pair<HWND, UINT>> out;
    for (const Seen& s : g_seen) out.emplace_back(s.hwnd, s.msg);
    return out;
  }

  HWND parent = nullptr, child = nullptr;
};

TEST_F(PaintOrder, PostedMessagesComeFirstThenPaintingParentsFirstThenTimers) {
  ShowWindow(parent, SW_SHOW);
  PostMessageW(parent, WM_APP, 0, 0);
  SetTimer(parent, 1, 10, nullptr);
  Sleep(50);
  Pump();
  KillTimer(parent, 1);
  std::vector<std::pair<HWND, UINT>> want = {{parent, WM_APP},       {parent, WM_ERASEBKGND}, {parent, WM_PAINT},
                                             {child, WM_ERASEBKGND}, {child, WM_PAINT},       {parent, WM_TIMER}};
  EXPECT_EQ(Order(), want);
  EXPECT_TRUE(g_seen[2].erase == FALSE);  // the background was erased
  RECT whole{0, 0, 200, 100};
  EXPECT_TRUE(EqualRect(&g_seen[2].paint, &whole));
}

TEST_F(PaintOrder, InvalidRectanglesAddUpAndBeginPaintTakesThem) {
  ShowWindow(parent, SW_SHOW);
  UpdateWindow(parent);
  g_seen.clear();
  RECT none;
  EXPECT_FALSE(GetUpdateRect(parent, &none, FALSE));

  RECT a{20, 20, 40, 40}, b{60, 10, 80, 20};
  InvalidateRect(parent, &a, FALSE);
  InvalidateRect(parent, &b, FALSE);
  RECT update, bounds{20, 10, 80, 40};
  ASSERT_TRUE(GetUpdateRect(parent, &update, FALSE));
  EXPECT_TRUE(EqualRect(&update, &bounds));
  // The child under the first rectangle is due too, in its own coordinates.
  RECT childUpdate, childPart{10, 10, 30, 20};
  ASSERT_TRUE(GetUpdateRect(child, &childUpdate, FALSE));
  EXPECT_TRUE(EqualRect(&childUpdate, &childPart));

  ASSERT_TRUE(UpdateWindow(parent));  // at once, without the queue
  std::vector<std::pair<HWND, UINT>> want = {{parent, WM_PAINT}, {child, WM_PAINT}};
  EXPECT_EQ(Order(), want);  // nothing to erase
  EXPECT_TRUE(EqualRect(&g_seen[0].paint, &bounds));
  EXPECT_FALSE(GetUpdateRect(parent, nullptr, FALSE));
  g_seen.clear();
  Pump();
  EXPECT_TRUE(g_seen.empty());
  UpdateWindow(parent);  // nothing due: nothing sent
  EXPECT_TRUE(g_seen.empty());

  // Validating takes a window off the list; a hidden child is never painted
  // and uncovers its parent.
  InvalidateRect(parent, nullptr, FALSE);
  ValidateRect(parent, nullptr);
  ValidateRect(child, nullptr);
  ShowWindow(child, SW_HIDE);
  InvalidateRect(child, nullptr, TRUE);
  Pump();
  want = {{parent, WM_ERASEBKGND}, {parent, WM_PAINT}};
  EXPECT_EQ(Order(), want);
  RECT under{10, 10, 50, 30};
  EXPECT_TRUE(EqualRect(&g_seen[1].paint, &under));
}

TEST_F(PaintOrder, AWindowThatIgnoresPaintingDoesNotStallTheQueue) {
  g_paints = false;
  ShowWindow(parent, SW_SHOW);
  Pump();
  size_t first = g_seen.size();
  EXPECT_GE(first, 1u);
  Pump();
  EXPECT_EQ(g_seen.size(), first);
}

TEST_F(PaintOrder, ADrawingIntoAChildFromTheParentStaysAndStaysInside) {
  g_drawInto = child;
  ShowWindow(parent, SW_SHOW);
  Pump();
  Pump();
  HDC dc = GetDC(parent);
  EXPECT_EQ(GetPixel(dc, 10, 10), RGB(255, 0, 0));
  EXPECT_EQ(GetPixel(dc, 49, 29), RGB(255, 0, 0));
  EXPECT_EQ(GetPixel(dc, 9, 10), GetSysColor(COLOR_WINDOW));
  EXPECT_EQ(GetPixel(dc, 50, 29), GetSysColor(COLOR_WINDOW));
  EXPECT_EQ(GetPixel(dc, 10, 30), GetSysColor(COLOR_WINDOW));
  ReleaseDC(parent, dc);
  // The child's own DC starts at its client origin.
  HDC own = GetDC(child);
  EXPECT_EQ(GetPixel(own, 0, 0), RGB(255, 0, 0));
  EXPECT_EQ(WindowFromDC(own), child);
  ReleaseDC(child, own);
}

}  // namespace
