// GDI objects of the application side: brushes, pens and fonts.
#pragma once
#include "win/wingdi.h"

namespace t65::gdi {

enum class ObjectType { Brush, Pen, Font };

struct GdiObject {
  ObjectType type;
  bool stock = false;
  bool null = false;     // NULL_BRUSH, NULL_PEN
  COLORREF color = 0;    // brushes and pens
  LONG width = 1;        // pens
  LOGFONTW font{};       // fonts
  int selections = 0;    // DCs holding it selected
  bool deletePending = false;
};

GdiObject* ObjectFrom(HGDIOBJ h);
// Selection bookkeeping: an object deleted while selected goes when released.
void Retain(GdiObject* o);
void Release(GdiObject* o);

}  // namespace t65::gdi
