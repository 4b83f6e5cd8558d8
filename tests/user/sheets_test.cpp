// Property sheets driven as a user would: pages made when first shown, OK and
// Apply asking every page made, pages that refuse to be left, applied or
// cancelled, help, and the tab control underneath.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "t65/automation.h"
#include "test_dialog.h"
#include "win/kernel.h"
#include "win/prsht.h"

namespace {

namespace ui = t65::automation;

// What one page was told and how it answers.
struct Page {
  std::vector<UINT> notes;  // PSN_ codes in order
  // The lParam of each PSN_APPLY, in order; the tests expect TRUE after OK and FALSE after Apply.
  std::vector<LPARAM> applyParams;
  std::vector<UINT> callbacks;  // PSPCB_ messages
  // Counts WM_INITDIALOG and stays 0 for a page never shown, since a page is made only when it is
  // first chosen.
  int inits = 0;
  // The page's dialog, set at WM_INITDIALOG and null until then.
  HWND hwnd = nullptr;
  // The answer to PSN_APPLY; for example, PSNRET_INVALID keeps the sheet open.
  LRESULT applyAnswer = PSNRET_NOERROR;
  // The answer to PSN_KILLACTIVE; TRUE keeps this page in front.
  BOOL refuseLeave = FALSE;
  // The answer to PSN_QUERYCANCEL; TRUE keeps the sheet open.
  BOOL refuseCancel = FALSE;
  // When set, the page reports itself changed while it initialises, which enables Apply.
  bool changeOnInit = false;
  int moveOnApply = -1;  // posts PSM_SETCURSEL to this page when applied
  size_t Count(UINT code) const { return static_cast<size_t>(std::count(notes.begin(), notes.end(), code)); }
};

// PageProc stores the page's PROPSHEETPAGEW pointer in DWLP_USER at WM_INITDIALOG, and its lParam
// leads to the Page. Before that, DWLP_USER is zero and null is returned.
Page* PageOf(HWND h) {
  auto* psp = reinterpret_cast<PROPSHEETPAGEW*>(GetWindowLongPtrW(h, DWLP_USER));
  return psp ? reinterpret_cast<Page*>(psp->lParam) : nullptr;
}

// A dialog procedure hands back a notification's result through DWLP_MSGRESULT. Returning TRUE
// says the message was handled, so that value is the one used.
INT_PTR Answer(HWND h, LRESULT v) {
  SetWindowLongPtrW(h, DWLP_MSGRESULT, v);
  return TRUE;
}

INT_PTR CALLBACK PageProc(HWND h, UINT msg, WPARAM, LPARAM lParam) {
  if (msg == WM_INITDIALOG) {
    // For a page, WM_INITDIALOG's lParam points at its PROPSHEETPAGEW. It is kept so that later
    // messages can find the Page.
    SetWindowLongPtrW(h, DWLP_USER, lParam);
    Page* p = PageOf(h);
    ++p->inits;
    p->hwnd = h;
    if (p->changeOnInit) SendMessageW(GetParent(h), PSM_CHANGED, reinterpret_cast<WPARAM>(h), 0);
    return TRUE;
  }
  Page* p = PageOf(h);
  // Messages that arrive before WM_INITDIALOG, and every message other than WM_NOTIFY, go to
  // default handling.
  if (!p || msg != WM_NOTIFY) return FALSE;
  auto* n = reinterpret_cast<PSHNOTIFY*>(lParam);
  // Every notification is recorded, including the ones not answered below.
  p->notes.push_back(n->hdr.code);
  switch (n->hdr.code) {
    case PSN_KILLACTIVE:
      return Answer(h, p->refuseLeave);
    case PSN_QUERYCANCEL:
      return Answer(h, p->refuseCancel);
    case PSN_APPLY:
      p->applyParams.push_back(n->lParam);
      // Posted rather than sent, so the switch happens after the current apply round returns;
      // CurrentBecomes waits for it.
      if (p->moveOnApply >= 0) PostMessageW(GetParent(h), PSM_SETCURSEL, static_cast<WPARAM>(p->moveOnApply), 0);
      return Answer(h, p->applyAnswer);
  }
  return FALSE;
}

// Records every PSPCB_ message for the page; returning 1 lets the page be created.
UINT CALLBACK PageCallback(HWND, UINT msg, PROPSHEETPAGEW* psp) {
  reinterpret_cast<Page*>(psp->lParam)->callbacks.push_back(msg);
  return 1;
}

// A child-style page template, 200 by 100 dialog units, with one auto check box labelled
// "Laminate" whose id is test::kCheck.
t65::DialogDescription PageTemplate(std::u16string caption) {
  t65::DialogDescription d;
  d.style = WS_CHILD | DS_CONTROL | DS_SETFONT;
  d.pointSize = 8;
  d.face = u"MS Shell Dlg";
  d.caption = std::move(caption);
  d.cx = 200;
  d.cy = 100;
  t65::DialogItem check;
  check.className = u"Button";
  check.id = test::kCheck;
  check.text = u"Laminate";
  check.style = WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX;
  check.cx = 80;
  check.cy = 10;
  d.items.push_back(check);
  return d;
}

class SheetTest : public testing::Test {
 protected:
  void TearDown() override {
    // While the sheet's thread still runs, the active window is closed up to ten times, with every
    // refusal cleared first. A test that stopped early therefore does not leave join waiting on a
    // sheet nobody closes.
    for (int i = 0; i < 10 && runner.joinable(); ++i) {
      HWND h = ui::ActiveWindow();
      if (!h) break;
      // Let a refusing page go, then close.
      for (Page& p : pages) p.refuseCancel = p.refuseLeave = FALSE;
      ui::Close(h);
      ui::WaitUntilGone(h, 5000);
    }
    if (runner.joinable()) runner.join();
  }

