// Halftoning of a side printed with resin alone: a threshold matrix for
// graphics, error diffusion for photos, with a heat history that looks one
// dot ahead.
#pragma once
#include "render/halftone.h"
#include "render/tables.h"

namespace t65::render {

// Two rows of signed error sums, 48 times the error, for the next two lines;
// dot j at j + 2.
constexpr int kPhotoRowCells = 676;
constexpr DWORD kPhotoRowSize = kPhotoRowCells * sizeof(SHORT);

struct ResinChoice {
  ResinTable table;  // level of a printed dot by its history index
  bool smooth;       // history index from smoothed cells, else a weighted sum
  bool photos;       // error diffusion, else the threshold matrix
};
// FALSE for a ribbon that has no resin halftone.
bool ChooseResinHalftone(LONG ribbon, bool photos, ResinChoice* choice);

// The grey density of the line to the single resin panel. `photoRows` is
// needed for photos only. Returns whether any dot is printed.
bool ResinHalftone(const HalftoneLine& line, ResinChoice choice, const BYTE* threshold, const WORD* greyTables,
                   SHORT* photoRows);

}  // namespace t65::render
