#include "render/separate.h"

#include "render/line_record.h"
#include "render/tables.h"
#include "render/work_buffers.h"
#include "settings/panels.h"

namespace t65::render {

namespace st = t65::settings;

namespace {

// Plain levels: the density's top four bits for dye, full transfer for
// resin. The halftoner with its heat history takes this place.
BYTE DyeLevel(BYTE density) { return density >> 4; }
BYTE ResinLevel(bool on) { return on ? 15 : 0; }

BYTE Channel(DWORD pixel, int byte) { return static_cast<BYTE>(pixel >> (8 * byte)); }

}  // namespace

BOOL SeparateLine(PrinterDevice* dev, const DWORD* pixels, int count, int headOffset, LONG) {
  const LONG ribbon = Priv(dev).DEVICE_Ribbon;
  const int side = IsBackPage(dev) ? st::kSideBack : st::kSideFront;
  const LONG panels = st::PanelCount(Dm(dev), Priv(dev), st::kKindPrint, side, 0);
  if (ribbon < 0 || ribbon > 8 || panels < 0 || panels > kMaxPanels) {
    SetLastError(ERROR_INVALID_DATA);
    return FALSE;
  }
  LineState& state = dev->line;
  for (LONG i = 0; i < panels; ++i) {
    if (!state.current[i]) {
      SetLastError(ERROR_INVALID_DATA);
      return FALSE;
    }
    StartLineRecord(state.current[i]);
    state.currentLength[i] = kLineRecordSize;
  }
  WorkBuffer& grey = Buffer(dev, GreyTables);
  const auto* greyTables = reinterpret_cast<const WORD*>(grey.items);
  if (panels == 1 && (!greyTables || grey.itemSize < kGreyTablesSize)) {
    SetLastError(ERROR_INVALID_DATA);
    return FALSE;
  }
  for (int j = 0; j < count; ++j) {
    const DWORD px = pixels[j];
    const BYTE r = Channel(px, 0), g = Channel(px, 1), b = Channel(px, 2);
    const bool resinMark = Channel(px, 3) != 0;
    const int dot = headOffset + j;
    if (panels > 1) {
      SetDot(state.current[0], dot, DyeLevel(255 - b));  // yellow
      SetDot(state.current[1], dot, DyeLevel(255 - g));  // magenta
      SetDot(state.current[2], dot, DyeLevel(255 - r));  // cyan
      if (panels > 3) SetDot(state.current[3], dot, ResinLevel(resinMark));
      continue;
    }
    const BYTE density = GreyDensity(greyTables, r, g, b);
    if (ribbon == 8)
      SetDot(state.current[0], dot, DyeLevel(density));  // dye black
    else
      SetDot(state.current[0], dot, ResinLevel(resinMark || density >= 128));
  }
  return TRUE;
}

}  // namespace t65::render