  // Page i: an in-memory template "Page i" with flags, or the resource page.
  PROPSHEETPAGEW Record(size_t i, DWORD flags = 0) {
    // PSP_DLGINDIRECT is always added, so pResource is taken as in-memory template i. lParam
    // points at pages[i], the Page that PageProc updates.
    PROPSHEETPAGEW psp{};
    psp.dwSize = sizeof psp;
    psp.dwFlags = flags | PSP_DLGINDIRECT;
    psp.pResource = templates[i].get();
    psp.pfnDlgProc = PageProc;
    psp.lParam = reinterpret_cast<LPARAM>(&pages[i]);
    return psp;
  }

  // Runs the sheet on a thread of its own and waits until it is on screen.
  HWND Start(std::vector<PROPSHEETPAGEW> records, DWORD flags = 0) {
    // Handles are appended, so a test that starts a second sheet clears them first.
    for (auto& r : records) handles.push_back(CreatePropertySheetPageW(&r));
    PROPSHEETHEADERW h{};
    h.dwSize = sizeof h;
    // PSH_PROPTITLE makes the title "Card printer Properties", which is the caption WaitForWindow
    // looks for.
    h.dwFlags = flags | PSH_PROPTITLE;
    h.pszCaption = u"Card printer";
    h.nPages = static_cast<UINT>(handles.size());
    h.phpage = handles.data();
    // The header is copied into the fixture so that it outlives Start for the sheet's thread;
    // phpage points into handles, which also lives in the fixture.
    header = h;
    // PropertySheetW shows a modal sheet and returns only when it closes, so it runs on its own
    // thread while the test drives it; result holds its return value.
    runner = std::thread([this] { result = PropertySheetW(&header); });
    return ui::WaitForWindow(u"Card printer Properties");
  }

  // Joins the sheet's thread, after which result is final.
  bool Finished() {
    if (runner.joinable()) runner.join();
    return true;
  }

