// Resin-black extraction: near-black pixels of a colour side moved to the
// resin (K) panel, over the whole line or inside or outside the side's
// K-panel areas.
#pragma once
#include "render/device.h"

namespace t65::render {

// Marks the line's near-black pixels (R, G and B all at most 2) that the
// side's K-panel choice selects: resin over the dye, or resin alone when the
// side asks for no dye under it.
void ExtractAllBlack(const PrinterDevice* dev, DWORD* pixels, int count, LONG line);

}  // namespace t65::render
