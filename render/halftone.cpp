#include "render/halftone.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>

#include "render/line_record.h"
#include "render/tables.h"

namespace t65::render {

namespace {

// The passes over a line in wider vectors where the processor has them.
#if defined(__x86_64__) && !defined(__SANITIZE_ADDRESS__)
#define T65_VECTOR_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define T65_VECTOR_CLONES
#endif

constexpr int kPanelY = 0;
constexpr int kPanelM = 1;
constexpr int kPanelC = 2;
constexpr int kPanelK = 3;

BYTE* Row(const HalftoneLine& line, int panel) { return line.history + panel * kHistoryRowSize; }

// One dye panel of a line: each dot's level from its density v[j] and the
// heat history, and the history row updated. Dot j's own cell is row[j + 1];
// it reads its left neighbour as this line already left it and its right
// neighbour as the last line did. A cell's new value depends only on its old
// value and its dot's density, so the work runs in passes over the whole
// line that the compiler turns into vector code; the level is worked out
// from the order of the dot's multilevel cell (`orders`, one per dot) in
// place of a load per dot.
T65_VECTOR_CLONES void DyePanel(const BYTE* v, int count, const BYTE* orders, BYTE* row, BYTE* levels) {
  BYTE old[kLineImageMax + 2];
  std::memcpy(old, row, static_cast<size_t>(count) + 2);
  for (int j = 0; j < count; ++j) {
    const BYTE self = old[j + 1];
    row[j + 1] = v[j] ? static_cast<BYTE>(self / 2 + v[j] / 4) : static_cast<BYTE>(self ? self - 1 : 0);
  }
  // h = (self + (left + right) / 2) / 4, with every sum kept in a byte: the
  // floor of a mean of a and b is (a & b) + ((a ^ b) >> 1).
  for (int j = 0; j < count; ++j) {
    const BYTE sides = static_cast<BYTE>((row[j] & old[j + 2]) + ((row[j] ^ old[j + 2]) >> 1));
    const BYTE self = old[j + 1];
    const BYTE h = static_cast<BYTE>(((self & sides) + ((self ^ sides) >> 1)) >> 1);
    const BYTE index = static_cast<BYTE>(v[j] < h ? v[j] : v[j] - h);
    const BYTE level = MultilevelLevel(index, orders[j]);
    levels[j] = v[j] ? level : BYTE{0};  // no dye, no heat
  }
}

// Every cell becomes the mean of the 15 cells centred on it, from the
// values the line left (cells outside the row count as 0). Over a copy of
// the row framed by zeros, sums of 2 and 4 neighbours are made in passes
// the compiler turns into vector code, and 4 + 4 + 4 + 2 + 1 cells give the 15.
T65_VECTOR_CLONES void Smooth(BYTE* row, BYTE* scratch) {
  constexpr int kWidth = 15;
  constexpr int kHalf = kWidth / 2;
  constexpr int n = kSmoothedCells;
  static_assert(n + 2 * kHalf == kHistoryRowSize);
  std::memset(scratch, 0, kHalf);
  std::memcpy(scratch + kHalf, row, n);
  std::memset(scratch + kHalf + n, 0, kHalf);
  WORD two[n + 13], four[n + 11];
  for (int i = 0; i < n + 13; ++i) two[i] = static_cast<WORD>(scratch[i] + scratch[i + 1]);
  for (int i = 0; i < n + 11; ++i) four[i] = static_cast<WORD>(two[i] + two[i + 2]);
  for (int i = 0; i < n; ++i) {
    const WORD sum = static_cast<WORD>(four[i] + four[i + 4] + four[i + 8] + two[i + 12] + scratch[i + 14]);
    row[i] = static_cast<BYTE>(sum / kWidth);
  }
}

// The order of each dot's multilevel cell, which repeats every four dots:
// one word of the four orders for every four dots, read as bytes.
using CellOrders = DWORD[kLineImageMax / 4];
const BYTE* LineOrders(const BYTE* multilevel, const HalftoneLine& line, CellOrders orders) {
  BYTE phases[4];
  for (int phase = 0; phase < 4; ++phase)
    phases[phase] = MultilevelOrder(multilevel + MultilevelCell(line.headOffset + phase, line.y) * 256);
  DWORD pattern;
  std::memcpy(&pattern, phases, sizeof pattern);
  std::fill_n(orders, (line.count + 3) / 4, pattern);
  return reinterpret_cast<const BYTE*>(orders);
}

// A resin cell keeps whether each of the last five lines printed its dot
// (bit 4 this line, bit 0 four lines ago). The weights of the dot's own and
// left cells count those lines 5, 4, 3, 2 and 1; the right cell's weight is
// the same one line older. Worked out with byte arithmetic, which vector
// code does 16 dots at a time, where the tables would be a load per cell.
constexpr BYTE CellWeight(BYTE cell) {
  return static_cast<BYTE>((cell & 3) + ((cell >> 2) & 1) * 3 + ((cell >> 3) & 1) * 4 + (cell >> 4) * 5);
}
constexpr bool WeightsMatchTheTables() {
  for (BYTE cell = 0; cell < 32; ++cell)
    if (CellWeight(cell) != kWeightLeft[cell] || CellWeight(cell) != kWeightSelf[cell] ||
        CellWeight(cell >> 1) != kWeightRight[cell])
      return false;
  return true;
}
static_assert(WeightsMatchTheTables());

// The heat sum of a colour side's resin dot stays within 15 + 15 + 10, and
// 5 more when the next dot takes resin too. Up to there KT1 falls one level
// at each of its steps, so a dot's level is its first level less the steps
// at or below its sum: arithmetic that vector code does for 32 dots at once,
// where the table is a load per dot.
constexpr int kLargestResinSum = 15 + 15 + 10 + 5;
static_assert(kLargestResinSum < kResinTableLength);
constexpr auto& kColourResinLevels = kResinLevels[KT1];
constexpr int kColourResinSteps = [] {
  int steps = 0;
  for (int n = 1; n <= kLargestResinSum; ++n) steps += kColourResinLevels[n] != kColourResinLevels[n - 1];
  return steps;
}();
constexpr std::array<BYTE, kColourResinSteps> kColourResinStepAt = [] {
  std::array<BYTE, kColourResinSteps> at{};
  for (int n = 1, k = 0; n <= kLargestResinSum; ++n)
    if (kColourResinLevels[n] != kColourResinLevels[n - 1]) at[k++] = static_cast<BYTE>(n);
  return at;
}();
// A step at or below a sum counts 1: the sum's distance past the step, held
// within 0..1 by max and min in bytes, which the compiler keeps as vector code
// where it turns a row of compares into branches.
constexpr BYTE AtOrPast(BYTE sum, BYTE step) {
  return std::min<BYTE>(1, static_cast<BYTE>(std::max<BYTE>(static_cast<BYTE>(sum + 1), step) - step));
}
template <size_t... k>
constexpr BYTE StepsAtOrBelow(BYTE sum, std::index_sequence<k...>) {
  return static_cast<BYTE>((AtOrPast(sum, kColourResinStepAt[k]) + ...));
}
constexpr BYTE ColourResinLevel(BYTE sum) {
  return static_cast<BYTE>(kColourResinLevels[0] - StepsAtOrBelow(sum, std::make_index_sequence<kColourResinSteps>()));
}
constexpr bool StepsMatchTheTable() {
  for (int n = 0; n <= kLargestResinSum; ++n)
    if (ColourResinLevel(static_cast<BYTE>(n)) != kColourResinLevels[n]) return false;
  return true;
}
static_assert(StepsMatchTheTable());

// The colour side's K panel: each dot's resin level from whether it and the
// next dot take resin and dye, and the heat its neighbours left (cells as for
// DyePanel). In two passes as there: the cells first, then every dot's level
// with each choice a select.
T65_VECTOR_CLONES void ResinPanel(const BYTE* resin, const BYTE* dye, int count, BYTE* row, BYTE* levels) {
  BYTE old[kLineImageMax + 2];
  std::memcpy(old, row, static_cast<size_t>(count) + 2);
  for (int j = 0; j < count; ++j) row[j + 1] = static_cast<BYTE>(old[j + 1] / 2 + (resin[j] ? 16 : 0));
  // What each dot sees of the next one; after the last dot: no resin, and
  // the last dot's own dye.
  BYTE nextResin[kLineImageMax], nextDye[kLineImageMax];
  if (count > 0) {
    std::memcpy(nextResin, resin + 1, static_cast<size_t>(count) - 1);
    std::memcpy(nextDye, dye + 1, static_cast<size_t>(count) - 1);
    nextResin[count - 1] = 0;
    nextDye[count - 1] = dye[count - 1];
  }
  for (int j = 0; j < count; ++j) {
    const BYTE heat = static_cast<BYTE>(CellWeight(row[j]) + CellWeight(old[j + 1]) + CellWeight(old[j + 2] >> 1));
    const BYTE printed = ColourResinLevel(static_cast<BYTE>(heat + (nextResin[j] ? 5 : 0)));
    // Hotter before white, cooler before dye.
    const BYTE beforeDye = static_cast<BYTE>(printed ? printed - 1 : 0);
    const BYTE beforeWhite = static_cast<BYTE>(printed > 12 ? 15 : printed + 2);
    const BYTE resinLevel = nextDye[j] ? beforeDye : beforeWhite;
    // Without resin, level 1 warms the head without transferring any.
    const BYTE warm = heat < (dye[j] ? 14 : 24) ? 1 : 0;
    levels[j] = resin[j] ? resinLevel : warm;
  }
}

// A dot's resin level and dye densities after the near-black rule.
struct Dot {
  BYTE resin;
  BYTE y, m, c;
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
  BYTE density[3][kLineImageMax], resin[kLineImageMax], dye[kLineImageMax];
  BYTE anyResin = 0;
  for (int j = 0; j < line.count; ++j) {
    const Dot d = ReadDot<kResin, kRemoveDye>(line.pixels[j]);
    density[kPanelY][j] = d.y;
    density[kPanelM][j] = d.m;
    density[kPanelC][j] = d.c;
    resin[j] = d.resin;
    dye[j] = d.y | d.m | d.c;
    anyResin |= d.resin;
  }
  BYTE levels[4][kLineImageMax];
  CellOrders words;
  const BYTE* orders = LineOrders(multilevel, line, words);
  for (int panel = kPanelY; panel <= kPanelC; ++panel)
    DyePanel(density[panel], line.count, orders, Row(line, panel), levels[panel]);
  ResinPanel(resin, dye, line.count, Row(line, kPanelK), levels[kPanelK]);
  for (int panel = kPanelY; panel <= kPanelK; ++panel)
    StoreLevels(line.records[panel], line.headOffset, levels[panel], line.count);
  Smooth(Row(line, kPanelY), line.scratch);
  Smooth(Row(line, kPanelM), line.scratch);
  Smooth(Row(line, kPanelC), line.scratch);
  return anyResin != 0;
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
  BYTE density[3][kLineImageMax];
  for (int j = 0; j < line.count; ++j) {
    const Dot dot = ReadDot<false, false>(line.pixels[j]);
    density[kPanelY][j] = dot.y;
    density[kPanelM][j] = dot.m;
    density[kPanelC][j] = dot.c;
  }
  BYTE levels[kLineImageMax];
  CellOrders words;
  const BYTE* orders = LineOrders(multilevel, line, words);
  for (int panel = kPanelY; panel <= kPanelC; ++panel) {
    DyePanel(density[panel], line.count, orders, Row(line, panel), levels);
    StoreLevels(line.records[panel], line.headOffset, levels, line.count);
    Smooth(Row(line, panel), line.scratch);
  }
}

void DyeBlackHalftone(const HalftoneLine& line, const BYTE* multilevel, const WORD* greyTables) {
  BYTE* row = Row(line, 0);
  BYTE density[kLineImageMax];
  for (int j = 0; j < line.count; ++j) {
    const DWORD px = line.pixels[j];
    density[j] = GreyDensity(greyTables, px & 0xFF, (px >> 8) & 0xFF, (px >> 16) & 0xFF);
  }
  BYTE levels[kLineImageMax];
  CellOrders words;
  const BYTE* orders = LineOrders(multilevel, line, words);
  DyePanel(density, line.count, orders, row, levels);
  StoreLevels(line.records[0], line.headOffset, levels, line.count);
  Smooth(row, line.scratch);
}

}  // namespace t65::render
