// Memory DCs: drawing into a bitmap selected by the caller, with the
// capabilities of the screen.
#pragma once
#include "platform/gdi/dc.h"

namespace t65::gdi {

class MemoryDC : public DC {
 public:
  SURFOBJ* Target() override { return SurfaceOf(Selected(ObjectType::Bitmap)); }
  const GDIINFO& Caps() const override;
  bool TakesBitmaps() const override { return true; }
};

// Pixels of a bitmap as application colours (R in the low byte); 1 bpp
// pixels are black (0) or white (1).
COLORREF ReadPixel(const SURFOBJ& so, LONG x, LONG y);
void WritePixel(SURFOBJ& so, LONG x, LONG y, COLORREF color);

}  // namespace t65::gdi
