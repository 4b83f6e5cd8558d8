// Brushes, pens, fonts, bitmaps and the stock objects.
#include "platform/gdi/objects.h"

#include <cstring>
#include <mutex>
#include <set>

#include "platform/gdi/guard.h"
#include "platform/gdi/surface.h"

namespace t65::gdi {

namespace {

// This lock guards the live set and every object's selections and deletePending fields.
std::mutex g_lock;
std::set<GdiObject*>& Live() {
  // Never deleted, so lookups stay valid during static destruction.
  static auto* live = new std::set<GdiObject*>;
  return *live;
}

// The stock objects this engine offers: brushes, pens and the GUI font.
GdiObject* Stock(int i) {
  // Built once and indexed by the stock constants. Unassigned slots stay zeroed with stock false,
  // so Stock returns null for them.
  static GdiObject* objects = [] {
    auto* o = new GdiObject[DEFAULT_GUI_FONT + 1]{};
    auto set = [&](int k, ObjectType type, COLORREF color, bool null) {
      o[k].type = type;
      o[k].color = color;
      o[k].null = null;
      o[k].stock = true;
    };
    set(WHITE_BRUSH, ObjectType::Brush, RGB(255, 255, 255), false);
    set(LTGRAY_BRUSH, ObjectType::Brush, RGB(192, 192, 192), false);
    set(GRAY_BRUSH, ObjectType::Brush, RGB(128, 128, 128), false);
    set(DKGRAY_BRUSH, ObjectType::Brush, RGB(64, 64, 64), false);
    set(BLACK_BRUSH, ObjectType::Brush, RGB(0, 0, 0), false);
    set(NULL_BRUSH, ObjectType::Brush, 0, true);
    set(WHITE_PEN, ObjectType::Pen, RGB(255, 255, 255), false);
    set(BLACK_PEN, ObjectType::Pen, RGB(0, 0, 0), false);
    set(NULL_PEN, ObjectType::Pen, 0, true);
    set(DEFAULT_GUI_FONT, ObjectType::Font, 0, false);
    // sizeof counts the 16-bit string with its terminator, so the face name ends in a zero.
    std::memcpy(o[DEFAULT_GUI_FONT].font.lfFaceName, u"DejaVu Sans", sizeof u"DejaVu Sans");
    std::lock_guard guard(g_lock);
    // Stock objects are added to the live set so ObjectFrom accepts their handles.
    for (int k = 0; k <= DEFAULT_GUI_FONT; ++k)
      if (o[k].stock) Live().insert(&o[k]);
    return o;
  }();
  // Out-of-range or unassigned indices give null.
  return i >= 0 && i <= DEFAULT_GUI_FONT && objects[i].stock ? &objects[i] : nullptr;
}

HGDIOBJ Create(GdiObject o) {
  // The handle is the address of this heap copy.
  auto* p = new GdiObject(o);
  std::lock_guard guard(g_lock);
  Live().insert(p);
  return p;
}

// Called with g_lock held, once nothing refers to o.
void Free(GdiObject* o) {
  // A bitmap's surface is deleted together with its object.
  Live().erase(o);
  if (o->surface) EngDeleteSurface(o->surface);
  delete o;
}

}  // namespace

GdiObject* ObjectFrom(HGDIOBJ h) {
  auto* o = static_cast<GdiObject*>(h);
  std::lock_guard guard(g_lock);
  // A pointer that is freed or was never created is not in the set, so it gives null.
  return o && Live().count(o) ? o : nullptr;
}

void Retain(GdiObject* o) {
  std::lock_guard guard(g_lock);
  // A positive count makes DeleteObject defer freeing until the matching Release.
  ++o->selections;
}

void Release(GdiObject* o) {
  std::lock_guard guard(g_lock);
  // The last Release of an object already passed to DeleteObject frees it here.
  if (--o->selections == 0 && o->deletePending) Free(o);
}

GdiObject* NewBitmap(LONG width, LONG height, ULONG format) {
  // The surface is top-down, with row 0 at the top. Null is returned when the surface cannot be
  // made.
  HSURF surface = EngCreateBitmap({width, height}, 0, format, BMF_TOPDOWN, nullptr);
  if (!surface) return nullptr;
  GdiObject o{ObjectType::Bitmap};
  o.surface = surface;
  return static_cast<GdiObject*>(Create(o));
}

GdiObject* DefaultBitmap() {
  // One 1x1 monochrome bitmap, marked stock so DeleteObject never frees it.
  static GdiObject* bitmap = [] {
    GdiObject* b = NewBitmap(1, 1, BMF_1BPP);
    b->stock = true;
    return b;
  }();
  return bitmap;
}

SURFOBJ* SurfaceOf(const GdiObject* bitmap) {
  Surface* s = bitmap ? FromHandle(bitmap->surface) : nullptr;
  return s ? &s->so : nullptr;
}

}  // namespace t65::gdi

