// The colours of the plain look windows are drawn in, and a stock brush of each.
#include "platform/gdi/guard.h"
#include "platform/gdi/objects.h"
#include "win/user.h"

namespace {

constexpr int kColours = COLOR_INFOBK + 1;

constexpr COLORREF kTable[kColours] = {
    RGB(200, 200, 200),  // COLOR_SCROLLBAR
    RGB(58, 110, 165),   // COLOR_BACKGROUND
    RGB(40, 90, 160),    // COLOR_ACTIVECAPTION
    RGB(128, 128, 128),  // COLOR_INACTIVECAPTION
    RGB(236, 236, 236),  // COLOR_MENU
    RGB(255, 255, 255),  // COLOR_WINDOW
    RGB(0, 0, 0),        // COLOR_WINDOWFRAME
    RGB(0, 0, 0),        // COLOR_MENUTEXT
    RGB(0, 0, 0),        // COLOR_WINDOWTEXT
    RGB(255, 255, 255),  // COLOR_CAPTIONTEXT
    RGB(180, 180, 180),  // COLOR_ACTIVEBORDER
    RGB(200, 200, 200),  // COLOR_INACTIVEBORDER
    RGB(128, 128, 128),  // COLOR_APPWORKSPACE
    RGB(40, 90, 160),    // COLOR_HIGHLIGHT
    RGB(255, 255, 255),  // COLOR_HIGHLIGHTTEXT
    RGB(236, 236, 236),  // COLOR_BTNFACE
    RGB(160, 160, 160),  // COLOR_BTNSHADOW
    RGB(128, 128, 128),  // COLOR_GRAYTEXT
    RGB(0, 0, 0),        // COLOR_BTNTEXT
    RGB(220, 220, 220),  // COLOR_INACTIVECAPTIONTEXT
    RGB(255, 255, 255),  // COLOR_BTNHIGHLIGHT
    RGB(64, 64, 64),     // COLOR_3DDKSHADOW
    RGB(224, 224, 224),  // COLOR_3DLIGHT
    RGB(0, 0, 0),        // COLOR_INFOTEXT
    RGB(255, 255, 225),  // COLOR_INFOBK
};

}  // namespace

DWORD GetSysColor(int nIndex) { return nIndex >= 0 && nIndex < kColours ? kTable[nIndex] : 0; }

HBRUSH GetSysColorBrush(int nIndex) {
  if (nIndex < 0 || nIndex >= kColours) return nullptr;
  static HBRUSH* brushes = [] {
    auto* b = new HBRUSH[kColours];
    for (int i = 0; i < kColours; ++i) {
      b[i] = CreateSolidBrush(kTable[i]);
      if (auto* o = t65::gdi::ObjectFrom(b[i])) o->stock = true;  // DeleteObject leaves it
    }
    return b;
  }();
  return brushes[nIndex];
}
