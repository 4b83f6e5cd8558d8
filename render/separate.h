// Splits a printhead line into the ribbon's panels as dot levels.
#pragma once
#include "render/device.h"

namespace t65::render {

// Starts the current line record of every print panel of the side being
// rendered, matches the colours of a colour side, and stores the line's
// halftoned dot levels from dot `headOffset` on. The drawn pixels are left
// as they are: a page sent again is separated afresh.
BOOL SeparateLine(PrinterDevice* dev, const DWORD* pixels, int count, int headOffset, LONG line);

}  // namespace t65::render
