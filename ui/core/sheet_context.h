// The sheet context: one per property sheet (or hidden page set), on a heap of
// its own, holding the printer, the permission and the settings record that
// every page of the sheet edits.
#pragma once
#include "settings/record.h"
#include "win/compstui.h"
#include "win/types.h"

namespace t65::ui {

// Pages of the page table; a sheet holds at most this many.
constexpr int kMaxPages = 12;

// Page kinds (bits of a page table row's mask).
constexpr DWORD kDocumentSheet = 1;
constexpr DWORD kAdvancedSheet = 2;
constexpr DWORD kDeviceSheet = 4;
constexpr DWORD kPageHasHelp = 8;

struct SheetContext {
  SheetContext* self;       // == this; checked before every use
  HANDLE printer;           // the caller's; not owned
  const WCHAR* deviceName;  // record.dm.dmDeviceName: caption of message boxes
  BOOL mayEdit;
  BOOL applied;
  HWND owner;
  void* slots[kMaxPages];  // one pointer per page, by position in the page list
  PFNCOMPROPSHEET hostCallback;
  HANDLE hostSheet;
  HANDLE heap;
  WCHAR* helpFile;  // DRIVER_INFO_3.pHelpFile, on the heap; may be null
  BOOL helpResult;  // of the last WinHelpW
  int pageCount;
  DWORD sheetKind;
  PROPSHEETPAGEW* pages;  // pageCount records, on the heap
  HPROPSHEETPAGE pageHandles[kMaxPages];
  t65::settings::SettingsRecord record;
  BOOL standalone;        // pages run as one dialog, not inside a sheet
  BOOL scope;             // the sheet began a localization scope and ends it
  SheetContext* selfEnd;  // == this
};

// Both self references intact.
inline bool IsValidContext(const SheetContext* c) { return c && c->self == c && c->selfEnd == c; }

// A context for the printer (named `deviceName` in its record) with its
// settings record: the printer's defaults
// merged with `input` when given. Null on failure (nothing is left behind).
SheetContext* CreateSheetContext(HANDLE printer, LPCWSTR deviceName, const DEVMODEW* input);
// Frees the context and everything allocated from its heap.
void DestroySheetContext(SheetContext* context);
// Zeroed memory from the context's heap, freed with it.
void* ContextAlloc(SheetContext* context, SIZE_T bytes);

// The page records of every page of the context's sheet kind, in table order
// (none when the record says the driver's pages are not wanted); false when
// they could not be allocated.
bool BuildPageSet(SheetContext* context);

// DocumentPropertiesCore: the record of a document for the printer, or the
// document sheet when `mode` has DM_PROMPT.
LONG DocumentPropertiesCore(HWND owner, HANDLE printer, LPCWSTR deviceName, PDEVMODEW output, const DEVMODEW* input,
                            DWORD mode);

}  // namespace t65::ui
