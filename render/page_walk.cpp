#include "render/page_walk.h"

#include <algorithm>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// Gathers positions 0..length-1 of `count` landscape lines: line c is the
// surface column `column + c * step`, position j its pixel in row j, or in
// row height - 1 - j when rotated.
void GatherColumns(SURFOBJ* pso, bool rotate, LONG height, LONG column, LONG step, int count, int length, DWORD* into) {
  auto rowOf = [&](int j) { return Row(pso, rotate ? height - 1 - j : j); };
  int j = 0;
#if defined(__SSE2__)
  // Every row lies on a page of its own, where the processor's prefetcher
  // does not follow, so the rows a few steps ahead are asked for early. Four
  // lines by four positions are moved at a time: four rows of four pixels
  // loaded and turned in registers.
  constexpr int kAhead = 16;
  const int tiled = count / 4 * 4;
  for (; j + 4 <= length; j += 4) {
    const DWORD* rows[4] = {rowOf(j), rowOf(j + 1), rowOf(j + 2), rowOf(j + 3)};
    const LONG left = step > 0 ? column : column - (count - 1);  // leftmost column of the block
    for (int i = 0; i < 4 && j + kAhead + i < length; ++i) {
      const DWORD* ahead = rowOf(j + kAhead + i) + left;
      _mm_prefetch(reinterpret_cast<const char*>(ahead), _MM_HINT_T0);
      _mm_prefetch(reinterpret_cast<const char*>(ahead + count - 1), _MM_HINT_T0);
    }
    for (int c = 0; c < tiled; c += 4) {
      // The tile's leftmost column; with step -1 its lines run right to left.
      const LONG at = step > 0 ? column + c : column - c - 3;
      const __m128i r0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rows[0] + at));
      const __m128i r1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rows[1] + at));
      const __m128i r2 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rows[2] + at));
      const __m128i r3 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rows[3] + at));
      const __m128i lo01 = _mm_unpacklo_epi32(r0, r1), lo23 = _mm_unpacklo_epi32(r2, r3);
      const __m128i hi01 = _mm_unpackhi_epi32(r0, r1), hi23 = _mm_unpackhi_epi32(r2, r3);
      const __m128i columns[4] = {_mm_unpacklo_epi64(lo01, lo23), _mm_unpackhi_epi64(lo01, lo23),
                                  _mm_unpacklo_epi64(hi01, hi23), _mm_unpackhi_epi64(hi01, hi23)};
      for (int k = 0; k < 4; ++k) {
        const int line = step > 0 ? c + k : c + 3 - k;
        _mm_storeu_si128(reinterpret_cast<__m128i*>(into + line * kLineImageMax + j), columns[k]);
      }
    }
    for (int c = tiled; c < count; ++c)
      for (int i = 0; i < 4; ++i) into[c * kLineImageMax + j + i] = rows[i][column + c * step];
  }
#endif
  for (; j < length; ++j) {
    const DWORD* cell = rowOf(j) + column;
    for (int c = 0; c < count; ++c) into[c * kLineImageMax + j] = cell[c * step];
  }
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
  int count = 1;
  for (LONG first = 0; first < width; first += count) {
    count = block ? static_cast<int>(std::min<LONG>(kBlock, width - first)) : 1;
    const LONG column = rotate ? first : width - 1 - first;
    GatherColumns(pso, rotate, height, column, step, count, length, into);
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
