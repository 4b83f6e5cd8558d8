// The common property sheet host: runs a caller's callback through its
// reasons around one property sheet made of the pages the callback adds.
#include <algorithm>
#include <mutex>
#include <set>
#include <vector>

#include "t65/platform.h"
#include "win/compstui.h"
#include "win/kernel.h"

namespace {

// Per-call state of CommonPropertySheetUIW, kept on its stack. Its address is the handle the
// callback gets as hComPropSheet. It is valid only between registration in g_hosts and erasure
// after DESTROY.
struct Host {
  PFNPROPSHEETUI callback = nullptr;
  PROPSHEETUI_INFO info{};
  std::vector<HPROPSHEETPAGE> pages;
  bool showing = false;  // the sheet owns the pages now
};

// Hosts alive in the process: a handle from a callback is checked against
// them before use.
std::mutex g_lock;
std::set<Host*> g_hosts;

// Finds the handle under g_lock by comparing pointers only. An unregistered or already-erased
// handle gives null, and nothing is dereferenced before that check.
Host* Live(HANDLE h) {
  std::lock_guard guard(g_lock);
  auto it = g_hosts.find(static_cast<Host*>(h));
  return it == g_hosts.end() ? nullptr : *it;
}

// Reason is set before every call so the callback can tell INIT, GET_INFO_HEADER, SET_RESULT and
// DESTROY apart. An exception escaping the callback becomes -1, which ShowSheet treats as a
// failure like any result <= 0.
LONG Call(Host& host, WORD reason, LPARAM lParam) {
  host.info.Reason = reason;
  try {
    return host.callback(&host.info, lParam);
  } catch (...) {
    return -1;
  }
}

// The service entry the callback reaches through pfnComPropSheet. Only adding a page and setting a
// result are handled; any other Function sets ERROR_INVALID_FUNCTION and returns 0. An exception,
// such as from push_back, reports ERROR_NOT_ENOUGH_MEMORY.
LONG_PTR CALLBACK HostFunction(HANDLE hComPropSheet, UINT Function, LPARAM lParam1, LPARAM lParam2) {
  try {
    Host* host = Live(hComPropSheet);
    if (!host) {
      SetLastError(ERROR_INVALID_HANDLE);
      return 0;
    }
    switch (Function) {
      case CPSFUNC_ADD_PROPSHEETPAGEW: {
        // Once showing, the page array has already gone to PropertySheetW, so a late page could
        // not join the sheet and is refused with 0.
        if (host->showing) return 0;
        HPROPSHEETPAGE page = CreatePropertySheetPageW(reinterpret_cast<LPCPROPSHEETPAGEW>(lParam1));
        if (!page) return 0;
        // Kept so ShowSheet can pass it to the sheet, or so cleanup can destroy it if no sheet is
        // shown.
        host->pages.push_back(page);
        return reinterpret_cast<LONG_PTR>(page);
      }
      case CPSFUNC_SET_RESULT: {
        SETRESULT_INFO result{};
        result.cbSize = sizeof result;
        result.hSetResult = reinterpret_cast<HANDLE>(lParam1);
        result.Result = lParam2;
        // Forwarded back into the same callback. The SETRESULT_INFO lives on this stack frame, so
        // its address is good only during that call.
        return Call(*host, PROPSHEETUI_REASON_SET_RESULT, reinterpret_cast<LPARAM>(&result));
      }
    }
    SetLastError(ERROR_INVALID_FUNCTION);
    return 0;
  } catch (...) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return 0;
  }
}

