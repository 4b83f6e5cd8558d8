// Device contexts: the drawing state every DC has, and what a kind of DC
// (printer, later memory or screen) adds by overriding.
#pragma once
#include <memory>

#include "platform/gdi/objects.h"
#include "win/winddi.h"

namespace t65::gdi {

class DC {
 public:
  DC();
  virtual ~DC();
  DC(const DC&) = delete;
  DC& operator=(const DC&) = delete;

  // The surface drawing goes to; null while the DC has none.
  virtual SURFOBJ* Target() = 0;
  // Device capabilities in GDIINFO terms.
  virtual const GDIINFO& Caps() const = 0;
  // Text output on the target; a printer DC hands it to the driver when hooked.
  virtual BOOL TextOut(STROBJ* pstro, FONTOBJ* pfo, CLIPOBJ* pco, RECTL* prclExtra, RECTL* prclOpaque,
                       BRUSHOBJ* pboFore, BRUSHOBJ* pboOpaque, POINTL* pptlOrg, MIX mix);

  GdiObject* Selected(ObjectType type) const;
  // Selects o and returns what it replaces.
  GdiObject* Select(GdiObject* o);

  COLORREF textColor = RGB(0, 0, 0);
  COLORREF bkColor = RGB(255, 255, 255);
  int bkMode = OPAQUE;
  UINT textAlign = TA_LEFT | TA_TOP;
  POINT position{};

 private:
  GdiObject* brush_;
  GdiObject* pen_;
  GdiObject* font_;
};

// Hands out a handle for a new DC; DCFrom finds it until DeleteDC.
HDC AddDC(std::unique_ptr<DC> dc);
DC* DCFrom(HDC hdc);

}  // namespace t65::gdi
