// DC handles, object selection, saved states, origins and clipping, text and
// colour state, device capabilities.
#include "platform/gdi/dc.h"

#include <cstring>
#include <map>
#include <mutex>

#include "platform/gdi/guard.h"
#include "platform/gdi/raster.h"

namespace t65::gdi {

namespace {

// Guards only the handle map; DCs found through it are used after the lock is released.
std::mutex g_lock;
std::map<HDC, std::unique_ptr<DC>>& Live() {
  // Allocated once and not deleted here, so the map stays reachable for lookups made during static
  // destruction.
  static auto* live = new std::map<HDC, std::unique_ptr<DC>>;
  return *live;
}

}  // namespace

// What SaveDC keeps.
struct DC::Saved {
  // In slots_ order, each one retained while the state is saved and released when the state is
  // dropped or restored.
  GdiObject* slots[4];
  COLORREF textColor, bkColor;
  int bkMode;
  UINT textAlign;
  int stretchMode;
  POINT position, origin;
  RECTL clip;
  bool clipped;
};

// Slot i must hold the object whose ObjectType converts to i, because Select and Selected index
// slots_ by type. So the order is brush, pen, font, bitmap.
DC::DC() {
  slots_[0] = ObjectFrom(GetStockObject(WHITE_BRUSH));
  slots_[1] = ObjectFrom(GetStockObject(BLACK_PEN));
  slots_[2] = ObjectFrom(GetStockObject(DEFAULT_GUI_FONT));
  slots_[3] = DefaultBitmap();
  // Gives every default a reference of its own, so the Release calls in Select and the destructor
  // stay balanced.
  for (GdiObject* o : slots_) Retain(o);
}

DC::~DC() {
  // The view may share rows with the selected bitmap, so it is deleted before the objects are
  // released.
  DropCanvas();
  for (auto& s : saved_)
    for (GdiObject* o : s->slots) Release(o);
  for (GdiObject* o : slots_) Release(o);
}

BOOL DC::TextOut(STROBJ* pstro, FONTOBJ* pfo, CLIPOBJ* pco, RECTL* prclExtra, RECTL* prclOpaque, BRUSHOBJ* pboFore,
                 BRUSHOBJ* pboOpaque, POINTL* pptlOrg, MIX mix) {
  return EngTextOut(Canvas(), pstro, pfo, pco, prclExtra, prclOpaque, pboFore, pboOpaque, pptlOrg, mix);
}

GdiObject* DC::Select(GdiObject* o) {
  GdiObject*& slot = slots_[static_cast<int>(o->type)];
  GdiObject* old = slot;
  // Retaining before releasing keeps an object alive when it is reselected into its own slot.
  Retain(o);
  slot = o;
  // A new bitmap means a new target, so the cached view describes the wrong surface.
  if (o->type == ObjectType::Bitmap) DropCanvas();
  Release(old);
  return old;
}

void DC::DropCanvas() {
  if (view_) EngDeleteSurface(view_);
  view_ = nullptr;
  viewOf_ = nullptr;
}

// Example: origin (10,10) with clip (20,20,50,40) on a large 32-bit target gives a 30x20 view
// starting at pixel 20,20. The offset becomes (-10,-10).
SURFOBJ* DC::Canvas(POINT* offset) {
  SURFOBJ* so = Target();
  if (offset) *offset = origin;
  // With no clip, drawing goes to the target itself, and the offset stays at the origin.
  if (!so || !clipped) return so;
  RECTL r = Intersect(clip, Bounds(*so));
  // A monochrome surface cannot be cut at any pixel; it is drawn whole.
  if (so->iBitmapFormat != BMF_32BPP) return so;
  if (IsEmpty(r)) r = {0, 0, 0, 0};
  if (offset) *offset = {origin.x - r.left, origin.y - r.top};
  // The cached view is reused only for the same target and an identical rectangle; any change
  // rebuilds it.
  if (view_ && viewOf_ == so && std::memcmp(&viewRect_, &r, sizeof r) == 0) return EngLockSurface(view_);
  DropCanvas();
  // An empty clip still needs somewhere to draw: one pixel that nobody sees.
  static thread_local BYTE nowhere[4];
  LONG w = r.right - r.left, h = r.bottom - r.top;
  // The view keeps the target's row pitch. Row direction is carried by the flags, not by the sign
  // of the stride.
  LONG stride = so->lDelta < 0 ? -so->lDelta : so->lDelta;
  if (w <= 0 || h <= 0) {
    view_ = EngCreateBitmap({1, 1}, 4, BMF_32BPP, BMF_TOPDOWN, nowhere);
    // Shifts logical coordinates far away from the single pixel.
    if (offset) *offset = {-100000, -100000};
  } else {
    // The view shares the target's rows; a bottom-up target gives a bottom-up view.
    BYTE* first = ScanLine(*so, so->lDelta < 0 ? r.bottom - 1 : r.top) + static_cast<ptrdiff_t>(r.left) * 4;
    view_ = EngCreateBitmap({w, h}, stride, BMF_32BPP, so->lDelta < 0 ? 0 : BMF_TOPDOWN, first);
  }
  // If the view cannot be created, drawing falls back to the unclipped target.
  if (!view_) return so;
  viewOf_ = so;
  viewRect_ = r;
  return EngLockSurface(view_);
}

// Returns the new depth, counted from 1, which RestoreDC accepts as a level.
int DC::Save() {
  auto s = std::make_unique<Saved>(
      Saved{{}, textColor, bkColor, bkMode, textAlign, stretchMode, position, origin, clip, clipped});
  for (int i = 0; i < 4; ++i) {
    s->slots[i] = slots_[i];
    Retain(s->slots[i]);
  }
  saved_.push_back(std::move(s));
  return static_cast<int>(saved_.size());
}

bool DC::Restore(int level) {
  int n = static_cast<int>(saved_.size());
  // Negative levels count back from the newest state. With n = 3, -1 gives 3 and -3 gives 1;
  // anything else outside 1..n fails without changes.
  if (level < 0) level = n + 1 + level;
  if (level < 1 || level > n) return false;
  // States deeper than the chosen level are discarded, dropping their references.
  while (static_cast<int>(saved_.size()) > level) {
    for (GdiObject* o : saved_.back()->slots) Release(o);
    saved_.pop_back();
  }
  std::unique_ptr<Saved> s = std::move(saved_.back());
  saved_.pop_back();
  for (int i = 0; i < 4; ++i) {
    // Select takes its own reference, and the saved reference is released after. Restoring a
    // different bitmap also discards the cached view.
    if (slots_[i] != s->slots[i]) Select(s->slots[i]);
    Release(s->slots[i]);
  }
  textColor = s->textColor;
  bkColor = s->bkColor;
  bkMode = s->bkMode;
  textAlign = s->textAlign;
  stretchMode = s->stretchMode;
  position = s->position;
  origin = s->origin;
  clip = s->clip;
  clipped = s->clipped;
  return true;
}

HDC AddDC(std::unique_ptr<DC> dc) {
  // The handle is the DC's own address, which stays fixed because the map owns the object through
  // unique_ptr.
  auto h = reinterpret_cast<HDC>(dc.get());
  std::lock_guard guard(g_lock);
  Live()[h] = std::move(dc);
  return h;
}

DC* DCFrom(HDC hdc) {
  std::lock_guard guard(g_lock);
  auto it = Live().find(hdc);
  // The pointer stays valid after the lock is released, until DeleteDC removes the entry.
  return it == Live().end() ? nullptr : it->second.get();
}

}  // namespace t65::gdi

