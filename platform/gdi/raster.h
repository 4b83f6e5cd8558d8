// The rasteriser: fills, pixel spans, masks and image blits on any engine
// bitmap (32 bpp PAL_RGB or 1 bpp MSB-first). Shared by every kind of DC.
#pragma once
#include "win/winddi.h"

namespace t65::gdi {

// Device colour of an application colour: PAL_RGB keeps R, G, B in bytes 0-2.
inline ULONG DeviceColor(COLORREF c) { return c & 0x00FFFFFF; }

inline BYTE* ScanLine(const SURFOBJ& so, LONG y) {
  return static_cast<BYTE*>(so.pvScan0) + static_cast<ptrdiff_t>(y) * so.lDelta;
}

RECTL Intersect(const RECTL& a, const RECTL& b);
inline bool IsEmpty(const RECTL& r) { return r.left >= r.right || r.top >= r.bottom; }
inline RECTL Bounds(const SURFOBJ& so) { return {0, 0, so.sizlBitmap.cx, so.sizlBitmap.cy}; }

// Raster operation of a solid colour against the destination.
enum class Mix { Copy, Merge };

// Fills r (clipped to the surface) with a device colour; on 1 bpp only bit 0 counts.
void FillSolid(SURFOBJ& so, RECTL r, ULONG color, Mix mix = Mix::Copy);

// Draws the 1 bits of a MSB-first mask whose top-left lands at (x, y), inside clip.
void DrawMask(SURFOBJ& so, LONG x, LONG y, const BYTE* mask, LONG width, LONG height, LONG pitch, ULONG color, Mix mix,
              const RECTL& clip);

// A 32-bit B, G, R, x source image, rows top-down.
struct SourceImage {
  const BYTE* bits;
  LONG width;
  LONG height;
  LONG stride;
};
// Stretches src's rectangle onto dst (nearest neighbour), clipped to the surface.
void StretchImage(SURFOBJ& so, const RECTL& dst, const SourceImage& image, const RECTL& src);

// A line from a to b, the end point excluded, with a square pen of the given width.
void DrawLine(SURFOBJ& so, POINTL a, POINTL b, LONG width, ULONG color);

}  // namespace t65::gdi
