// Memory DCs and bitmaps: raster operations, format conversion, stretching,
// clipping and origins, saved states, shapes and reading bitmaps back.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "win/kernel.h"
#include "win/user.h"
#include "win/wingdi.h"

namespace {

const COLORREF kRed = RGB(255, 0, 0), kBlue = RGB(0, 0, 255), kGrey = RGB(128, 128, 128);
const COLORREF kWhite = RGB(255, 255, 255), kBlack = RGB(0, 0, 0);

// A memory DC with a colour (32 bpp) or monochrome bitmap selected.
struct Mem {
  Mem(int w, int h, bool colour = true) {
    dc = CreateCompatibleDC(nullptr);
    bitmap = colour ? CreateBitmap(w, h, 1, 32, nullptr) : CreateCompatibleBitmap(dc, w, h);
    old = SelectObject(dc, bitmap);
  }
  ~Mem() {
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
  }
  void Fill(COLORREF c, RECT r) {
    HBRUSH b = CreateSolidBrush(c);
    FillRect(dc, &r, b);
    DeleteObject(b);
  }
  HDC dc;
  HBITMAP bitmap;
  HGDIOBJ old;
};

TEST(MemoryDC, RasterOperationsCombineSourceAndDestination) {
  const COLORREF src = RGB(0xF0, 0x0F, 0x33), dst = RGB(0x3C, 0xFF, 0x00);
  struct Case {
    DWORD rop;
    COLORREF want;
  } cases[] = {
      {SRCCOPY, src},         {SRCAND, src & dst},           {SRCPAINT, src | dst},
      {SRCINVERT, src ^ dst}, {NOTSRCCOPY, ~src & 0xFFFFFF}, {DSTINVERT, ~dst & 0xFFFFFF},
      {BLACKNESS, kBlack},    {WHITENESS, kWhite},
  };
  Mem s(2, 2);
  s.Fill(src, {0, 0, 2, 2});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rop);
    Mem d(4, 4);
    d.Fill(dst, {0, 0, 4, 4});
    ASSERT_TRUE(BitBlt(d.dc, 1, 1, 2, 2, s.dc, 0, 0, c.rop));
    EXPECT_EQ(GetPixel(d.dc, 1, 1), c.want);
    EXPECT_EQ(GetPixel(d.dc, 2, 2), c.want);
    EXPECT_EQ(GetPixel(d.dc, 0, 0), dst);
    EXPECT_EQ(GetPixel(d.dc, 3, 3), dst);
  }
  Mem d(2, 2);
  EXPECT_FALSE(BitBlt(d.dc, 0, 0, 2, 2, s.dc, 0, 0, 0x00123456));
  EXPECT_FALSE(BitBlt(d.dc, 0, 0, 2, 2, nullptr, 0, 0, SRCCOPY));
}

// The transparent stretch a page makes: a mask of the grey pixels, then the
// picture combined so that grey leaves the buffer as it was.
TEST(MemoryDC, AMonochromeMaskLetsATransparentColourThrough) {
  Mem picture(2, 1);
  picture.Fill(kRed, {0, 0, 1, 1});
  picture.Fill(kGrey, {1, 0, 2, 1});
  Mem mask(2, 1, false);
  EXPECT_EQ(GetDeviceCaps(mask.dc, BITSPIXEL), 32);  // the screen's, whatever is selected
  SetBkColor(picture.dc, kGrey);                     // colour to mono: the background colour becomes 1
  ASSERT_TRUE(BitBlt(mask.dc, 0, 0, 2, 1, picture.dc, 0, 0, SRCCOPY));
  EXPECT_EQ(GetPixel(mask.dc, 0, 0), kBlack);
  EXPECT_EQ(GetPixel(mask.dc, 1, 0), kWhite);

  Mem buffer(4, 2);
  buffer.Fill(kBlue, {0, 0, 4, 2});
  // Stretched to twice the size: invert, and with the mask (mono to colour:
  // 0 is the text colour, black; 1 the background, white), invert.
  ASSERT_TRUE(StretchBlt(buffer.dc, 0, 0, 4, 2, picture.dc, 0, 0, 2, 1, SRCINVERT));
  ASSERT_TRUE(StretchBlt(buffer.dc, 0, 0, 4, 2, mask.dc, 0, 0, 2, 1, SRCAND));
  ASSERT_TRUE(StretchBlt(buffer.dc, 0, 0, 4, 2, picture.dc, 0, 0, 2, 1, SRCINVERT));
  for (int y = 0; y < 2; ++y) {
    EXPECT_EQ(GetPixel(buffer.dc, 0, y), kRed);
    EXPECT_EQ(GetPixel(buffer.dc, 1, y), kRed);
    EXPECT_EQ(GetPixel(buffer.dc, 2, y), kBlue);
    EXPECT_EQ(GetPixel(buffer.dc, 3, y), kBlue);
  }
  // The same in one call.
  buffer.Fill(kBlue, {0, 0, 4, 2});
  ASSERT_TRUE(TransparentBlt(buffer.dc, 0, 0, 4, 2, picture.dc, 0, 0, 2, 1, kGrey));
  EXPECT_EQ(GetPixel(buffer.dc, 1, 1), kRed);
  EXPECT_EQ(GetPixel(buffer.dc, 3, 1), kBlue);
}

