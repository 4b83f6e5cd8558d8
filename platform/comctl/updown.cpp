// Up-down control: a position within a range whose ends may be reversed (the
// up arrow then lowers the number), optionally shown in a buddy window as a
// signed number. Each step is first offered to the parent with UDN_DELTAPOS,
// which may refuse it.
#include <algorithm>
#include <string>

#include "platform/comctl/comctl.h"
#include "platform/user/internal.h"
#include "platform/user/look.h"
#include "win/commctrl.h"

namespace t65::user {
namespace {

// The default range is reversed: lower 100, upper 0.
struct UpDownState {
  int lower = 100;  // the default range runs backwards
  int upper = 0;
  int pos = 0;
  HWND buddy = nullptr;
  // Stored and reported only; Format always writes decimal.
  int base = 10;
};

DWORD Style(HWND h) { return static_cast<DWORD>(GetWindowLongW(h, GWL_STYLE)); }

// Works whichever end is larger.
int Clamp(const UpDownState* s, int v) {
  return std::clamp(v, std::min(s->lower, s->upper), std::max(s->lower, s->upper));
}

std::u16string Format(HWND h, int v) {
  // The digits of the magnitude are computed in long long so that negating INT_MIN cannot
  // overflow. A separator is added every three digits from the right, so -1234567 becomes
  // "-1,234,567".
  std::string digits = std::to_string(v < 0 ? -static_cast<long long>(v) : v);
  if (!(Style(h) & UDS_NOTHOUSANDS))
    for (int i = static_cast<int>(digits.size()) - 3; i > 0; i -= 3) digits.insert(static_cast<size_t>(i), ",");
  if (v < 0) digits.insert(0, "-");
  return std::u16string(digits.begin(), digits.end());
}

// The buddy's number, if it holds one (thousands separators allowed).
bool ReadBuddy(UpDownState* s, int* v) {
  // A missing or destroyed buddy counts as no number.
  if (!s->buddy || !IsWindow(s->buddy)) return false;
  int len = GetWindowTextLengthW(s->buddy);
  std::u16string text(static_cast<size_t>(len) + 1, 0);
  text.resize(static_cast<size_t>(GetWindowTextW(s->buddy, text.data(), len + 1)));
  // Commas are removed wherever they appear, not just at thousands positions.
  std::erase(text, u',');
  size_t i = 0;
  while (i < text.size() && text[i] == u' ') ++i;
  bool negative = i < text.size() && text[i] == u'-';
  if (negative || (i < text.size() && text[i] == u'+')) ++i;
  // Empty text, or a sign with no digits, fails.
  if (i == text.size()) return false;
  long long n = 0;
  for (; i < text.size(); ++i) {
    // Any other character, including a trailing space, fails.
    if (text[i] < u'0' || text[i] > u'9') return false;
    n = n * 10 + (text[i] - u'0');
    // A magnitude above 0x7FFFFFFF is refused.
    if (n > 0x7FFFFFFF) return false;
  }
  *v = static_cast<int>(negative ? -n : n);
  return true;
}

void SetPos(HWND h, UpDownState* s, int v) {
  s->pos = Clamp(s, v);
  // The buddy text is written only with UDS_SETBUDDYINT and a live buddy.
  if ((Style(h) & UDS_SETBUDDYINT) && s->buddy && IsWindow(s->buddy))
    SetWindowTextW(s->buddy, Format(h, s->pos).c_str());
}

// One click on an arrow: `up` is the up (or right) arrow.
void Step(HWND h, UpDownState* s, bool up) {
  int current = s->pos;
  // The buddy's number, when readable, is used in preference to the stored position, so edits
  // typed into the buddy are stepped from.
  if (Style(h) & UDS_SETBUDDYINT) ReadBuddy(s, &current);
  // Up gives +1 when upper >= lower. On the default 100..0 range, up gives -1.
  int delta = (s->upper >= s->lower) == up ? 1 : -1;
  NMUPDOWN nm{};
  nm.hdr.code = UDN_DELTAPOS;
  nm.iPos = current;
  nm.iDelta = delta;
  // The parent may refuse with a nonzero return, or change iDelta before returning.
  if (NotifyParent(h, &nm.hdr)) return;  // refused
  int next = current + nm.iDelta;
  int lo = std::min(s->lower, s->upper), hi = std::max(s->lower, s->upper);
  // Out of range with UDS_WRAP jumps to the other end; otherwise it is clamped. On 0..10 at 10, +1
  // gives 11, which wraps to 0.
  if (next < lo || next > hi) {
    if (!(Style(h) & UDS_WRAP))
      next = std::clamp(next, lo, hi);
    else
      next = next < lo ? hi : lo;
  }
  SetPos(h, s, next);
  HWND parent = GetParent(h);
  if (!parent) return;
  UINT msg = (Style(h) & UDS_HORZ) ? WM_HSCROLL : WM_VSCROLL;
  // The new position goes in the high word of both SB_THUMBPOSITION and SB_ENDSCROLL.
  SendMessageW(parent, msg, MAKELONG(SB_THUMBPOSITION, s->pos), reinterpret_cast<LPARAM>(h));
  SendMessageW(parent, msg, MAKELONG(SB_ENDSCROLL, s->pos), reinterpret_cast<LPARAM>(h));
}

// Two arrow buttons, stacked or side by side.
void Paint(HWND h, UpDownState*) {
  Painter p(h);
  if (!p.dc) return;
  RECT a = p.client, b = p.client;
  bool horizontal = (GetWindowLongW(h, GWL_STYLE) & UDS_HORZ) != 0;
  // Splits the client area into halves: a gets the left or upper half, b the right or lower.
  if (horizontal)
    a.right = b.left = (p.client.left + p.client.right) / 2;
  else
    a.bottom = b.top = (p.client.top + p.client.bottom) / 2;
  ButtonFace(p.dc, a, false, false);
  ButtonFace(p.dc, b, false, false);
  DrawArrow(p.dc, a, horizontal ? Arrow::Left : Arrow::Up, p.enabled);
  DrawArrow(p.dc, b, horizontal ? Arrow::Right : Arrow::Down, p.enabled);
}

}  // namespace

void UpDownUserClick(HWND h, bool up) {
  // Ignored when the control has no state.
  if (auto* s = ControlData<UpDownState>(h)) Step(h, s, up);
}

LRESULT CALLBACK UpDownProc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam) {
  LRESULT answered;
  auto* s = StateFor<UpDownState>(h, msg, wParam, lParam, &answered);
  if (!s) return answered;
  switch (msg) {
    case WM_CREATE:
      // An auto buddy is the control created just before this one.
      if (Style(h) & UDS_AUTOBUDDY) s->buddy = GetWindow(h, GW_HWNDPREV);
      return 0;
    case UDM_SETRANGE:
      // The low word is upper and the high word is lower, each signed 16-bit. UDM_GETRANGE packs
      // them back the same way.
      s->upper = static_cast<SHORT>(LOWORD(lParam));
      s->lower = static_cast<SHORT>(HIWORD(lParam));
      s->pos = Clamp(s, s->pos);
      return 0;
    case UDM_GETRANGE:
      return MAKELONG(static_cast<SHORT>(s->upper), static_cast<SHORT>(s->lower));
    case UDM_SETRANGE32:
      // The 32-bit form takes lower in wParam and upper in lParam. The position is re-clamped
      // after either setter.
      s->lower = static_cast<int>(wParam);
      s->upper = static_cast<int>(lParam);
      s->pos = Clamp(s, s->pos);
      return 0;
    case UDM_GETRANGE32:
      // Null output pointers are skipped.
      if (wParam) *reinterpret_cast<int*>(wParam) = s->lower;
      if (lParam) *reinterpret_cast<int*>(lParam) = s->upper;
      return 0;
    case UDM_SETPOS:
    case UDM_SETPOS32: {
      int old = s->pos;
      // Both forms return the previous position. The 16-bit form reads the low word as signed.
      SetPos(h, s, msg == UDM_SETPOS ? static_cast<SHORT>(LOWORD(lParam)) : static_cast<int>(lParam));
      return old;
    }
    case UDM_GETPOS:
    case UDM_GETPOS32: {
      bool error = false;
      // With UDS_SETBUDDYINT, the buddy's text is adopted if it holds an in-range number.
      // Otherwise the stored position is kept and the error flag is set.
      if (Style(h) & UDS_SETBUDDYINT) {
        int v;
        if (ReadBuddy(s, &v) && v == Clamp(s, v))
          s->pos = v;
        else
          error = true;
      }
      // The 16-bit form reports the error in the high word.
      if (msg == UDM_GETPOS) return MAKELONG(static_cast<SHORT>(s->pos), error ? 1 : 0);
      if (lParam) *reinterpret_cast<BOOL*>(lParam) = error;
      return s->pos;
    }
    case UDM_SETBUDDY: {
      HWND old = s->buddy;
      s->buddy = reinterpret_cast<HWND>(wParam);
      return reinterpret_cast<LRESULT>(old);
    }
    case UDM_GETBUDDY:
      return reinterpret_cast<LRESULT>(s->buddy);
    case UDM_SETBASE: {
      int old = s->base;
      // Only 10 and 16 are accepted; any other value returns 0 and changes nothing.
      if (wParam != 10 && wParam != 16) return 0;
      s->base = static_cast<int>(wParam);
      return old;
    }
    case UDM_GETBASE:
      return s->base;
    case WM_LBUTTONDOWN: {
      // The upper (or left) half is the up arrow.
      RECT r;
      GetClientRect(h, &r);
      auto x = static_cast<SHORT>(LOWORD(lParam)), y = static_cast<SHORT>(HIWORD(lParam));
      // For a horizontal control the right half counts as up, matching the Right arrow drawn
      // there. For a vertical control it is the top half.
      bool up = (Style(h) & UDS_HORZ) ? x >= r.right / 2 : y < r.bottom / 2;
      Step(h, s, up);
      return 0;
    }
  }
  return PaintedControlDefault(h, msg, wParam, lParam, [&] { Paint(h, s); });
}

}  // namespace t65::user
