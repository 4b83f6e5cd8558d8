// Building, merging and validating settings records, and the printer's
// stored default record. Every record passed in as a destination is a full
// record of this driver (1344 bytes); sources may be any caller's record.
#pragma once
#include "settings/record.h"
#include "win/winspool.h"

namespace t65::settings {

// Fills the record with the defaults; dmDeviceName takes the first 32
// characters of `deviceName` when given. Then settles the form, and on
// success the resolution and colour method. Always succeeds.
BOOL BuildDefaultRecord(HANDLE hPrinter, LPCWSTR deviceName, DEVMODEW* record);
// Takes from `src` what is valid for this printer, then settles the form.
// Fails only when a record is missing.
BOOL MergeRecord(HANDLE hPrinter, DEVMODEW* dest, const DEVMODEW* src);
BOOL ValidateForm(HANDLE hPrinter, DEVMODEW* record);
void ApplyResolution(DEVMODEW* record);
void ApplyColorMethod(DEVMODEW* record);
// Whether driver form `index` of a list is the one its own name selects.
bool FormMatchesItself(const FORM_INFO_1W* forms, DWORD count, DWORD index);

// The printer's stored default (PRINTER_INFO_2.pDevMode).
BOOL MergePrinterDefault(HANDLE hPrinter, DEVMODEW* record);
BOOL StorePrinterDefault(HANDLE hPrinter, const DEVMODEW* record);

}  // namespace t65::settings
