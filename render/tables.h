// Read-only tables built once per device surface, and the fixed tables of
// the halftoners.
#pragma once
#include <algorithm>
#include <array>
#include <initializer_list>

#include "win/types.h"

namespace t65::render {

// Three arrays of 256 weights: 77 i, 151 i and 28 i for R, G and B.
constexpr DWORD kGreyTablesSize = 3 * 256 * sizeof(WORD);
void BuildGreyTables(WORD* tables);
// 0 (white) .. 255 (black).
inline BYTE GreyDensity(const WORD* tables, BYTE r, BYTE g, BYTE b) {
  return static_cast<BYTE>(255 - ((tables[r] + tables[256 + g] + tables[512 + b]) >> 8));
}

// Dither tables: with dye panels the multilevel table (16 cells of 256
// levels) comes first and the 16 x 16 threshold matrix follows it; without
// them the matrix stands at the start.
constexpr DWORD kDitherTablesSize = 4352;
constexpr DWORD kMultilevelSize = 16 * 256;
constexpr DWORD kThresholdSize = 16 * 16;
static_assert(kMultilevelSize + kThresholdSize == kDitherTablesSize);
void BuildDitherTables(BYTE* tables, bool dye, bool resin);

// Cell of the multilevel table for dot (x, y).
inline int MultilevelCell(int x, LONG y) { return ((x & 3) << 2) | static_cast<int>(y & 3); }
// Entry v of a multilevel cell whose order is `order`: v / 16, one level
// more from the order's place on in every run of 16, and 15 from 240 on
// (where v / 16 is 15 already, so the cap gives it). Written without a
// branch, so that a line's levels are vector code.
constexpr BYTE MultilevelLevel(BYTE v, BYTE order) {
  return std::min<BYTE>(15, static_cast<BYTE>((v >> 4) + ((v & 15) >= order)));
}
// The order of a built cell of 256 entries: the number of inputs below 16
// that stay at level 0.
inline BYTE MultilevelOrder(const BYTE* cell) {
  BYTE order = 0;
  while (order < 16 && cell[order] == 0) ++order;
  return order;
}

// Heat-history weights of the left neighbour, the dot itself and the right
// neighbour, indexed by a resin cell (0..31).
inline constexpr BYTE kWeightLeft[32] = {0, 1, 2, 3, 3, 4, 5,  6,  4, 5,  6,  7,  7,  8,  9,  10,
                                         5, 6, 7, 8, 8, 9, 10, 11, 9, 10, 11, 12, 12, 13, 14, 15};
inline constexpr BYTE kWeightSelf[32] = {0, 1, 2, 3, 3, 4, 5,  6,  4, 5,  6,  7,  7,  8,  9,  10,
                                         5, 6, 7, 8, 8, 9, 10, 11, 9, 10, 11, 12, 12, 13, 14, 15};
inline constexpr BYTE kWeightRight[32] = {0, 0, 1, 1, 2, 2, 3, 3, 3, 3, 4, 4, 5, 5, 6,  6,
                                          4, 4, 5, 5, 6, 6, 7, 7, 7, 7, 8, 8, 9, 9, 10, 10};

// Levels of a printed resin dot by its history index.
enum ResinTable { KT1, KT2, KT3, KT4, KT5, KT6, KT7, KT8, kResinTableCount };
constexpr int kResinTableLength = 64;

struct LevelRun {
  BYTE level;
  int count;
};
// A level table written as runs of equal levels, padded with 0.
constexpr std::array<BYTE, kResinTableLength> ExpandRuns(std::initializer_list<LevelRun> runs) {
  std::array<BYTE, kResinTableLength> table{};
  int at = 0;
  for (const LevelRun& r : runs)
    for (int i = 0; i < r.count; ++i) table[at++] = r.level;
  return table;
}

inline constexpr std::array<std::array<BYTE, kResinTableLength>, kResinTableCount> kResinLevels = {
    ExpandRuns({{15, 8}, {14, 6}, {13, 6}, {12, 4}, {11, 8}, {10, 4}, {9, 10}, {0, 2}}),
    ExpandRuns({{15, 4}, {14, 4}, {13, 4}, {12, 4}, {11, 4}, {10, 4}, {9, 4}, {8, 4}, {7, 6}, {6, 6}, {5, 4}, {0, 8}}),
    ExpandRuns({{15, 12}, {14, 4}, {13, 3}, {12, 5}, {11, 8}, {10, 8}, {9, 7}, {8, 9}, {0, 8}}),
    ExpandRuns({{15, 3}, {14, 4}, {13, 5}, {12, 6}, {11, 7}, {10, 6}, {9, 9}, {8, 8}}),
    ExpandRuns(
        {{15, 5}, {14, 3}, {13, 2}, {12, 2}, {11, 2}, {10, 2}, {9, 1}, {8, 2}, {7, 10}, {6, 11}, {5, 16}, {0, 8}}),
    ExpandRuns({{15, 3}, {14, 3}, {13, 3}, {12, 3}, {11, 3}, {10, 3}, {9, 3}, {8, 4}, {7, 15}, {6, 8}, {0, 8}}),
    ExpandRuns({{15, 12}, {14, 4}, {13, 4}, {12, 4}, {11, 8}, {10, 8}, {9, 7}, {8, 17}}),
    ExpandRuns({{15, 8}, {14, 8}, {13, 4}, {12, 6}, {11, 7}, {10, 6}, {9, 9}}),
};

}  // namespace t65::render