TEST(MemoryDC, OriginAndClipMoveAndLimitDrawingAndSavedStatesComeBack) {
  Mem m(10, 10);
  m.Fill(kWhite, {0, 0, 10, 10});
  int saved = SaveDC(m.dc);
  ASSERT_NE(saved, 0);
  SetViewportOrgEx(m.dc, 2, 3, nullptr);
  EXPECT_EQ(IntersectClipRect(m.dc, 0, 0, 4, 4), SIMPLEREGION);  // pixels 2..5, 3..6
  RECT box;
  EXPECT_EQ(GetClipBox(m.dc, &box), SIMPLEREGION);
  RECT want{0, 0, 4, 4};
  EXPECT_TRUE(EqualRect(&box, &want));
  HBRUSH red = CreateSolidBrush(kRed);
  SelectObject(m.dc, red);
  SelectObject(m.dc, GetStockObject(NULL_PEN));
  Rectangle(m.dc, -5, -5, 50, 50);
  EXPECT_EQ(GetPixel(m.dc, 0, 0), kRed);  // logical 0,0 is pixel 2,3
  ASSERT_TRUE(RestoreDC(m.dc, -1));
  EXPECT_EQ(GetPixel(m.dc, 2, 3), kRed);
  EXPECT_EQ(GetPixel(m.dc, 5, 6), kRed);
  EXPECT_EQ(GetPixel(m.dc, 1, 3), kWhite);
  EXPECT_EQ(GetPixel(m.dc, 6, 6), kWhite);
  EXPECT_EQ(GetPixel(m.dc, 5, 7), kWhite);
  EXPECT_EQ(GetCurrentObject(m.dc, OBJ_BRUSH), GetStockObject(WHITE_BRUSH));
  EXPECT_EQ(GetClipBox(m.dc, &box), SIMPLEREGION);
  RECT all{0, 0, 10, 10};
  EXPECT_TRUE(EqualRect(&box, &all));
  EXPECT_FALSE(RestoreDC(m.dc, saved));  // used up
  DeleteObject(red);
}

TEST(MemoryDC, RoundedShapesKeepTheirCornersAndFillTheirMiddle) {
  Mem m(20, 20);
  m.Fill(kWhite, {0, 0, 20, 20});
  HBRUSH blue = CreateSolidBrush(kBlue);
  HPEN red = CreatePen(PS_SOLID, 1, kRed);
  SelectObject(m.dc, blue);
  SelectObject(m.dc, red);
  ASSERT_TRUE(RoundRect(m.dc, 0, 0, 20, 10, 8, 8));
  EXPECT_EQ(GetPixel(m.dc, 0, 0), kWhite);
  EXPECT_EQ(GetPixel(m.dc, 10, 0), kRed);
  EXPECT_EQ(GetPixel(m.dc, 0, 5), kRed);
  EXPECT_EQ(GetPixel(m.dc, 10, 5), kBlue);
  EXPECT_EQ(GetPixel(m.dc, 10, 10), kWhite);
  ASSERT_TRUE(Ellipse(m.dc, 0, 10, 20, 20));
  EXPECT_EQ(GetPixel(m.dc, 1, 11), kWhite);
  EXPECT_EQ(GetPixel(m.dc, 10, 15), kBlue);
  SelectObject(m.dc, GetStockObject(WHITE_BRUSH));
  SelectObject(m.dc, GetStockObject(BLACK_PEN));
  DeleteObject(blue);
  DeleteObject(red);
}

TEST(MemoryDC, BitmapsKeepTheirFormatAndReadBackAsDibs) {
  // B, G, R, x in, B, G, R, x out; the device keeps its own order.
  const BYTE bits[] = {0xFF, 0, 0, 0, 0, 0, 0xFF, 0};  // blue, red
  HBITMAP b = CreateBitmap(2, 1, 1, 32, bits);
  ASSERT_NE(b, nullptr);
  BITMAP bm{};
  ASSERT_EQ(GetObjectW(b, sizeof bm, &bm), int(sizeof bm));
  EXPECT_EQ(bm.bmBitsPixel, 32);
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, b);
  EXPECT_EQ(GetPixel(dc, 0, 0), kBlue);
  EXPECT_EQ(GetPixel(dc, 1, 0), kRed);
  // A bitmap compatible with a memory DC has the format of the selected bitmap.
  HBITMAP colour = CreateCompatibleBitmap(dc, 3, 3);
  SelectObject(dc, old);
  HBITMAP mono = CreateCompatibleBitmap(dc, 3, 3);
  GetObjectW(colour, sizeof bm, &bm);
  EXPECT_EQ(bm.bmBitsPixel, 32);
  GetObjectW(mono, sizeof bm, &bm);
  EXPECT_EQ(bm.bmBitsPixel, 1);

  BITMAPINFO bmi{};
  ASSERT_EQ(GetDIBits(dc, b, 0, 1, nullptr, &bmi, DIB_RGB_COLORS), 1);
  EXPECT_EQ(bmi.bmiHeader.biWidth, 2);
  std::vector<BYTE> out(8);
  ASSERT_EQ(GetDIBits(dc, b, 0, 1, out.data(), &bmi, DIB_RGB_COLORS), 1);
  EXPECT_EQ(0, std::memcmp(out.data(), bits, sizeof bits));

  LOGFONTW lf{};
  lf.lfHeight = -20;
  lf.lfWeight = FW_BOLD;
  HFONT font = CreateFontIndirectW(&lf);
  LOGFONTW back{};
  EXPECT_EQ(GetObjectW(font, sizeof back, &back), int(sizeof back));
  EXPECT_EQ(back.lfHeight, -20);
  EXPECT_EQ(back.lfWeight, FW_BOLD);
  for (HGDIOBJ o : {HGDIOBJ(b), HGDIOBJ(colour), HGDIOBJ(mono), HGDIOBJ(font)}) DeleteObject(o);
  DeleteDC(dc);
}

