// Copies between DCs: raster operations, format conversion, stretching,
// transparent and alpha-blended copies, and single pixels.
#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/gdi/guard.h"
#include "platform/gdi/memory_dc.h"
#include "platform/gdi/raster.h"

using namespace t65::gdi;

namespace {

// One DC opened for copying: the DC, the surface DC::Canvas gives, and o, the point where logical
// 0,0 falls on that surface.
struct Side {
  DC* dc = nullptr;
  SURFOBJ* so = nullptr;
  POINT o{};
};

// Fails for an unknown handle or for a DC without a target. In both cases Canvas yields null.
bool Open(HDC hdc, Side& side) {
  side.dc = DCFrom(hdc);
  side.so = side.dc ? side.dc->Canvas(&side.o) : nullptr;
  return side.so != nullptr;
}

// The listed operations ignore the source, so Blt opens no source DC for them. PatBlt relies on
// this when it passes a null source DC.
bool NeedsSource(DWORD rop) {
  return rop != BLACKNESS && rop != WHITENESS && rop != DSTINVERT && rop != PATCOPY && rop != PATINVERT;
}

// A source pixel as the destination sees it.
ULONG Convert(const Side& src, const Side& dst, LONG x, LONG y) {
  COLORREF c = ReadPixel(*src.so, x, y);
  bool srcMono = src.so->iBitmapFormat == BMF_1BPP, dstMono = dst.so->iBitmapFormat == BMF_1BPP;
  // Monochrome to colour: a set source bit becomes the destination's bkColor, and a clear bit
  // becomes its textColor.
  if (srcMono && !dstMono) return c ? dst.dc->bkColor : dst.dc->textColor;
  // Colour to monochrome: a pixel equal to the source DC's bkColor becomes white, and every other
  // pixel becomes black.
  if (!srcMono && dstMono) return c == src.dc->bkColor ? 0xFFFFFF : 0;
  return c;
}

// One raster operation on 24-bit colours.
ULONG Apply(DWORD rop, ULONG s, ULONG d, ULONG p) {
  // Works on the whole ULONG, so the NOT forms also set the top byte. Blt masks the result to 24
  // bits; for example, NOTSRCCOPY of 0x0000FF gives 0xFFFF00 after the mask.
  switch (rop) {
    case SRCCOPY:
      return s;
    case SRCPAINT:
      return s | d;
    case SRCAND:
      return s & d;
    case SRCINVERT:
      return s ^ d;
    case SRCERASE:
      return s & ~d;
    case NOTSRCCOPY:
      return ~s;
    case NOTSRCERASE:
      return ~(s | d);
    case MERGEPAINT:
      return ~s | d;
    case DSTINVERT:
      return ~d;
    case BLACKNESS:
      return 0;
    case WHITENESS:
      return 0xFFFFFF;
    case PATCOPY:
      return p;
    case PATINVERT:
      return p ^ d;
    // Not reached through Blt, because KnownRop rejects every operation not listed here first.
    default:
      return s;
  }
}

bool KnownRop(DWORD rop) {
  for (DWORD r : {SRCCOPY, SRCPAINT, SRCAND, SRCINVERT, SRCERASE, NOTSRCCOPY, NOTSRCERASE, MERGEPAINT, DSTINVERT,
                  BLACKNESS, WHITENESS, PATCOPY, PATINVERT})
    if (r == rop) return true;
  return false;
}

// Runs `put(dx, dy, sx, sy)` for every destination pixel of the rectangle
// that lands on the destination and comes from inside the source (nearest
// pixel when stretching). Source pixels are read before any is written, so
// that a copy within one surface sees the original.
template <class Read, class Put>
void Map(const Side& dst, const Side* src, RECTL d, RECTL s, Read read, Put put) {
  LONG dw = d.right - d.left, dh = d.bottom - d.top, sw = s.right - s.left, sh = s.bottom - s.top;
  // Empty or inverted rectangles draw nothing. The source extents are checked only when there is a
  // source.
  if (dw <= 0 || dh <= 0 || (src && (sw <= 0 || sh <= 0))) return;
  // Clipped to the destination surface. Destination pixels whose mapped source point falls outside
  // the source surface are skipped one row or column at a time.
  RECTL r = Intersect(d, Bounds(*dst.so));
  if (IsEmpty(r)) return;
  using Pixel = decltype(read(0L, 0L));
  struct Item {
    LONG x, y;
    Pixel v;
  };
  std::vector<Item> items;
  items.reserve(static_cast<size_t>(r.right - r.left) * static_cast<size_t>(r.bottom - r.top));
  RECTL sb = src ? Bounds(*src->so) : RECTL{};
  for (LONG y = r.top; y < r.bottom; ++y) {
    // Nearest source row: s.top + (y - d.top) * sh / dh, computed in 64 bits so the product cannot
    // overflow. For example, dh = 4 and sh = 2 map destination rows 0,1 to source row 0 and rows
    // 2,3 to row 1.
    LONG sy = src ? s.top + static_cast<LONG>(static_cast<long long>(y - d.top) * sh / dh) : 0;
    if (src && (sy < sb.top || sy >= sb.bottom)) continue;
    for (LONG x = r.left; x < r.right; ++x) {
      LONG sx = src ? s.left + static_cast<LONG>(static_cast<long long>(x - d.left) * sw / dw) : 0;
      if (src && (sx < sb.left || sx >= sb.right)) continue;
      // The stored value type comes from read: ULONG for Blt and COLORREF for TransparentBlt.
      items.push_back({x, y, read(sx, sy)});
    }
  }
  for (const Item& it : items) put(it.x, it.y, it.v);
}

// Shared by BitBlt and StretchBlt. Stretching always takes the nearest pixel; stretchMode is not
// consulted.
BOOL Blt(HDC hdcDest, int xDest, int yDest, int wDest, int hDest, HDC hdcSrc, int xSrc, int ySrc, int wSrc, int hSrc,
         DWORD rop) {
  return Guarded<BOOL>(FALSE, [&]() -> BOOL {
    Side dst, src;
    bool needs = NeedsSource(rop);
    // The handles are checked before the operation, so a bad DC with an unknown rop reports
    // ERROR_INVALID_HANDLE.
    if (!Open(hdcDest, dst) || (needs && !Open(hdcSrc, src))) {
      SetLastError(ERROR_INVALID_HANDLE);
      return FALSE;
    }
    if (!KnownRop(rop)) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return FALSE;
    }
    // Negative extents mirror in the real thing; here they are taken as given rectangles.
    RECTL d{xDest + dst.o.x, yDest + dst.o.y, xDest + dst.o.x + wDest, yDest + dst.o.y + hDest};
    // Without a source, src.o stays zero and Map ignores s.
    RECTL s{xSrc + src.o.x, ySrc + src.o.y, xSrc + src.o.x + wSrc, ySrc + src.o.y + hSrc};
    const GdiObject* brush = dst.dc->Selected(ObjectType::Brush);
    // A null brush counts as black for PATCOPY and PATINVERT.
    ULONG pattern = brush->null ? 0 : brush->color;
    Map(
        dst, needs ? &src : nullptr, d, s, [&](LONG sx, LONG sy) { return needs ? Convert(src, dst, sx, sy) : 0UL; },
        [&](LONG x, LONG y, ULONG v) {
          // The destination pixel is read at write time, after every source pixel has already been
          // collected.
          WritePixel(*dst.so, x, y, Apply(rop, v, ReadPixel(*dst.so, x, y), pattern) & 0xFFFFFF);
        });
    return TRUE;
  });
}

}  // namespace

