// Splits a printhead line into the ribbon's panels as dot levels.
#pragma once
#include "render/device.h"

namespace t65::render {

// Starts the current line record of every print panel of the side being
// rendered and stores the line's dot levels from dot `headOffset` on.
BOOL SeparateLine(PrinterDevice* dev, const DWORD* pixels, int count, int headOffset, LONG line);

}  // namespace t65::render