  // Polls up to 1000 times, 10 ms apart (about ten seconds), waiting for work posted to the sheet
  // to be done.
  bool CurrentBecomes(HWND sheet, int index) {
    for (int i = 0; i < 1000; ++i) {
      if (Current(sheet) == index) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }

  // Stays -1 when CurrentPage does not fill in the index.
  int Current(HWND sheet) {
    int index = -1;
    ui::CurrentPage(sheet, &index);
    return index;
  }

  Page pages[3];
  std::vector<test::Template> templates{test::Template(PageTemplate(u"Page 0")),
                                        test::Template(PageTemplate(u"Page 1")),
                                        test::Template(PageTemplate(u"Page 2"))};
  std::vector<HPROPSHEETPAGE> handles;
  PROPSHEETHEADERW header{};
  std::thread runner;
  INT_PTR result = -2;
};

TEST_F(SheetTest, PagesAreMadeWhenFirstShownAndOkAppliesThem) {
  PROPSHEETPAGEW fromResource{};
  fromResource.dwSize = sizeof fromResource;
  // The third page comes from dialog resource 200, takes its title from string resource 2, and
  // gets the page callback.
  fromResource.dwFlags = PSP_USETITLE | PSP_USECALLBACK;
  fromResource.pszTemplate = MAKEINTRESOURCEW(200);
  fromResource.pszTitle = MAKEINTRESOURCEW(2);
  fromResource.pfnDlgProc = PageProc;
  fromResource.pfnCallback = PageCallback;
  fromResource.lParam = reinterpret_cast<LPARAM>(&pages[2]);
  HWND sheet = Start({Record(0), Record(1, PSP_USETITLE), fromResource});
  ASSERT_NE(sheet, nullptr);

  // Tabs carry the template caption, or the page's own title (text or string).
  HWND tab = GetDlgItem(sheet, IDC_PS_TABCONTROL);
  std::vector<std::u16string> titles;
  for (int i = 0; i < 3; ++i) {
    WCHAR buf[64] = {};
    TCITEMW item{};
    item.mask = TCIF_TEXT;
    item.pszText = buf;
    item.cchTextMax = 64;
    SendMessageW(tab, TCM_GETITEMW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
    titles.push_back(buf);
  }
  // Page 0 shows its template caption. Page 1 asks for its own title but has none, so its tab is
  // empty. Page 2's title string is "Ribbon page".
  EXPECT_EQ(titles, (std::vector<std::u16string>{u"Page 0", u"", u"Ribbon page"}));

  EXPECT_EQ(Current(sheet), 0);
  EXPECT_EQ(pages[0].notes, std::vector<UINT>{PSN_SETACTIVE});
  // Only the page in front has been made; pages 1 and 2 have had no WM_INITDIALOG.
  EXPECT_EQ(pages[1].inits + pages[2].inits, 0);
  // PSPCB_ADDREF arrives when the page handle is made, before the page is ever shown.
  EXPECT_EQ(pages[2].callbacks, std::vector<UINT>{PSPCB_ADDREF});

  ASSERT_TRUE(ui::ChoosePage(sheet, 2));
  EXPECT_EQ(Current(sheet), 2);
  EXPECT_EQ(ui::CurrentPage(sheet), pages[2].hwnd);
  // Leaving page 0 sends it PSN_KILLACTIVE, which it allows.
  EXPECT_EQ(pages[0].notes, (std::vector<UINT>{PSN_SETACTIVE, PSN_KILLACTIVE}));
  EXPECT_FALSE(IsWindowVisible(pages[0].hwnd));
  // The resource page's own controls work through the page.
  EXPECT_TRUE(ui::Click(pages[2].hwnd, 201));
  EXPECT_EQ(ui::CheckState(pages[2].hwnd, 201), BST_CHECKED);
  ASSERT_TRUE(ui::ChoosePage(sheet, 0));
  ASSERT_TRUE(ui::ChoosePage(sheet, 2));
  // Returning to page 2 shows the same dialog again: it had one WM_INITDIALOG but a PSN_SETACTIVE
  // for each showing.
  EXPECT_EQ(pages[2].inits, 1);
  EXPECT_EQ(pages[2].Count(PSN_SETACTIVE), 2u);

  ASSERT_TRUE(ui::Click(sheet, IDOK));
  ASSERT_TRUE(ui::WaitUntilGone(sheet));
  Finished();
  EXPECT_EQ(result, 1);
  // OK applies each page that was made, with lParam TRUE.
  EXPECT_EQ(pages[0].applyParams, std::vector<LPARAM>{TRUE});
  EXPECT_EQ(pages[2].applyParams, std::vector<LPARAM>{TRUE});
  EXPECT_EQ(pages[1].inits, 0);  // never shown: never made, never asked
  EXPECT_EQ(pages[1].notes.size(), 0u);
  // PSPCB_CREATE came when page 2 was first shown, and PSPCB_RELEASE when the sheet went away.
  EXPECT_EQ(pages[2].callbacks, (std::vector<UINT>{PSPCB_ADDREF, PSPCB_CREATE, PSPCB_RELEASE}));
}

TEST_F(SheetTest, InvalidPageKeepsTheSheetOpen) {
  struct Case {
    LRESULT answer;
    int shownAfter;
  };
  // PSNRET_INVALID brings the failing page 1 to the front; PSNRET_INVALID_NOCHANGEPAGE leaves page
  // 0 in front.
  for (Case c : {Case{PSNRET_INVALID, 1}, Case{PSNRET_INVALID_NOCHANGEPAGE, 0}}) {
    SCOPED_TRACE(c.answer);
    // Each round starts a new sheet, so the previous round's page records and handles are dropped.
    pages[0] = Page{};
    pages[1] = Page{};
    handles.clear();
    pages[1].applyAnswer = c.answer;
    HWND sheet = Start({Record(0), Record(1)});
    ASSERT_NE(sheet, nullptr);
    // Visiting page 1 makes it, so it is among the pages asked on OK.
    ASSERT_TRUE(ui::ChoosePage(sheet, 1));
    ASSERT_TRUE(ui::ChoosePage(sheet, 0));

    ASSERT_TRUE(ui::Click(sheet, IDOK));
    EXPECT_TRUE(IsWindowVisible(sheet));
    EXPECT_EQ(Current(sheet), c.shownAfter);
    EXPECT_TRUE(IsWindowVisible(pages[c.shownAfter].hwnd));

    // Put right, OK closes the sheet; every page was asked both times.
    pages[1].applyAnswer = PSNRET_NOERROR;
    ASSERT_TRUE(ui::Click(sheet, IDOK));
    ASSERT_TRUE(ui::WaitUntilGone(sheet));
    Finished();
    EXPECT_EQ(result, 1);
    // Both OK clicks sent PSN_APPLY to both pages, so page 0 was applied even in the round where
    // page 1 refused.
    EXPECT_EQ(pages[0].Count(PSN_APPLY), 2u);
    EXPECT_EQ(pages[1].Count(PSN_APPLY), 2u);
  }
}

TEST_F(SheetTest, PageThatRefusesToBeLeftHoldsTabsAndOk) {
  pages[0].refuseLeave = TRUE;
  HWND sheet = Start({Record(0), Record(1)});
  ASSERT_NE(sheet, nullptr);
  // Page 0 answers PSN_KILLACTIVE with TRUE, so neither choosing a tab nor PSM_SETCURSEL moves
  // away from it, and page 1 is never made.
  EXPECT_FALSE(ui::ChoosePage(sheet, 1));
  EXPECT_EQ(Current(sheet), 0);
  EXPECT_EQ(pages[1].inits, 0);
  EXPECT_EQ(SendMessageW(sheet, PSM_SETCURSEL, 1, 0), FALSE);

  // With page 0 refusing to be left, OK applies nothing and the sheet stays open.
  ASSERT_TRUE(ui::Click(sheet, IDOK));
  EXPECT_TRUE(IsWindowVisible(sheet));
  EXPECT_EQ(pages[0].Count(PSN_APPLY), 0u);

  pages[0].refuseLeave = FALSE;
  ASSERT_TRUE(ui::ChoosePage(sheet, 1));
  EXPECT_EQ(Current(sheet), 1);
}

TEST_F(SheetTest, PageSwitchesTheSheetFromItsApply) {
  // A page that finds another page wrong shows it by a posted PSM_SETCURSEL.
  pages[0].applyAnswer = PSNRET_INVALID_NOCHANGEPAGE;
  pages[0].moveOnApply = 2;
  HWND sheet = Start({Record(0), Record(1), Record(2)});
  ASSERT_NE(sheet, nullptr);
  // PSM_GETTABCONTROL returns the same tab control as the dialog item, with one tab per page.
  HWND tab = reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETTABCONTROL, 0, 0));
  EXPECT_EQ(tab, GetDlgItem(sheet, IDC_PS_TABCONTROL));
  EXPECT_EQ(SendMessageW(tab, TCM_GETITEMCOUNT, 0, 0), 3);