TEST(MemoryDC, TextInARectangleIsPlacedWrappedAndMeasured) {
  Mem m(200, 60);
  m.Fill(kWhite, {0, 0, 200, 60});
  SelectObject(m.dc, CreateFontW(-12, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, u"DejaVu Sans"));
  RECT calc{0, 0, 60, 0};
  int oneLine = DrawTextW(m.dc, u"Card", -1, &calc, DT_CALCRECT | DT_SINGLELINE);
  EXPECT_GT(oneLine, 8);
  RECT wrapped{0, 0, 60, 0};
  EXPECT_GE(DrawTextW(m.dc, u"Ribbon panel count", -1, &wrapped, DT_CALCRECT | DT_WORDBREAK), 2 * oneLine);
  // Right-aligned text lands at the right end, and only inside its rectangle.
  RECT r{100, 10, 190, 40};
  DrawTextW(m.dc, u"&Print", -1, &r, DT_RIGHT | DT_SINGLELINE);
  auto inkIn = [&](LONG x0, LONG x1, LONG y0, LONG y1) {
    int n = 0;
    for (LONG y = y0; y < y1; ++y)
      for (LONG x = x0; x < x1; ++x) n += GetPixel(m.dc, x, y) != kWhite;
    return n;
  };
  EXPECT_GT(inkIn(150, 190, 10, 40), 10);
  EXPECT_EQ(inkIn(100, 130, 10, 40), 0);
  EXPECT_EQ(inkIn(0, 100, 0, 60) + inkIn(190, 200, 0, 60), 0);
  DeleteObject(SelectObject(m.dc, GetStockObject(DEFAULT_GUI_FONT)));
}

// Text drawn by glyph index looks as the same text drawn by character; the
// indices of a DejaVu face sit 29 below ASCII, a character it lacks is 0 or,
// when asked, 0xFFFF.
TEST(MemoryDC, GlyphIndicesDrawAsTheirCharacters) {
  Mem chars(120, 40), glyphs(120, 40);
  const std::u16string text = u"A~1\U0001F600";  // the last one no DejaVu face has
  WORD index[5] = {};
  for (Mem* m : {&chars, &glyphs}) {
    m->Fill(kWhite, {0, 0, 120, 40});
    SelectObject(m->dc, CreateFontW(-20, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, u"DejaVu Sans"));
  }
  ASSERT_EQ(GetGlyphIndicesW(glyphs.dc, text.data(), 5, index, 0), 5u);
  EXPECT_EQ(index[0], 'A' - 29);
  EXPECT_EQ(index[1], '~' - 29);
  EXPECT_EQ(index[2], '1' - 29);
  EXPECT_EQ(index[3], 0);
  ASSERT_EQ(GetGlyphIndicesW(glyphs.dc, text.data(), 5, index, GGI_MARK_NONEXISTING_GLYPHS), 5u);
  EXPECT_EQ(index[3], 0xFFFF);
  EXPECT_EQ(GetGlyphIndicesW(nullptr, text.data(), 5, index, 0), static_cast<DWORD>(GDI_ERROR));

  const std::u16string asGlyphs(index, index + 3);
  ASSERT_TRUE(ExtTextOutW(chars.dc, 5, 5, 0, nullptr, text.data(), 3, nullptr));
  ASSERT_TRUE(ExtTextOutW(glyphs.dc, 5, 5, ETO_GLYPH_INDEX, nullptr, asGlyphs.data(), 3, nullptr));
  int ink = 0, differ = 0;
  for (LONG y = 0; y < 40; ++y)
    for (LONG x = 0; x < 120; ++x) {
      ink += GetPixel(chars.dc, x, y) != kWhite;
      differ += GetPixel(chars.dc, x, y) != GetPixel(glyphs.dc, x, y);
    }
  EXPECT_GT(ink, 50);
  EXPECT_EQ(differ, 0);
  for (Mem* m : {&chars, &glyphs}) DeleteObject(SelectObject(m->dc, GetStockObject(DEFAULT_GUI_FONT)));
}

}  // namespace
