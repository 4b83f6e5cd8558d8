// Walks a finished page printhead line by printhead line.
#pragma once
#include "render/device.h"

namespace t65::render {

// Whether the page's lines are read turned half way round.
bool RotateFlag(const PrinterDevice* dev);
BOOL WalkPage(PrinterDevice* dev, SURFOBJ* pso);

}  // namespace t65::render
