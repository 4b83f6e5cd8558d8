// The card preview of the area pages: the card fitted and drawn with its
// areas, the transforms between card dots and the picture in both
// orientations, and dragging with the mouse (handles, flipping, capture and
// cursor clipping).
#include "ui/pages/area_editor.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "ui/resources/ids.h"
#include "win/commctrl.h"

namespace t65::ui {
namespace {

using settings::AreaRect;

constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kWhite = RGB(255, 255, 255);

// The commands the editor sends to its page.
std::vector<std::pair<WPARAM, LPARAM>> g_commands;

LRESULT CALLBACK PageProc(HWND page, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_COMMAND) g_commands.emplace_back(wParam, lParam);
  return DefWindowProcW(page, msg, wParam, lParam);
}

// A CR-80 card at 300 dpi (W 637, L 1011) in a 200 x 160 picture.
class AreaEditorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    static const bool registered = [] {
      WNDCLASSW wc{};
      wc.lpfnWndProc = PageProc;
      wc.lpszClassName = u"AreaEditorTestPage";
      return RegisterClassW(&wc) != 0;
    }();
    ASSERT_TRUE(registered);
    page_ = CreateWindowExW(0, u"AreaEditorTestPage", u"page", WS_POPUP | WS_VISIBLE, 50, 40, 300, 200, nullptr,
                            nullptr, nullptr, nullptr);
    ASSERT_NE(page_, nullptr);
    CreateWindowExW(0, u"msctls_updown32", u"", WS_CHILD, 0, 0, 10, 10, page_,
                    reinterpret_cast<HMENU>(static_cast<INT_PTR>(IDC_AREA_NUMBER_SPIN)), nullptr, nullptr);
    HDC screen = GetDC(nullptr);
    dc_ = CreateCompatibleDC(screen);
    bitmap_ = CreateCompatibleBitmap(screen, 200, 160);
    ReleaseDC(nullptr, screen);
    previous_ = SelectObject(dc_, bitmap_);
    e_ = CreateAreaEditor();
    ASSERT_TRUE(IsValidEditor(e_));
    e_->dc = dc_;
    e_->rect = RECT{0, 0, 200, 160};
    e_->portrait = TRUE;
    e_->xResolution = e_->yResolution = 300;
    e_->cardWidth = 637;
    e_->cardLength = 1011;
    e_->areaCount = kAreasPerSide;
    e_->areas = areas_;
    g_commands.clear();
  }
  void TearDown() override {
    ReleaseAreaEditor(e_);
    SelectObject(dc_, previous_);
    DeleteObject(bitmap_);
    DeleteDC(dc_);
    DestroyWindow(page_);
    ClipCursor(nullptr);
  }

  CardFit Fit() {
    CardFit fit{};
    EXPECT_TRUE(FitCard(e_, dc_, &fit));
    return fit;
  }
  RECT Shown(int i) { return AreaToPicture(e_, Fit(), areas_[i]); }

  HWND page_ = nullptr;
  HDC dc_ = nullptr;
  HBITMAP bitmap_ = nullptr;
  HGDIOBJ previous_ = nullptr;
  AreaEditor* e_ = nullptr;
  AreaRect areas_[kAreasPerSide] = {};
};

TEST_F(AreaEditorTest, CardKeepsItsProportionsAndTheOriginIsBottomLeft) {
  const CardFit fit = Fit();
  const RECT& c = fit.card;
  EXPECT_GE(c.left, 20);          // the left margin, a tenth of the width
  EXPECT_LE(c.bottom, 160 - 16);  // the bottom margin
  EXPECT_EQ(c.top, 0);            // no margin at the top: the card is as tall as it may be
  EXPECT_NEAR(static_cast<double>(c.right - c.left) / (c.bottom - c.top), 637.0 / 1011.0, 0.01);

  // The corner square at the card frame's origin: top-left in portrait,
  // bottom-left in landscape, where the card's long side runs across.
  areas_[0] = AreaRect{0, 0, 60, 60};
  RECT a = Shown(0);
  EXPECT_EQ(a.left, c.left);
  EXPECT_EQ(a.top, c.top);
  e_->portrait = FALSE;
  const RECT& l = Fit().card;
  EXPECT_GT(l.right - l.left, l.bottom - l.top);
  a = Shown(0);
  EXPECT_EQ(a.left, l.left);
  EXPECT_EQ(a.bottom, l.bottom);

  // Back from the picture to dots, to the nearest dot.
  for (BOOL portrait : {TRUE, FALSE}) {
    e_->portrait = portrait;
    const AreaRect area{100, 200, 400, 700};
    const AreaRect back = PictureToArea(e_, Fit(), AreaToPicture(e_, Fit(), area));
    const double dot = 1 / std::min(Fit().sx, Fit().sy);
    EXPECT_NEAR(back.left, area.left, dot);
    EXPECT_NEAR(back.top, area.top, dot);
    EXPECT_NEAR(back.right, area.right, dot);
    EXPECT_NEAR(back.bottom, area.bottom, dot);
  }
}

