// The plain look controls paint themselves in: flat faces, thin 3-D edges,
// black text in the dialog font, grey text when disabled.
#pragma once
#include <string>

#include "internal.h"
#include "win/wingdi.h"

namespace t65::user {

// BeginPaint with the control's font selected, transparent text and the
// client rectangle at hand; EndPaint when it goes.
class Painter {
 public:
  explicit Painter(HWND h);
  ~Painter();
  Painter(const Painter&) = delete;
  Painter& operator=(const Painter&) = delete;

  HWND hwnd;
  HDC dc = nullptr;
  RECT client{};
  bool enabled = true;
  bool focused = false;

 private:
  PAINTSTRUCT ps_{};
  HGDIOBJ oldFont_ = nullptr;
};

// The font a control draws with: its own, else its dialog's, else a small sans.
HFONT ControlFont(HWND h);

void Fill(HDC dc, const RECT& r, int sysColor);
void FillColour(HDC dc, const RECT& r, COLORREF colour);
void Frame(HDC dc, const RECT& r, COLORREF colour);
// A 3-D edge: raised (light top-left, dark bottom-right) or sunken.
void Edge(HDC dc, const RECT& r, bool raised);
// Text in the rectangle with DrawTextW flags, in the system colour given
// (COLOR_GRAYTEXT when disabled).
void Text(HDC dc, std::u16string_view text, RECT r, UINT format, int sysColor);
// A small solid triangle pointing up, down, left or right, centred in r.
enum class Arrow { Up, Down, Left, Right };
void DrawArrow(HDC dc, const RECT& r, Arrow direction, bool enabled);
// A tick inside r.
void DrawTick(HDC dc, const RECT& r, COLORREF colour);
// A push button face: raised, or sunken when pushed; a default button has a dark frame.
void ButtonFace(HDC dc, RECT r, bool pushed, bool isDefault);

// The end of a control's procedure when the control paints itself whole:
// WM_PAINT draws it, its background is never erased apart, the rest goes to
// DefWindowProcW.
template <typename PaintControl>
LRESULT PaintedControlDefault(HWND h, UINT msg, WPARAM wParam, LPARAM lParam, PaintControl paint) {
  if (msg == WM_PAINT) {
    paint();
    return 0;
  }
  if (msg == WM_ERASEBKGND) return 1;
  return DefWindowProcW(h, msg, wParam, lParam);
}

}  // namespace t65::user
