// Button control: push buttons, check boxes, radio buttons and group boxes.
#include <algorithm>

#include "internal.h"
#include "look.h"

namespace t65::user {
namespace {

// Per-window state that ButtonProc gets from StateFor. check holds BST_UNCHECKED, BST_CHECKED or
// BST_INDETERMINATE. pushed is true from a press (mouse or space) until its release, and
// BM_SETSTATE can also set it. image is only stored and handed back by BM_SETIMAGE and
// BM_GETIMAGE; Paint never draws it.
struct ButtonState {
  UINT check = BST_UNCHECKED;
  bool pushed = false;
  HANDLE image = nullptr;
};

// Every choice that depends on the button type reads the style here, so a BM_SETSTYLE takes effect
// on the very next message.
DWORD Kind(HWND h) { return static_cast<DWORD>(GetWindowLongW(h, GWL_STYLE)) & BS_TYPEMASK; }

bool IsRadio(DWORD kind) { return kind == BS_RADIOBUTTON || kind == BS_AUTORADIOBUTTON; }

// Other automatic radio buttons of the control's group lose their check.
void UncheckGroup(HWND self) {
  // The group is a run of siblings in the order Children returns them. It starts at the nearest
  // WS_GROUP control at or before this one and ends just before the next WS_GROUP control.
  HWND parent = GetParent(self);
  std::vector<HWND> all = Children(parent);
  auto it = std::find(all.begin(), all.end(), self);
  // A control that is not among its parent's children has no group, so nothing is unchecked.
  if (it == all.end()) return;
  // Example: children [A(WS_GROUP), B, C, D(WS_GROUP)] with self C gives pos 2, and first walks
  // back to 0 at A. If no earlier sibling has WS_GROUP, first stops at 0.
  size_t pos = static_cast<size_t>(it - all.begin()), first = pos;
  while (first > 0 && !(GetWindowLongW(all[first], GWL_STYLE) & WS_GROUP)) --first;
  for (size_t k = first; k < all.size(); ++k) {
    // The k > first test keeps the group's own first control, which carries WS_GROUP, from ending
    // the scan.
    if (k > first && (GetWindowLongW(all[k], GWL_STYLE) & WS_GROUP)) break;
    // Plain BS_RADIOBUTTON siblings are left alone. Going through BM_SETCHECK, rather than
    // touching their state directly, also strips their WS_TABSTOP.
    if (all[k] != self && Kind(all[k]) == BS_AUTORADIOBUTTON) SendMessageW(all[k], BM_SETCHECK, BST_UNCHECKED, 0);
  }
}

// Applies the automatic state change for auto kinds, then tells the parent. Manual check boxes,
// manual radio buttons and push buttons only notify.
void Clicked(HWND h, ButtonState* s) {
  switch (Kind(h)) {
    case BS_AUTOCHECKBOX:
      s->check = s->check == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED;
      break;
    case BS_AUTO3STATE:
      // Cycles 0 to 1 to 2 and back to 0: unchecked, checked, indeterminate.
      s->check = (s->check + 1) % 3;
      break;
    case BS_AUTORADIOBUTTON:
      // The control checks itself before UncheckGroup runs, which skips it.
      SendMessageW(h, BM_SETCHECK, BST_CHECKED, 0);  // the group's tab stop too
      UncheckGroup(h);
      break;
  }
  // The notification comes after the state change, so a parent that asks BM_GETCHECK while
  // handling BN_CLICKED sees the new value.
  NotifyCommand(h, BN_CLICKED);
}

// Push buttons show a face with the text centred; check boxes and radio
// buttons a box or a circle left of the text; group boxes a frame with the
// text on its top edge, leaving the inside to the controls in it.
void Paint(HWND h, ButtonState* s) {
  Painter p(h);
  if (!p.dc) return;
  DWORD kind = Kind(h);
  std::u16string text = WindowText(h);
  int textColour = p.enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT;
  RECT r = p.client;
  // Owner-drawn buttons get no background fill. The parent draws everything through WM_DRAWITEM,
  // with item id and item data both 0. Without a parent nothing is drawn.
  if (kind == BS_OWNERDRAW) {
    UINT state = (s->pushed ? ODS_SELECTED : 0) | (p.enabled ? 0 : ODS_DISABLED) | (p.focused ? ODS_FOCUS : 0);
    DRAWITEMSTRUCT dis{ODT_BUTTON, static_cast<UINT>(GetDlgCtrlID(h)), 0, ODA_DRAWENTIRE, state, h, p.dc, r, 0};
    if (HWND parent = GetParent(h)) SendMessageW(parent, WM_DRAWITEM, dis.CtlID, reinterpret_cast<LPARAM>(&dis));
    return;
  }
  if (kind == BS_GROUPBOX) {
    SIZE extent{};
    // The height of one line of text places the frame. Example: extent.cy 16 puts the frame's top
    // at r.top + 8, so the edge runs through the middle of the label.
    GetTextExtentPoint32W(p.dc, u"X", 1, &extent);
    RECT frame{r.left, r.top + extent.cy / 2, r.right, r.bottom};
    Edge(p.dc, frame, false);
    RECT inner{frame.left + 1, frame.top + 1, frame.right - 1, frame.bottom - 1};
    Edge(p.dc, inner, true);
    if (!text.empty()) {
      RECT label{r.left + 8, r.top, r.right - 8, r.top + extent.cy};
      // DT_CALCRECT shrinks the label to the text, starting 8 pixels in. It is then widened by 2
      // pixels on each side and filled with the face colour to erase the frame line behind the
      // text.
      DrawTextW(p.dc, text.data(), static_cast<int>(text.size()), &label, DT_CALCRECT | DT_SINGLELINE);
      InflateRect(&label, 2, 0);
      Fill(p.dc, label, COLOR_BTNFACE);
      Text(p.dc, text, label, DT_SINGLELINE | DT_CENTER, textColour);
    }
    return;
  }
  // Push buttons, check boxes and radio buttons all start from a face-coloured client area.
  Fill(p.dc, r, COLOR_BTNFACE);
  if (kind == BS_PUSHBUTTON || kind == BS_DEFPUSHBUTTON) {
    ButtonFace(p.dc, r, s->pushed, kind == BS_DEFPUSHBUTTON);
    // A pushed face moves the text one pixel right and down.
    if (s->pushed) OffsetRect(&r, 1, 1);
    Text(p.dc, text, r, DT_SINGLELINE | DT_CENTER | DT_VCENTER, textColour);
    if (p.focused) {
      RECT focus = p.client;
      InflateRect(&focus, -4, -4);
      DrawFocusRect(p.dc, &focus);
    }
    return;
  }
  // Check boxes and radio buttons: a 13-pixel mark, then the text.
  const LONG box = 13;
  bool leftText = (GetWindowLongW(h, GWL_STYLE) & BS_LEFTTEXT) != 0;
  // Centres the mark vertically. Example: a client from 0 to 20 gives top (0 + 20 - 13) / 2 = 3,
  // so the mark spans 3 to 16.
  LONG top = (r.top + r.bottom - box) / 2;
  RECT mark = leftText ? RECT{r.right - box, top, r.right, top + box} : RECT{r.left, top, r.left + box, top + box};
  RECT label =
      leftText ? RECT{r.left, r.top, r.right - box - 4, r.bottom} : RECT{r.left + box + 4, r.top, r.right, r.bottom};
  COLORREF ink = GetSysColor(p.enabled ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT);
  // The mark's inside uses the face colour while pushed or disabled, and the window colour
  // otherwise.
  HBRUSH face = GetSysColorBrush(s->pushed || !p.enabled ? COLOR_BTNFACE : COLOR_WINDOW);
  if (IsRadio(kind)) {
    HPEN pen = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNSHADOW));
    HGDIOBJ oldPen = SelectObject(p.dc, pen), oldBrush = SelectObject(p.dc, face);
    Ellipse(p.dc, mark.left, mark.top, mark.right, mark.bottom);
    if (s->check == BST_CHECKED) {
      HBRUSH dot = CreateSolidBrush(ink);
      // The dot is inset 4 pixels on each side, leaving 5 pixels. It is drawn with the stock null
      // pen so it has no outline.
      SelectObject(p.dc, dot);
      SelectObject(p.dc, GetStockObject(NULL_PEN));
      Ellipse(p.dc, mark.left + 4, mark.top + 4, mark.right - 4, mark.bottom - 4);
      // The dot brush is deselected before DeleteObject, because a GDI object must not be deleted
      // while it is selected into a DC.
      SelectObject(p.dc, oldBrush);
      DeleteObject(dot);
    }
    SelectObject(p.dc, oldPen);
    SelectObject(p.dc, oldBrush);
    DeleteObject(pen);
  } else {
    FillRect(p.dc, &mark, face);
    Frame(p.dc, mark, GetSysColor(COLOR_BTNSHADOW));
    RECT inner = mark;
    // The tick or the grey indeterminate fill goes in the 9-pixel square 2 pixels inside the
    // mark's frame.
    InflateRect(&inner, -2, -2);
    if (s->check == BST_CHECKED) DrawTick(p.dc, inner, ink);
    if (s->check == BST_INDETERMINATE) Fill(p.dc, inner, COLOR_GRAYTEXT);
  }
  // The text is aligned toward the mark: right when the mark is on the right, left otherwise.
  UINT format = DT_SINGLELINE | DT_VCENTER | (leftText ? DT_RIGHT : DT_LEFT);
  Text(p.dc, text, label, format, textColour);
  if (p.focused && !text.empty()) {
    RECT focus = label;
    DrawTextW(p.dc, text.data(), static_cast<int>(text.size()), &focus, DT_CALCRECT | DT_SINGLELINE);
    LONG h2 = focus.bottom - focus.top;
    // DT_CALCRECT leaves focus.top at label.top, so this centres the text's rectangle. Example: a
    // label from 0 to 20 and text 16 high move it down by 2.
    OffsetRect(&focus, 0, (label.top + label.bottom - h2) / 2 - focus.top);
    InflateRect(&focus, 1, 1);
    DrawFocusRect(p.dc, &focus);
  }
}

}  // namespace

