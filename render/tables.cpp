/*
 * Builds the per-surface lookup tables that the halftoners read: three grey-weight arrays, and a
 * dither block that holds the 16-cell multilevel table, the 16 x 16 threshold matrix, or both. The
 * block's layout depends on whether the ribbon has dye panels. A compile-time check proves that
 * the branch-free MultilevelLevel formula matches the plain rule for every input and every order.
 */
#include "render/tables.h"

#include <array>
#include <cstring>

namespace t65::render {

namespace {

// Order in which the 16 cells of a 4 x 4 block step up to the next level.
constexpr BYTE kOrder[16] = {1, 13, 4, 16, 9, 5, 12, 8, 3, 15, 2, 14, 11, 7, 10, 6};

// Copied byte for byte into the dither block whenever the ribbon has resin panels; nothing in this
// file reads it otherwise.
constexpr BYTE kThreshold[16][16] = {
    {1, 17, 129, 145, 5, 21, 133, 149, 3, 19, 131, 147, 7, 23, 135, 151},
    {33, 49, 161, 177, 37, 53, 165, 181, 35, 51, 163, 179, 39, 55, 167, 183},
    {65, 81, 193, 209, 69, 85, 197, 213, 67, 83, 195, 211, 71, 87, 199, 215},
    {97, 113, 225, 241, 101, 117, 229, 245, 99, 115, 227, 243, 103, 119, 231, 247},
    {137, 153, 9, 25, 141, 157, 13, 29, 139, 155, 11, 27, 143, 159, 15, 31},
    {169, 185, 41, 57, 173, 189, 45, 61, 171, 187, 43, 59, 175, 191, 47, 63},
    {201, 217, 73, 89, 205, 221, 77, 93, 203, 219, 75, 91, 207, 223, 79, 95},
    {233, 249, 105, 121, 237, 253, 109, 125, 235, 251, 107, 123, 239, 255, 111, 127},
    {4, 20, 132, 148, 8, 24, 136, 152, 2, 18, 130, 146, 6, 22, 134, 150},
    {36, 52, 164, 180, 40, 56, 168, 184, 34, 50, 162, 178, 38, 54, 166, 182},
    {68, 84, 196, 212, 72, 88, 200, 216, 66, 82, 194, 210, 70, 86, 198, 214},
    {100, 116, 228, 244, 104, 120, 232, 248, 98, 114, 226, 242, 102, 118, 230, 246},
    {140, 156, 12, 28, 144, 160, 16, 32, 138, 154, 10, 26, 142, 158, 14, 30},
    {172, 188, 44, 60, 176, 192, 48, 64, 170, 186, 42, 58, 174, 190, 46, 62},
    {204, 220, 76, 92, 208, 224, 80, 96, 202, 218, 74, 90, 206, 222, 78, 94},
    {236, 252, 108, 124, 240, 255, 112, 128, 234, 250, 106, 122, 238, 254, 110, 126},
};

// The cap in MultilevelLevel is the rule "15 from 240 on" for every order.
constexpr bool CapIsTheRule() {
  // Orders 0 through 16 are all checked. Order 16 means the extra level never applies, because v &
  // 15 is at most 15.
  for (int order = 0; order <= 16; ++order)
    for (int v = 0; v < 256; ++v) {
      // Example: with v = 37 and order 6, 37 >> 4 is 2 and 37 & 15 is 5, which is below 6, so the
      // level is 2; with order 5 it is 3.
      const int rule = v >= 240 ? 15 : (v >> 4) + ((v & 15) >= order ? 1 : 0);
      if (MultilevelLevel(static_cast<BYTE>(v), static_cast<BYTE>(order)) != rule) return false;
    }
  return true;
}
// Fails the build if MultilevelLevel and the rule disagree anywhere, so the formula can be changed
// without rechecking it by hand.
static_assert(CapIsTheRule());

}  // namespace

void BuildGreyTables(WORD* tables) {
  for (int i = 0; i < 256; ++i) {
    // The weights add up to 256, so the shift by 8 in GreyDensity gives 0..255. White
    // (255,255,255) sums to 65280, which gives 255 and a density of 0. Each product fits a WORD:
    // 151 * 255 is 38505.
    tables[i] = static_cast<WORD>(77 * i);
    tables[256 + i] = static_cast<WORD>(151 * i);
    tables[512 + i] = static_cast<WORD>(28 * i);
  }
}

// Writes only the parts that the flags ask for. With neither flag set, the block keeps whatever
// the allocation left in it.
void BuildDitherTables(BYTE* tables, bool dye, bool resin) {
  BYTE* threshold = tables;
  if (dye) {
    for (int cell = 0; cell < 16; ++cell)
      for (int v = 0; v < 256; ++v) tables[cell * 256 + v] = MultilevelLevel(static_cast<BYTE>(v), kOrder[cell]);
    // With dye panels the matrix follows the 4096 multilevel bytes; without them it starts at
    // offset 0.
    threshold += kMultilevelSize;
  }
  if (resin) std::memcpy(threshold, kThreshold, kThresholdSize);
}

}  // namespace t65::render
