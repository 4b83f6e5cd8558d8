// Progress bar: a position within a range.
#include <algorithm>

#include "platform/comctl/comctl.h"
#include "platform/user/internal.h"
#include "platform/user/look.h"
#include "win/commctrl.h"

namespace t65::user {
namespace {

// The default range is 0 to 100, with a step of 10.
struct ProgressState {
  int low = 0;
  int high = 100;
  int pos = 0;
  int step = 10;
};

// When high is below low, every value clamps to low. Example: low 50, high 20 gives 50 for any
// value.
int Clamp(const ProgressState* s, int v) { return std::clamp(v, s->low, std::max(s->low, s->high)); }

// A sunken well filled to the position in the highlight colour.
void Paint(HWND h, ProgressState* s) {
  Painter p(h);
  if (!p.dc) return;
  Fill(p.dc, p.client, COLOR_BTNFACE);
  Edge(p.dc, p.client, false);
  RECT inner = p.client;
  InflateRect(&inner, -2, -2);
  int span = s->high - s->low;
  // An empty or inverted range draws only the well.
  if (span <= 0 || IsRectEmpty(&inner)) return;
  // long long keeps done times the bar's length from overflowing int.
  long long done = std::clamp(s->pos - s->low, 0, span);
  // Vertical bars fill from the bottom up. Example: range 0 to 100, pos 25 and a horizontal inner
  // width of 200 fill 50 pixels.
  if (GetWindowLongW(h, GWL_STYLE) & PBS_VERTICAL)
    inner.top = inner.bottom - static_cast<LONG>(done * (inner.bottom - inner.top) / span);
  else
    inner.right = inner.left + static_cast<LONG>(done * (inner.right - inner.left) / span);
  Fill(p.dc, inner, COLOR_HIGHLIGHT);
}

}  // namespace

LRESULT CALLBACK ProgressProc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam) {
  LRESULT answered;
  auto* s = StateFor<ProgressState>(h, msg, wParam, lParam, &answered);
  if (!s) return answered;
  switch (msg) {
    case PBM_SETRANGE:
    case PBM_SETRANGE32: {
      // The old range is returned with low in the low word and high in the high word, each cut to
      // 16 bits.
      LRESULT old = MAKELONG(s->low, s->high);
      if (msg == PBM_SETRANGE) {
        // PBM_SETRANGE takes unsigned 16-bit limits from lParam, so negative limits need
        // PBM_SETRANGE32.
        s->low = LOWORD(lParam);
        s->high = HIWORD(lParam);
      } else {
        s->low = static_cast<int>(wParam);
        s->high = static_cast<int>(lParam);
      }
      // The position is clamped again into the new range.
      s->pos = Clamp(s, s->pos);
      return old;
    }
    case PBM_GETRANGE: {
      if (lParam) *reinterpret_cast<PBRANGE*>(lParam) = PBRANGE{s->low, s->high};
      // A nonzero wParam returns the low limit, zero the high limit.
      return wParam ? s->low : s->high;
    }
    case PBM_SETPOS: {
      int old = s->pos;
      s->pos = Clamp(s, static_cast<int>(wParam));
      return old;
    }
    case PBM_DELTAPOS: {
      int old = s->pos;
      s->pos = Clamp(s, s->pos + static_cast<int>(wParam));
      return old;
    }
    case PBM_SETSTEP: {
      int old = s->step;
      s->step = static_cast<int>(wParam);
      return old;
    }
    case PBM_STEPIT: {
      int old = s->pos;
      int next = s->pos + s->step;
      // Stepping past the end starts again from the beginning.
      s->pos = next > s->high ? s->low + (next - s->high) : Clamp(s, next);
      s->pos = Clamp(s, s->pos);
      return old;
    }
    case PBM_GETPOS:
      return s->pos;
  }
  return PaintedControlDefault(h, msg, wParam, lParam, [&] { Paint(h, s); });
}

}  // namespace t65::user