TEST_F(AreaEditorTest, FillModesColourCardGridAndAreas) {
  areas_[0] = AreaRect{60, 100, 250, 500};
  const auto draw = [&](bool full, bool defined, bool undefined) {
    e_->fullCard = full;
    e_->definedAreas = defined;
    e_->undefinedAreas = undefined;
    EXPECT_TRUE(DrawAreaEditor(e_));
  };
  const RECT a = Shown(0);
  const POINT inside{(a.left + a.right) / 2, (a.top + a.bottom) / 2};
  const CardFit fit = Fit();
  const RECT& c = fit.card;
  // A spot of the card between grid lines (every 0.2 inch) and off the area.
  const double step = 0.2 * 300 * fit.sx;
  const POINT off{static_cast<LONG>(c.left + step * 5.5), static_cast<LONG>(c.bottom - step * 1.5)};
  ASSERT_GT(off.x, a.right);

  draw(false, true, false);
  EXPECT_EQ(GetPixel(dc_, inside.x, inside.y), kBlack);
  EXPECT_EQ(GetPixel(dc_, off.x, off.y), kWhite);
  draw(false, false, true);
  EXPECT_EQ(GetPixel(dc_, inside.x, inside.y), kWhite);
  EXPECT_EQ(GetPixel(dc_, off.x, off.y), kBlack);
  draw(true, false, false);
  EXPECT_EQ(GetPixel(dc_, inside.x, inside.y), kBlack);  // the whole card, areas unseen
  EXPECT_EQ(GetPixel(dc_, off.x, off.y), kBlack);

  // No mode: a white card without grid or areas.
  draw(false, false, false);
  int dark = 0;
  for (LONG y = c.top + (c.bottom - c.top) / 5; y < c.bottom - (c.bottom - c.top) / 5; ++y)
    for (LONG x = c.left + 2; x < c.right - 2; ++x) dark += GetPixel(dc_, x, y) != kWhite;
  EXPECT_EQ(dark, 0);

  // A card of width 0 leaves only the background.
  e_->cardWidth = 0;
  EXPECT_FALSE(DrawAreaEditor(e_));
  for (POINT p : {POINT{100, 80}, POINT{10, 150}}) EXPECT_EQ(GetPixel(dc_, p.x, p.y), GetSysColor(COLOR_BTNFACE));
}

TEST_F(AreaEditorTest, PressOnAnotherAreaOnlySelectsIt) {
  areas_[0] = AreaRect{0, 0, 200, 200};
  areas_[1] = AreaRect{300, 500, 600, 900};
  e_->current = 0;
  const RECT b = Shown(1);
  AreaMouseDown(page_, e_, (b.left + b.right) / 2, (b.top + b.bottom) / 2);
  EXPECT_FALSE(e_->dragging);
  EXPECT_EQ(GetCapture(), nullptr);
  EXPECT_EQ(SendDlgItemMessageW(page_, IDC_AREA_NUMBER_SPIN, UDM_GETPOS32, 0, 0), 2);
  const std::vector<std::pair<WPARAM, LPARAM>> expected = {
      {IDC_AREA_PACK, IDC_AREA_NUMBER_SPIN}, {IDC_AREA_FIELDS, 0}, {IDC_AREA_PREVIEW, 0}};
  EXPECT_EQ(g_commands, expected);
}

