// DC handles, object selection, text and colour state, device capabilities.
#include "platform/gdi/dc.h"

#include <map>
#include <mutex>

#include "platform/gdi/guard.h"

namespace t65::gdi {

namespace {

std::mutex g_lock;
std::map<HDC, std::unique_ptr<DC>>& Live() {
  static auto* live = new std::map<HDC, std::unique_ptr<DC>>;
  return *live;
}

}  // namespace

DC::DC()
    : brush_(ObjectFrom(GetStockObject(WHITE_BRUSH))),
      pen_(ObjectFrom(GetStockObject(BLACK_PEN))),
      font_(ObjectFrom(GetStockObject(DEFAULT_GUI_FONT))) {
  Retain(brush_);
  Retain(pen_);
  Retain(font_);
}

DC::~DC() {
  Release(brush_);
  Release(pen_);
  Release(font_);
}

BOOL DC::TextOut(STROBJ* pstro, FONTOBJ* pfo, CLIPOBJ* pco, RECTL* prclExtra, RECTL* prclOpaque, BRUSHOBJ* pboFore,
                 BRUSHOBJ* pboOpaque, POINTL* pptlOrg, MIX mix) {
  return EngTextOut(Target(), pstro, pfo, pco, prclExtra, prclOpaque, pboFore, pboOpaque, pptlOrg, mix);
}

GdiObject* DC::Selected(ObjectType type) const {
  return type == ObjectType::Brush ? brush_ : type == ObjectType::Pen ? pen_ : font_;
}

GdiObject* DC::Select(GdiObject* o) {
  GdiObject*& slot = o->type == ObjectType::Brush ? brush_ : o->type == ObjectType::Pen ? pen_ : font_;
  GdiObject* old = slot;
  Retain(o);
  slot = o;
  Release(old);
  return old;
}

HDC AddDC(std::unique_ptr<DC> dc) {
  auto h = reinterpret_cast<HDC>(dc.get());
  std::lock_guard guard(g_lock);
  Live()[h] = std::move(dc);
  return h;
}

DC* DCFrom(HDC hdc) {
  std::lock_guard guard(g_lock);
  auto it = Live().find(hdc);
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
    case DRIVERVERSION: return static_cast<int>(g.ulVersion);
    case TECHNOLOGY: return static_cast<int>(g.ulTechnology);
    case HORZSIZE: return mm(g.ulHorzSize);
    case VERTSIZE: return mm(g.ulVertSize);
    case HORZRES: return static_cast<int>(g.ulHorzRes);
    case VERTRES: return static_cast<int>(g.ulVertRes);
    case BITSPIXEL: return static_cast<int>(g.cBitsPixel);
    case PLANES: return static_cast<int>(g.cPlanes);
    case NUMCOLORS: return static_cast<int>(g.ulNumColors);
    case TEXTCAPS: return static_cast<int>(g.flTextCaps);
    case ASPECTX: return static_cast<int>(g.ulAspectX);
    case ASPECTY: return static_cast<int>(g.ulAspectY);
    case ASPECTXY: return static_cast<int>(g.ulAspectXY);
    case LOGPIXELSX: return static_cast<int>(g.ulLogPixelsX);
    case LOGPIXELSY: return static_cast<int>(g.ulLogPixelsY);
    case PHYSICALWIDTH: return g.szlPhysSize.cx;
    case PHYSICALHEIGHT: return g.szlPhysSize.cy;
    case PHYSICALOFFSETX: return g.ptlPhysOffset.x;
    case PHYSICALOFFSETY: return g.ptlPhysOffset.y;
    default: return 0;
  }
}
