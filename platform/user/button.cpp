// Button control: push buttons, check boxes, radio buttons and group boxes.
#include <algorithm>

#include "internal.h"

namespace t65::user {
namespace {

struct ButtonState {
  UINT check = BST_UNCHECKED;
  bool pushed = false;
  HANDLE image = nullptr;
};

DWORD Kind(HWND h) { return static_cast<DWORD>(GetWindowLongW(h, GWL_STYLE)) & BS_TYPEMASK; }

bool IsRadio(DWORD kind) { return kind == BS_RADIOBUTTON || kind == BS_AUTORADIOBUTTON; }

// Other automatic radio buttons of the control's group lose their check.
void UncheckGroup(HWND self) {
  HWND parent = GetParent(self);
  std::vector<HWND> all = Children(parent);
  auto it = std::find(all.begin(), all.end(), self);
  if (it == all.end()) return;
  size_t pos = static_cast<size_t>(it - all.begin()), first = pos;
  while (first > 0 && !(GetWindowLongW(all[first], GWL_STYLE) & WS_GROUP)) --first;
  for (size_t k = first; k < all.size(); ++k) {
    if (k > first && (GetWindowLongW(all[k], GWL_STYLE) & WS_GROUP)) break;
    if (all[k] != self && Kind(all[k]) == BS_AUTORADIOBUTTON) SendMessageW(all[k], BM_SETCHECK, BST_UNCHECKED, 0);
  }
}

void Clicked(HWND h, ButtonState* s) {
  switch (Kind(h)) {
    case BS_AUTOCHECKBOX:
      s->check = s->check == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED;
      break;
    case BS_AUTO3STATE:
      s->check = (s->check + 1) % 3;
      break;
    case BS_AUTORADIOBUTTON:
      s->check = BST_CHECKED;
      UncheckGroup(h);
      break;
  }
  NotifyCommand(h, BN_CLICKED);
}

}  // namespace

LRESULT CALLBACK ButtonProc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam) {
  LRESULT answered;
  auto* s = StateFor<ButtonState>(h, msg, wParam, lParam, &answered);
  if (!s) return answered;
  switch (msg) {
    case BM_GETCHECK:
      return s->check;
    case BM_SETCHECK: {
      DWORD kind = Kind(h);
      UINT v = static_cast<UINT>(wParam);
      if (v == BST_INDETERMINATE && kind != BS_3STATE && kind != BS_AUTO3STATE) v = BST_CHECKED;
      if (kind == BS_PUSHBUTTON || kind == BS_DEFPUSHBUTTON || kind == BS_GROUPBOX) return 0;
      s->check = v;
      // A checked radio button becomes the group's tab stop.
      if (IsRadio(kind)) {
        LONG style = GetWindowLongW(h, GWL_STYLE);
        SetWindowLongW(h, GWL_STYLE, v == BST_CHECKED ? (style | WS_TABSTOP) : (style & ~WS_TABSTOP));
      }
      return 0;
    }
    case BM_GETSTATE:
      return s->check | (s->pushed ? BST_PUSHED : 0) | (GetFocus() == h ? BST_FOCUS : 0);
    case BM_SETSTATE:
      s->pushed = wParam != 0;
      return 0;
    case BM_SETSTYLE: {
      LONG style = GetWindowLongW(h, GWL_STYLE);
      SetWindowLongW(h, GWL_STYLE, (style & ~0xFFFF) | (static_cast<LONG>(wParam) & 0xFFFF));
      return 0;
    }
    case BM_GETIMAGE:
      return reinterpret_cast<LRESULT>(s->image);
    case BM_SETIMAGE: {
      HANDLE old = s->image;
      s->image = reinterpret_cast<HANDLE>(lParam);
      return reinterpret_cast<LRESULT>(old);
    }
    case BM_CLICK:
      SendMessageW(h, WM_LBUTTONDOWN, MK_LBUTTON, 0);
      SendMessageW(h, WM_LBUTTONUP, 0, 0);
      return 0;
    case WM_LBUTTONDOWN:
      if (Kind(h) == BS_GROUPBOX) return 0;
      SetFocus(h);
      s->pushed = true;
      SetCapture(h);
      return 0;
    case WM_LBUTTONUP:
      if (!s->pushed) return 0;
      s->pushed = false;
      if (GetCapture() == h) ReleaseCapture();
      Clicked(h, s);
      return 0;
    case WM_NCHITTEST:
      return Kind(h) == BS_GROUPBOX ? HTTRANSPARENT : HTCLIENT;
  }
  return DefWindowProcW(h, msg, wParam, lParam);
}

}  // namespace t65::user
