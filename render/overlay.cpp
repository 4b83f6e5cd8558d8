#include "render/overlay.h"

namespace t65::render {

// Overlay data and full-overlay commands come with the print areas; until
// then a card carries no overlay.
BOOL WriteOverlayStep(PrinterDevice*, int) { return TRUE; }
BOOL WriteLaminationOverlayStep(PrinterDevice*, int) { return TRUE; }

}  // namespace t65::render
