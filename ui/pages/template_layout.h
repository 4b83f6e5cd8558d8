// Controls of a dialog put back where its template places them, undoing what
// the dialog moved or resized since.
#pragma once
#include "win/user.h"

namespace t65::ui {

// Every child of `dialog` moved to the place and size that the template of
// the driver's resources gives it (dialog units converted for the dialog)
// and shown; children the template does not list are hidden.
void RestoreTemplateLayout(HWND dialog, int dialogTemplate);

}  // namespace t65::ui
