// Black text printed with resin: the glyphs go through a 1-bit mask that
// marks their pixels of the drawing surface as resin (byte 3), leaving the
// colour bytes as they were, so the text prints sharp on the K panel.
#pragma once
#include "render/device.h"

namespace t65::render {

// Black text of the page being rendered goes to the resin panel.
bool ResinTextCaptureOn(const PrinterDevice* dev);

// The 1-bit mask, as large as the card area, when either side may capture
// text. Its absence only turns capture off.
void CreateTextMask(PrinterDevice* dev);

// Marks the text's pixels, the opaque rectangle and the underline and
// strike-out bars of one DrvTextOut call. FALSE (last error set) when the
// text must be drawn by the engine instead.
BOOL CaptureResinText(PrinterDevice* dev, SURFOBJ* pso, STROBJ* pstro, FONTOBJ* pfo, CLIPOBJ* pco, RECTL* prclExtra,
                      RECTL* prclOpaque, BRUSHOBJ* pboOpaque);

}  // namespace t65::render
