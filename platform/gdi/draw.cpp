// Drawing calls of the application side, on whatever surface the DC has.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/gdi/dc.h"
#include "platform/gdi/fonts.h"
#include "platform/gdi/guard.h"
#include "platform/gdi/raster.h"
#include "platform/gdi/textobj.h"

using namespace t65::gdi;

namespace {

// The DC and the surface it draws on, or null with the last error set; o is
// where logical 0,0 falls on that surface.
SURFOBJ* TargetOf(HDC hdc, DC*& dc, POINT& o) {
  // Canvas also applies the clip, so o may differ from the DC's origin.
  dc = DCFrom(hdc);
  SURFOBJ* so = dc ? dc->Canvas(&o) : nullptr;
  if (!so) SetLastError(ERROR_INVALID_HANDLE);
  return so;
}

// Orders the corners, so reversed coordinates work. For example, (10,5,2,8) becomes (2,5,10,8),
// which lets negative widths and heights draw.
RECTL Normalized(LONG left, LONG top, LONG right, LONG bottom) {
  return {std::min(left, right), std::min(top, bottom), std::max(left, right), std::max(top, bottom)};
}

// Joins each pair of consecutive points with a line of the pen's width and colour. A null pen, or
// fewer than two points, draws nothing.
void Outline(SURFOBJ& so, const GdiObject& pen, std::initializer_list<POINTL> points) {
  if (pen.null) return;
  const POINTL* prev = nullptr;
  for (const POINTL& p : points) {
    if (prev) DrawLine(so, *prev, p, pen.width, DeviceColor(pen.color));
    prev = &p;
  }
}

// A laid-out run plus the surface x of its left edge and the y of its baseline.
struct Layout {
  TextRun run;
  LONG x0 = 0;
  LONG baseline = 0;
};

// Lays text out where the DC's alignment puts it.
bool LayOut(DC& dc, int x, int y, LPCWSTR text, UINT count, bool glyphIndex, const INT* dx, Layout& out) {
  const GdiObject* font = dc.Selected(ObjectType::Font);
  // The font is measured at the device's vertical resolution.
  if (!LayoutText(font->font, static_cast<LONG>(dc.Caps().ulLogPixelsY), text, count, glyphIndex, dx, out.run))
    return false;
  UINT h = dc.textAlign & TA_CENTER;
  // Example: advance 40 at x = 100 gives x0 = 80 for TA_CENTER, 60 for TA_RIGHT and 100 for
  // TA_LEFT.
  out.x0 = h == TA_CENTER ? x - out.run.advance / 2 : h == TA_RIGHT ? x - out.run.advance : x;
  UINT v = dc.textAlign & TA_BASELINE;
  // With TA_TOP, y is the top of the run, so the baseline lies ascent pixels lower. With
  // TA_BOTTOM, y is the bottom, so the baseline lies descent pixels higher.
  out.baseline = v == TA_BASELINE ? y : v == TA_BOTTOM ? y - out.run.descent : y + out.run.ascent;
  return true;
}

}  // namespace

BOOL PatBlt(HDC hdc, int x, int y, int w, int h, DWORD rop) {
  return Guarded<BOOL>(FALSE, [&]() -> BOOL {
    // These two need the destination pixels, so they go through BitBlt with no source DC, which
    // NeedsSource allows.
    if (rop == DSTINVERT || rop == PATINVERT) return BitBlt(hdc, x, y, w, h, nullptr, 0, 0, rop);
    DC* dc;
    POINT o;
    SURFOBJ* so = TargetOf(hdc, dc, o);
    if (!so) return FALSE;
    RECTL r = Normalized(x + o.x, y + o.y, x + o.x + w, y + o.y + h);
    const GdiObject* brush = dc->Selected(ObjectType::Brush);
    switch (rop) {
      case PATCOPY:
        // A null brush paints nothing but still succeeds.
        if (!brush->null) FillSolid(*so, r, DeviceColor(brush->color));
        return TRUE;
      case BLACKNESS:
        FillSolid(*so, r, DeviceColor(RGB(0, 0, 0)));
        return TRUE;
      case WHITENESS:
        FillSolid(*so, r, DeviceColor(RGB(255, 255, 255)));
        return TRUE;
      default:
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
  });
}

int FillRect(HDC hDC, const RECT* lprc, HBRUSH hbr) {
  return Guarded<int>(0, [&]() -> int {
    DC* dc;
    POINT o;
    SURFOBJ* so = TargetOf(hDC, dc, o);
    const GdiObject* brush = ObjectFrom(hbr);
    if (!so) return 0;
    // The handle must be a brush; a pen or font handle is refused.
    if (!lprc || !brush || brush->type != ObjectType::Brush) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return 0;
    }
    // The rectangle is only offset, not normalized here.
    if (!brush->null)
      FillSolid(*so, {lprc->left + o.x, lprc->top + o.y, lprc->right + o.x, lprc->bottom + o.y},
                DeviceColor(brush->color));
    return 1;
  });
}

