// Text in rectangles and the frames user code draws: DrawTextW, FrameRect,
// InvertRect, DrawFocusRect.
#include <string>
#include <vector>

#include "win/kernel.h"
#include "win/user.h"
#include "win/wingdi.h"

namespace {

// Pixel width of s in the font selected into hdc; every wrapping, ellipsis, sizing and alignment
// decision below goes through this one measurement.
LONG Width(HDC hdc, const std::u16string& s) {
  SIZE size{};
  GetTextExtentPoint32W(hdc, s.data(), static_cast<int>(s.size()), &size);
  return size.cx;
}

// '&' marks the next character as a mnemonic; "&&" is an ampersand.
std::u16string WithoutPrefixes(std::u16string_view text) {
  std::u16string out;
  // Each '&' is dropped and the character after it kept whatever it is, so "&File" gives "File"
  // and "a&&b" gives "a&b".
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == u'&' && i + 1 < text.size())
      ++i;
    else if (text[i] == u'&')
      continue;
    out += text[i];
  }
  return out;
}

// Lines of the text as they will be drawn in a box `width` wide.
std::vector<std::u16string> Lines(HDC hdc, const std::u16string& text, LONG width, UINT format) {
  std::vector<std::u16string> lines;
  // In single-line mode every CR and LF becomes a space, so "a\r\nb" draws as "a  b", and
  // DT_WORDBREAK is ignored.
  if (format & DT_SINGLELINE) {
    std::u16string one;
    for (char16_t c : text) one += (c == u'\r' || c == u'\n') ? u' ' : c;
    lines.push_back(one);
    return lines;
  }
  std::u16string paragraph;
  auto flush = [&] {
    // Without DT_WORDBREAK a paragraph wider than the box stays one line and is later clipped or
    // ellipsized.
    if (!(format & DT_WORDBREAK) || Width(hdc, paragraph) <= width) {
      lines.push_back(paragraph);
      return;
    }
    // Greedy word wrap; a word longer than the line stays whole.
    std::u16string line;
    size_t i = 0;
    while (i < paragraph.size()) {
      // Words are split on single spaces, so two spaces in a row give an empty word and wrapped
      // lines keep single spaces only.
      size_t end = paragraph.find(u' ', i);
      if (end == std::u16string::npos) end = paragraph.size();
      std::u16string word = paragraph.substr(i, end - i);
      std::u16string candidate = line.empty() ? word : line + u' ' + word;
      // The line.empty() test accepts the first word of each line unconditionally, which is why an
      // overlong word is never split.
      if (!line.empty() && Width(hdc, candidate) > width) {
        lines.push_back(line);
        line = word;
      } else {
        line = candidate;
      }
      // Skips the space; after the last word end equals size, so i becomes size + 1 and the loop
      // ends.
      i = end + 1;
    }
    lines.push_back(line);
  };
  for (char16_t c : text) {
    // CR is dropped so that CRLF and LF both end a paragraph exactly once.
    if (c == u'\r') continue;
    if (c == u'\n') {
      flush();
      paragraph.clear();
    } else {
      // A tab is drawn as one space; there are no tab stops.
      paragraph += c == u'\t' ? u' ' : c;
    }
  }
  // The last paragraph is flushed even if empty, so empty text gives one line and text ending in
  // "\n" gives a trailing empty line.
  flush();
  return lines;
}

std::u16string Ellipsized(HDC hdc, std::u16string line, LONG width) {
  if (Width(hdc, line) <= width) return line;
  while (!line.empty() && Width(hdc, line + u"...") > width) line.pop_back();
  return line + u"...";
}

}  // namespace

