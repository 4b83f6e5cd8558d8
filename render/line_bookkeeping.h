// Turns each panel's printhead lines into run-length records in its stream:
// identical lines share a record, blank runs are counted, and the blank lines
// at the top of an offset panel become its leading-blank count.
#pragma once
#include "render/device.h"

namespace t65::render {

// After every printhead line.
BOOL KeepLineRecords(PrinterDevice* dev);
// At the end of a page: pending records go to the streams; trailing blank
// lines are never written.
BOOL FlushLineRecords(PrinterDevice* dev);

}  // namespace t65::render
