// GDI objects of the application side: brushes, pens, fonts and bitmaps.
#pragma once
#include "win/winddi.h"
#include "win/wingdi.h"

namespace t65::gdi {

enum class ObjectType { Brush, Pen, Font, Bitmap };

struct GdiObject {
  ObjectType type;
  bool stock = false;
  bool null = false;        // NULL_BRUSH, NULL_PEN
  COLORREF color = 0;       // brushes and pens
  LONG width = 1;           // pens
  LOGFONTW font{};          // fonts
  HSURF surface = nullptr;  // bitmaps: an engine bitmap, top-down
  int selections = 0;       // DCs holding it selected
  bool deletePending = false;
};

GdiObject* ObjectFrom(HGDIOBJ h);
// Selection bookkeeping: an object deleted while selected goes when released.
void Retain(GdiObject* o);
void Release(GdiObject* o);

// A bitmap of 1 or 32 bits per pixel, cleared (black); null with the last error set.
GdiObject* NewBitmap(LONG width, LONG height, ULONG format);
// The 1 x 1 monochrome bitmap a memory DC starts with.
GdiObject* DefaultBitmap();
SURFOBJ* SurfaceOf(const GdiObject* bitmap);

}  // namespace t65::gdi
