#include "render/halftone.h"

#include <algorithm>
#include <cstring>

#include "render/line_record.h"
#include "render/tables.h"

namespace t65::render {

namespace {

constexpr int kPanelY = 0;
constexpr int kPanelM = 1;
constexpr int kPanelC = 2;
constexpr int kPanelK = 3;

BYTE* Row(const HalftoneLine& line, int panel) { return line.history + panel * kHistoryRowSize; }

// Level of a dye dot of density v from its multilevel cell's 256 levels;
// `cells` points at the dot's left neighbour, whose cell already holds this
// line's value.
inline BYTE DyeDot(const BYTE* levels, BYTE* cells, BYTE v) {
  const BYTE self = cells[1];
  if (v == 0) {
    if (self) cells[1] = self - 1;
    return 0;  // every cell's level for 0
  }
  const int h = (self + ((cells[0] + cells[2]) >> 1)) >> 2;
  cells[1] = static_cast<BYTE>(self / 2 + v / 4);
  return levels[v < h ? v : v - h];
}

// Every cell becomes the mean of the 15 cells centred on it, from the
// values the line left (cells outside the row count as 0): a running sum
// over a copy of the row framed by zeros.
void Smooth(BYTE* row, BYTE* scratch) {
  constexpr int kWidth = 15;
  constexpr int kHalf = kWidth / 2;
  static_assert(kSmoothedCells + 2 * kHalf == kHistoryRowSize);
  std::memset(scratch, 0, kHalf);
  std::memcpy(scratch + kHalf, row, kSmoothedCells);
  std::memset(scratch + kHalf + kSmoothedCells, 0, kHalf);
  unsigned sum = 0;
  for (int k = 0; k < kWidth - 1; ++k) sum += scratch[k];
  for (int i = 0; i < kSmoothedCells; ++i) {
    sum += scratch[i + kWidth - 1];
    row[i] = static_cast<BYTE>(sum / kWidth);
    sum -= scratch[i];
  }
}

// The multilevel cells of the line's dots, by dot index modulo 4.
void CellLevels(const BYTE* multilevel, const HalftoneLine& line, const BYTE* cells[4]) {
  for (int phase = 0; phase < 4; ++phase)
    cells[phase] = multilevel + MultilevelCell(line.headOffset + phase, line.y) * 256;
}

// A dot's resin level and dye densities after the near-black rule.
struct Dot {
  BYTE resin;
  BYTE y, m, c;
  bool HasDye() const { return (y | m | c) != 0; }
};

template <bool kResin, bool kRemoveDye>
inline Dot ReadDot(DWORD px) {
  Dot d{static_cast<BYTE>(px >> 24), static_cast<BYTE>(255 - ((px >> 16) & 0xFF)),
        static_cast<BYTE>(255 - ((px >> 8) & 0xFF)), static_cast<BYTE>(255 - (px & 0xFF))};
  if (kResin && d.c > 244 && d.m > 244 && d.y > 244) {
    d.resin = 255;
    if (kRemoveDye) d.y = d.m = d.c = 0;
  }
  return d;
}

// Resin level of a dot of the colour side's K panel; `cells` as for DyeDot.
inline BYTE ResinDot(BYTE* cells, const Dot& dot, const Dot& next) {
  const BYTE left = cells[0], self = cells[1], right = cells[2];
  const int s = kWeightLeft[left] + kWeightSelf[self] + kWeightRight[right];
  if (!dot.resin) {
    cells[1] = self / 2;
    // Level 1 warms the head without transferring resin.
    return s < (dot.HasDye() ? 14 : 24) ? 1 : 0;
  }
  cells[1] = static_cast<BYTE>(self / 2 + 16);
  const BYTE level = kResinLevels[KT1][s + (next.resin ? 5 : 0)];
  // Hotter before white, cooler before dye.
  if (next.HasDye()) return level ? level - 1 : 0;
  return level > 12 ? 15 : level + 2;
}

}  // namespace

void StoreLevels(BYTE* record, int headOffset, const BYTE* levels, int count) {
  BYTE* packed = record + kPackedAt;
  const int end = std::min(headOffset + count, kHeadDots);
  const int split = std::clamp(kHeadDots / 2, headOffset, std::max(end, headOffset));
  // The record starts empty: dots below 384 fill low nibbles, the others
  // high nibbles.
  for (int dot = headOffset; dot < split; ++dot) packed[dot] |= levels[dot - headOffset];
  for (int dot = split; dot < end; ++dot)
    packed[dot - kHeadDots / 2] |= static_cast<BYTE>(levels[dot - headOffset] << 4);
}

namespace {

// The colour side's line with the near-black rule fixed, so that the dot loop
// asks no option.
template <bool kResin, bool kRemoveDye>
bool ColourLine(const HalftoneLine& line, const BYTE* multilevel) {
  BYTE* rowY = Row(line, kPanelY);
  BYTE* rowM = Row(line, kPanelM);
  BYTE* rowC = Row(line, kPanelC);
  BYTE* rowK = Row(line, kPanelK);
  BYTE levels[4][kLineImageMax];
  const BYTE* cells[4];
  CellLevels(multilevel, line, cells);
  bool anyResin = false;
  Dot dot = ReadDot<kResin, kRemoveDye>(line.pixels[0]);
  for (int j = 0; j < line.count; ++j) {
    // After the last dot: no resin, and this dot's own densities.
    Dot next = dot;
    next.resin = 0;
    if (j + 1 < line.count)
      next = line.pixels[j + 1] == line.pixels[j] ? dot : ReadDot<kResin, kRemoveDye>(line.pixels[j + 1]);
    const BYTE* cell = cells[j & 3];
    levels[kPanelY][j] = DyeDot(cell, rowY + j, dot.y);
    levels[kPanelM][j] = DyeDot(cell, rowM + j, dot.m);
    levels[kPanelC][j] = DyeDot(cell, rowC + j, dot.c);
    levels[kPanelK][j] = ResinDot(rowK + j, dot, next);
    anyResin |= dot.resin != 0;
    dot = next;
  }
  for (int panel = kPanelY; panel <= kPanelK; ++panel)
    StoreLevels(line.records[panel], line.headOffset, levels[panel], line.count);
  Smooth(rowY, line.scratch);
  Smooth(rowM, line.scratch);
  Smooth(rowC, line.scratch);
  return anyResin;
}

}  // namespace

ColourWorker ColourHalftoneFor(NearBlackRule rule) {
  if (!rule.resin) return &ColourLine<false, false>;
  return rule.removeDye ? &ColourLine<true, true> : &ColourLine<true, false>;
}

bool ColourHalftone(const HalftoneLine& line, const BYTE* multilevel, NearBlackRule rule) {
  return ColourHalftoneFor(rule)(line, multilevel);
}

void DyeOnlyHalftone(const HalftoneLine& line, const BYTE* multilevel) {
  BYTE* rows[3] = {Row(line, kPanelY), Row(line, kPanelM), Row(line, kPanelC)};
  BYTE levels[3][kLineImageMax];
  const BYTE* cells[4];
  CellLevels(multilevel, line, cells);
  for (int j = 0; j < line.count; ++j) {
    const Dot dot = ReadDot<false, false>(line.pixels[j]);
    const BYTE* cell = cells[j & 3];
    levels[kPanelY][j] = DyeDot(cell, rows[kPanelY] + j, dot.y);
    levels[kPanelM][j] = DyeDot(cell, rows[kPanelM] + j, dot.m);
    levels[kPanelC][j] = DyeDot(cell, rows[kPanelC] + j, dot.c);
  }
  for (int panel = kPanelY; panel <= kPanelC; ++panel) {
    StoreLevels(line.records[panel], line.headOffset, levels[panel], line.count);
    Smooth(rows[panel], line.scratch);
  }
}

void DyeBlackHalftone(const HalftoneLine& line, const BYTE* multilevel, const WORD* greyTables) {
  BYTE* row = Row(line, 0);
  BYTE levels[kLineImageMax];
  const BYTE* cells[4];
  CellLevels(multilevel, line, cells);
  for (int j = 0; j < line.count; ++j) {
    const DWORD px = line.pixels[j];
    const BYTE g = GreyDensity(greyTables, px & 0xFF, (px >> 8) & 0xFF, (px >> 16) & 0xFF);
    levels[j] = DyeDot(cells[j & 3], row + j, g);
  }
  StoreLevels(line.records[0], line.headOffset, levels, line.count);
  Smooth(row, line.scratch);
}

}  // namespace t65::render
