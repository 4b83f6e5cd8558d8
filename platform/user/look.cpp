// Drawing helpers shared by the controls' WM_PAINT.
#include "look.h"

namespace t65::user {

// enabled and focused are read before dc is tested, so they hold even when BeginPaint gives no DC;
// the control font goes in and the old one is kept for the destructor.
Painter::Painter(HWND h) : hwnd(h) {
  dc = BeginPaint(h, &ps_);
  GetClientRect(h, &client);
  enabled = IsWindowEnabled(h) != FALSE;
  focused = GetFocus() == h;
  if (!dc) return;
  oldFont_ = SelectObject(dc, ControlFont(h));
  SetBkMode(dc, TRANSPARENT);
}

Painter::~Painter() {
  // With no DC nothing was selected and EndPaint is not called.
  if (!dc) return;
  if (oldFont_) SelectObject(dc, oldFont_);
  EndPaint(hwnd, &ps_);
}

HFONT ControlFont(HWND h) {
  if (auto f = reinterpret_cast<HFONT>(SendMessageW(h, WM_GETFONT, 0, 0))) return f;
  if (HWND parent = GetParent(h))
    if (auto f = reinterpret_cast<HFONT>(SendMessageW(parent, WM_GETFONT, 0, 0))) return f;
  // Made once, on first need, and shared by every control; never deleted. The negative height asks
  // GDI for an 11-unit character height.
  static HFONT fallback = CreateFontW(-11, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, u"DejaVu Sans");
  return fallback;
}

// System colour brushes belong to the system and are not deleted; FillColour and Frame make and
// delete a brush on each call.
void Fill(HDC dc, const RECT& r, int sysColor) { FillRect(dc, &r, GetSysColorBrush(sysColor)); }

void FillColour(HDC dc, const RECT& r, COLORREF colour) {
  HBRUSH b = CreateSolidBrush(colour);
  FillRect(dc, &r, b);
  DeleteObject(b);
}

void Frame(HDC dc, const RECT& r, COLORREF colour) {
  HBRUSH b = CreateSolidBrush(colour);
  FrameRect(dc, &r, b);
  DeleteObject(b);
}

void Edge(HDC dc, const RECT& r, bool raised) {
  if (IsRectEmpty(&r)) return;
  HBRUSH light = GetSysColorBrush(COLOR_BTNHIGHLIGHT), dark = GetSysColorBrush(COLOR_BTNSHADOW);
  HBRUSH tl = raised ? light : dark, br = raised ? dark : light;
  // Four one-pixel strips on the inside of r; bottom and right go last, so the top-right and
  // bottom-left corner pixels take their colour.
  RECT top{r.left, r.top, r.right, r.top + 1}, left{r.left, r.top, r.left + 1, r.bottom};
  RECT bottom{r.left, r.bottom - 1, r.right, r.bottom}, right{r.right - 1, r.top, r.right, r.bottom};
  FillRect(dc, &top, tl);
  FillRect(dc, &left, tl);
  FillRect(dc, &bottom, br);
  FillRect(dc, &right, br);
}

void Text(HDC dc, std::u16string_view text, RECT r, UINT format, int sysColor) {
  if (text.empty()) return;
  SetTextColor(dc, GetSysColor(sysColor));
  // r is a copy, so flags that change the rectangle leave the caller's intact.
  DrawTextW(dc, text.data(), static_cast<int>(text.size()), &r, format);
}

void DrawArrow(HDC dc, const RECT& r, Arrow direction, bool enabled) {
  COLORREF c = GetSysColor(enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT);
  HBRUSH b = CreateSolidBrush(c);
  LONG cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
  // In a 16 × 16 rect size is 4: a down arrow has rows 7, 5, 3 and 1 pixels wide, starting 2 rows
  // above the centre.
  LONG size = std::max<LONG>(2, std::min(r.right - r.left, r.bottom - r.top) / 4);
  for (LONG i = 0; i < size; ++i) {
    RECT line;
    switch (direction) {
      case Arrow::Down:
        line = {cx - size + i + 1, cy - size / 2 + i, cx + size - i, cy - size / 2 + i + 1};
        break;
      case Arrow::Up:
        line = {cx - size + i + 1, cy + size / 2 - i, cx + size - i, cy + size / 2 - i + 1};
        break;
      case Arrow::Right:
        line = {cx - size / 2 + i, cy - size + i + 1, cx - size / 2 + i + 1, cy + size - i};
        break;
      case Arrow::Left:
        line = {cx + size / 2 - i, cy - size + i + 1, cx + size / 2 - i + 1, cy + size - i};
        break;
    }
    FillRect(dc, &line, b);
  }
  DeleteObject(b);
}

void DrawTick(HDC dc, const RECT& r, COLORREF colour) {
  HPEN pen = CreatePen(PS_SOLID, 2, colour);
  HGDIOBJ old = SelectObject(dc, pen);
  LONG w = r.right - r.left, h = r.bottom - r.top;
  // Two strokes at fixed fractions of r: in 10 × 10 from (2, 5) to (4, 7) to (8, 2).
  MoveToEx(dc, r.left + w / 5, r.top + h / 2, nullptr);
  LineTo(dc, r.left + w * 2 / 5, r.top + h * 3 / 4);
  LineTo(dc, r.left + w * 4 / 5, r.top + h / 4);
  SelectObject(dc, old);
  DeleteObject(pen);
}

void ButtonFace(HDC dc, RECT r, bool pushed, bool isDefault) {
  Fill(dc, r, COLOR_BTNFACE);
  if (isDefault) {
    Frame(dc, r, GetSysColor(COLOR_3DDKSHADOW));
    // The edge then lies inside the one-pixel dark frame.
    InflateRect(&r, -1, -1);
  }
  Edge(dc, r, !pushed);
}

}  // namespace t65::user
