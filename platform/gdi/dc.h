// Device contexts: the drawing state every DC has, and what a kind of DC
// (printer, memory) adds by overriding.
#pragma once
#include <memory>
#include <vector>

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
  // Text output on the canvas; a printer DC hands it to the driver when hooked.
  virtual BOOL TextOut(STROBJ* pstro, FONTOBJ* pfo, CLIPOBJ* pco, RECTL* prclExtra, RECTL* prclOpaque,
                       BRUSHOBJ* pboFore, BRUSHOBJ* pboOpaque, POINTL* pptlOrg, MIX mix);
  // Memory DCs take bitmaps; others refuse them.
  virtual bool TakesBitmaps() const { return false; }

  // What drawing lands on: the target, or the part of it inside the clip
  // rectangle; offset is where logical 0,0 falls on it. Null without a target.
  SURFOBJ* Canvas(POINT* offset = nullptr);

  GdiObject* Selected(ObjectType type) const { return slots_[static_cast<int>(type)]; }
  // Selects o and returns what it replaces.
  GdiObject* Select(GdiObject* o);

  int Save();
  bool Restore(int level);

  COLORREF textColor = RGB(0, 0, 0);
  COLORREF bkColor = RGB(255, 255, 255);
  int bkMode = OPAQUE;
  UINT textAlign = TA_LEFT | TA_TOP;
  int stretchMode = 1;  // BLACKONWHITE
  POINT position{};
  POINT origin{};  // viewport origin, in device pixels
  RECTL clip{};    // device pixels; meaningful when clipped
  bool clipped = false;

 protected:
  // A new target: the view of the old one goes.
  void DropCanvas();

 private:
  struct Saved;
  GdiObject* slots_[4]{};
  std::vector<std::unique_ptr<Saved>> saved_;
  HSURF view_ = nullptr;
  SURFOBJ* viewOf_ = nullptr;
  RECTL viewRect_{};
};

// Hands out a handle for a new DC; DCFrom finds it until DeleteDC.
HDC AddDC(std::unique_ptr<DC> dc);
DC* DCFrom(HDC hdc);

}  // namespace t65::gdi
