// Writes a complete card (commands, magnetic data, panels, card end) to the
// spooler, once per copy.
#pragma once
#include "render/device.h"

namespace t65::render {

// Nothing for the front page of a two-sided job: its back completes it.
BOOL WriteCardIfComplete(PrinterDevice* dev);

}  // namespace t65::render
