// The driver form store: card forms kept as printer data of the printer, and
// the form lists that form validation reads.
#pragma once
#include "win/winspool.h"

namespace t65::settings {

enum StoreEntry : DWORD {
  kStoreUnknown = 0,
  kStoreForms = 1,
  kStoreFormsCount = 2,
  kStoreAltForms = 3,
  kStoreAltFormsCount = 4,
  kStoreCartridge = 5,
  kStoreSmartPath1 = 6,
  kStoreSmartPath2 = 7,
};

// One form as stored in the "FormsData" / "AltFormsData" blobs: n of these,
// then n names of 32 UTF-16 units.
struct StoredForm {
  DWORD Flags;
  DWORD NameSlot;  // meaningless in storage
  LONG cx;
  LONG cy;
  LONG left;
  LONG top;
  LONG right;
  LONG bottom;
};
static_assert(sizeof(StoredForm) == 32);
constexpr DWORD kStoredNameBytes = 64;

// Printer-data reads are retried: 10 tries, 100 ms after each failure.
BOOL ReadStoreSize(HANDLE hPrinter, DWORD entry, DWORD* size);
BOOL ReadStoreEntry(HANDLE hPrinter, DWORD entry, LPBYTE buffer, DWORD size, DWORD* needed);
BOOL WriteStoreEntry(HANDLE hPrinter, DWORD entry, const BYTE* data, DWORD size);

enum class FormList { Spooler, Driver, Combined, Alternate };

// One LocalAlloc block: `count` FORM_INFO_1W records followed by their
// names. The caller frees it with LocalFree. Null on failure, last error set.
FORM_INFO_1W* GetFormList(HANDLE hPrinter, FormList list, DWORD* count);

// Writes the two initial driver forms (entries 1..4) from the module's
// resources. The printer handle needs administrator access.
BOOL WriteInitialForms(HANDLE hPrinter);

BOOL GetPrinterInfoWithRetry(HANDLE hPrinter, DWORD level, LPBYTE buffer, DWORD size, DWORD* needed);

}  // namespace t65::settings
