// The overlay panel's line records of a card side, made from its overlay
// areas.
#pragma once
#include "render/chunked_stream.h"
#include "render/device.h"

namespace t65::render {

constexpr BYTE kOverlayLevel = 8;

// Appends the side's overlay lines (kFront or kBack settings) to `stream`,
// from the imageable top to the imageable bottom.
BOOL BuildOverlayPanel(PrinterDevice* dev, int side, ChunkedStream* stream);

}  // namespace t65::render