TEST_F(AreaEditorTest, DraggingMovesResizesAndFlipsWithinTheCard) {
  areas_[0] = AreaRect{200, 300, 400, 600};
  e_->current = 0;
  RECT a = Shown(0);
  const RECT card = Fit().card;

  // Move: the interior, clipped so that the area stays on the card.
  POINT m{(a.left + a.right) / 2, (a.top + a.bottom) / 2};
  AreaMouseDown(page_, e_, m.x, m.y);
  ASSERT_TRUE(e_->dragging);
  EXPECT_EQ(e_->handle, kHandleMove);
  EXPECT_EQ(GetCapture(), page_);
  EXPECT_EQ(GetCursor(), LoadCursorW(nullptr, IDC_SIZEALL));
  RECT clip;
  GetClipCursor(&clip);
  POINT origin{0, 0};
  ClientToScreen(page_, &origin);
  EXPECT_EQ(clip.left - origin.x, card.left + (m.x - a.left));
  EXPECT_EQ(clip.bottom - origin.y, card.bottom - (a.bottom - m.y));
  EXPECT_TRUE(AreaMouseMove(page_, e_, m.x + 10, m.y + 5));
  EXPECT_NEAR(static_cast<LONG>(areas_[0].left), 200 + 10 / Fit().sx, 1 / Fit().sx + 1);
  // Both edges went through the picture: the width is kept to a pixel.
  EXPECT_NEAR(static_cast<LONG>(areas_[0].right - areas_[0].left), 200, 1 / Fit().sx + 1);
  AreaMouseUp(page_, e_, m.x + 10, m.y + 5);
  EXPECT_FALSE(e_->dragging);
  EXPECT_EQ(GetCapture(), nullptr);
  GetClipCursor(&clip);
  EXPECT_EQ(clip.right, GetSystemMetrics(SM_CXSCREEN));

  // The top-left corner dragged past the bottom-right one: the area stays
  // as it was and the drag goes on with the bottom-right corner.
  a = Shown(0);
  const AreaRect before = areas_[0];
  AreaMouseDown(page_, e_, a.left, a.top);
  ASSERT_EQ(e_->handle, kHandleTopLeft);
  EXPECT_FALSE(AreaMouseMove(page_, e_, a.right + 5, a.bottom + 5));
  EXPECT_EQ(e_->handle, kHandleBottomRight);
  EXPECT_EQ(std::memcmp(&areas_[0], &before, sizeof before), 0);
  EXPECT_TRUE(AreaMouseMove(page_, e_, a.right + 8, a.bottom + 8));
  EXPECT_EQ(areas_[0].left, before.left);
  EXPECT_GT(areas_[0].right, before.right);
  EXPECT_GT(areas_[0].bottom, before.bottom);
  AreaMouseUp(page_, e_, 0, 0);

  // Without a drag a move only sets the cursor of what lies under it.
  a = Shown(0);
  EXPECT_FALSE(AreaMouseMove(page_, e_, a.right - 1, (a.top + a.bottom) / 2));
  EXPECT_EQ(GetCursor(), LoadCursorW(nullptr, IDC_SIZEWE));
}

TEST(AreaHandles, HitBoxesInTheirOrder) {
  const RECT a{100, 100, 200, 160};
  struct {
    POINT p;
    int handle;
  } const cases[] = {
      {{97, 97}, kHandleTopLeft},       {{102, 101}, kHandleTopLeft}, {{150, 100}, kHandleTop},
      {{202, 98}, kHandleTopRight},     {{199, 130}, kHandleRight},   {{200, 130}, kHandleNone},
      {{200, 160}, kHandleBottomRight}, {{150, 159}, kHandleBottom},  {{99, 162}, kHandleBottomLeft},
      {{100, 130}, kHandleLeft},        {{120, 120}, kHandleMove},    {{150, 130}, kHandleMove},
      {{300, 300}, kHandleNone},
  };
  for (const auto& c : cases) EXPECT_EQ(HitTestArea(a, c.p), c.handle) << c.p.x << "," << c.p.y;
}

}  // namespace
}  // namespace t65::ui