using namespace t65::gdi;

BOOL DeleteDC(HDC hdc) {
  return Guarded<BOOL>(FALSE, [&]() -> BOOL {
    std::unique_ptr<DC> dc;
    {
      std::lock_guard guard(g_lock);
      auto it = Live().find(hdc);
      if (it == Live().end()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
      }
      // Taken out of the map under the lock. The DC is destroyed after the lock is released, so
      // its destructor runs without g_lock held.
      dc = std::move(it->second);
      Live().erase(it);
    }
    dc.reset();  // a printer DC takes its driver device down here
    return TRUE;
  });
}

HGDIOBJ SelectObject(HDC hdc, HGDIOBJ h) {
  DC* dc = DCFrom(hdc);
  GdiObject* o = ObjectFrom(h);
  if (!dc || !o) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  // Only DC kinds that override TakesBitmaps to true accept bitmaps.
  if (o->type == ObjectType::Bitmap && !dc->TakesBitmaps()) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  // The old object may go at once when its deletion was pending; the caller
  // only compares or reselects the handle it gets back.
  GdiObject* old = dc->Selected(o->type);
  dc->Select(o);
  return old;
}

COLORREF SetTextColor(HDC hdc, COLORREF color) {
  DC* dc = DCFrom(hdc);
  if (!dc) return CLR_INVALID;
  COLORREF old = dc->textColor;
  // The top byte is cleared, so only the 24 colour bits are kept.
  dc->textColor = color & 0x00FFFFFF;
  return old;
}

