// The common controls' window procedures, and the user's own actions on them
// that the automation plays (a click where a person would click).
#pragma once
#include "win/user.h"

namespace t65::user {

LRESULT CALLBACK UpDownProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK TrackbarProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK ProgressProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK ListViewProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK TabProc(HWND, UINT, WPARAM, LPARAM);

void TrackbarUserScroll(HWND h, int code, int thumbPos);
void UpDownUserClick(HWND h, bool up);
void ListViewClick(HWND h, POINT pt);
bool TabUserSelect(HWND h, int index);

}  // namespace t65::user