BOOL Rectangle(HDC hdc, int left, int top, int right, int bottom) {
  return Guarded<BOOL>(FALSE, [&]() -> BOOL {
    DC* dc;
    POINT o;
    SURFOBJ* so = TargetOf(hdc, dc, o);
    if (!so) return FALSE;
    RECTL r = Normalized(left + o.x, top + o.y, right + o.x, bottom + o.y);
    if (IsEmpty(r)) return TRUE;
    const GdiObject* brush = dc->Selected(ObjectType::Brush);
    const GdiObject* pen = dc->Selected(ObjectType::Pen);
    if (!brush->null) {
      // With a pen, the fill is inset by one pixel so the outline covers the border. For example,
      // r (0,0,10,10) fills (1,1,9,9) and outlines columns 0 to 9.
      RECTL inner = pen->null ? r : RECTL{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
      FillSolid(*so, inner, DeviceColor(brush->color));
    }
    // The outline runs through the outermost pixels, right and bottom exclusive.
    LONG l = r.left, t = r.top, rr = r.right - 1, b = r.bottom - 1;
    Outline(*so, *pen, {{l, t}, {rr, t}, {rr, b}, {l, b}, {l, t}});
    // For a one-pixel rectangle every outline segment has zero length, so that pixel is filled
    // directly.
    if (!pen->null && rr == l && b == t) FillSolid(*so, {l, t, l + 1, t + 1}, DeviceColor(pen->color));
    return TRUE;
  });
}

BOOL MoveToEx(HDC hdc, int x, int y, LPPOINT lppt) {
  DC* dc = DCFrom(hdc);
  if (!dc) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (lppt) *lppt = dc->position;
  // Kept in logical coordinates; LineTo adds the canvas offset only when drawing.
  dc->position = {x, y};
  return TRUE;
}

BOOL LineTo(HDC hdc, int x, int y) {
  return Guarded<BOOL>(FALSE, [&]() -> BOOL {
    DC* dc;
    POINT o;
    SURFOBJ* so = TargetOf(hdc, dc, o);
    if (!so) return FALSE;
    Outline(*so, *dc->Selected(ObjectType::Pen), {{dc->position.x + o.x, dc->position.y + o.y}, {x + o.x, y + o.y}});
    // The new position is the logical end point, ready for the next LineTo.
    dc->position = {x, y};
    return TRUE;
  });
}

int StretchDIBits(HDC hdc, int xDest, int yDest, int DestWidth, int DestHeight, int xSrc, int ySrc, int SrcWidth,
                  int SrcHeight, const VOID* lpBits, const BITMAPINFO* lpbmi, UINT iUsage, DWORD rop) {
  return Guarded<int>(0, [&]() -> int {
    DC* dc;
    POINT o;
    SURFOBJ* so = TargetOf(hdc, dc, o);
    if (!so) return 0;
    xDest += o.x;
    yDest += o.y;
    // 32-bit uncompressed images, copied, are what card artwork needs.
    if (!lpBits || !lpbmi || lpbmi->bmiHeader.biBitCount != 32 || lpbmi->bmiHeader.biCompression != BI_RGB ||
        lpbmi->bmiHeader.biWidth <= 0 || lpbmi->bmiHeader.biHeight == 0 || iUsage != DIB_RGB_COLORS || rop != SRCCOPY ||
        DestWidth <= 0 || DestHeight <= 0 || SrcWidth <= 0 || SrcHeight <= 0) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return 0;
    }
    // 32-bit rows need no padding, so the stride is exactly width * 4.
    LONG width = lpbmi->bmiHeader.biWidth, height = std::abs(lpbmi->bmiHeader.biHeight), stride = width * 4;
    bool bottomUp = lpbmi->bmiHeader.biHeight > 0;
    SourceImage image{static_cast<const BYTE*>(lpBits), width, height, stride};
    // For a bottom-up image, bits starts at the last row in memory and the stride is negated, so
    // row 0 is the top of the picture.
    if (bottomUp) {
      image.bits += static_cast<ptrdiff_t>(height - 1) * stride;
      image.stride = -stride;
    }
    // A bottom-up image counts ySrc from its lowest row.
    LONG top = bottomUp ? height - (ySrc + SrcHeight) : ySrc;
    StretchImage(*so, {xDest, yDest, xDest + DestWidth, yDest + DestHeight}, image,
                 {xSrc, top, xSrc + SrcWidth, top + SrcHeight});
    // Reports the number of source rows as the count of scan lines copied.
    return SrcHeight;
  });
}

