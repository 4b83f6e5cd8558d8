// The common property sheet host, loaded by name as the driver does: a
// callback adds two pages, names the sheet, hears the result and the end.
#include <gtest/gtest.h>

#include <thread>

#include "t65/automation.h"
#include "test_dialog.h"
#include "win/compstui.h"
#include "win/kernel.h"

namespace {

namespace ui = t65::automation;

// Shared between the test thread and the sheet's thread. The callback reaches it through
// lParamInit, and the pages reach it through their lParam.
struct Driver {
  // Records each callback reason in the order it arrived; the tests compare the whole sequence.
  std::vector<WORD> reasons;
  std::vector<LPARAM> destroyParams;
  // A nonzero value replaces the INIT answer; the failed-init test uses -1.
  LONG initAnswer = 0;  // 0: the number of pages added
  // Starts at -5, so a SET_RESULT that never arrives is visible.
  LRESULT lastResult = -5;
  PROPSHEETUI_INFO* info = nullptr;  // for the pages
  // Kept after the call returns, so the failed-init test can call the host again with the handle
  // of a finished sheet.
  PFNCOMPROPSHEET host = nullptr;
  HANDLE hostHandle = nullptr;
  // The test thread fills these from CurrentPage once the sheet is up, and PageProc compares its
  // window against pages[0].
  HWND pages[2] = {};
  // One child template serves both pages; only the titles differ.
  test::Template page{[] {
    t65::DialogDescription d;
    d.style = WS_CHILD | DS_CONTROL;
    d.caption = u"Card";
    d.cx = 150;
    d.cy = 80;
    return d;
  }()};
};

// Page 0 reports OK to the host when applied, as the driver's pages do.
INT_PTR CALLBACK PageProc(HWND h, UINT msg, WPARAM, LPARAM lParam) {
  if (msg == WM_INITDIALOG) {
    auto* psp = reinterpret_cast<PROPSHEETPAGEW*>(lParam);
    // The page's lParam carries the Driver. Before this runs, DWLP_USER does not hold it, hence
    // the null check below.
    SetWindowLongPtrW(h, DWLP_USER, psp->lParam);
    return TRUE;
  }
  auto* d = reinterpret_cast<Driver*>(GetWindowLongPtrW(h, DWLP_USER));
  // Only page 0 sets the result, so an OK is expected to bring a single SET_RESULT even though
  // both pages were visited.
  if (d && msg == WM_NOTIFY && reinterpret_cast<NMHDR*>(lParam)->code == PSN_APPLY && h == d->pages[0])
    d->info->pfnComPropSheet(d->info->hComPropSheet, CPSFUNC_SET_RESULT,
                             reinterpret_cast<LPARAM>(d->info->hComPropSheet), CPSUI_OK);
  return FALSE;
}

LONG CALLBACK SheetCallback(PROPSHEETUI_INFO* info, LPARAM lParam) {
  auto* d = reinterpret_cast<Driver*>(info->lParamInit);
  d->reasons.push_back(info->Reason);
  switch (info->Reason) {
    case PROPSHEETUI_REASON_INIT: {
      d->info = info;
      d->host = info->pfnComPropSheet;
      d->hostHandle = info->hComPropSheet;
      // Checked again at DESTROY, which shows that the host keeps UserData between callback calls.
      info->UserData = 42;
      info->Result = 0;
      LONG added = 0;
      for (const char16_t* title : {u"Card", u"Image Color"}) {
        PROPSHEETPAGEW psp{};
        psp.dwSize = sizeof psp;
        psp.dwFlags = PSP_DLGINDIRECT | PSP_USETITLE | PSP_HASHELP;
        psp.pResource = d->page.get();
        psp.pszTitle = title;
        psp.pfnDlgProc = PageProc;
        psp.lParam = reinterpret_cast<LPARAM>(d);
        // If adding a page fails, INIT ends with -1.
        if (!info->pfnComPropSheet(info->hComPropSheet, CPSFUNC_ADD_PROPSHEETPAGEW, reinterpret_cast<LPARAM>(&psp), 0))
          return -1;
        ++added;
      }
      // initAnswer is 0 by default, so the answer is the number of pages added, 2.
      return d->initAnswer ? d->initAnswer : added;
    }
    case PROPSHEETUI_REASON_GET_INFO_HEADER: {
      auto* header = reinterpret_cast<PROPSHEETUI_INFO_HEADER*>(lParam);
      // NOAPPLYNOW removes the Apply button, and PROPTITLE gives the caption the test waits for,
      // "T65 Card Properties".
      header->Flags = PSUIHDRF_NOAPPLYNOW | PSUIHDRF_PROPTITLE;
      header->pTitle = u"T65 Card";
      header->IconID = 64062;
      return 1;
    }
    case PROPSHEETUI_REASON_SET_RESULT:
      d->lastResult = reinterpret_cast<SETRESULT_INFO*>(lParam)->Result;
      // This 1 is what the caller's result receives after OK.
      info->Result = 1;
      return 1;
    case PROPSHEETUI_REASON_DESTROY:
      EXPECT_EQ(info->UserData, 42u);
      // In the tests below, this lParam is 1 after OK and 0 after Cancel.
      d->destroyParams.push_back(lParam);
      return 1;
  }
  // Any other reason is answered with -1.
  return -1;
}

using CommonSheet = LONG (*)(HWND, PFNPROPSHEETUI, LPARAM, LPDWORD);

// Found by name, as the driver finds it: the export is the declared function.
CommonSheet Load() {
  HMODULE module = LoadLibraryW(u"compstui.dll");
  // The FARPROC passes through a plain function pointer type before it becomes a CommonSheet.
  auto show = module ? reinterpret_cast<CommonSheet>(
                           reinterpret_cast<void (*)()>(GetProcAddress(module, "CommonPropertySheetUIW")))
                     : nullptr;
  // The export found by name must be the very function that is declared.
  EXPECT_EQ(show, &CommonPropertySheetUIW);
  return show;
}

TEST(CommonPropertySheet, CallbackReasonsAroundASheetClosedWithOkOrCancel) {
  CommonSheet show = Load();
  ASSERT_NE(show, nullptr);
  for (int button : {IDOK, IDCANCEL}) {
    SCOPED_TRACE(button);
    Driver d;
    LONG ret = -9;
    // Preset to 77, so the test sees that the host wrote result on both the OK and the Cancel
    // path.
    DWORD result = 77;
    std::thread runner([&] { ret = show(nullptr, SheetCallback, reinterpret_cast<LPARAM>(&d), &result); });
    HWND sheet = ui::WaitForWindow(u"T65 Card Properties");
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(GetDlgItem(sheet, IDC_PS_APPLYNOW), nullptr);
    // PSP_HASHELP on the pages gives the sheet a Help button.
    EXPECT_NE(GetDlgItem(sheet, IDHELP), nullptr);
    // Set before any click, so PSN_APPLY finds page 0 to compare against.
    d.pages[0] = ui::CurrentPage(sheet);
    // Visiting page 1 creates it, so both pages exist when the button is pressed.
    ASSERT_TRUE(ui::ChoosePage(sheet, 1));
    d.pages[1] = ui::CurrentPage(sheet);
    EXPECT_NE(d.pages[1], d.pages[0]);
    ASSERT_TRUE(ui::Click(sheet, button));
    ASSERT_TRUE(ui::WaitUntilGone(sheet));
    runner.join();

    if (button == IDOK) {
      EXPECT_EQ(ret, CPSUI_OK);
      EXPECT_EQ(result, 1u);
      EXPECT_EQ(d.lastResult, CPSUI_OK);
      EXPECT_EQ(d.reasons, (std::vector<WORD>{PROPSHEETUI_REASON_INIT, PROPSHEETUI_REASON_GET_INFO_HEADER,
                                              PROPSHEETUI_REASON_SET_RESULT, PROPSHEETUI_REASON_DESTROY}));
      EXPECT_EQ(d.destroyParams, std::vector<LPARAM>{1});
    } else {
      EXPECT_EQ(ret, CPSUI_CANCEL);
      EXPECT_EQ(result, 0u);
      EXPECT_EQ(d.reasons, (std::vector<WORD>{PROPSHEETUI_REASON_INIT, PROPSHEETUI_REASON_GET_INFO_HEADER,
                                              PROPSHEETUI_REASON_DESTROY}));
      EXPECT_EQ(d.destroyParams, std::vector<LPARAM>{0});
    }
  }
}

TEST(CommonPropertySheet, FailedInitShowsNothingAndStillEnds) {
  CommonSheet show = Load();
  ASSERT_NE(show, nullptr);
  Driver d;
  // INIT then answers -1, so no sheet is ever shown and only DESTROY follows.
  d.initAnswer = -1;
  DWORD result = 0;
  ui::ClearLog();
  EXPECT_EQ(show(nullptr, SheetCallback, reinterpret_cast<LPARAM>(&d), &result), ERR_CPSUI_GETLASTERROR);
  EXPECT_EQ(result, static_cast<DWORD>(ERR_CPSUI_GETLASTERROR));
  EXPECT_EQ(d.reasons, (std::vector<WORD>{PROPSHEETUI_REASON_INIT, PROPSHEETUI_REASON_DESTROY}));
  // Nothing was shown, so the automation logged no window.
  EXPECT_TRUE(ui::Log().empty());

  // The host is gone with the call: its handle is refused.
  PROPSHEETPAGEW psp{};
  psp.dwSize = sizeof psp;
  EXPECT_EQ(d.host(d.hostHandle, CPSFUNC_ADD_PROPSHEETPAGEW, reinterpret_cast<LPARAM>(&psp), 0), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));

  // A null callback is refused with ERROR_INVALID_PARAMETER.
  EXPECT_EQ(show(nullptr, nullptr, 0, &result), ERR_CPSUI_GETLASTERROR);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

}  // namespace
