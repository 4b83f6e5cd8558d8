// Print and overlay areas of a card side: the rectangles of the settings
// turned into spans of a printhead line, and the image blanked outside (or
// inside) them.
#pragma once
#include "render/device.h"

namespace t65::render {

constexpr int kAreaCount = 5;

// Dot offsets [start, end) on a line; a list is ended by (0, 0).
struct Span {
  LONG start;
  LONG end;
};

// How a side's areas restrict what is printed or overlaid.
enum class AreaMode {
  WholeCard,   // no restriction
  InsideOnly,  // only inside the areas
  OutsideOnly  // only outside the areas
};

// The spans of the areas that cross line y, relative to x0, sorted and
// merged; `spans` has room for kAreaCount + 1 entries. Returns the count.
int MakeSpanList(const settings::AreaRect* areas, LONG x0, LONG y, Span* spans);

// The side (kFront or kBack) whose print areas apply to the page being
// rendered.
int PrintAreaSide(const PrinterDevice* dev);
AreaMode PrintAreaMode(const PrinterDevice* dev, int side);
AreaMode OverlayAreaMode(const PrinterDevice* dev, int side);
const settings::AreaRect* OverlayAreas(const PrinterDevice* dev, int side);

// Where a rectangle of the card lands on the printhead: line k and pixel j of
// the image are card row top + k and card column left + j.
POINTL AreaOrigin(const PrinterDevice* dev);

// Makes the pixels of one printhead line white (resin mark cleared) where
// the side's print areas exclude them.
void BlankPrintAreas(PrinterDevice* dev, DWORD* pixels, int count);

}  // namespace t65::render
