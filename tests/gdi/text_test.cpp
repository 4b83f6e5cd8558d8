// Glyph enumeration, clip enumeration and EngTextOut on both bitmap formats.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/gdi/fonts.h"
#include "platform/gdi/raster.h"
#include "platform/gdi/textobj.h"
#include "win/kernel.h"
#include "win/winddi.h"

namespace {

using t65::gdi::ClipObj;
using t65::gdi::StrObj;
using t65::gdi::TextRun;

// The negative lfHeight asks for a character height rather than a cell height. The face is copied
// without a terminator, and the zeroed LOGFONTW supplies it.
LOGFONTW Font(LONG height) {
  LOGFONTW lf{};
  lf.lfHeight = -height;
  std::u16string face = u"DejaVu Sans";
  face.copy(lf.lfFaceName, face.size());
  return lf;
}

// A string laid out from a baseline point, with its text box.
std::unique_ptr<StrObj> Text(const std::u16string& s, POINTL at, LONG height = 20) {
  // The run gives the advance, ascent and descent. The text box spans from at.y − ascent to at.y +
  // descent vertically and is advance wide horizontally.
  TextRun run;
  EXPECT_TRUE(t65::gdi::LayoutText(Font(height), 300, s.data(), static_cast<UINT>(s.size()), false, nullptr, run));
  RECTL box{at.x, at.y - run.ascent, at.x + run.advance, at.y + run.descent};
  return std::make_unique<StrObj>(std::move(run), at, s, false, box);
}

// Stride 0 and no flags make this a bottom-up bitmap. Unlike a checked wrapper, it locks and frees
// without testing for null.
struct Bitmap {
  Bitmap(LONG cx, LONG cy, ULONG format) : hsurf(EngCreateBitmap({cx, cy}, 0, format, 0, nullptr)) {
    so = EngLockSurface(hsurf);
  }
  ~Bitmap() {
    EngUnlockSurface(so);
    EngDeleteSurface(hsurf);
  }
  // ScanLine hides the row direction. A 1bpp pixel is read most significant bit first (x = 9: byte
  // 1, bit 6), and a 32bpp pixel is assembled little-endian from its 4 bytes.
  ULONG Pixel(LONG x, LONG y) const {
    const BYTE* row = t65::gdi::ScanLine(*so, y);
    if (so->iBitmapFormat == BMF_1BPP) return (row[x >> 3] >> (7 - (x & 7))) & 1;
    return row[x * 4] | row[x * 4 + 1] << 8 | row[x * 4 + 2] << 16 | static_cast<ULONG>(row[x * 4 + 3]) << 24;
  }
  // Pixels of a colour inside r.
  int Count(const RECTL& r, ULONG color) const {
    // Count covers every pixel in the half-open rectangle [left, right) × [top, bottom).
    int n = 0;
    for (LONG y = r.top; y < r.bottom; ++y)
      for (LONG x = r.left; x < r.right; ++x) n += Pixel(x, y) == color;
    return n;
  }
  HSURF hsurf;
  SURFOBJ* so;
};

// Fontconfig answers in the process: a face it has gives its file in the
// asked weight, and one it lacks still gives a font to draw with.
TEST(FontFiles, FacesMapToFontconfigsFiles) {
  // A null file only asks that the returned path be readable, since the fallback font for an
  // unknown face is not fixed here.
  struct Case {
    const char16_t* face;
    LONG weight;
    const char* file;  // nullptr: any readable font
  } cases[] = {
      {u"DejaVu Sans Mono", FW_BOLD, "DejaVuSansMono-Bold.ttf"},
      {u"DejaVu Serif", FW_NORMAL, "DejaVuSerif.ttf"},
      {u"DejaVu Sans", FW_BOLD, "DejaVuSans-Bold.ttf"},
      {u"Some Face Nobody Has", FW_NORMAL, nullptr},
  };
  for (const Case& c : cases) {
    LOGFONTW lf = Font(10);
    // Copying at most LF_FACESIZE − 1 characters keeps the last one zero. Every face here is at
    // least as long as "DejaVu Sans", so no tail of that name survives.
    std::u16string(c.face).copy(lf.lfFaceName, LF_FACESIZE - 1);
    lf.lfWeight = c.weight;
    const std::string file = t65::gdi::FontFileFor(lf);
    if (c.file)
      EXPECT_EQ(std::filesystem::path(file).filename(), c.file);
    else
      EXPECT_EQ(::access(file.c_str(), R_OK), 0) << file;
  }
}

// Forty glyphs are enumerated twice. pgp stays null, so positions are only reached through
// STROBJ_bEnum. The second pass proves STROBJ_vEnumStart rewinds to the first glyph, because lastX
// is reset to −1 and x must rise again from the left.
TEST(StringObject, GlyphsComeInBatchesAndEnumerationRestarts) {
  auto str = Text(std::u16string(40, u'x'), {0, 30});
  STROBJ* so = str->get();
  EXPECT_EQ(so->cGlyphs, 40u);
  EXPECT_EQ(so->pgp, nullptr);
  EXPECT_EQ(std::u16string(so->pwszOrg, so->cGlyphs), std::u16string(40, u'x'));
  for (int pass = 0; pass < 2; ++pass) {
    STROBJ_vEnumStart(so);
    std::vector<ULONG> batches;
    ULONG n = 0;
    PGLYPHPOS gp = nullptr;
    LONG lastX = -1;
    for (BOOL more = TRUE; more;) {
      more = STROBJ_bEnum(so, &n, &gp);
      batches.push_back(n);
      for (ULONG i = 0; i < n; ++i) {
        EXPECT_GT(gp[i].ptl.x, lastX);
        EXPECT_EQ(gp[i].ptl.y, 30);
        lastX = gp[i].ptl.x;
      }
    }
    // Sixteen glyphs per batch: 16 + 16 + 8 = 40.
    EXPECT_EQ(batches, (std::vector<ULONG>{16, 16, 8}));
  }
}

// Forty-five one-pixel rectangles are enumerated into a buffer sized for 20 RECTLs. Passing sizeof
// batch makes the engine fill at most 20 per call, giving 20, 20, 5, with lefts running 0..44 in
// order.
TEST(ClipObject, RectanglesComeInBatchesOfTheCallersSize) {
  std::vector<RECTL> rects;
  for (LONG i = 0; i < 45; ++i) rects.push_back({i, 0, i + 1, 1});
  ClipObj clip(rects);
  CLIPOBJ* co = clip.get();
  EXPECT_EQ(co->iDComplexity, DC_COMPLEX);
  EXPECT_EQ(co->rclBounds.right, 45);
  EXPECT_EQ(CLIPOBJ_cEnumStart(co, TRUE, CT_RECTANGLES, CD_ANY, 0), 45u);
  struct {
    ULONG c;
    RECTL arcl[20];
  } batch;
  std::vector<ULONG> sizes;
  LONG next = 0;
  for (BOOL more = TRUE; more;) {
    more = CLIPOBJ_bEnum(co, sizeof batch, reinterpret_cast<ULONG*>(&batch));
    sizes.push_back(batch.c);
    for (ULONG i = 0; i < batch.c; ++i) EXPECT_EQ(batch.arcl[i].left, next++);
  }
  EXPECT_EQ(sizes, (std::vector<ULONG>{20, 20, 5}));

  // A single rectangle gives DC_RECT, and no rectangles gives DC_TRIVIAL.
  EXPECT_EQ(ClipObj({{1, 2, 3, 4}}).get()->iDComplexity, DC_RECT);
  EXPECT_EQ(ClipObj().get()->iDComplexity, DC_TRIVIAL);
}

// Solid brushes as a driver builds them: 1 for ink, 0 for the background.
TEST(EngineText, DrawsGlyphsAndOpaqueBoxIntoBothFormats) {
  // The background colour is 0x00123456 in 32bpp, which differs from ink and paper, so any pixel
  // EngTextOut touched is visible. In 1bpp it is 1.
  for (ULONG format : {static_cast<ULONG>(BMF_32BPP), static_cast<ULONG>(BMF_1BPP)}) {
    SCOPED_TRACE(format);
    Bitmap b(120, 50, format);
    ULONG ink = format == BMF_1BPP ? 1 : 0x000000FF;
    ULONG paper = format == BMF_1BPP ? 0 : 0x00FFFFFF;
    RECTL all{0, 0, 120, 50};
    EngEraseSurface(b.so, &all, format == BMF_1BPP ? 1 : 0x00123456);

    auto str = Text(u"HH", {10, 35}, 30);
    RECTL box = str->get()->rclBkGround;
    BRUSHOBJ fore{ink, nullptr, 0}, back{paper, nullptr, 0};
    POINTL origin{0, 0};
    // Passing the box as the opaque rectangle with the paper brush paints every pixel of the box.
    // Because of that, inked plus blank must equal its area.
    ASSERT_TRUE(EngTextOut(b.so, str->get(), nullptr, nullptr, nullptr, &box, &fore, &back, &origin,
                           R2_COPYPEN | R2_COPYPEN << 8));
    int inked = b.Count(box, ink), blank = b.Count(box, paper);
    EXPECT_GT(inked, 30);
    EXPECT_GT(blank, inked);
    EXPECT_EQ(inked + blank, (box.right - box.left) * (box.bottom - box.top));
    // Outside the box nothing changed.
    EXPECT_EQ(b.Pixel(box.right + 1, box.top), format == BMF_1BPP ? 1u : 0x00123456u);
    EXPECT_EQ(b.Pixel(0, 0), format == BMF_1BPP ? 1u : 0x00123456u);
  }
}

// No opaque box and no background brush are given. The clip keeps only two bands of a quarter of
// the text width each, and the middle half must get no ink.
TEST(EngineText, ComplexClipLimitsInkAndExtraBars) {
  Bitmap b(120, 50, BMF_32BPP);
  auto str = Text(u"HHHH", {0, 40}, 40);
  RECTL box = str->get()->rclBkGround;
  // Two bands: the left quarter and the right quarter of the text.
  LONG quarter = (box.right - box.left) / 4;
  ClipObj clip({{box.left, 0, box.left + quarter, 50}, {box.right - quarter, 0, box.right, 50}});
  // The extra rectangles form a list ended by an empty RECTL. The bar covers rows 44 and 45 across
  // the whole text.
  RECTL extra[2] = {{box.left, 44, box.right, 46}, {}};
  BRUSHOBJ fore{0x0000FF00, nullptr, 0};
  POINTL origin{0, 0};
  ASSERT_TRUE(EngTextOut(b.so, str->get(), nullptr, clip.get(), extra, nullptr, &fore, nullptr, &origin,
                         R2_COPYPEN | R2_COPYPEN << 8));
  EXPECT_GT(b.Count({box.left, 0, box.left + quarter, 44}, 0x0000FF00), 0);
  EXPECT_EQ(b.Count({box.left + quarter, 0, box.right - quarter, 50}, 0x0000FF00), 0);
  // Clipped to the left band, the bar inks exactly 2 rows × quarter pixels.
  EXPECT_EQ(b.Count({box.left, 44, box.left + quarter, 46}, 0x0000FF00), 2 * quarter);
}

// Each call returns FALSE. iSolidColor 0xFFFFFFFF marks a brush that is not solid, the zeroed
// STROBJ and CLIPOBJ were not built by the engine, and R2_XORPEN is a mix other than copy.
TEST(EngineText, RefusesWhatItCannotDraw) {
  Bitmap b(40, 40, BMF_32BPP);
  auto str = Text(u"a", {0, 30});
  BRUSHOBJ pattern{0xFFFFFFFF, nullptr, 0}, solid{0, nullptr, 0};
  STROBJ foreign{};
  CLIPOBJ unknown{};
  unknown.iDComplexity = DC_COMPLEX;  // not one of the engine's clip objects
  POINTL origin{0, 0};
  MIX copy = R2_COPYPEN | R2_COPYPEN << 8;
  EXPECT_FALSE(EngTextOut(b.so, str->get(), nullptr, nullptr, nullptr, nullptr, &pattern, nullptr, &origin, copy));
  EXPECT_FALSE(EngTextOut(b.so, &foreign, nullptr, nullptr, nullptr, nullptr, &solid, nullptr, &origin, copy));
  EXPECT_FALSE(EngTextOut(b.so, str->get(), nullptr, &unknown, nullptr, nullptr, &solid, nullptr, &origin, copy));
  EXPECT_FALSE(EngTextOut(b.so, str->get(), nullptr, nullptr, nullptr, nullptr, &solid, nullptr, &origin, R2_XORPEN));
}

}  // namespace
