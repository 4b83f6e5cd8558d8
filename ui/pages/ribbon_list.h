// The owner-drawn ribbon list of the Device Options page: each ribbon's panel
// letters drawn in the panel colours before the rest of its name.
#pragma once
#include "win/user.h"

namespace t65::ui {

// WM_MEASUREITEM of the list: item height from the dialog's font.
BOOL MeasureRibbonItem(HWND page, MEASUREITEMSTRUCT* item);
// WM_DRAWITEM of the list.
BOOL DrawRibbonItem(const DRAWITEMSTRUCT* item);

}  // namespace t65::ui
