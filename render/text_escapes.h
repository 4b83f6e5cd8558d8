// '~' text escapes: application text that carries magnetic track contents
// or the printer's data command instead of being printed.
#pragma once
#include "render/device.h"

namespace t65::render {

// Runs the escape parser over the string's characters. *consumed tells how
// many it took (none: the text is ordinary). FALSE when the command text
// could not take more (ERROR_INSUFFICIENT_BUFFER past the data command's
// limit, or out of memory); the command text is then emptied.
BOOL ParseTextEscapes(PrinterDevice* dev, const STROBJ* pstro, LONG* consumed);

}  // namespace t65::render
