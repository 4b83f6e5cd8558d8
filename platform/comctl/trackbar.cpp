// Trackbar: a position within a range (ends may be negative) moved by line,
// page or thumb; each move is reported to the parent with WM_HSCROLL (or
// WM_VSCROLL for a vertical bar) followed by TB_ENDTRACK.
#include <algorithm>

#include "platform/comctl/comctl.h"
#include "platform/user/internal.h"
#include "platform/user/look.h"
#include "win/commctrl.h"

namespace t65::user {
namespace {

// Defaults: range 0..100, line step 1, page step 20 and a tick on every value.
struct TrackbarState {
  int min = 0;
  int max = 100;
  int pos = 0;
  int line = 1;
  int page = 20;
  int ticFreq = 1;
};

TrackbarState* State(HWND h) { return ControlData<TrackbarState>(h); }

// A sunken channel, tick marks below it and a thumb at the position.
void Paint(HWND h, TrackbarState* s) {
  Painter p(h);
  if (!p.dc) return;
  Fill(p.dc, p.client, COLOR_BTNFACE);
  DWORD style = static_cast<DWORD>(GetWindowLongW(h, GWL_STYLE));
  bool vertical = (style & TBS_VERT) != 0;
  // length runs along the direction of travel and across at right angles to it, so one drawing
  // path serves both orientations.
  LONG length = vertical ? p.client.bottom : p.client.right, across = vertical ? p.client.right : p.client.bottom;
  const LONG inset = 8, thumb = 10;
  // The channel's centre line sits halfway across, capped at 12 pixels.
  LONG mid = std::min<LONG>(across / 2, 12);
  // Maps a value to a pixel along the channel. With min 0, max 100 and length 216, at(50) = 8 +
  // 50*200/100 = 108. The span is at least 1, so an empty range cannot divide by zero, and the
  // product is done in long long.
  auto at = [&](int value) {
    int span = std::max(1, s->max - s->min);
    return inset + static_cast<LONG>(static_cast<long long>(value - s->min) * (length - 2 * inset) / span);
  };
  // Swaps axes for a vertical bar.
  auto box = [&](LONG a0, LONG b0, LONG a1, LONG b1) { return vertical ? RECT{b0, a0, b1, a1} : RECT{a0, b0, a1, b1}; };
  RECT channel = box(inset, mid - 2, length - inset, mid + 2);
  Fill(p.dc, channel, COLOR_WINDOW);
  Edge(p.dc, channel, false);
  // Ticks are drawn only when there are at most 200 intervals. For example, range 0..1000 at
  // frequency 1 draws none.
  if (!(style & TBS_NOTICKS) && s->ticFreq > 0 && s->max > s->min && (s->max - s->min) / s->ticFreq <= 200) {
    for (int v = s->min; v <= s->max; v += s->ticFreq) {
      RECT tick = box(at(v), mid + 9, at(v) + 1, mid + 13);
      Fill(p.dc, tick, COLOR_BTNTEXT);
    }
  }
  // The thumb is drawn at the position clamped to the range.
  LONG c = at(std::clamp(s->pos, s->min, s->max));
  RECT knob = box(c - thumb / 2, mid - 8, c + thumb / 2 + 1, mid + 8);
  ButtonFace(p.dc, knob, false, false);
  if (p.focused) {
    RECT focus = p.client;
    DrawFocusRect(p.dc, &focus);
  }
}

}  // namespace

void TrackbarUserScroll(HWND h, int code, int thumbPos) {
  auto* s = State(h);
  if (!s) return;
  int pos = s->pos;
  switch (code) {
    case TB_LINEUP:
      pos -= s->line;
      break;
    case TB_LINEDOWN:
      pos += s->line;
      break;
    case TB_PAGEUP:
      pos -= s->page;
      break;
    case TB_PAGEDOWN:
      pos += s->page;
      break;
    case TB_TOP:
      pos = s->min;
      break;
    case TB_BOTTOM:
      pos = s->max;
      break;
    case TB_THUMBTRACK:
    case TB_THUMBPOSITION:
      pos = thumbPos;
      break;
    // Unknown codes change nothing and notify no one.
    default:
      return;
  }
  // Clamped with max(min, max), so a range whose max is below min holds the position at min.
  s->pos = std::clamp(pos, s->min, std::max(s->min, s->max));
  HWND parent = GetParent(h);
  if (!parent) return;
  UINT msg = (GetWindowLongW(h, GWL_STYLE) & TBS_VERT) ? WM_VSCROLL : WM_HSCROLL;
  bool thumb = code == TB_THUMBTRACK || code == TB_THUMBPOSITION;
  // The position goes in the high word only for thumb codes; other codes send 0.
  SendMessageW(parent, msg, MAKELONG(code, thumb ? s->pos : 0), reinterpret_cast<LPARAM>(h));
  // Every move is followed by TB_ENDTRACK.
  SendMessageW(parent, msg, MAKELONG(TB_ENDTRACK, 0), reinterpret_cast<LPARAM>(h));
}

LRESULT CALLBACK TrackbarProc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam) {
  LRESULT answered;
  auto* s = StateFor<TrackbarState>(h, msg, wParam, lParam, &answered);
  if (!s) return answered;
  // Run after any change to position or range.
  auto clampPos = [s] { s->pos = std::clamp(s->pos, s->min, std::max(s->min, s->max)); };
  switch (msg) {
    case TBM_GETPOS:
      return s->pos;
    case TBM_SETPOS:
      s->pos = static_cast<int>(lParam);
      clampPos();
      return 0;
    case TBM_GETRANGEMIN:
      return s->min;
    case TBM_GETRANGEMAX:
      return s->max;
    case TBM_SETRANGE:
      // Each half of lParam is read as signed 16 bits, so a low word of 0xFFF6 gives min -10.
      s->min = static_cast<SHORT>(LOWORD(lParam));
      s->max = static_cast<SHORT>(HIWORD(lParam));
      clampPos();
      return 0;
    case TBM_SETRANGEMIN:
      s->min = static_cast<int>(lParam);
      clampPos();
      return 0;
    case TBM_SETRANGEMAX:
      s->max = static_cast<int>(lParam);
      clampPos();
      return 0;
    // A frequency of zero or less turns tick drawing off.
    case TBM_SETTICFREQ:
      s->ticFreq = static_cast<int>(wParam);
      return 0;
    case TBM_SETPAGESIZE: {
      // Both size setters return the previous value.
      int old = s->page;
      s->page = static_cast<int>(lParam);
      return old;
    }
    case TBM_GETPAGESIZE:
      return s->page;
    case TBM_SETLINESIZE: {
      int old = s->line;
      s->line = static_cast<int>(lParam);
      return old;
    }
    case TBM_GETLINESIZE:
      return s->line;
    case WM_LBUTTONDOWN:
      // A click only takes focus; it does not move the thumb.
      SetFocus(h);
      return 0;
  }
  return PaintedControlDefault(h, msg, wParam, lParam, [&] { Paint(h, s); });
}

}  // namespace t65::user