  // Page 0 refuses with PSNRET_INVALID_NOCHANGEPAGE and posts PSM_SETCURSEL 2, so the sheet stays
  // open and then shows page 2, making it.
  ASSERT_TRUE(ui::Click(sheet, IDOK));
  EXPECT_TRUE(CurrentBecomes(sheet, 2));  // once the posted message is handled
  EXPECT_EQ(pages[2].inits, 1);
  EXPECT_EQ(reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETCURRENTPAGEHWND, 0, 0)), pages[2].hwnd);
}

TEST_F(SheetTest, CancelAsksThePageInFrontThenResetsEveryPage) {
  pages[1].refuseCancel = TRUE;
  HWND sheet = Start({Record(0), Record(1), Record(2)});
  ASSERT_NE(sheet, nullptr);
  ASSERT_TRUE(ui::ChoosePage(sheet, 1));

  // Only the page in front, page 1, gets PSN_QUERYCANCEL. It refuses, so the sheet stays open and
  // no page is reset.
  ASSERT_TRUE(ui::Click(sheet, IDCANCEL));
  EXPECT_TRUE(IsWindowVisible(sheet));
  EXPECT_EQ(pages[1].Count(PSN_QUERYCANCEL), 1u);
  EXPECT_EQ(pages[0].Count(PSN_QUERYCANCEL), 0u);
  EXPECT_EQ(pages[1].Count(PSN_RESET), 0u);

  // The close box is Cancel too.
  pages[1].refuseCancel = FALSE;
  ASSERT_TRUE(ui::Close(sheet));
  ASSERT_TRUE(ui::WaitUntilGone(sheet));
  Finished();
  // After a cancel with nothing applied, PropertySheetW returns 0. PSN_RESET goes to pages 0 and
  // 1, which were made; page 2, never made, hears nothing.
  EXPECT_EQ(result, 0);
  EXPECT_EQ(pages[0].Count(PSN_RESET), 1u);
  EXPECT_EQ(pages[1].Count(PSN_RESET), 1u);
  EXPECT_EQ(pages[2].notes.size(), 0u);
  EXPECT_EQ(pages[0].Count(PSN_APPLY) + pages[1].Count(PSN_APPLY), 0u);
}

