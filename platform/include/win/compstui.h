// The common property sheet host ("compstui.dll"): a caller's callback is
// asked for its pages and its title, the sheet runs, and the callback hears
// the result and the end.
#pragma once
#include "win/prsht.h"

typedef LONG_PTR(CALLBACK* PFNCOMPROPSHEET)(HANDLE hComPropSheet, UINT Function, LPARAM lParam1, LPARAM lParam2);

typedef struct _PROPSHEETUI_INFO {
  WORD cbSize;
  WORD Version;
  WORD Flags;
  WORD Reason;
  HANDLE hComPropSheet;
  PFNCOMPROPSHEET pfnComPropSheet;
  LPARAM lParamInit;
  ULONG_PTR UserData;
  ULONG_PTR Result;
} PROPSHEETUI_INFO, *PPROPSHEETUI_INFO;
#define PROPSHEETUI_INFO_VERSION 0x0100

typedef LONG(CALLBACK* PFNPROPSHEETUI)(PPROPSHEETUI_INFO pPSUIInfo, LPARAM lParam);

// Reasons the callback is called for, in this order: INIT (lParam: the
// caller's lParam) adds the pages; GET_INFO_HEADER (lParam: the header) names
// the sheet; SET_RESULT (lParam: SETRESULT_INFO) whenever a page reports a
// result; DESTROY (lParam: nonzero when the sheet's changes were applied) comes last,
// also when INIT failed, so that whatever INIT made can be freed.
#define PROPSHEETUI_REASON_INIT 0
#define PROPSHEETUI_REASON_GET_INFO_HEADER 1
#define PROPSHEETUI_REASON_DESTROY 2
#define PROPSHEETUI_REASON_SET_RESULT 3

#define PSUIHDRF_NOAPPLYNOW 0x0002
#define PSUIHDRF_PROPTITLE 0x0004

typedef struct _PROPSHEETUI_INFO_HEADER {
  WORD cbSize;
  WORD Flags;
  LPCWSTR pTitle;
  HWND hWndParent;
  HINSTANCE hInst;
  union {
    HICON hIcon;
    ULONG_PTR IconID;
  };
} PROPSHEETUI_INFO_HEADER, *PPROPSHEETUI_INFO_HEADER;

typedef struct _SETRESULT_INFO {
  WORD cbSize;
  WORD wReserved;
  HANDLE hSetResult;
  LRESULT Result;
} SETRESULT_INFO, *PSETRESULT_INFO;

// Functions of the host callback.
#define CPSFUNC_ADD_PROPSHEETPAGEW 1  // lParam1: PROPSHEETPAGEW*; returns the page handle, 0 on failure
#define CPSFUNC_SET_RESULT 9          // lParam1: the sheet handle, lParam2: the result

#define CPSUI_CANCEL 0
#define CPSUI_OK 1
#define ERR_CPSUI_GETLASTERROR (-1)
#define ERR_CPSUI_ALLOCMEM_FAILED (-2)

// Returns CPSUI_OK when the sheet's changes were applied (OK, or Apply before
// Cancel), CPSUI_CANCEL when not, or
// an ERR_CPSUI_ code (with the last error set); *pResult receives the
// callback's Result, or ERR_CPSUI_GETLASTERROR when no sheet was shown.
LONG CommonPropertySheetUIW(HWND hWndOwner, PFNPROPSHEETUI pfnPropSheetUI, LPARAM lParam, LPDWORD pResult);
