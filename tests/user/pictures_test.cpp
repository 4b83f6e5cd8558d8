// Icons and bitmaps from resources and files, in statics and captions.
#include <gtest/gtest.h>

#include "t65/automation.h"
#include "t65/platform.h"
#include "win/kernel.h"
#include "win/user.h"
#include "win/wingdi.h"

namespace {

// The colours the resource pictures are checked against.
const COLORREF kRed = RGB(255, 0, 0), kWhite = RGB(255, 255, 255);

// A white colour memory DC of the given size.
struct Canvas {
  // The bitmap is made compatible with the screen DC, not the new memory DC, whose default bitmap
  // would make it monochrome. It is filled white so untouched pixels read kWhite.
  Canvas(int w, int h) {
    HDC screen = GetDC(nullptr);
    dc = CreateCompatibleDC(screen);
    bitmap = CreateCompatibleBitmap(screen, w, h);
    ReleaseDC(nullptr, screen);
    old = SelectObject(dc, bitmap);
    RECT r{0, 0, w, h};
    FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  }
  // The original bitmap is selected back first, since a bitmap still selected into a DC cannot be
  // deleted.
  ~Canvas() {
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
  }
  HDC dc;
  HBITMAP bitmap;
  HGDIOBJ old;
};

TEST(Pictures, ResourceIconIsSharedAndDrawnWithItsTransparency) {
  HMODULE self = GetModuleHandleW(nullptr);
  HICON icon = LoadIconW(self, MAKEINTRESOURCEW(300));
  ASSERT_NE(icon, nullptr);
  // Loading the same icon again yields the same handle.
  EXPECT_EQ(LoadIconW(self, MAKEINTRESOURCEW(300)), icon);
  // DestroyIcon reports success, yet the handle stays usable, as GetIconInfo next shows.
  EXPECT_TRUE(DestroyIcon(icon));  // shared: stays
  ICONINFO info{};
  ASSERT_TRUE(GetIconInfo(icon, &info));
  BITMAP bm{};
  // GetIconInfo hands out colour and mask bitmaps that the caller deletes, as below.
  GetObjectW(info.hbmColor, sizeof bm, &bm);
  EXPECT_EQ(bm.bmWidth, 8);
  EXPECT_EQ(bm.bmHeight, 8);
  DeleteObject(info.hbmColor);
  DeleteObject(info.hbmMask);

  Canvas c(16, 16);
  ASSERT_TRUE(DrawIcon(c.dc, 4, 4, icon));
  // Drawn at (4,4), canvas (7,7) is icon pixel (3,3); canvas (4,4) is the icon's corner.
  EXPECT_EQ(GetPixel(c.dc, 4 + 3, 4 + 3), kRed);
  EXPECT_EQ(GetPixel(c.dc, 4, 4), kWhite);  // the see-through border
  // Stretched to 16x16, each icon pixel covers 2x2; canvas (8,8) is icon pixel (4,4).
  ASSERT_TRUE(DrawIconEx(c.dc, 0, 0, icon, 16, 16, 0, nullptr, DI_NORMAL));
  EXPECT_EQ(GetPixel(c.dc, 8, 8), kRed);

  EXPECT_EQ(LoadIconW(self, MAKEINTRESOURCEW(399)), nullptr);
  EXPECT_NE(LoadIconW(nullptr, IDI_INFORMATION), nullptr);
}

TEST(Pictures, BitmapsFromResourcesAndFiles) {
  HBITMAP bitmap = LoadBitmapW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(301));
  ASSERT_NE(bitmap, nullptr);
  BITMAP bm{};
  ASSERT_EQ(GetObjectW(bitmap, sizeof bm, &bm), int(sizeof bm));
  EXPECT_EQ(bm.bmWidth, 4);
  EXPECT_EQ(bm.bmHeight, 2);
  EXPECT_EQ(bm.bmBitsPixel, 32);
  // A DC for the screen, into which the loaded bitmap is selected to read its pixels.
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, bitmap);
  // The file is bottom-up; the top row reads first.
  EXPECT_EQ(GetPixel(dc, 0, 0), RGB(0, 0, 255));
  EXPECT_EQ(GetPixel(dc, 1, 0), RGB(0, 255, 0));
  EXPECT_EQ(GetPixel(dc, 2, 0), RGB(255, 0, 0));
  // (3,1) is in the bottom row.
  EXPECT_EQ(GetPixel(dc, 3, 1), RGB(128, 128, 128));
  SelectObject(dc, old);
  DeleteObject(bitmap);

  // From a file, stretched to the size asked for.
  auto file = reinterpret_cast<HBITMAP>(
      LoadImageW(nullptr, t65::FromUtf8(PAINT_BITMAP).c_str(), IMAGE_BITMAP, 8, 4, LR_LOADFROMFILE));
  // Asked for 8x4, twice the resource's size. Canvas (7,0) comes from the top row's last column,
  // and (0,3) from the bottom row.
  ASSERT_NE(file, nullptr);
  GetObjectW(file, sizeof bm, &bm);
  EXPECT_EQ(bm.bmWidth, 8);
  EXPECT_EQ(bm.bmHeight, 4);
  // old stays the DC's original bitmap and is selected back before each delete.
  SelectObject(dc, file);
  EXPECT_EQ(GetPixel(dc, 7, 0), RGB(255, 255, 255));
  EXPECT_EQ(GetPixel(dc, 0, 3), RGB(128, 128, 128));
  SelectObject(dc, old);
  DeleteObject(file);
  DeleteDC(dc);

  // GetLastError is read right after each failed call: a file that is no bitmap gives
  // ERROR_INVALID_DATA, and a missing one gives ERROR_FILE_NOT_FOUND.
  EXPECT_EQ(LoadImageW(nullptr, t65::FromUtf8(PAINT_SCRIPT).c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE), nullptr);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_DATA));
  EXPECT_EQ(LoadImageW(nullptr, u"no-such-picture.bmp", IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE), nullptr);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_FILE_NOT_FOUND));
}