TEST_F(SheetTest, ApplyFollowsChangesAndCountsWhenCancelledLater) {
  // Page 0 reports a change as it is made, which enables Apply.
  pages[0].changeOnInit = true;
  HWND sheet = Start({Record(0), Record(1)});
  ASSERT_NE(sheet, nullptr);
  ASSERT_TRUE(ui::Click(sheet, IDC_PS_APPLYNOW));
  EXPECT_TRUE(IsWindowVisible(sheet));
  // Apply Now applies with lParam FALSE and leaves the sheet open.
  EXPECT_EQ(pages[0].applyParams, std::vector<LPARAM>{FALSE});
  EXPECT_FALSE(ui::Click(sheet, IDC_PS_APPLYNOW));  // nothing changed since

  // A change that is reported and then taken back leaves Apply disabled.
  SendMessageW(sheet, PSM_CHANGED, reinterpret_cast<WPARAM>(pages[0].hwnd), 0);
  SendMessageW(sheet, PSM_UNCHANGED, reinterpret_cast<WPARAM>(pages[0].hwnd), 0);
  EXPECT_FALSE(IsWindowEnabled(GetDlgItem(sheet, IDC_PS_APPLYNOW)));

  // Cancel after a successful Apply still makes PropertySheetW return 1.
  ASSERT_TRUE(ui::Click(sheet, IDCANCEL));
  ASSERT_TRUE(ui::WaitUntilGone(sheet));
  Finished();
  EXPECT_EQ(result, 1);  // what Apply stored stays stored
}

