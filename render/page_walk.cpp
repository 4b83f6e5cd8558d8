#include "render/page_walk.h"

#include <algorithm>
#include <cstring>

#include "render/line_bookkeeping.h"
#include "render/line_record.h"
#include "render/print_areas.h"
#include "render/separate.h"
#include "render/work_buffers.h"
#include "settings/fields.h"

namespace t65::render {

namespace st = t65::settings;

bool RotateFlag(const PrinterDevice* dev) {
  const auto& p = Priv(dev);
  const bool back = IsBackPage(dev);
  bool rotate;
  if (IsTwoSidedJob(dev))
    rotate = st::Get(p, back ? st::DEVICE_RotateBack : st::DEVICE_RotateFront);
  else
    rotate = st::Get(p, BacksideOnly(dev) ? st::DEVICE_RotateBack : st::DEVICE_RotateFront);
  if (back || IsLandscape(Dm(dev))) rotate = !rotate;
  return rotate;
}

namespace {

DWORD* Row(SURFOBJ* pso, LONG y) {
  return reinterpret_cast<DWORD*>(static_cast<BYTE*>(pso->pvScan0) + static_cast<LONG_PTR>(y) * pso->lDelta);
}

// Processes one printhead line of `count` pixels.
BOOL ProcessLine(PrinterDevice* dev, DWORD* pixels, int count) {
  if (DisablePrint(dev)) return TRUE;
  BlankPrintAreas(dev, pixels, count);
  if (!SeparateLine(dev, pixels, count, HeadOffset(dev), dev->line.lineCounter)) return FALSE;
  return KeepLineRecords(dev);
}

}  // namespace

BOOL WalkPage(PrinterDevice* dev, SURFOBJ* pso) {
  const bool landscape = IsLandscape(Dm(dev));
  const bool rotate = RotateFlag(dev);
  const RECTL& area = dev->cardArea;
  // Never beyond the surface actually handed in.
  const LONG width = std::min(area.right - area.left, pso->sizlBitmap.cx);
  const LONG height = std::min(area.bottom - area.top, pso->sizlBitmap.cy);
  const LONG lines = landscape ? width : height;
  const int length = static_cast<int>(std::min<LONG>(landscape ? height : width, kLineImageMax));
  if (lines <= 0 || length <= 0) {
    SetLastError(ERROR_INVALID_DATA);
    return FALSE;
  }
  WorkBuffer& gather = Buffer(dev, LineBuffer);
  const bool inPlace = !landscape && !rotate;
  if (!inPlace && (!gather.items || gather.count < 1 || gather.itemSize < kLineImageMax * 4)) {
    SetLastError(ERROR_INVALID_DATA);
    return FALSE;
  }
  auto* line = reinterpret_cast<DWORD*>(gather.items);
  for (LONG k = 0; k < lines; ++k, ++dev->line.lineCounter) {
    DWORD* pixels = line;
    if (inPlace) {
      pixels = Row(pso, k);  // top row first, left to right
    } else if (!landscape) {
      const DWORD* row = Row(pso, height - 1 - k);  // bottom row first, right to left
      for (int j = 0; j < length; ++j) line[j] = row[width - 1 - j];
    } else {
      // A column: left column bottom up, or right column top down.
      const BYTE* cell = reinterpret_cast<const BYTE*>(rotate ? Row(pso, height - 1) + k : Row(pso, 0) + width - 1 - k);
      const LONG_PTR step = rotate ? -static_cast<LONG_PTR>(pso->lDelta) : pso->lDelta;
      for (int j = 0; j < length; ++j, cell += step) std::memcpy(&line[j], cell, sizeof(DWORD));
    }
    if (!ProcessLine(dev, pixels, length)) return FALSE;
  }
  return TRUE;
}

}  // namespace t65::render
