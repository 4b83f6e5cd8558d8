// The list a drop-down combo box opens below itself when a user asks for it.
#pragma once
#include "win/user.h"

namespace t65::user {

// Messages between the list and its combo box.
constexpr UINT kDropListEnded = WM_USER + 0x70;  // to the combo: wParam the item chosen, or -1
constexpr UINT kDropListMove = WM_USER + 0x71;   // to the list: wParam the item to light (-1: unchanged)
constexpr UINT kDropListHot = WM_USER + 0x72;    // to the list: the item lit

// Shows the list of the combo's items, `hot` lit, below the combo, with the
// mouse captured: a click on an item chooses it, a click elsewhere ends it.
HWND OpenDropList(HWND combo, int hot, UINT itemHeight);

}  // namespace t65::user