TEST_F(SheetTest, HelpGoesToThePageInFrontWhenItHasHelp) {
  // Only page 0 has PSP_HASHELP, and PSH_NOAPPLYNOW leaves the sheet without an Apply button.
  HWND sheet = Start({Record(0, PSP_HASHELP), Record(1)}, PSH_NOAPPLYNOW);
  ASSERT_NE(sheet, nullptr);
  EXPECT_EQ(GetDlgItem(sheet, IDC_PS_APPLYNOW), nullptr);
  ASSERT_TRUE(ui::Click(sheet, IDHELP));
  EXPECT_EQ(pages[0].Count(PSN_HELP), 1u);

  ASSERT_TRUE(ui::ChoosePage(sheet, 1));
  // Page 1 has no help, so the Help click fails and page 1 gets no PSN_HELP.
  EXPECT_FALSE(ui::Click(sheet, IDHELP));
  EXPECT_EQ(pages[1].Count(PSN_HELP), 0u);
}

TEST_F(SheetTest, TabsAndPagesOverTheAutomationSocket) {
  HWND sheet = Start({Record(0), Record(1)});
  ASSERT_NE(sheet, nullptr);
  char handle[32];
  // The handle is written in hexadecimal, the form the socket uses for windows.
  std::snprintf(handle, sizeof handle, "%llx", static_cast<unsigned long long>(reinterpret_cast<ULONG_PTR>(sheet)));
  std::vector<std::vector<std::string>> rows;
  std::string error;
  DWORD self = GetCurrentProcessId();
  // This process must listen before it can answer its own requests.
  ASSERT_TRUE(ui::Listen());
  // "tab" chooses tab 1 of the sheet's tab control; "page" then reports the index and the handle
  // of the page in front.
  ASSERT_TRUE(ui::Request(self, {"tab", handle, std::to_string(IDC_PS_TABCONTROL), "1"}, &rows, &error)) << error;
  ASSERT_TRUE(ui::Request(self, {"page", handle}, &rows, &error)) << error;
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0][0], "1");
  EXPECT_EQ(std::stoull(rows[0][1], nullptr, 16), reinterpret_cast<ULONG_PTR>(pages[1].hwnd));
  // A plain dialog is no sheet.
  EXPECT_FALSE(ui::Request(self, {"page", rows[0][1]}, &rows, &error));
}

