// Writes a complete card (commands, magnetic data, panels, card end) to the
// spooler, once per copy.
#pragma once
#include "render/chunked_stream.h"
#include "render/device.h"

namespace t65::render {

// Nothing for the front page of a two-sided job: its back completes it.
BOOL WriteCardIfComplete(PrinterDevice* dev);
// One panel block: header fields, the stream's line records, panel end.
BOOL WritePanelBlock(PrinterDevice* dev, char code, LONG heat, LONG offset, LONG half, ChunkedStream* stream);

}  // namespace t65::render
