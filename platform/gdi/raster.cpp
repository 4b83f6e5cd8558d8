// Pixel work on engine bitmaps.
#include "platform/gdi/raster.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/gdi/guard.h"
#include "platform/gdi/surface.h"

namespace t65::gdi {

namespace {

inline void Put32(BYTE* row, LONG x, ULONG color, Mix mix) {
  // Pixels are read and written through memcpy, so rows need no 4-byte alignment. Merge ORs the
  // colour into the old value; Copy replaces it.
  BYTE* p = row + static_cast<ptrdiff_t>(x) * 4;
  ULONG v;
  std::memcpy(&v, p, 4);
  v = mix == Mix::Copy ? color : (v | color);
  std::memcpy(p, &v, 4);
}

inline void Put1(BYTE* row, LONG x, ULONG color, Mix mix) {
  // Pixels are MSB-first. For example, x = 10 is byte 1, bit 0x80 >> 2 = 0x20. With Merge, a
  // colour whose bit 0 is clear leaves the pixel unchanged.
  BYTE bit = static_cast<BYTE>(0x80 >> (x & 7));
  if (color & 1)
    row[x >> 3] |= bit;
  else if (mix == Mix::Copy)
    row[x >> 3] &= static_cast<BYTE>(~bit);
}

}  // namespace

RECTL Intersect(const RECTL& a, const RECTL& b) {
  // Disjoint rectangles give an inverted result, which IsEmpty treats as empty.
  return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
}

void FillSolid(SURFOBJ& so, RECTL r, ULONG color, Mix mix) {
  r = Intersect(r, Bounds(so));
  if (IsEmpty(r)) return;
  for (LONG y = r.top; y < r.bottom; ++y) {
    BYTE* row = ScanLine(so, y);
    // Formats other than 32 and 1 bpp are left untouched.
    if (so.iBitmapFormat == BMF_32BPP) {
      for (LONG x = r.left; x < r.right; ++x) Put32(row, x, color, mix);
    } else if (so.iBitmapFormat == BMF_1BPP) {
      for (LONG x = r.left; x < r.right; ++x) Put1(row, x, color, mix);
    }
  }
}

void DrawMask(SURFOBJ& so, LONG x, LONG y, const BYTE* mask, LONG width, LONG height, LONG pitch, ULONG color, Mix mix,
              const RECTL& clip) {
  // Clipping to clip and to the surface keeps sx within 0..width-1 and the mask row py - y within
  // 0..height-1.
  RECTL r = Intersect(Intersect({x, y, x + width, y + height}, clip), Bounds(so));
  if (IsEmpty(r)) return;
  for (LONG py = r.top; py < r.bottom; ++py) {
    const BYTE* src = mask + static_cast<ptrdiff_t>(py - y) * pitch;
    BYTE* row = ScanLine(so, py);
    for (LONG px = r.left; px < r.right; ++px) {
      LONG sx = px - x;
      if (!(src[sx >> 3] & (0x80 >> (sx & 7)))) continue;
      if (so.iBitmapFormat == BMF_32BPP)
        Put32(row, px, color, mix);
      else
        Put1(row, px, color, mix);
    }
  }
}

void StretchImage(SURFOBJ& so, const RECTL& dst, const SourceImage& image, const RECTL& src) {
  LONG dw = dst.right - dst.left, dh = dst.bottom - dst.top;
  LONG sw = src.right - src.left, sh = src.bottom - src.top;
  if (dw <= 0 || dh <= 0 || sw <= 0 || sh <= 0 || so.iBitmapFormat != BMF_32BPP) return;
  RECTL r = Intersect(dst, Bounds(so));
  for (LONG y = r.top; y < r.bottom; ++y) {
    // The destination offset is scaled into the source in 64-bit arithmetic, so large products do
    // not overflow. For example, dw = 4 and sw = 2 map x offsets 0, 1, 2, 3 to source columns 0,
    // 0, 1, 1.
    LONG sy = src.top + static_cast<LONG>((static_cast<long long>(y - dst.top) * sh) / dh);
    if (sy < 0 || sy >= image.height) continue;
    const BYTE* srow = image.bits + static_cast<ptrdiff_t>(sy) * image.stride;
    BYTE* row = ScanLine(so, y);
    for (LONG x = r.left; x < r.right; ++x) {
      LONG sx = src.left + static_cast<LONG>((static_cast<long long>(x - dst.left) * sw) / dw);
      if (sx < 0 || sx >= image.width) continue;
      const BYTE* p = srow + static_cast<ptrdiff_t>(sx) * 4;
      // Source bytes are B, G, R. The device colour wants R in byte 0, so p[2] goes lowest and
      // p[0] is shifted by 16.
      Put32(row, x, static_cast<ULONG>(p[2]) | static_cast<ULONG>(p[1]) << 8 | static_cast<ULONG>(p[0]) << 16,
            Mix::Copy);
    }
  }
}

void DrawLine(SURFOBJ& so, POINTL a, POINTL b, LONG width, ULONG color) {
  if (width < 1) width = 1;
  // The pen square is centred as closely as possible. For example, width 3 gives half 1 and covers
  // -1..+1; width 4 also gives half 1 and covers -1..+2.
  LONG half = (width - 1) / 2;
  auto dot = [&](LONG x, LONG y) { FillSolid(so, {x - half, y - half, x - half + width, y - half + width}, color); };
  // Horizontal and vertical lines are single fills.
  if (a.y == b.y || a.x == b.x) {
    RECTL r{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
    if (a.y == b.y) {
      // Drawing right to left shifts the span by one, so the start a is included and the end b is
      // excluded. When a == b, the span is empty and nothing is drawn.
      if (b.x < a.x) r = {b.x + 1, a.y, a.x + 1, a.y};
      r.top -= half;
      r.bottom = r.top + width;
    } else {
      if (b.y < a.y) r = {a.x, b.y + 1, a.x, a.y + 1};
      r.left -= half;
      r.right = r.left + width;
    }
    FillSolid(so, r, color);
    return;
  }
  // This is the integer error-term form of Bresenham's algorithm. The loop stops on reaching b
  // without drawing it.
  LONG dx = std::abs(b.x - a.x), dy = -std::abs(b.y - a.y);
  LONG sx = a.x < b.x ? 1 : -1, sy = a.y < b.y ? 1 : -1;
  LONG err = dx + dy;
  for (LONG x = a.x, y = a.y; x != b.x || y != b.y;) {
    dot(x, y);
    LONG e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y += sy;
    }
  }
}

}  // namespace t65::gdi

using namespace t65::gdi;

BOOL EngEraseSurface(SURFOBJ* pso, RECTL* prcl, ULONG iColor) {
  // Only a SURFOBJ embedded in a live engine surface is accepted. FillSolid clips the rectangle to
  // that surface.
  if (!FromObject(pso) || !prcl) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  FillSolid(*pso, *prcl, iColor);
  return TRUE;
}
