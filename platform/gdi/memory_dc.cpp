// Memory DCs, bitmaps and reading them back.
#include "platform/gdi/memory_dc.h"

#include <cstring>

#include "platform/gdi/guard.h"
#include "platform/gdi/raster.h"

namespace t65::gdi {

namespace {

// Logical pixels per inch on both axes; the physical sizes below are derived from this value.
constexpr LONG kScreenDpi = 96;

GDIINFO ScreenCaps() {
  GDIINFO g{};
  g.ulVersion = 0x400;
  g.ulTechnology = DT_RASDISPLAY;
  g.ulHorzRes = 1024;
  g.ulVertRes = 768;
  // Millimetres are pixels * 25.4 / dpi, truncated: 1024 * 254 / 960 = 270 and 768 * 254 / 960 =
  // 203.
  g.ulHorzSize = static_cast<ULONG>(1024 * 254 / (kScreenDpi * 10));  // millimetres
  g.ulVertSize = static_cast<ULONG>(768 * 254 / (kScreenDpi * 10));
  g.cBitsPixel = 32;
  g.cPlanes = 1;
  g.ulNumColors = static_cast<ULONG>(-1);
  g.ulLogPixelsX = kScreenDpi;
  g.ulLogPixelsY = kScreenDpi;
  // The diagonal 51 is about the square root of 36² + 36², which is 50.9, for square pixels.
  g.ulAspectX = g.ulAspectY = 36;
  g.ulAspectXY = 51;
  return g;
}

}  // namespace

const GDIINFO& MemoryDC::Caps() const {
  // Built once and shared by every memory DC.
  static const GDIINFO caps = ScreenCaps();
  return caps;
}

COLORREF ReadPixel(const SURFOBJ& so, LONG x, LONG y) {
  const BYTE* row = ScanLine(so, y);
  // A set bit reads as white, and bit 7 is the leftmost pixel. No bounds are checked, so x and y
  // must lie inside the surface.
  if (so.iBitmapFormat == BMF_1BPP) return (row[x >> 3] & (0x80 >> (x & 7))) ? RGB(255, 255, 255) : RGB(0, 0, 0);
  ULONG v;
  std::memcpy(&v, row + static_cast<ptrdiff_t>(x) * 4, 4);
  // The top byte is masked off, so the stored fourth byte never appears in the colour.
  return v & 0x00FFFFFF;
}

void WritePixel(SURFOBJ& so, LONG x, LONG y, COLORREF color) {
  BYTE* row = ScanLine(so, y);
  if (so.iBitmapFormat == BMF_1BPP) {
    // The nearer of black and white.
    bool white = GetRValue(color) + GetGValue(color) + GetBValue(color) >= 384;
    BYTE bit = static_cast<BYTE>(0x80 >> (x & 7));
    row[x >> 3] = white ? (row[x >> 3] | bit) : (row[x >> 3] & static_cast<BYTE>(~bit));
    return;
  }
  // A 32 bpp write stores zero in the fourth byte.
  ULONG v = color & 0x00FFFFFF;
  std::memcpy(row + static_cast<ptrdiff_t>(x) * 4, &v, 4);
}

}  // namespace t65::gdi

using namespace t65::gdi;

HDC CreateCompatibleDC(HDC hdc) {
  return Guarded<HDC>(nullptr, [&]() -> HDC {
    // A null hdc is accepted, but a non-null one must name a live DC.
    if (hdc && !DCFrom(hdc)) {
      SetLastError(ERROR_INVALID_HANDLE);
      return nullptr;
    }
    return AddDC(std::make_unique<MemoryDC>());
  });
}

HBITMAP CreateCompatibleBitmap(HDC hdc, int cx, int cy) {
  return Guarded<HBITMAP>(nullptr, [&]() -> HBITMAP {
    DC* dc = DCFrom(hdc);
    if (!dc) {
      SetLastError(ERROR_INVALID_HANDLE);
      return nullptr;
    }
    SURFOBJ* so = dc->Target();
    // The bitmap copies the depth of the DC's current surface. A DC with no surface gets 32 bpp.
    ULONG format = so && so->iBitmapFormat == BMF_1BPP ? BMF_1BPP : BMF_32BPP;
    // A zero size gives the one-pixel monochrome bitmap, as callers expect.
    if (cx == 0 || cy == 0) return reinterpret_cast<HBITMAP>(NewBitmap(1, 1, BMF_1BPP));
    return reinterpret_cast<HBITMAP>(NewBitmap(cx, cy, format));
  });
}