TEST(Pictures, StaticsAndTheCaptionShowTheirPictures) {
  // A dialog from resource 310 with no dialog procedure.
  HWND dialog = CreateDialogParamW(nullptr, MAKEINTRESOURCEW(310), nullptr, nullptr, 0);
  ASSERT_NE(dialog, nullptr);
  HICON icon = LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(300));
  // The static holds the same shared handle that LoadIconW returns.
  EXPECT_EQ(SendDlgItemMessageW(dialog, 311, STM_GETICON, 0, 0), reinterpret_cast<LRESULT>(icon));
  SendMessageW(dialog, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon));
  EXPECT_EQ(SendMessageW(dialog, WM_GETICON, ICON_SMALL, 0), reinterpret_cast<LRESULT>(icon));

  t65::automation::Picture p;
  ASSERT_TRUE(t65::automation::Draw(dialog, &p));  // never shown: drawn as if it were
  // Maps a point in a control's client coordinates to the dialog, then into the picture by its
  // client origin.
  auto at = [&](int id, int x, int y) {
    POINT pt{x, y};
    MapWindowPoints(GetDlgItem(dialog, id), dialog, &pt, 1);
    return p.At(p.client.x + pt.x, p.client.y + pt.y);
  };
  EXPECT_EQ(at(311, 4, 4), kRed);
  // Corner (0,0) of the icon static is transparent and shows button face.
  EXPECT_EQ(at(311, 0, 0), GetSysColor(COLOR_BTNFACE));
  EXPECT_EQ(at(312, 0, 0), RGB(0, 0, 255));
  EXPECT_EQ(at(312, 3, 1), RGB(128, 128, 128));
  // The caption's small icon sits at its left end.
  int reds = 0;
  // Scans the caption band in its left 30 columns; more than 20 red pixels means the small icon is
  // drawn there.
  for (int y = 0; y < p.client.y; ++y)
    for (int x = 0; x < 30; ++x) reds += p.At(x, y) == kRed;
  EXPECT_GT(reds, 20);

  // A new image replaces the old one on screen.
  HBITMAP grey = CreateBitmap(2, 2, 1, 32, nullptr);  // black
  SendDlgItemMessageW(dialog, 312, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(grey));
  // Redrawn into the same p, which the lambda reads by reference.
  ASSERT_TRUE(t65::automation::Draw(dialog, &p));
  EXPECT_EQ(at(312, 0, 0), RGB(0, 0, 0));
  // The window goes first, while the static still holds the bitmap; the bitmap is deleted after.
  DestroyWindow(dialog);
  DeleteObject(grey);
}

}  // namespace
