// The picture a page keeps in its data slot.
#include "ui/pages/page_picture.h"

#include "ui/pages/page_protocol.h"

namespace t65::ui {

// Only a buffer that IsValidBuffer accepts is returned, so an empty or damaged slot reads as no
// picture.
PreviewBuffer* PagePicture(SheetContext* c, int dialogTemplate) {
  void** slot = PageSlot(c, dialogTemplate);
  auto* picture = slot ? static_cast<PreviewBuffer*>(*slot) : nullptr;
  return IsValidBuffer(picture) ? picture : nullptr;
}

void KeepPagePicture(SheetContext* c, int dialogTemplate, PreviewBuffer* picture) {
  void** slot = PageSlot(c, dialogTemplate);
  // With no slot the picture is released here, so the caller hands over ownership in every case.
  if (!slot) {
    if (picture) ReleasePreviewBuffer(picture);
    return;
  }
  if (PreviewBuffer* previous = PagePicture(c, dialogTemplate)) ReleasePreviewBuffer(previous);
  *slot = picture;
}

void PaintPagePicture(HWND page, SheetContext* c, int dialogTemplate) {
  PAINTSTRUCT ps;
  // The update region is validated first, so the picture is shown after the page's own paint.
  BeginPaint(page, &ps);
  EndPaint(page, &ps);
  if (PreviewBuffer* picture = PagePicture(c, dialogTemplate)) ShowPreviewBuffer(picture);
}

}  // namespace t65::ui