HBITMAP CreateBitmap(int nWidth, int nHeight, UINT nPlanes, UINT nBitCount, const VOID* lpBits) {
  return Guarded<HBITMAP>(nullptr, [&]() -> HBITMAP {
    if (nWidth <= 0 || nHeight <= 0 || nPlanes != 1 || (nBitCount != 1 && nBitCount != 32)) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return nullptr;
    }
    GdiObject* b = NewBitmap(nWidth, nHeight, nBitCount == 1 ? BMF_1BPP : BMF_32BPP);
    if (!b) return nullptr;
    if (lpBits) {
      SURFOBJ* so = SurfaceOf(b);
      auto src = static_cast<const BYTE*>(lpBits);
      // Caller rows at 1 bpp are padded to 2 bytes: width 20 gives a stride of 4, of which 3 bytes
      // are copied. Rows at 32 bpp are exactly width * 4.
      size_t stride = nBitCount == 1 ? ((static_cast<size_t>(nWidth) + 15) / 16) * 2 : static_cast<size_t>(nWidth) * 4;
      for (LONG y = 0; y < nHeight; ++y, src += stride) {
        BYTE* row = ScanLine(*so, y);
        if (nBitCount == 1) {
          // The last byte is copied whole, including any bits past the width.
          std::memcpy(row, src, (static_cast<size_t>(nWidth) + 7) / 8);
          continue;
        }
        // B, G, R, x from the caller; R, G, B, x on the surface; the fourth byte is kept (alpha).
        for (LONG x = 0; x < nWidth; ++x) {
          const BYTE* p = src + x * 4;
          BYTE* q = row + x * 4;
          q[0] = p[2];
          q[1] = p[1];
          q[2] = p[0];
          q[3] = p[3];
        }
      }
    }
    return reinterpret_cast<HBITMAP>(b);
  });
}

int GetDIBits(HDC hdc, HBITMAP hbm, UINT start, UINT cLines, LPVOID lpvBits, LPBITMAPINFO lpbmi, UINT usage) {
  return Guarded<int>(0, [&]() -> int {
    GdiObject* b = ObjectFrom(hbm);
    SURFOBJ* so = b && b->type == ObjectType::Bitmap ? SurfaceOf(b) : nullptr;
    if (!DCFrom(hdc) || !so || !lpbmi || usage != DIB_RGB_COLORS) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return 0;
    }
    BITMAPINFOHEADER& h = lpbmi->bmiHeader;
    LONG width = so->sizlBitmap.cx, height = so->sizlBitmap.cy;
    // A null bits pointer asks only for the format. The header is filled as 32 bpp bottom-up, and
    // the height is returned.
    if (!lpvBits) {
      h = BITMAPINFOHEADER{
          sizeof(BITMAPINFOHEADER), width, height, 1, 32, BI_RGB, static_cast<DWORD>(width * height * 4), 0, 0, 0, 0};
      return height;
    }
    // Only 32 bpp BI_RGB at the bitmap's exact width is copied out.
    if (h.biBitCount != 32 || h.biCompression != BI_RGB || h.biWidth != width) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return 0;
    }
    bool topDown = h.biHeight < 0;
    auto out = static_cast<BYTE*>(lpvBits);
    UINT done = 0;
    // Scan line `start` counts from the bottom of a bottom-up DIB, from the top of a top-down one.
    for (UINT i = 0; i < cLines && start + i < static_cast<UINT>(height); ++i, ++done) {
      LONG line = static_cast<LONG>(start + i);
      LONG y = topDown ? line : height - 1 - line;
      // Output rows are packed at width * 4 bytes, which is already DWORD aligned.
      BYTE* q = out + static_cast<size_t>(i) * width * 4;
      for (LONG x = 0; x < width; ++x) {
        COLORREF c = ReadPixel(*so, x, y);
        q[x * 4] = GetBValue(c);
        q[x * 4 + 1] = GetGValue(c);
        q[x * 4 + 2] = GetRValue(c);
        // The fourth byte is read straight from a 32 bpp surface; 1 bpp pixels give 0.
        q[x * 4 + 3] = so->iBitmapFormat == BMF_32BPP ? ScanLine(*so, y)[x * 4 + 3] : 0;
      }
    }
    return static_cast<int>(done);
  });
}
