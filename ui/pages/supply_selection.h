// Automatic selection of the installed film and laminates on the pages, and
// the Lamination page that the laminate selection runs on.
#pragma once
#include "win/user.h"

namespace t65::ui {

struct SheetContext;

// Selects the film installed in the printer on the Device Options page
// (`mode` of ReadSupplyInfo): 1 the selection was right, 2 it was changed, 0
// or below the printer's film could not be learnt.
int AutoSelectFilm(HWND page, SheetContext* context, int mode);

// The Lamination page: in no sheet of this model, it has no controls and
// only runs the laminate selection.
INT_PTR CALLBACK LaminationPageProc(HWND page, UINT msg, WPARAM wParam, LPARAM lParam);

// Sets the lamination type of laminator 0 (`LAMINATION.Type`) or 1
// (`LAMINATION.Type2`) from the laminate installed there: answers as
// AutoSelectFilm.
int AutoSelectLaminate(HWND page, SheetContext* context, int laminator, int mode);

}  // namespace t65::ui
