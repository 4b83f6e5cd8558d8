// Localized texts of the driver user interface: the scope that loads the
// localization component and the localized resource module, the text lookup,
// dialogs localized control by control, and the page titles.
#pragma once
#include "win/types.h"

namespace t65::ui {

// Called once from DllInitialize at process attach and detach.
void InitializeLocalizationLock();
void DeleteLocalizationLock();

// Begins a scope shared by every sheet of the process: the first one creates
// the localization component (unless `withoutLocalizer`) and loads T65Res
// from the printer's driver directory. False when the driver name or
// directory could not be read; the scope counts all the same.
bool BeginLocalization(LPCWSTR model, LPCWSTR printer, LPCWSTR maker, bool withoutLocalizer = false);
void EndLocalization();

// The localized text of a dialog control (context = template, number = the
// control, or IDC_DIALOG_ITSELF) or of a plain string (context 0): asked of
// the component, then T65Res, then `fallback` under `number`; "String -
// Unavailable" when none has it. Answers the length copied.
int LoadUiText(HMODULE fallback, int context, int number, LPWSTR buffer, int length);

// Sets the localized text of every control of `dialog` that the table names
// for `dialogTemplate`, and of the dialog itself.
void LocalizeDialog(HWND dialog, int dialogTemplate);

// The cached localized title of a page; null when the cache is full of other
// pages' titles.
LPCWSTR PageTitle(int dialogTemplate);

// The text shown when no source has a localized text.
inline constexpr char16_t kTextUnavailable[] = u"String - Unavailable";

}  // namespace t65::ui
