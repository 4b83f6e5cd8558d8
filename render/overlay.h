// Overlay panels of a card side and the overlays that lamination moves.
#pragma once
#include "render/device.h"

namespace t65::render {

// Kinds 0 and 1: the front's and the back's own overlay; 2 and 3: the calls
// from the lamination-overlay step.
BOOL WriteOverlayStep(PrinterDevice* dev, int kind);
// k = 0 after the front, 1 after the back, 2 (one-sided) or 3 (two-sided)
// at card completion.
BOOL WriteLaminationOverlayStep(PrinterDevice* dev, int k);

}  // namespace t65::render