TEST_F(SheetTest, IsDrawnWithItsTabsAndOnlyThePageInFront) {
  HWND sheet = Start({Record(0), Record(1)});
  ASSERT_NE(sheet, nullptr);
  // Page 0's check box is ticked before the first picture is taken.
  ASSERT_TRUE(ui::Click(pages[0].hwnd, test::kCheck));
  ui::Picture first, second;
  ASSERT_TRUE(ui::Draw(sheet, &first));
  if (const char* dir = std::getenv("T65_PICTURES")) ui::SavePng(first, std::string(dir) + "/sheet.png");
  // Where the check box of a page lies in the picture.
  RECT box;
  GetWindowRect(GetDlgItem(pages[0].hwnd, test::kCheck), &box);
  POINT corner{box.left, box.top};
  ScreenToClient(sheet, &corner);
  // Compares the two pictures over a rectangle given in the sheet's client coordinates, shifted by
  // each picture's own client origin.
  auto differs = [&](LONG x0, LONG y0, LONG x1, LONG y1) {
    for (LONG y = y0; y < y1; ++y)
      for (LONG x = x0; x < x1; ++x)
        if (first.At(first.client.x + x, first.client.y + y) != second.At(second.client.x + x, second.client.y + y))
          return true;
    return false;
  };
  // Counts pure black pixels in a rectangle, using the same client coordinates as differs.
  auto ink = [&](const ui::Picture& p, LONG x0, LONG y0, LONG x1, LONG y1) {
    int n = 0;
    for (LONG y = y0; y < y1; ++y)
      for (LONG x = x0; x < x1; ++x) n += p.At(p.client.x + x, p.client.y + y) == RGB(0, 0, 0);
    return n;
  };
  RECT tabs;
  GetWindowRect(GetDlgItem(sheet, IDC_PS_TABCONTROL), &tabs);
  POINT tabCorner{tabs.left, tabs.top};
  ScreenToClient(sheet, &tabCorner);
  EXPECT_GT(ink(first, tabCorner.x, tabCorner.y, tabCorner.x + 120, tabCorner.y + 18), 20);  // two tab labels
  EXPECT_GT(ink(first, corner.x, corner.y, corner.x + 14, corner.y + 14), 3);                // the tick of page 0

  // Page 1, with its check box unticked, now lies where page 0 was, and its tab is the chosen one.
  ASSERT_TRUE(ui::ChoosePage(sheet, 1));
  ASSERT_TRUE(ui::Draw(sheet, &second));
  // Page 1, unchecked, now covers page 0; the chosen tab moved.
  EXPECT_TRUE(differs(corner.x, corner.y, corner.x + 14, corner.y + 14));
  EXPECT_FALSE(differs(corner.x + 20, corner.y, corner.x + 60, corner.y + 10));  // the same label
  EXPECT_TRUE(differs(tabCorner.x, tabCorner.y, tabCorner.x + 120, tabCorner.y + 18));
}