BOOL BitBlt(HDC hdc, int x, int y, int cx, int cy, HDC hdcSrc, int x1, int y1, DWORD rop) {
  return Blt(hdc, x, y, cx, cy, hdcSrc, x1, y1, cx, cy, rop);
}

BOOL StretchBlt(HDC hdcDest, int xDest, int yDest, int wDest, int hDest, HDC hdcSrc, int xSrc, int ySrc, int wSrc,
                int hSrc, DWORD rop) {
  return Blt(hdcDest, xDest, yDest, wDest, hDest, hdcSrc, xSrc, ySrc, wSrc, hSrc, rop);
}

// Accepts BLACKONWHITE through HALFTONE and only stores the mode. The copies in this file do not
// read it.
int SetStretchBltMode(HDC hdc, int mode) {
  DC* dc = DCFrom(hdc);
  if (!dc || mode < BLACKONWHITE || mode > HALFTONE) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  int old = dc->stretchMode;
  dc->stretchMode = mode;
  return old;
}

BOOL TransparentBlt(HDC hdcDest, int xDest, int yDest, int wDest, int hDest, HDC hdcSrc, int xSrc, int ySrc, int wSrc,
                    int hSrc, UINT crTransparent) {
  return Guarded<BOOL>(FALSE, [&]() -> BOOL {
    Side dst, src;
    if (!Open(hdcDest, dst) || !Open(hdcSrc, src)) {
      SetLastError(ERROR_INVALID_HANDLE);
      return FALSE;
    }
    // Unlike Blt, non-positive extents are an error here rather than a no-op.
    if (wDest <= 0 || hDest <= 0 || wSrc <= 0 || hSrc <= 0) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return FALSE;
    }
    RECTL d{xDest + dst.o.x, yDest + dst.o.y, xDest + dst.o.x + wDest, yDest + dst.o.y + hDest};
    RECTL s{xSrc + src.o.x, ySrc + src.o.y, xSrc + src.o.x + wSrc, ySrc + src.o.y + hSrc};
    Map(
        dst, &src, d, s, [&](LONG sx, LONG sy) { return ReadPixel(*src.so, sx, sy); },
        [&](LONG x, LONG y, COLORREF c) {
          // The top byte of crTransparent is dropped before comparing, so 0x01FF00FF and
          // 0x00FF00FF skip the same pixels.
          if (c != (crTransparent & 0xFFFFFF)) WritePixel(*dst.so, x, y, c);
        });
    return TRUE;
  });
}