LRESULT CALLBACK ButtonProc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam) {
  LRESULT answered;
  auto* s = StateFor<ButtonState>(h, msg, wParam, lParam, &answered);
  // When StateFor yields no state, the value it left in answered is returned and the message goes
  // no further.
  if (!s) return answered;
  switch (msg) {
    case BM_GETCHECK:
      return s->check;
    case BM_SETCHECK: {
      DWORD kind = Kind(h);
      UINT v = static_cast<UINT>(wParam);
      // Only three-state kinds keep BST_INDETERMINATE. For example, a BS_AUTOCHECKBOX stores
      // BST_CHECKED instead.
      if (v == BST_INDETERMINATE && kind != BS_3STATE && kind != BS_AUTO3STATE) v = BST_CHECKED;
      // Push buttons and group boxes ignore the check state.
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
      // Only the low 16 bits, which hold the button's BS_* style, are replaced; the WS_* bits in
      // the high word stay.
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
      // A click is played as a press then a release through this same procedure, so it also takes
      // focus and runs Clicked. A group box ignores the press, so the release finds pushed false.
      SendMessageW(h, WM_LBUTTONDOWN, MK_LBUTTON, 0);
      SendMessageW(h, WM_LBUTTONUP, 0, 0);
      return 0;
    case WM_LBUTTONDOWN:
      if (Kind(h) == BS_GROUPBOX) return 0;
      SetFocus(h);
      s->pushed = true;
      // Capture makes the release arrive here even if the pointer has left the button.
      SetCapture(h);
      return 0;
    case WM_LBUTTONUP:
      // A release without a press here, or after a space press has already clicked, does nothing.
      if (!s->pushed) return 0;
      s->pushed = false;
      if (GetCapture() == h) ReleaseCapture();
      Clicked(h, s);
      return 0;
    case WM_KEYDOWN:
      // Space presses the button, its release clicks it.
      if (wParam == VK_SPACE && Kind(h) != BS_GROUPBOX) s->pushed = true;
      return 0;
    case WM_KEYUP:
      // A space release without a matching press is ignored.
      if (wParam != VK_SPACE || !s->pushed) return 0;
      s->pushed = false;
      Clicked(h, s);
      return 0;
    case WM_GETDLGCODE: {
      DWORD kind = Kind(h);
      if (kind == BS_GROUPBOX) return DLGC_STATIC;
      if (kind == BS_DEFPUSHBUTTON) return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
      if (kind == BS_PUSHBUTTON) return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
      return DLGC_BUTTON | (IsRadio(kind) ? DLGC_RADIOBUTTON : 0);
    }
    case WM_NCHITTEST:
      // A group box is transparent to hit testing, so clicks fall through to the controls inside
      // its frame.
      return Kind(h) == BS_GROUPBOX ? HTTRANSPARENT : HTCLIENT;
    case WM_PAINT:
      Paint(h, s);
      return 0;
    case WM_ERASEBKGND:
      return 1;  // painted whole in WM_PAINT; a group box leaves what is inside it
  }
  // Everything else takes the default window behaviour.
  return DefWindowProcW(h, msg, wParam, lParam);
}

}  // namespace t65::user
