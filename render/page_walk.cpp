#include "render/page_walk.h"

#include <algorithm>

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

// Landscape lines are the surface's columns: the left column bottom up
// first when rotated, else the right column top down first. A column read
// alone touches a cache line per row; a block of columns is gathered at once
// so that each row's cache line is read once for all of them. Without the
// block's memory the columns are gathered one by one into `line`.
BOOL WalkColumns(PrinterDevice* dev, SURFOBJ* pso, bool rotate, LONG width, LONG height, int length, DWORD* line) {
  constexpr int kBlock = 16;
  auto* block = static_cast<DWORD*>(HeapAlloc(GetProcessHeap(), 0, sizeof(DWORD) * kBlock * kLineImageMax));
  DWORD* into = block ? block : line;
  const LONG step = rotate ? 1 : -1;  // from one line's column to the next line's
  for (LONG first = 0; first < width; first += kBlock) {
    const int count = block ? static_cast<int>(std::min<LONG>(kBlock, width - first)) : 1;
    const LONG column = rotate ? first : width - 1 - first;
    for (int j = 0; j < length; ++j) {
      const DWORD* cell = Row(pso, rotate ? height - 1 - j : j) + column;
      for (int c = 0; c < count; ++c) into[c * kLineImageMax + j] = cell[c * step];
    }
    for (int c = 0; c < count; ++c, ++dev->line.lineCounter) {
      if (!ProcessLine(dev, into + c * kLineImageMax, length)) {
        if (block) HeapFree(GetProcessHeap(), 0, block);
        return FALSE;
      }
    }
  }
  if (block) HeapFree(GetProcessHeap(), 0, block);
  return TRUE;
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
  if (landscape) return WalkColumns(dev, pso, rotate, width, height, length, line);
  for (LONG k = 0; k < lines; ++k, ++dev->line.lineCounter) {
    DWORD* pixels = line;
    if (inPlace) {
      pixels = Row(pso, k);  // top row first, left to right
    } else {
      const DWORD* row = Row(pso, height - 1 - k);  // bottom row first, right to left
      for (int j = 0; j < length; ++j) line[j] = row[width - 1 - j];
    }
    if (!ProcessLine(dev, pixels, length)) return FALSE;
  }
  return TRUE;
}

}  // namespace t65::render
