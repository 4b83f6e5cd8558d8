// Read-only tables built once per device surface.
#pragma once
#include "win/types.h"

namespace t65::render {

// Three arrays of 256 weights: 77 i, 151 i and 28 i for R, G and B.
constexpr DWORD kGreyTablesSize = 3 * 256 * sizeof(WORD);
void BuildGreyTables(WORD* tables);
// 0 (white) .. 255 (black).
inline BYTE GreyDensity(const WORD* tables, BYTE r, BYTE g, BYTE b) {
  return static_cast<BYTE>(255 - ((tables[r] + tables[256 + g] + tables[512 + b]) >> 8));
}

}  // namespace t65::render