BOOL ExtTextOutW(HDC hdc, int x, int y, UINT options, const RECT* lprect, LPCWSTR lpString, UINT c, const INT* lpDx) {
  return Guarded<BOOL>(FALSE, [&]() -> BOOL {
    DC* dc;
    POINT o;
    SURFOBJ* so = TargetOf(hdc, dc, o);
    if (!so) return FALSE;
    x += o.x;
    y += o.y;
    if ((c && !lpString) || ((options & (ETO_OPAQUE | ETO_CLIPPED)) && !lprect)) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return FALSE;
    }
    BRUSHOBJ fore{DeviceColor(dc->textColor), nullptr, 0};
    BRUSHOBJ back{DeviceColor(dc->bkColor), nullptr, 0};
    RECTL given =
        lprect ? RECTL{lprect->left + o.x, lprect->top + o.y, lprect->right + o.x, lprect->bottom + o.y} : RECTL{};
    // An empty string only paints the opaque rectangle, and only when ETO_OPAQUE asks for it.
    if (!c) {
      if (options & ETO_OPAQUE) FillSolid(*so, given, back.iSolidColor);
      return TRUE;
    }
    Layout layout;
    bool glyphIndex = (options & ETO_GLYPH_INDEX) != 0;
    if (!LayOut(*dc, x, y, lpString, c, glyphIndex, lpDx, layout)) return FALSE;
    const TextRun& run = layout.run;
    LONG x0 = layout.x0, base = layout.baseline;
    // The text box spans from ascent above the baseline to descent below it, across the full
    // advance.
    RECTL box{x0, base - run.ascent, x0 + run.advance, base + run.descent};

    // ETO_OPAQUE fills the caller's rectangle. Otherwise an OPAQUE background fills just the text
    // box.
    RECTL opaque = (options & ETO_OPAQUE) ? given : box;
    bool hasOpaque = (options & ETO_OPAQUE) || dc->bkMode == OPAQUE;

    const GdiObject* font = dc->Selected(ObjectType::Font);
    // Holds up to two bars; the entry after the last bar stays zeroed.
    RECTL extra[3]{};
    int n = 0;
    if (font->font.lfUnderline)
      extra[n++] = {x0, base + run.underlinePos, x0 + run.advance, base + run.underlinePos + run.barThickness};
    if (font->font.lfStrikeOut)
      extra[n++] = {x0, base + run.strikePos, x0 + run.advance, base + run.strikePos + run.barThickness};

    std::vector<RECTL> clipRects;
    RECTL bounds = Bounds(*so);
    RECTL inside = Intersect(box, bounds);
    // Text wholly on the surface needs no clipping (DC_TRIVIAL).
    if (options & ETO_CLIPPED)
      clipRects.push_back(Intersect(given, bounds));
    else if (std::memcmp(&inside, &box, sizeof box) != 0)
      clipRects.push_back(bounds);
    // An empty list means no clipping at all.
    ClipObj clip(std::move(clipRects));

    // The run is moved into the string object, so layout.run must not be read after this.
    StrObj str(std::move(layout.run), {x0, base}, std::u16string(lpString, c), glyphIndex, box);
    FONTOBJ fo{};
    fo.flFontType = FO_TYPE_TRUETYPE;
    fo.sizLogResPpi = {static_cast<LONG>(dc->Caps().ulLogPixelsX), static_cast<LONG>(dc->Caps().ulLogPixelsY)};
    POINTL origin{0, 0};
    // The mix uses R2_COPYPEN in both the foreground byte and the background byte.
    return dc->TextOut(str.get(), &fo, clip.get(), n ? extra : nullptr, hasOpaque ? &opaque : nullptr, &fore,
                       hasOpaque ? &back : nullptr, &origin, R2_COPYPEN | R2_COPYPEN << 8);
  });
}