COLORREF SetBkColor(HDC hdc, COLORREF color) {
  DC* dc = DCFrom(hdc);
  if (!dc) return CLR_INVALID;
  COLORREF old = dc->bkColor;
  dc->bkColor = color & 0x00FFFFFF;
  return old;
}

int SetBkMode(HDC hdc, int mode) {
  DC* dc = DCFrom(hdc);
  // An unknown DC is also reported as ERROR_INVALID_PARAMETER here.
  if (!dc || (mode != TRANSPARENT && mode != OPAQUE)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  int old = dc->bkMode;
  dc->bkMode = mode;
  return old;
}

UINT SetTextAlign(HDC hdc, UINT align) {
  DC* dc = DCFrom(hdc);
  if (!dc) return GDI_ERROR;
  UINT old = dc->textAlign;
  dc->textAlign = align;
  return old;
}

int GetDeviceCaps(HDC hdc, int index) {
  DC* dc = DCFrom(hdc);
  if (!dc) return 0;
  const GDIINFO& g = dc->Caps();
  // Sizes below zero are micrometres; callers get millimetres.
  auto mm = [](ULONG v) { return static_cast<LONG>(v) < 0 ? -static_cast<LONG>(v) / 1000 : static_cast<int>(v); };
  switch (index) {
    case DRIVERVERSION:
      return static_cast<int>(g.ulVersion);
    case TECHNOLOGY:
      return static_cast<int>(g.ulTechnology);
    case HORZSIZE:
      return mm(g.ulHorzSize);
    case VERTSIZE:
      return mm(g.ulVertSize);
    case HORZRES:
      return static_cast<int>(g.ulHorzRes);
    case VERTRES:
      return static_cast<int>(g.ulVertRes);
    case BITSPIXEL:
      return static_cast<int>(g.cBitsPixel);
    case PLANES:
      return static_cast<int>(g.cPlanes);
    case NUMCOLORS:
      return static_cast<int>(g.ulNumColors);
    case TEXTCAPS:
      return static_cast<int>(g.flTextCaps);
    case ASPECTX:
      return static_cast<int>(g.ulAspectX);
    case ASPECTY:
      return static_cast<int>(g.ulAspectY);
    case ASPECTXY:
      return static_cast<int>(g.ulAspectXY);
    case LOGPIXELSX:
      return static_cast<int>(g.ulLogPixelsX);
    case LOGPIXELSY:
      return static_cast<int>(g.ulLogPixelsY);
    case PHYSICALWIDTH:
      return g.szlPhysSize.cx;
    case PHYSICALHEIGHT:
      return g.szlPhysSize.cy;
    case PHYSICALOFFSETX:
      return g.ptlPhysOffset.x;
    case PHYSICALOFFSETY:
      return g.ptlPhysOffset.y;
    default:
      return 0;
  }
}

HGDIOBJ GetCurrentObject(HDC hdc, UINT type) {
  DC* dc = DCFrom(hdc);
  if (!dc) return nullptr;
  switch (type) {
    case OBJ_PEN:
      return dc->Selected(ObjectType::Pen);
    case OBJ_BRUSH:
      return dc->Selected(ObjectType::Brush);
    case OBJ_FONT:
      return dc->Selected(ObjectType::Font);
    case OBJ_BITMAP:
      // DCs that refuse bitmaps report no current bitmap.
      return dc->TakesBitmaps() ? dc->Selected(ObjectType::Bitmap) : nullptr;
    default:
      return nullptr;
  }
}

COLORREF GetTextColor(HDC hdc) {
  DC* dc = DCFrom(hdc);
  return dc ? dc->textColor : CLR_INVALID;
}

COLORREF GetBkColor(HDC hdc) {
  DC* dc = DCFrom(hdc);
  return dc ? dc->bkColor : CLR_INVALID;
}

int GetBkMode(HDC hdc) {
  DC* dc = DCFrom(hdc);
  return dc ? dc->bkMode : 0;
}

int SaveDC(HDC hdc) {
  return Guarded<int>(0, [&]() -> int {
    DC* dc = DCFrom(hdc);
    if (!dc) {
      SetLastError(ERROR_INVALID_HANDLE);
      return 0;
    }
    return dc->Save();
  });
}

BOOL RestoreDC(HDC hdc, int nSavedDC) {
  DC* dc = DCFrom(hdc);
  if (!dc || !dc->Restore(nSavedDC)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  return TRUE;
}

BOOL SetViewportOrgEx(HDC hdc, int x, int y, LPPOINT lppt) {
  DC* dc = DCFrom(hdc);
  if (!dc) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (lppt) *lppt = dc->origin;
  dc->origin = {x, y};
  return TRUE;
}

BOOL GetViewportOrgEx(HDC hdc, LPPOINT lppt) {
  DC* dc = DCFrom(hdc);
  if (!dc || !lppt) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  *lppt = dc->origin;
  return TRUE;
}

BOOL OffsetViewportOrgEx(HDC hdc, int x, int y, LPPOINT lppt) {
  DC* dc = DCFrom(hdc);
  // An unknown DC adds to 0, and SetViewportOrgEx then fails with ERROR_INVALID_HANDLE.
  return SetViewportOrgEx(hdc, (dc ? dc->origin.x : 0) + x, (dc ? dc->origin.y : 0) + y, lppt);
}

int IntersectClipRect(HDC hdc, int left, int top, int right, int bottom) {
  DC* dc = DCFrom(hdc);
  if (!dc) {
    SetLastError(ERROR_INVALID_HANDLE);
    return ERROR;
  }
  // Stored in device pixels with the current origin added, so later origin changes do not move the
  // clip.
  RECTL r{left + dc->origin.x, top + dc->origin.y, right + dc->origin.x, bottom + dc->origin.y};
  // Each call can only narrow the clip; there is no way to widen it here.
  dc->clip = dc->clipped ? Intersect(dc->clip, r) : r;
  dc->clipped = true;
  return IsEmpty(dc->clip) ? NULLREGION : SIMPLEREGION;
}

int GetClipBox(HDC hdc, LPRECT lprect) {
  DC* dc = DCFrom(hdc);
  if (!dc || !lprect) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return ERROR;
  }
  SURFOBJ* so = dc->Target();
  RECTL r = so ? Bounds(*so) : RECTL{};
  if (dc->clipped) r = Intersect(r, dc->clip);
  // An empty box is collapsed to zero before the origin is subtracted. With origin (5,5), the
  // caller receives (-5,-5,-5,-5).
  if (IsEmpty(r)) r = {0, 0, 0, 0};
  *lprect = {r.left - dc->origin.x, r.top - dc->origin.y, r.right - dc->origin.x, r.bottom - dc->origin.y};
  return IsEmpty(r) ? NULLREGION : SIMPLEREGION;
}
