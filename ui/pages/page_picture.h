// The picture a page keeps in its data slot (the Calibrate page's card, the
// Printer Info page's ribbon): shown whenever the page paints, released with
// the page.
#pragma once
#include "ui/core/sheet_context.h"
#include "ui/pages/preview_buffer.h"

namespace t65::ui {

// The page's picture; null when it has none.
PreviewBuffer* PagePicture(SheetContext* context, int dialogTemplate);
// Keeps `picture` (may be null) as the page's picture and releases the one
// kept before.
void KeepPagePicture(SheetContext* context, int dialogTemplate, PreviewBuffer* picture);
// WM_PAINT of the page: the page paints, then its picture goes onto its
// control.
void PaintPagePicture(HWND page, SheetContext* context, int dialogTemplate);

}  // namespace t65::ui