BOOL TextOutW(HDC hdc, int x, int y, LPCWSTR lpString, int c) {
  // A negative count is refused before it is converted to an unsigned value.
  if (c < 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  return ExtTextOutW(hdc, x, y, 0, nullptr, lpString, static_cast<UINT>(c), nullptr);
}

BOOL GetTextExtentPoint32W(HDC hdc, LPCWSTR lpString, int c, LPSIZE psizl) {
  return Guarded<BOOL>(FALSE, [&]() -> BOOL {
    DC* dc = DCFrom(hdc);
    if (!dc || c < 0 || (c && !lpString) || !psizl) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return FALSE;
    }
    Layout layout;
    if (!LayOut(*dc, 0, 0, lpString, static_cast<UINT>(c), false, nullptr, layout)) return FALSE;
    *psizl = {layout.run.advance, layout.run.ascent + layout.run.descent};
    return TRUE;
  });
}

DWORD GetGlyphIndicesW(HDC hdc, LPCWSTR lpstr, int c, LPWORD pgi, DWORD fl) {
  return Guarded<DWORD>(GDI_ERROR, [&]() -> DWORD {
    DC* dc = DCFrom(hdc);
    if (!dc || c < 0 || (c && (!lpstr || !pgi))) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return GDI_ERROR;
    }
    // Characters without a glyph get 0xFFFF when GGI_MARK_NONEXISTING_GLYPHS is set, and 0
    // otherwise.
    const WORD missing = (fl & GGI_MARK_NONEXISTING_GLYPHS) ? 0xFFFF : 0;
    if (!GlyphIndices(dc->Selected(ObjectType::Font)->font, lpstr, static_cast<UINT>(c), missing, pgi))
      return GDI_ERROR;
    return static_cast<DWORD>(c);
  });
}

BOOL GetTextMetricsW(HDC hdc, LPTEXTMETRICW lptm) {
  return Guarded<BOOL>(FALSE, [&]() -> BOOL {
    DC* dc = DCFrom(hdc);
    if (!dc || !lptm) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return FALSE;
    }
    Layout layout;
    const WCHAR x = u'x';
    // All metrics are taken from laying out a single 'x' in the selected font.
    if (!LayOut(*dc, 0, 0, &x, 1, false, nullptr, layout)) return FALSE;
    const LOGFONTW& lf = dc->Selected(ObjectType::Font)->font;
    *lptm = {};
    lptm->tmAscent = layout.run.ascent;
    lptm->tmDescent = layout.run.descent;
    lptm->tmHeight = layout.run.ascent + layout.run.descent;
    lptm->tmAveCharWidth = layout.run.advance;
    // The maximum width is taken as twice the advance of 'x'.
    lptm->tmMaxCharWidth = layout.run.advance * 2;
    // A font weight of 0 is reported as FW_NORMAL.
    lptm->tmWeight = lf.lfWeight ? lf.lfWeight : FW_NORMAL;
    lptm->tmItalic = lf.lfItalic;
    lptm->tmUnderlined = lf.lfUnderline;
    lptm->tmStruckOut = lf.lfStrikeOut;
    lptm->tmFirstChar = 0x20;
    lptm->tmLastChar = 0xFFFC;
    lptm->tmDefaultChar = u'?';
    lptm->tmBreakChar = u' ';
    lptm->tmCharSet = lf.lfCharSet;
    return TRUE;
  });
}
