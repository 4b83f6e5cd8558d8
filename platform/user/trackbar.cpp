// Trackbar: a position within a range (ends may be negative) moved by line,
// page or thumb; each move is reported to the parent with WM_HSCROLL (or
// WM_VSCROLL for a vertical bar) followed by TB_ENDTRACK.
#include <algorithm>

#include "internal.h"
#include "win/commctrl.h"

namespace t65::user {
namespace {

// Defaults give a 0..100 range, a line step of 1 and a page step of 20. Min and max may be
// negative, and a max below min clamps every position to min.
struct TrackbarState {
  int min = 0;
  int max = 100;
  int pos = 0;
  int line = 1;
  int page = 20;
  int ticFreq = 1;
};

TrackbarState* State(HWND h) { return ControlData<TrackbarState>(h); }

}  // namespace

// Starts from the stored position, applies the scroll code, clamps, then notifies. An unknown code
// returns before anything is stored or sent. Example: pos 95, page 20 and TB_PAGEDOWN give 115,
// which is stored as 100 with the default range.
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
    default:
      return;
  }
  // Using max(min, max) as the top keeps std::clamp's lower bound no greater than its upper one:
  // with min 10 and max 5 the position becomes 10.
  s->pos = std::clamp(pos, s->min, std::max(s->min, s->max));
  HWND parent = GetParent(h);
  if (!parent) return;
  UINT msg = (GetWindowLongW(h, GWL_STYLE) & TBS_VERT) ? WM_VSCROLL : WM_HSCROLL;
  bool thumb = code == TB_THUMBTRACK || code == TB_THUMBPOSITION;
  // Only thumb codes carry the new position in the high word; line, page, top and bottom codes
  // send 0 there. The TB_ENDTRACK message that follows closes the move.
  SendMessageW(parent, msg, MAKELONG(code, thumb ? s->pos : 0), reinterpret_cast<LPARAM>(h));
  SendMessageW(parent, msg, MAKELONG(TB_ENDTRACK, 0), reinterpret_cast<LPARAM>(h));
}

LRESULT CALLBACK TrackbarProc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam) {
  LRESULT answered;
  auto* s = StateFor<TrackbarState>(h, msg, wParam, lParam, &answered);
  if (!s) return answered;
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
      // Each end is a signed 16-bit half of lParam: casting through SHORT turns a low word of
      // 0xFFF6 into a minimum of -10.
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
    case TBM_SETTICFREQ:
      s->ticFreq = static_cast<int>(wParam);
      return 0;
    case TBM_SETPAGESIZE: {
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
    // A click only takes focus; it does not move the position.
    case WM_LBUTTONDOWN:
      SetFocus(h);
      return 0;
  }
  return DefWindowProcW(h, msg, wParam, lParam);
}

}  // namespace t65::user
