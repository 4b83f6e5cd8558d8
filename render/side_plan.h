// The plan of the side being rendered: side, print panels, separation method.
#pragma once
#include "render/device.h"

namespace t65::render {

// Works out dev->plan for the page about to be walked.
void PlanSide(PrinterDevice* dev);

}  // namespace t65::render