int DrawTextW(HDC hdc, LPCWSTR lpchText, int cchText, LPRECT lprc, UINT format) {
  if (!lpchText || !lprc) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  // A negative cchText means the string is NUL-terminated and its length is measured.
  std::u16string_view raw(lpchText,
                          cchText < 0 ? std::char_traits<char16_t>::length(lpchText) : static_cast<size_t>(cchText));
  std::u16string text = (format & DT_NOPREFIX) ? std::u16string(raw) : WithoutPrefixes(raw);
  TEXTMETRICW tm{};
  if (!GetTextMetricsW(hdc, &tm)) return 0;
  // Line pitch includes external leading, so with tmHeight 14 and leading 2 lines are 16 pixels
  // apart.
  LONG lineHeight = tm.tmHeight + tm.tmExternalLeading;
  LONG width = lprc->right - lprc->left;
  auto lines = Lines(hdc, text, width, format);
  // Counts every line, including lines that fall outside the rectangle and are clipped.
  LONG height = lineHeight * static_cast<LONG>(lines.size());
  // DT_CALCRECT only measures: left and top stay, right and bottom grow or shrink to the widest
  // line and total height, nothing is drawn.
  if (format & DT_CALCRECT) {
    LONG widest = 0;
    for (const auto& l : lines) widest = std::max(widest, Width(hdc, l));
    lprc->right = lprc->left + widest;
    lprc->bottom = lprc->top + height;
    return height;
  }
  LONG top = lprc->top;
  // Vertical centring and bottom alignment apply only to single-line text; wrapped text always
  // starts at the top.
  if (format & DT_SINGLELINE) {
    if (format & DT_VCENTER)
      top = lprc->top + (lprc->bottom - lprc->top - lineHeight) / 2;
    else if (format & DT_BOTTOM)
      top = lprc->bottom - lineHeight;
  }
  // Saving the DC lets RestoreDC undo both the added clip and the text alignment set below.
  int saved = SaveDC(hdc);
  if (!(format & DT_NOCLIP)) IntersectClipRect(hdc, lprc->left, lprc->top, lprc->right, lprc->bottom);
  SetTextAlign(hdc, TA_LEFT | TA_TOP);
  for (auto& line : lines) {
    // The ellipsis is applied per line after wrapping, so each wrapped line can end in "...".
    if (format & DT_END_ELLIPSIS) line = Ellipsized(hdc, line, width);
    LONG w = Width(hdc, line);
    // DT_CENTER wins over DT_RIGHT; centring 40 pixels in a 100-pixel box gives left + 30.
    LONG x = (format & DT_CENTER) ? lprc->left + (width - w) / 2 : (format & DT_RIGHT) ? lprc->right - w : lprc->left;
    TextOutW(hdc, x, top, line.data(), static_cast<int>(line.size()));
    top += lineHeight;
  }
  RestoreDC(hdc, saved);
  return height;
}

int FrameRect(HDC hDC, const RECT* lprc, HBRUSH hbr) {
  // An empty rectangle draws nothing and returns 0.
  if (!lprc || IsRectEmpty(lprc)) return 0;
  const RECT& r = *lprc;
  // Four one-pixel strips along the inside edges: top, bottom, left, right; corners are covered by
  // two strips each.
  RECT sides[4] = {{r.left, r.top, r.right, r.top + 1},
                   {r.left, r.bottom - 1, r.right, r.bottom},
                   {r.left, r.top, r.left + 1, r.bottom},
                   {r.right - 1, r.top, r.right, r.bottom}};
  for (const RECT& s : sides)
    if (!FillRect(hDC, &s, hbr)) return 0;
  return 1;
}

BOOL InvertRect(HDC hDC, const RECT* lprc) {
  if (!lprc) return FALSE;
  // DSTINVERT only inverts the destination, so no brush is used and inverting twice restores the
  // pixels.
  return PatBlt(hDC, lprc->left, lprc->top, lprc->right - lprc->left, lprc->bottom - lprc->top, DSTINVERT);
}

// A dotted frame drawn by inverting, so that drawing it twice removes it.
BOOL DrawFocusRect(HDC hDC, const RECT* lprc) {
  if (!lprc || IsRectEmpty(lprc)) return FALSE;
  const RECT& r = *lprc;
  auto dot = [&](LONG x, LONG y) { PatBlt(hDC, x, y, 1, 1, DSTINVERT); };
  // Top and bottom rows get every second pixel from left onwards.
  for (LONG x = r.left; x < r.right; x += 2) {
    dot(x, r.top);
    dot(x, r.bottom - 1);
  }
  // Side dots start at top + 2 and stop before bottom - 1 so the corner pixels already inverted by
  // the rows are not inverted again and erased.
  for (LONG y = r.top + 2; y < r.bottom - 1; y += 2) {
    dot(r.left, y);
    dot(r.right - 1, y);
  }
  return TRUE;
}
