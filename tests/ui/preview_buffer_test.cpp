// The off-screen picture of a picture control: made at the control's size,
// copied onto the control in one piece, pictures loaded from the driver's
// directory or its resources and drawn with a transparent colour.
#include "ui/pages/preview_buffer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "t65/automation.h"
#include "t65/platform.h"
#include "ui/core/exports.h"
#include "ui/resources/ids.h"
#include "win/kernel.h"

namespace t65::ui {
namespace {

constexpr int kPicture = 2304;
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);

// A page that shows its buffer whenever it paints, as the pages do.
PreviewBuffer* g_shown = nullptr;

LRESULT CALLBACK PageProc(HWND page, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg != WM_PAINT) return DefWindowProcW(page, msg, wParam, lParam);
  PAINTSTRUCT ps;
  BeginPaint(page, &ps);
  EndPaint(page, &ps);
  ShowPreviewBuffer(g_shown);
  return 0;
}

class PreviewBufferTest : public ::testing::Test {
 protected:
  void SetUp() override {
    static const bool registered = [] {
      WNDCLASSW wc{};
      wc.lpfnWndProc = PageProc;
      wc.lpszClassName = u"PreviewTestPage";
      wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
      return RegisterClassW(&wc) != 0;
    }();
    ASSERT_TRUE(registered);
    page_ = CreateWindowExW(0, u"PreviewTestPage", u"page", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200, nullptr, nullptr,
                            nullptr, nullptr);
    ASSERT_NE(page_, nullptr);
    control_ = CreateWindowExW(0, u"STATIC", u"", WS_CHILD | WS_VISIBLE | SS_BLACKFRAME, 20, 30, 120, 80, page_,
                               reinterpret_cast<HMENU>(static_cast<INT_PTR>(kPicture)), nullptr, nullptr);
    ASSERT_NE(control_, nullptr);
  }
  void TearDown() override {
    g_shown = nullptr;
    DestroyWindow(page_);
  }

  // The control as it shows now.
  COLORREF Shown(int x, int y) {
    automation::Picture picture;
    EXPECT_TRUE(automation::Draw(control_, &picture));
    return picture.At(x, y);
  }

  HWND page_ = nullptr;
  HWND control_ = nullptr;
};

TEST_F(PreviewBufferTest, TheControlShowsTheBufferWhenThePagePaints) {
  PreviewBuffer* b = CreatePreviewBuffer(page_, kPicture);
  ASSERT_TRUE(IsValidBuffer(b));
  EXPECT_EQ(b->control, control_);
  EXPECT_EQ(b->client.right, 120);
  EXPECT_EQ(b->client.bottom, 80);
  EXPECT_EQ(GetPixel(b->dc, 119, 79), GetSysColor(COLOR_BTNFACE));

  HBRUSH red = CreateSolidBrush(kRed);
  RECT square{10, 10, 20, 20};
  FillRect(b->dc, &square, red);
  DeleteObject(red);
  EXPECT_NE(Shown(15, 15), kRed);  // not shown yet
  g_shown = b;
  EXPECT_EQ(Shown(15, 15), kRed);
  EXPECT_EQ(Shown(0, 0), GetSysColor(COLOR_BTNFACE));  // over the control's own frame
  g_shown = nullptr;

  ReleasePreviewBuffer(b);
  EXPECT_EQ(CreatePreviewBuffer(page_, kPicture + 1), nullptr);  // no such control
}

TEST_F(PreviewBufferTest, TransparentColourLeavesTheBufferAsItWas) {
  PreviewBuffer* b = CreatePreviewBuffer(page_, kPicture);
  ASSERT_TRUE(IsValidBuffer(b));
  // A 2 x 1 picture: blue, then the transparent red; stretched to 40 x 20.
  const DWORD pixels[2] = {0x000000FF, 0x00FF0000};  // B, G, R, x
  HBITMAP picture = CreateBitmap(2, 1, 1, 32, pixels);
  ASSERT_NE(picture, nullptr);
  EXPECT_TRUE(StretchTransparent(b, picture, kRed, 10, 10, 40, 20, 0, 0, 2, 1));
  EXPECT_EQ(GetPixel(b->dc, 15, 15), kBlue);
  EXPECT_EQ(GetPixel(b->dc, 45, 25), GetSysColor(COLOR_BTNFACE));
  EXPECT_EQ(GetPixel(b->dc, 55, 25), GetSysColor(COLOR_BTNFACE));  // outside the destination
  DeleteObject(picture);
  ReleasePreviewBuffer(b);
}

TEST(PreviewPicture, FileOfTheDriverDirectoryElseTheResource) {
  WCHAR module[MAX_PATH + 1];
  ASSERT_GT(GetModuleFileNameW(UiModule(), module, MAX_PATH + 1), 0u);
  automation::Picture green;
  green.width = 3;
  green.height = 2;
  green.pixels.assign(6, RGB(0, 255, 0));
  std::filesystem::path path = ToLinuxPath(module);
  path.replace_filename("preview-buffer-test.png");
  ASSERT_TRUE(automation::SavePng(green, path.string()));

  HBITMAP fromFile = LoadPicture(u"preview-buffer-test.png", IDB_ABOUT);
  std::filesystem::remove(path);
  ASSERT_NE(fromFile, nullptr);
  BITMAP info{};
  GetObjectW(fromFile, sizeof info, &info);
  EXPECT_EQ(info.bmWidth, 3);
  EXPECT_EQ(info.bmHeight, 2);
  DeleteObject(fromFile);

  HBITMAP fallback = LoadPicture(u"no-such-picture.png", IDB_ABOUT);
  ASSERT_NE(fallback, nullptr);
  GetObjectW(fallback, sizeof info, &info);
  EXPECT_GT(info.bmWidth, 3);
  DeleteObject(fallback);
  EXPECT_EQ(LoadPicture(u"no-such-picture.png", 1), nullptr);
}

}  // namespace
}  // namespace t65::ui
