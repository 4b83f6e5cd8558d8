// Document and page flow of a device; the callbacks and the reset hand-over
// share these steps.
#pragma once
#include "render/device.h"

namespace t65::render {

BOOL StartPage(PrinterDevice* dev, SURFOBJ* pso);
BOOL SendPage(PrinterDevice* dev, SURFOBJ* pso);
// Ends the open document; a two-sided card whose back never came is written
// with a blank back.
BOOL EndDocument(PrinterDevice* dev, SURFOBJ* pso);

}  // namespace t65::render