using namespace t65::gdi;

HGDIOBJ GetStockObject(int i) { return Stock(i); }

HBRUSH CreateSolidBrush(COLORREF color) {
  return Guarded<HBRUSH>(nullptr, [&] {
    GdiObject o{ObjectType::Brush};
    // The top byte of the COLORREF is dropped.
    o.color = color & 0x00FFFFFF;
    return static_cast<HBRUSH>(Create(o));
  });
}

HPEN CreatePen(int iStyle, int cWidth, COLORREF color) {
  return Guarded<HPEN>(nullptr, [&]() -> HPEN {
    // Only solid and null pens are accepted; widths below 1 become 1.
    if (iStyle != PS_SOLID && iStyle != PS_NULL) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return nullptr;
    }
    GdiObject o{ObjectType::Pen};
    o.color = color & 0x00FFFFFF;
    o.width = cWidth < 1 ? 1 : cWidth;
    o.null = iStyle == PS_NULL;
    return static_cast<HPEN>(Create(o));
  });
}

HFONT CreateFontIndirectW(const LOGFONTW* lplf) {
  return Guarded<HFONT>(nullptr, [&]() -> HFONT {
    if (!lplf) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return nullptr;
    }
    GdiObject o{ObjectType::Font};
    o.font = *lplf;
    // The last unit is forced to zero, so the name stays terminated even when the caller filled
    // every unit.
    o.font.lfFaceName[LF_FACESIZE - 1] = 0;
    return static_cast<HFONT>(Create(o));
  });
}

BOOL DeleteObject(HGDIOBJ ho) {
  GdiObject* o = ObjectFrom(ho);
  if (!o) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  // Stock objects report success but stay alive.
  if (o->stock) return TRUE;
  std::lock_guard guard(g_lock);
  // A selected object is only marked here; the final Release frees it.
  if (o->selections)
    o->deletePending = true;
  else
    Free(o);
  return TRUE;
}

HFONT CreateFontW(int cHeight, int cWidth, int cEscapement, int cOrientation, int cWeight, DWORD bItalic,
                  DWORD bUnderline, DWORD bStrikeOut, DWORD iCharSet, DWORD iOutPrecision, DWORD iClipPrecision,
                  DWORD iQuality, DWORD iPitchAndFamily, LPCWSTR pszFaceName) {
  LOGFONTW lf{cHeight,
              cWidth,
              cEscapement,
              cOrientation,
              cWeight,
              static_cast<BYTE>(bItalic),
              static_cast<BYTE>(bUnderline),
              static_cast<BYTE>(bStrikeOut),
              static_cast<BYTE>(iCharSet),
              static_cast<BYTE>(iOutPrecision),
              static_cast<BYTE>(iClipPrecision),
              static_cast<BYTE>(iQuality),
              static_cast<BYTE>(iPitchAndFamily),
              {}};
  // At most LF_FACESIZE - 1 units are copied onto the zeroed array, so the name is terminated. A
  // null face gives an empty name, which FontFileFor treats as DejaVu Sans.
  for (int i = 0; pszFaceName && pszFaceName[i] && i < LF_FACESIZE - 1; ++i) lf.lfFaceName[i] = pszFaceName[i];
  return CreateFontIndirectW(&lf);
}

int GetObjectW(HANDLE h, int c, LPVOID pv) {
  return Guarded<int>(0, [&]() -> int {
    GdiObject* o = ObjectFrom(h);
    if (!o) {
      SetLastError(ERROR_INVALID_HANDLE);
      return 0;
    }
    auto give = [&](const void* data, int size) {
      // A null pv returns the size needed. Otherwise the smaller of c and the size is copied and
      // returned, and a c of zero or less gives 0.
      if (!pv) return size;
      int n = c < size ? c : size;
      if (n <= 0) return 0;
      std::memcpy(pv, data, static_cast<size_t>(n));
      return n;
    };
    switch (o->type) {
      case ObjectType::Bitmap: {
        SURFOBJ* so = SurfaceOf(o);
        BITMAP bm{0,
                  so->sizlBitmap.cx,
                  so->sizlBitmap.cy,
                  static_cast<LONG>(so->lDelta),
                  1,
                  static_cast<WORD>(so->iBitmapFormat == BMF_1BPP ? 1 : 32),
                  nullptr};
        return give(&bm, sizeof bm);
      }
      case ObjectType::Font:
        return give(&o->font, sizeof o->font);
      case ObjectType::Brush: {
        LOGBRUSH lb{static_cast<UINT>(o->null ? BS_NULL : BS_SOLID), o->color, 0};
        return give(&lb, sizeof lb);
      }
      // Pens and any other type end here with ERROR_INVALID_PARAMETER.
      default:
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
  });
}