// The sheet between INIT and DESTROY: its result, or -1 when none was shown.
INT_PTR ShowSheet(Host& host, HWND owner, LPARAM lParam) {
  // INIT must return a positive value; 0, a negative value or an exception ends here with -1
  // before any sheet exists.
  if (Call(host, PROPSHEETUI_REASON_INIT, lParam) <= 0) return -1;
  PROPSHEETUI_INFO_HEADER header{};
  header.cbSize = sizeof header;
  header.hWndParent = owner;
  if (Call(host, PROPSHEETUI_REASON_GET_INFO_HEADER, reinterpret_cast<LPARAM>(&header)) <= 0) return -1;
  if (host.pages.empty()) {
    SetLastError(ERROR_INVALID_DATA);
    return -1;
  }
  PROPSHEETHEADERW sheet{};
  sheet.dwSize = sizeof sheet;
  if (header.Flags & PSUIHDRF_NOAPPLYNOW) sheet.dwFlags |= PSH_NOAPPLYNOW;
  if (header.Flags & PSUIHDRF_PROPTITLE) sheet.dwFlags |= PSH_PROPTITLE;
  // header.hWndParent starts as owner; a callback that clears it still gets owner.
  sheet.hwndParent = header.hWndParent ? header.hWndParent : owner;
  sheet.hInstance = header.hInst;
  sheet.pszCaption = header.pTitle ? header.pTitle : u"";
  sheet.nPages = static_cast<UINT>(host.pages.size());
  sheet.phpage = host.pages.data();
  // Set before PropertySheetW, so HostFunction refuses pages added from inside the running sheet.
  // The cleanup after DESTROY then leaves the pages to the sheet.
  host.showing = true;
  return PropertySheetW(&sheet);
}

}  // namespace

// Registers the host, runs INIT and GET_INFO_HEADER, shows the sheet and always sends DESTROY. It
// unregisters the host only afterwards, so callback calls through the handle stay valid
// throughout.
LONG CommonPropertySheetUIW(HWND hWndOwner, PFNPROPSHEETUI pfnPropSheetUI, LPARAM lParam, LPDWORD pResult) {
  if (!pfnPropSheetUI) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return ERR_CPSUI_GETLASTERROR;
  }
  Host host;
  try {
    std::lock_guard guard(g_lock);
    g_hosts.insert(&host);
  } catch (...) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return ERR_CPSUI_ALLOCMEM_FAILED;
  }
  host.callback = pfnPropSheetUI;
  host.info.cbSize = sizeof host.info;
  host.info.Version = PROPSHEETUI_INFO_VERSION;
  host.info.hComPropSheet = &host;
  host.info.pfnComPropSheet = HostFunction;
  host.info.lParamInit = lParam;
  // Stays -1 if ShowSheet throws, so that path is reported as a failure.
  INT_PTR shown = -1;
  try {
    shown = ShowSheet(host, hWndOwner, lParam);
  } catch (...) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
  }
  // Captured before DESTROY, because the callback may change the last error.
  DWORD error = GetLastError();
  // DESTROY also follows a failed INIT, which may have made what it frees.
  Call(host, PROPSHEETUI_REASON_DESTROY, shown > 0);
  if (!host.showing)
    for (HPROPSHEETPAGE page : host.pages) DestroyPropertySheetPage(page);
  {
    std::lock_guard guard(g_lock);
    g_hosts.erase(&host);
  }
  if (shown < 0) {
    // On failure the caller's result also receives the error code, and the saved last error is
    // restored.
    if (pResult) *pResult = static_cast<DWORD>(ERR_CPSUI_GETLASTERROR);
    SetLastError(error);
    return ERR_CPSUI_GETLASTERROR;
  }
  // Whatever the callback left in info.Result, for example during SET_RESULT.
  if (pResult) *pResult = static_cast<DWORD>(host.info.Result);
  return shown > 0 ? CPSUI_OK : CPSUI_CANCEL;
}

namespace {

// Registers the export when static objects are initialised, so the platform can resolve
// CommonPropertySheetUIW by name.
const HMODULE gModule = t65::RegisterPlatformModule(
    u"compstui.dll", {{"CommonPropertySheetUIW", reinterpret_cast<void (*)()>(&CommonPropertySheetUIW)}});

}  // namespace