BOOL AlphaBlend(HDC hdcDest, int xDest, int yDest, int wDest, int hDest, HDC hdcSrc, int xSrc, int ySrc, int wSrc,
                int hSrc, BLENDFUNCTION ftn) {
  return Guarded<BOOL>(FALSE, [&]() -> BOOL {
    Side dst, src;
    if (!Open(hdcDest, dst) || !Open(hdcSrc, src)) {
      SetLastError(ERROR_INVALID_HANDLE);
      return FALSE;
    }
    // Only source-over between two 32-bit surfaces is accepted.
    if (ftn.BlendOp != AC_SRC_OVER || wDest <= 0 || hDest <= 0 || wSrc <= 0 || hSrc <= 0 ||
        src.so->iBitmapFormat != BMF_32BPP || dst.so->iBitmapFormat != BMF_32BPP) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return FALSE;
    }
    RECTL d{xDest + dst.o.x, yDest + dst.o.y, xDest + dst.o.x + wDest, yDest + dst.o.y + hDest};
    RECTL s{xSrc + src.o.x, ySrc + src.o.y, xSrc + src.o.x + wSrc, ySrc + src.o.y + hSrc};
    unsigned constant = ftn.SourceConstantAlpha;
    bool perPixel = (ftn.AlphaFormat & AC_SRC_ALPHA) != 0;
    Map(
        dst, &src, d, s,
        [&](LONG sx, LONG sy) {
          ULONG v;
          // Raw bytes are read instead of ReadPixel so the fourth byte (alpha) survives. memcpy
          // avoids an unaligned ULONG load.
          std::memcpy(&v, ScanLine(*src.so, sy) + static_cast<ptrdiff_t>(sx) * 4, 4);
          return v;
        },
        [&](LONG x, LONG y, ULONG v) {
          BYTE* q = ScanLine(*dst.so, y) + static_cast<ptrdiff_t>(x) * 4;
          // Bytes in shift order; p[3] is the top byte and is used as the source alpha.
          const BYTE p[4] = {static_cast<BYTE>(v), static_cast<BYTE>(v >> 8), static_cast<BYTE>(v >> 16),
                             static_cast<BYTE>(v >> 24)};
          if (perPixel) {
            // Premultiplied colour: scaled by the constant, then over the destination.
            unsigned a = p[3] * constant / 255;
            for (int i = 0; i < 3; ++i) q[i] = static_cast<BYTE>(p[i] * constant / 255 + q[i] * (255 - a) / 255);
          } else {
            // A plain linear mix: constant 0 leaves the destination as it was, and 255 copies the
            // source colour.
            for (int i = 0; i < 3; ++i) q[i] = static_cast<BYTE>((p[i] * constant + q[i] * (255 - constant)) / 255);
          }
        });
    return TRUE;
  });
}

namespace {

// The pixel at a logical point, written first when `write` is given.
COLORREF Pixel(HDC hdc, int x, int y, const COLORREF* write) {
  // The bounds test is in surface pixels after adding the origin. A point outside gives
  // CLR_INVALID and writes nothing.
  return Guarded<COLORREF>(CLR_INVALID, [&]() -> COLORREF {
    Side side;
    if (!Open(hdc, side)) return CLR_INVALID;
    x += side.o.x;
    y += side.o.y;
    if (x < 0 || y < 0 || x >= side.so->sizlBitmap.cx || y >= side.so->sizlBitmap.cy) return CLR_INVALID;
    if (write) WritePixel(*side.so, x, y, *write);
    // Returns the pixel as read back, so SetPixel reports the colour the surface actually holds.
    return ReadPixel(*side.so, x, y);
  });
}

}  // namespace

COLORREF GetPixel(HDC hdc, int x, int y) { return Pixel(hdc, x, y, nullptr); }

COLORREF SetPixel(HDC hdc, int x, int y, COLORREF color) { return Pixel(hdc, x, y, &color); }
