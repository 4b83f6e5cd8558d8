// The document and device property sheets: the callbacks the common property
// sheet host calls to build, name, report and end a sheet of the driver's
// pages, and the host itself loaded by name.
#include <cstring>

#include "settings/fields.h"
#include "ui/core/companions.h"
#include "ui/core/exports.h"
#include "ui/core/localization.h"
#include "ui/core/sheet_context.h"
#include "ui/pages/page_table.h"
#include "ui/resources/ids.h"
#include "win/kernel.h"
#include "win/winddiui.h"

namespace t65::ui {

namespace {

constexpr int kTextChars = 64;

// The model and maker texts that a localization scope is begun with.
bool ScopeTexts(WCHAR (&model)[kTextChars], WCHAR (&maker)[kTextChars]) {
  // Both texts must load non-empty; the second is not tried when the first fails.
  return LoadStringW(UiModule(), IDS_MODEL, model, kTextChars) > 0 &&
         LoadStringW(UiModule(), IDS_MAKER, maker, kTextChars) > 0;
}

// Adds every page of the sheet's kind through the host; the number added, or
// -1 when the host refused one.
LONG AddPages(SheetContext* c) {
  // The records are built first; each is then handed to the host, whose nonzero answer is the page
  // handle, kept at the same index as its record.
  if (!BuildPageSet(c)) return -1;
  for (int i = 0; i < c->pageCount; ++i) {
    LONG_PTR handle =
        c->hostCallback(c->hostSheet, CPSFUNC_ADD_PROPSHEETPAGEW, reinterpret_cast<LPARAM>(&c->pages[i]), 0);
    if (!handle) return -1;
    c->pageHandles[i] = reinterpret_cast<HPROPSHEETPAGE>(handle);
  }
  return c->pageCount;
}

LONG Init(PPROPSHEETUI_INFO info, bool document) {
  HANDLE printer;
  LPWSTR name;
  const DEVMODEW* input = nullptr;
  DWORD kind;
  BOOL mayEdit;
  if (document) {
    // For document sheets lParamInit is a DOCUMENTPROPERTYHEADER; DM_ADVANCED in its mode picks
    // the advanced pages, and DM_NOPERMISSION clears mayEdit.
    auto* header = reinterpret_cast<DOCUMENTPROPERTYHEADER*>(info->lParamInit);
    printer = header->hPrinter;
    name = header->pszPrinterName;
    input = header->pdmIn;
    kind = header->fMode & DM_ADVANCED ? kAdvancedSheet : kDocumentSheet;
    mayEdit = !(header->fMode & DM_NOPERMISSION);
  } else {
    auto* header = reinterpret_cast<DEVICEPROPERTYHEADER*>(info->lParamInit);
    printer = header->hPrinter;
    name = header->pszPrinterName;
    kind = kDeviceSheet;
    mayEdit = !(header->Flags & DPS_NOPERMISSION);
  }
  bool scope = false;
  WCHAR model[kTextChars], maker[kTextChars];
  // A scope and the companion launch happen only with a printer name and both texts; otherwise the
  // sheet neither begins nor ends a scope.
  if (name && ScopeTexts(model, maker)) {
    BeginLocalization(model, name, maker);
    scope = true;
    LaunchToolbox(nullptr, name, kToolboxDeviceConfig);
  }
  SheetContext* c = CreateSheetContext(printer, name, input);
  if (!c) {
    // The scope begun above is ended here because no context exists to remember it.
    if (scope) EndLocalization();
    return -1;
  }
  // Later callbacks read the context back from UserData; this is how each reason finds it.
  info->UserData = reinterpret_cast<ULONG_PTR>(c);
  info->Result = 0;
  c->hostCallback = info->pfnComPropSheet;
  c->hostSheet = info->hComPropSheet;
  c->mayEdit = mayEdit;
  c->sheetKind = kind;
  // Recorded so that DESTROY ends exactly the scope that INIT began.
  c->scope = scope;
  return AddPages(c);
}

LONG SheetCallback(PPROPSHEETUI_INFO info, LPARAM lParam, bool document) {
  if (!info->lParamInit) return -1;
  // Null before INIT has stored it; IsValidContext rejects that in every other reason.
  auto* c = reinterpret_cast<SheetContext*>(info->UserData);
  switch (info->Reason) {
    case PROPSHEETUI_REASON_INIT:
      return Init(info, document);
    case PROPSHEETUI_REASON_GET_INFO_HEADER: {
      if (!IsValidContext(c)) return -1;
      auto* header = reinterpret_cast<PPROPSHEETUI_INFO_HEADER>(lParam);
      // The sheet's title is the printer name from the caller's header; the host's parent window
      // is kept in the context.
      header->Flags = PSUIHDRF_NOAPPLYNOW | PSUIHDRF_PROPTITLE;
      header->pTitle = document ? reinterpret_cast<DOCUMENTPROPERTYHEADER*>(info->lParamInit)->pszPrinterName
                                : reinterpret_cast<DEVICEPROPERTYHEADER*>(info->lParamInit)->pszPrinterName;
      header->hInst = UiModule();
      header->IconID = IDI_PRINTER;
      c->owner = header->hWndParent;
      return 1;
    }
    case PROPSHEETUI_REASON_SET_RESULT: {
      auto* result = reinterpret_cast<PSETRESULT_INFO>(lParam);
      if (!IsValidContext(c) || !result) return -1;
      if (document) {
        auto* header = reinterpret_cast<DOCUMENTPROPERTYHEADER*>(info->lParamInit);
        // Only an OK result with DM_COPY or DM_UPDATE copies the edited record into the caller's
        // pdmOut, merged as CreateSheetContext does; a failed copy fails the callback.
        if (result->Result == CPSUI_OK && (header->fMode & (DM_COPY | DM_UPDATE))) {
          if (DocumentPropertiesCore(nullptr, c->printer, c->deviceName, header->pdmOut, &c->record.dm,
                                     DM_COPY | DM_MODIFY) != 1)
            return -1;
          info->Result = 1;
        }
      } else {
        info->Result = static_cast<ULONG_PTR>(result->Result);
      }
      return 1;
    }
    case PROPSHEETUI_REASON_DESTROY:
      if (!IsValidContext(c)) return -1;
      // The scope is ended before the heap goes, since the flag lives in the context; UserData is
      // cleared so a repeated DESTROY is refused.
      if (c->scope) EndLocalization();
      DestroySheetContext(c);
      info->UserData = 0;
      return 1;
  }
  return -1;
}

}  // namespace

bool BuildPageSet(SheetContext* c) {
  c->pageCount = 0;
  // When the record's STATE_OwnPages is unset, the set is empty and still counts as success.
  if (!t65::settings::Get(c->record.priv, t65::settings::STATE_OwnPages)) return true;
  auto rows = PageTable();
  int count = 0;
  // Two passes: count the matching rows, then fill exactly that many records.
  for (const PageRow& row : rows)
    if (row.proc && (row.mask & c->sheetKind)) ++count;
  // At least one record is allocated so a zero count still gives a non-null block; the memory is
  // zeroed, so fields not set below stay 0.
  c->pages = static_cast<PROPSHEETPAGEW*>(ContextAlloc(c, sizeof(PROPSHEETPAGEW) * (count ? count : 1)));
  if (!c->pages) return false;
  for (const PageRow& row : rows) {
    if (!row.proc || !(row.mask & c->sheetKind)) continue;
    PROPSHEETPAGEW& page = c->pages[c->pageCount++];
    page.dwSize = sizeof page;
    page.dwFlags = row.mask & kPageHasHelp ? PSP_HASHELP : 0;
    if (LPCWSTR title = PageTitle(row.dialogTemplate)) {
      page.dwFlags |= PSP_USETITLE;
      page.pszTitle = title;
    }
    page.hInstance = UiModule();
    page.pszTemplate = MAKEINTRESOURCEW(row.dialogTemplate);
    page.pfnDlgProc = row.proc;
    // Each page's dialog gets the context through its lParam.
    page.lParam = reinterpret_cast<LPARAM>(c);
  }
  return true;
}

LONG ShowCommonSheet(HWND owner, PFNPROPSHEETUI callback, LPARAM lParam, LPDWORD result) {
  HMODULE host = LoadLibraryW(u"compstui.dll");
  if (!host) return -1;
  // The host is loaded only for this call; the sheet's error is saved across FreeLibrary.
  auto show = reinterpret_cast<LONG (*)(HWND, PFNPROPSHEETUI, LPARAM, LPDWORD)>(
      reinterpret_cast<void*>(GetProcAddress(host, "CommonPropertySheetUIW")));
  LONG shown = show ? show(owner, callback, lParam, result) : -1;
  DWORD error = GetLastError();
  FreeLibrary(host);
  SetLastError(error);
  return shown;
}

}  // namespace t65::ui

using namespace t65::ui;

LONG WINAPI DrvDocumentPropertySheets(PPROPSHEETUI_INFO pPSUIInfo, LPARAM lParam) {
  try {
    // Without sheet info the call only asks for a record: lParam is the header, cbOut reports the
    // record size, and DM_PROMPT is dropped so no sheet is shown.
    if (!pPSUIInfo) {
      auto* header = reinterpret_cast<DOCUMENTPROPERTYHEADER*>(lParam);
      if (!header) return -1;
      header->cbOut = t65::settings::kRecordSize;
      return DocumentPropertiesCore(nullptr, header->hPrinter, header->pszPrinterName, header->pdmOut, header->pdmIn,
                                    header->fMode & ~DM_PROMPT);
    }
    return SheetCallback(pPSUIInfo, lParam, true);
  } catch (...) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return -1;
  }
}

LONG WINAPI DrvDevicePropertySheets(PPROPSHEETUI_INFO pPSUIInfo, LPARAM lParam) {
  try {
    if (!pPSUIInfo) return -1;
    return SheetCallback(pPSUIInfo, lParam, false);
  } catch (...) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return -1;
  }
}
