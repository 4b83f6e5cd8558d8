// Controls the pages share: string-run combo boxes, the decimal field parser
// and the display of printer dots in inches and millimetres.
#include "ui/pages/page_controls.h"

#include <cstdio>
#include <cstring>

#include "ui/core/exports.h"
#include "ui/core/localization.h"
#include "win/kernel.h"

namespace t65::ui {

namespace {
// Capacity, in characters, of the buffer each combo item's text is loaded into.
constexpr int kItemChars = 256;

// Widens each byte to one UTF-16 unit. This gives correct text only for ASCII, which is all the
// snprintf formats below produce.
std::u16string Wide(const char* text) {
  std::u16string out;
  for (const char* p = text; *p; ++p) out += static_cast<char16_t>(*p);
  return out;
}
}  // namespace

void FillCombo(HWND dialog, int id, int first, int last) {
  HWND combo = GetDlgItem(dialog, id);
  SendMessageW(combo, CB_RESETCONTENT, 0, 0);
  for (int number = first; number <= last; ++number) {
    WCHAR text[kItemChars];
    // A string that fails to load becomes three spaces instead of being skipped. That keeps string
    // first + n at index n, so stored indexes keep their meaning.
    if (LoadUiText(UiModule(), 0, number, text, kItemChars) <= 0) std::memcpy(text, u"   ", sizeof u"   ");
    SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
  }
}

void SelectStoredIndex(HWND dialog, int id, LONG stored) {
  HWND combo = GetDlgItem(dialog, id);
  LONG count = static_cast<LONG>(SendMessageW(combo, CB_GETCOUNT, 0, 0));
  // An empty list is covered too: a count of 0 puts every stored value out of range.
  SendMessageW(combo, CB_SETCURSEL, stored < 0 || stored >= count ? 0 : stored, 0);
}

int ReadComboIndex(HWND dialog, int id) {
  HWND combo = GetDlgItem(dialog, id);
  LRESULT index = SendMessageW(combo, CB_GETCURSEL, 0, 0);
  // With no selection, item 0 is selected so the shown state agrees with the 0 returned.
  if (index == CB_ERR) {
    SendMessageW(combo, CB_SETCURSEL, 0, 0);
    return 0;
  }
  return static_cast<int>(index);
}

LONG ParseDecimalField(const WCHAR* text, int maxDigits, int decimals, size_t* end) {
  size_t i = 0;
  bool negative = false;
  if (text[i] == u'-') {
    negative = true;
    ++i;
  } else if (text[i] == u'+') {
    ++i;
  }
  LONG value = 0;
  int digits = 0;
  // The integer part takes at most maxDigits digits; an extra digit stops the loop and is left as
  // the end. Example: "12.5" with decimals 3 reads 12, then 5 makes 125, and two padding steps
  // make 12500 thousandths, with end 4.
  for (; digits < maxDigits && text[i] >= u'0' && text[i] <= u'9'; ++i, ++digits) value = value * 10 + (text[i] - u'0');
  // With decimals 0 a '.' is never taken, so ParseWholeField rejects "1.5".
  if (decimals > 0) {
    int taken = 0;
    if (text[i] == u'.') {
      ++i;
      for (; taken < decimals && text[i] >= u'0' && text[i] <= u'9'; ++i, ++taken) {
        value = value * 10 + (text[i] - u'0');
        ++digits;
      }
    }
    // Pads missing decimals so the result is always in units of 10^-decimals.
    for (; taken < decimals; ++taken) value *= 10;
  }
  *end = digits ? i : 0;
  return negative ? -value : value;
}

bool ParseWholeField(const WCHAR* text, int maxDigits, int decimals, LONG* value) {
  size_t end = 0;
  LONG v = ParseDecimalField(text, maxDigits, decimals, &end);
  // Rejects text with no digit at all (a sign alone, for example) and any leftover, such as a
  // third decimal when decimals is 2.
  if (!end || text[end] != 0) return false;
  *value = v;
  return true;
}

std::u16string DotsToMillimetres(LONG dots, LONG dpi) {
  // Rounds to the nearest tenth of a millimetre: 633 dots at 300 dpi give (160782 + 150) / 300 =
  // 536, shown as "53.6".
  LONG t = (dots * 254 + dpi / 2) / dpi;
  char text[32];
  std::snprintf(text, sizeof text, "%d.%d", t / 10, t % 10);
  return Wide(text);
}

std::u16string DotsToInches(LONG dots, LONG dpi) {
  // Rounds the same way in thousandths of an inch: 633 dots at 300 dpi give 633150 / 300 = 2110,
  // shown as "2.110".
  LONG t = (dots * 1000 + dpi / 2) / dpi;
  char text[32];
  std::snprintf(text, sizeof text, "%d.%03d", t / 1000, t % 1000);
  return Wide(text);
}

// The inch branch truncates: 536 tenths give 536 / 254 = 2 and (28 * 1000) / 254 = 110, shown as
// "2.110".
std::u16string TenthsToText(LONG v, bool millimetres) {
  char text[32];
  if (millimetres)
    std::snprintf(text, sizeof text, "%d.%d", v / 10, v % 10);
  else
    std::snprintf(text, sizeof text, "%d.%03d", v / 254, ((v % 254) * 1000) / 254);
  return Wide(text);
}

// Both conversions round to the nearest dot: 536 tenths at 300 dpi give (160800 + 127) / 254 =
// 633, and 2110 thousandths give 633500 / 1000 = 633.
LONG TenthsMillimetreToDots(LONG tenths, LONG dpi) { return (tenths * dpi + 127) / 254; }
LONG ThousandthsInchToDots(LONG thousandths, LONG dpi) { return (thousandths * dpi + 500) / 1000; }

}  // namespace t65::ui