TEST(PropertySheet, RefusesWhatItCannotShow) {
  PROPSHEETPAGEW tooSmall{};
  // A dwSize of 8 is smaller than the page record.
  tooSmall.dwSize = 8;
  SetLastError(0);
  EXPECT_EQ(CreatePropertySheetPageW(&tooSmall), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  EXPECT_EQ(CreatePropertySheetPageW(nullptr), nullptr);

  PROPSHEETHEADERW none{};
  none.dwSize = sizeof none;
  // A null header and a header with no pages are both refused with -1 and ERROR_INVALID_PARAMETER.
  for (const PROPSHEETHEADERW* h :
       {static_cast<const PROPSHEETHEADERW*>(nullptr), static_cast<const PROPSHEETHEADERW*>(&none)}) {
    SetLastError(0);
    EXPECT_EQ(PropertySheetW(h), -1);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  }

  // A page whose template cannot be found: no sheet, and the page is freed.
  Page page;
  PROPSHEETPAGEW missing{};
  missing.dwSize = sizeof missing;
  missing.dwFlags = PSP_USECALLBACK;
  // The page handle is made without looking up template 999; the failure appears only when the
  // sheet tries to make the page.
  missing.pszTemplate = MAKEINTRESOURCEW(999);
  missing.pfnDlgProc = PageProc;
  missing.pfnCallback = PageCallback;
  missing.lParam = reinterpret_cast<LPARAM>(&page);
  HPROPSHEETPAGE handle = CreatePropertySheetPageW(&missing);
  ASSERT_NE(handle, nullptr);
  PROPSHEETHEADERW h{};
  h.dwSize = sizeof h;
  h.pszCaption = u"Broken";
  h.nPages = 1;
  h.phpage = &handle;
  EXPECT_EQ(PropertySheetW(&h), -1);
  // The callback still sees creation and release, so the page is freed even though no sheet was
  // shown.
  EXPECT_EQ(page.callbacks, (std::vector<UINT>{PSPCB_ADDREF, PSPCB_CREATE, PSPCB_RELEASE}));
}

TEST(TabControl, CodeSelectsQuietlyAndUsersAreAskedFor) {
  test::Recorder rec;
  LRESULT refuse = FALSE;
  // TCN_SELCHANGING is answered with refuse; TRUE stops the change.
  rec.handler = [&](HWND h, UINT msg, WPARAM, LPARAM lParam) -> INT_PTR {
    if (msg == WM_NOTIFY && reinterpret_cast<NMHDR*>(lParam)->code == TCN_SELCHANGING) {
      SetWindowLongPtrW(h, DWLP_MSGRESULT, refuse);
      return TRUE;
    }
    return FALSE;
  };
  t65::DialogDescription d = PageTemplate(u"Tabs");
  d.style = WS_POPUP | WS_CAPTION | DS_SETFONT;
  test::Template t(d);
  HWND dlg =
      CreateDialogIndirectParamW(nullptr, t.get(), nullptr, test::Recorder::Proc, reinterpret_cast<LPARAM>(&rec));
  ASSERT_NE(dlg, nullptr);
  ShowWindow(dlg, SW_SHOW);
  // The tab control is a child of the dialog with id 300, so its notifications reach the recorder
  // and ChooseTab finds it by that id.
  HWND tab = CreateWindowExW(0, WC_TABCONTROLW, u"", WS_CHILD | WS_VISIBLE, 0, 0, 100, 20, dlg,
                             reinterpret_cast<HMENU>(UINT_PTR{300}), nullptr, nullptr);
  ASSERT_NE(tab, nullptr);
  // An empty tab control has no selection.
  EXPECT_EQ(SendMessageW(tab, TCM_GETCURSEL, 0, 0), -1);
  for (const char16_t* text : {u"B", u"A"}) {
    TCITEMW item{};
    item.mask = TCIF_TEXT | TCIF_PARAM;
    item.pszText = const_cast<LPWSTR>(text);
    // Each tab's lParam holds its first character, so the tabs can be told apart after reordering.
    item.lParam = text[0];
    SendMessageW(tab, TCM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));  // "A" goes in front
  }
  EXPECT_EQ(SendMessageW(tab, TCM_GETITEMCOUNT, 0, 0), 2);
  // The first insertion selected "B" at index 0; inserting "A" before it moved "B", still
  // selected, to index 1.
  EXPECT_EQ(SendMessageW(tab, TCM_GETCURSEL, 0, 0), 1);  // the first tab stays selected
  TCITEMW item{};
  item.mask = TCIF_PARAM;
  ASSERT_TRUE(SendMessageW(tab, TCM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item)));
  EXPECT_EQ(item.lParam, u'A');
  // An index past the two tabs fails with -1. A valid one returns the previous selection, 1, and
  // selecting from code sends no notification.
  EXPECT_EQ(SendMessageW(tab, TCM_SETCURSEL, 5, 0), -1);
  EXPECT_EQ(SendMessageW(tab, TCM_SETCURSEL, 0, 0), 1);
  EXPECT_TRUE(rec.Of(WM_NOTIFY).empty());

  refuse = TRUE;
  // ChooseTab acts as a user, so the dialog gets TCN_SELCHANGING; answered with TRUE, the
  // selection stays at 0.
  EXPECT_FALSE(ui::ChooseTab(dlg, 300, 1));
  EXPECT_EQ(SendMessageW(tab, TCM_GETCURSEL, 0, 0), 0);
  refuse = FALSE;
  EXPECT_TRUE(ui::ChooseTab(dlg, 300, 1));
  EXPECT_EQ(SendMessageW(tab, TCM_GETCURSEL, 0, 0), 1);
  std::vector<int> codes;
  for (const test::Event& e : rec.Of(WM_NOTIFY)) codes.push_back(e.code);
  // The refused attempt produced only TCN_SELCHANGING; the allowed one sent TCN_SELCHANGING and
  // then TCN_SELCHANGE.
  EXPECT_EQ(codes, (std::vector<int>{int(TCN_SELCHANGING), int(TCN_SELCHANGING), int(TCN_SELCHANGE)}));
  EXPECT_FALSE(ui::ChooseTab(dlg, 300, 1));  // already there
  DestroyWindow(dlg);
}

}  // namespace
