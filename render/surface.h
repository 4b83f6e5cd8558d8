// The drawing surface of a device.
#pragma once
#include "render/device.h"

namespace t65::render {

// Creates the work buffers and the drawing surface and settles the card
// area; what DrvEnableSurface does before handing the surface to the engine.
// Null on failure, with everything made so far destroyed.
HSURF CreateDrawingSurface(PrinterDevice* dev);

}  // namespace t65::render
