// Controls the pages share: combo boxes filled from runs of strings, decimal
// fields in inches or millimetres, and the parser of what is typed in them.
#pragma once
#include <string>

#include "win/user.h"

namespace t65::ui {

// Empties the list and adds the localized strings first..last.
void FillCombo(HWND dialog, int id, int first, int last);
// Selects the stored index, or item 0 when it is outside the list.
void SelectStoredIndex(HWND dialog, int id, LONG stored);
// The selected index; with none, item 0 is selected and 0 answered.
int ReadComboIndex(HWND dialog, int id);

// A decimal number with at most `maxDigits` integer digits and `decimals`
// decimals, in units of 10^-decimals. `end` is the index after the last
// character taken, 0 when no digit was read.
LONG ParseDecimalField(const WCHAR* text, int maxDigits, int decimals, size_t* end);
// Accepts only text that parses to its end.
bool ParseWholeField(const WCHAR* text, int maxDigits, int decimals, LONG* value);

// Printer dots at `dpi` shown in millimetres ("53.6") or inches ("2.110"),
// and typed values back to dots.
std::u16string DotsToMillimetres(LONG dots, LONG dpi);
std::u16string DotsToInches(LONG dots, LONG dpi);
LONG TenthsMillimetreToDots(LONG tenths, LONG dpi);
// A length in tenths of a millimetre shown in millimetres ("53.6") or, cut
// short, in inches ("2.110").
std::u16string TenthsToText(LONG tenths, bool millimetres);
LONG ThousandthsInchToDots(LONG thousandths, LONG dpi);

}  // namespace t65::ui
