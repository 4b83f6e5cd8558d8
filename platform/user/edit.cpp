// Edit control (single line): text with a selection, a length limit for
// typing, password and read-only modes. Every change of the text, by code
// or by typing, is reported with EN_CHANGE.
#include <algorithm>

#include "internal.h"
#include "look.h"

namespace t65::user {
namespace {

// Applies to typed text only; EM_LIMITTEXT changes it.
const DWORD kDefaultLimit = 30000;

// Selection ends are character offsets in either order, selEnd being the caret side; modified is
// set by typing only; passwordChar 0 shows the text plainly.
struct EditState {
  DWORD limit = kDefaultLimit;
  DWORD selStart = 0, selEnd = 0;
  bool modified = false;
  WCHAR passwordChar = 0;
};

DWORD Style(HWND h) { return static_cast<DWORD>(GetWindowLongW(h, GWL_STYLE)); }

// Replaces the window's stored text under the table lock, without notifying; an unknown window is
// ignored.
void Store(HWND h, std::u16string text) {
  auto w = Find(h);
  if (!w) return;
  std::lock_guard guard(TableLock());
  w->text = std::move(text);
}

// Replaces the selection with typed text, within the limit.
void Replace(HWND h, EditState* s, std::u16string_view insert, bool typed) {
  std::u16string text = WindowText(h);
  // Orders and clamps the selection: selStart 5, selEnd 2 on 4 characters gives a = 2, b = 4.
  DWORD a = std::min<DWORD>(std::min(s->selStart, s->selEnd), static_cast<DWORD>(text.size()));
  DWORD b = std::min<DWORD>(std::max(s->selStart, s->selEnd), static_cast<DWORD>(text.size()));
  std::u16string add(insert);
  // Case folding and the limit apply only to typed text; EM_REPLACESEL passes text through
  // unchanged.
  if (typed) {
    DWORD style = Style(h);
    for (char16_t& c : add) {
      // Only ASCII letters change case, by shifting 32 code points.
      if (style & ES_UPPERCASE) c = (c >= u'a' && c <= u'z') ? c - 32 : c;
      if (style & ES_LOWERCASE) c = (c >= u'A' && c <= u'Z') ? c + 32 : c;
    }
    // Room is the limit minus what stays after the selection is removed: limit 10, 9 characters, 2
    // selected gives 10 - 7 = 3; text already at or over the limit gives 0.
    size_t room = s->limit > text.size() - (b - a) ? s->limit - (text.size() - (b - a)) : 0;
    if (add.size() > room) {
      add.resize(room);
      // Reported before the change; the part that fits is still inserted.
      NotifyCommand(h, EN_MAXTEXT);
    }
  }
  // Nothing to remove or insert, for example backspace at the start, changes nothing and sends no
  // notification.
  if (add.empty() && a == b) return;
  text.replace(a, b - a, add);
  // The caret ends up just after the inserted text with nothing selected.
  s->selStart = s->selEnd = a + static_cast<DWORD>(add.size());
  Store(h, std::move(text));
  // Code-made replacements keep the earlier flag rather than clearing it.
  s->modified = typed || s->modified;
  // Both notifications go out after the new text is stored, EN_UPDATE first.
  NotifyCommand(h, EN_UPDATE);
  NotifyCommand(h, EN_CHANGE);
}

// A white sunken field (grey when it cannot be edited) with the text, or one
// mark per character of a password, and a caret at the end while focused.
void Paint(HWND h, EditState* s) {
  Painter p(h);
  if (!p.dc) return;
  DWORD style = Style(h);
  bool editable = p.enabled && !(style & ES_READONLY);
  Fill(p.dc, p.client, editable ? COLOR_WINDOW : COLOR_BTNFACE);
  Edge(p.dc, p.client, false);
  std::u16string text = WindowText(h);
  // Masking keeps the length, so the caret lands where it would for the real text width.
  if (s->passwordChar) text.assign(text.size(), s->passwordChar);
  RECT r = p.client;
  InflateRect(&r, -3, -2);
  // Multi-line styles wrap; single-line text is vertically centred.
  UINT format = DT_NOPREFIX | ((style & ES_MULTILINE) ? DT_WORDBREAK : DT_SINGLELINE | DT_VCENTER);
  format |= (style & ES_CENTER) ? DT_CENTER : (style & ES_RIGHT) ? DT_RIGHT : DT_LEFT;
  Text(p.dc, text, r, format, p.enabled ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT);
  if (p.focused && !(style & ES_MULTILINE)) {
    SIZE extent{};
    GetTextExtentPoint32W(p.dc, text.data(), static_cast<int>(text.size()), &extent);
    // The caret is drawn after the whole text, not at the selection, and is kept inside the
    // field's right edge.
    LONG x = std::min(r.left + extent.cx + 1, r.right - 1);
    RECT caret{x, r.top + 1, x + 1, r.bottom - 1};
    Fill(p.dc, caret, COLOR_WINDOWTEXT);
  }
}

}  // namespace

LRESULT CALLBACK EditProc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam) {
  LRESULT answered;
  auto* s = StateFor<EditState>(h, msg, wParam, lParam, &answered);
  if (!s) return answered;
  switch (msg) {
    case WM_CREATE:
      if (Style(h) & ES_PASSWORD) s->passwordChar = u'*';
      return 0;
    case WM_SETTEXT: {
      auto text = reinterpret_cast<LPCWSTR>(lParam);
      // A null text pointer stores an empty string.
      Store(h, text ? text : u"");
      // Setting text by code resets the caret to the start and clears the modified flag.
      s->selStart = s->selEnd = 0;
      s->modified = false;
      NotifyCommand(h, EN_UPDATE);
      NotifyCommand(h, EN_CHANGE);
      return TRUE;
    }
    case WM_CHAR: {
      if (Style(h) & ES_READONLY) return 0;
      auto c = static_cast<char16_t>(wParam);
      if (c == 0x08) {  // backspace
        // With nothing selected, backspace first extends the selection one character back so that
        // Replace deletes it.
        if (s->selStart == s->selEnd && s->selStart > 0) --s->selStart;
        Replace(h, s, u"", true);
        return 0;
      }
      // Other control characters, such as Enter and Tab, are ignored.
      if (c < 0x20) return 0;
      // ES_NUMBER accepts only the ASCII digits.
      if ((Style(h) & ES_NUMBER) && (c < u'0' || c > u'9')) return 0;
      Replace(h, s, std::u16string_view(&c, 1), true);
      return 0;
    }
    case EM_REPLACESEL: {
      auto text = reinterpret_cast<LPCWSTR>(lParam);
      Replace(h, s, text ? text : u"", false);
      return 0;
    }
    case EM_GETSEL: {
      // The pointers get full 32-bit offsets; the packed return value clamps each to 0xFFFF.
      if (wParam) *reinterpret_cast<DWORD*>(wParam) = s->selStart;
      if (lParam) *reinterpret_cast<DWORD*>(lParam) = s->selEnd;
      return MAKELONG(std::min<DWORD>(s->selStart, 0xFFFF), std::min<DWORD>(s->selEnd, 0xFFFF));
    }
    case EM_SETSEL: {
      auto len = static_cast<LONG>(WindowText(h).size());
      auto start = static_cast<LONG>(wParam), end = static_cast<LONG>(lParam);
      // A negative start puts the caret at the end with nothing selected.
      if (start < 0) {
        s->selStart = s->selEnd = static_cast<DWORD>(len);  // -1 removes the selection
        return 0;
      }
      // A negative end selects to the end: on 5 characters, (2, -1) selects 2 to 5; both ends are
      // clamped to the length.
      if (end < 0) end = len;
      s->selStart = static_cast<DWORD>(std::min(start, len));
      s->selEnd = static_cast<DWORD>(std::min(end, len));
      return 0;
    }
    case EM_LIMITTEXT:
      // Zero means the largest limit, 0x7FFFFFFE.
      s->limit = wParam ? static_cast<DWORD>(wParam) : 0x7FFFFFFE;
      return 0;
    case EM_GETLIMITTEXT:
      return s->limit;
    case EM_GETMODIFY:
      return s->modified;
    case EM_SETMODIFY:
      s->modified = wParam != 0;
      return 0;
    case EM_SETREADONLY: {
      LONG style = GetWindowLongW(h, GWL_STYLE);
      // Only the style bit changes; WM_CHAR, WM_KEYDOWN and Paint read it each time.
      SetWindowLongW(h, GWL_STYLE, wParam ? (style | ES_READONLY) : (style & ~ES_READONLY));
      return TRUE;
    }
    case EM_SETPASSWORDCHAR: {
      // Zero clears the password style as well, so the real text shows at the next paint.
      s->passwordChar = static_cast<WCHAR>(wParam);
      LONG style = GetWindowLongW(h, GWL_STYLE);
      SetWindowLongW(h, GWL_STYLE, wParam ? (style | ES_PASSWORD) : (style & ~ES_PASSWORD));
      return 0;
    }
    case EM_GETPASSWORDCHAR:
      return s->passwordChar;
    case WM_LBUTTONDOWN:
      SetFocus(h);
      return 0;
    case WM_GETDLGCODE:
      return DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
    case WM_KEYDOWN: {
      // The caret moves, and Delete takes the selection or what follows the caret.
      auto len = static_cast<DWORD>(WindowText(h).size());
      // The caret is taken as selEnd, clamped to the current text length.
      DWORD caret = std::min(s->selEnd, len);
      if (wParam == VK_DELETE && !(Style(h) & ES_READONLY)) {
        // Delete with nothing selected extends the selection one character forward; at the end of
        // the text nothing is removed.
        if (s->selStart == s->selEnd && s->selEnd < len) ++s->selEnd;
        Replace(h, s, u"", true);
        return 0;
      }
      bool selected = s->selStart != s->selEnd;
      if (wParam == VK_LEFT)
        caret = selected ? std::min(s->selStart, s->selEnd) : caret ? caret - 1 : 0;
      else if (wParam == VK_RIGHT)
        caret = selected ? std::max(s->selStart, s->selEnd) : std::min(caret + 1, len);
      else if (wParam == VK_HOME)
        caret = 0;
      else if (wParam == VK_END)
        caret = len;
      else
        return 0;
      // Every handled key collapses the selection to the caret.
      s->selStart = s->selEnd = caret;
      return 0;
    }
    case WM_SETFOCUS:
      // Gaining focus selects the whole text.
      s->selStart = 0;
      s->selEnd = static_cast<DWORD>(WindowText(h).size());
      NotifyCommand(h, EN_SETFOCUS);
      return 0;
    case WM_KILLFOCUS:
      NotifyCommand(h, EN_KILLFOCUS);
      return 0;
  }
  return PaintedControlDefault(h, msg, wParam, lParam, [&] { Paint(h, s); });
}

}  // namespace t65::user
