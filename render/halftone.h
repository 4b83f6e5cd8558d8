// Halftoning of a separated printhead line into 4-bit dot levels: the dye
// panels by ordered dither with heat-history compensation, and the resin
// panel of a colour side.
#pragma once
#include "render/device.h"

namespace t65::render {

// Heat history: one row of cells per print panel. Dot j of the line reads
// cells j (left neighbour), j + 1 (itself) and j + 2 (right neighbour).
constexpr DWORD kHistoryRowSize = 686;
constexpr int kSmoothedCells = 672;

// One printhead line as the halftoners see it.
struct HalftoneLine {
  const DWORD* pixels;
  int count;
  int headOffset;        // dot of the first pixel
  LONG y;                // line counter
  BYTE* const* records;  // current line record of each panel
  BYTE* history;         // row of panel i at i * kHistoryRowSize
  BYTE* scratch;         // smoothing row, for sides with dye panels
};

// Resin rules of a colour side: near-black pixels (every density above 244)
// printed with resin, and their dye removed.
struct NearBlackRule {
  bool resin;
  bool removeDye;
};

// Stores a line's levels (one byte each) into a started line record from
// dot `headOffset` on; dots past the head are dropped.
void StoreLevels(BYTE* record, int headOffset, const BYTE* levels, int count);

// Y, M and C to panels 0..2 and the resin level to panel 3. Returns whether
// any dot of the line is printed with resin.
bool ColourHalftone(const HalftoneLine& line, const BYTE* multilevel, NearBlackRule rule);
// The same for one rule, chosen once for a side's lines.
using ColourWorker = bool (*)(const HalftoneLine& line, const BYTE* multilevel);
ColourWorker ColourHalftoneFor(NearBlackRule rule);
// Y, M and C to panels 0..2 only.
void DyeOnlyHalftone(const HalftoneLine& line, const BYTE* multilevel);
// The grey density to the single dye panel.
void DyeBlackHalftone(const HalftoneLine& line, const BYTE* multilevel, const WORD* greyTables);

}  // namespace t65::render
