// A framework dialog shown modally in this process and used from another
// thread as a user would: data exchange, message-map handlers, OK, Cancel,
// the close box and a timer that ends it.
#include <gtest/gtest.h>

#include <thread>

#include "cleaning_dialog.h"
#include "t65/automation.h"

namespace {

namespace ui = t65::automation;

// Runs `user` against the dialog once it shows, while DoModal runs here.
INT_PTR Show(test::CCleaningDlg& dlg, std::function<void(HWND)> user) {
  std::thread t([&] {
    HWND h = ui::WaitForWindow(u"Cleaning for " + dlg.m_printer.str());
    ASSERT_NE(h, nullptr);
    user(h);
  });
  INT_PTR r = dlg.DoModal();
  t.join();
  return r;
}

TEST(CDialog, HandlersRunFromTheMessageMapAndOkKeepsTheControls) {
  test::CCleaningDlg dlg(u"Card Printer");
  INT_PTR r = Show(dlg, [](HWND h) {
    EXPECT_EQ(ui::Text(h, test::kName), u"Card Printer");  // DDX_Text at start
    EXPECT_TRUE(ui::Click(h, test::kCount));
    EXPECT_TRUE(ui::Click(h, test::kCount));
    EXPECT_EQ(ui::Text(h, test::kCountText), u"Clicks: 2");
    EXPECT_TRUE(ui::Type(h, test::kName, std::u16string(40, u'x')));
    EXPECT_TRUE(ui::Click(h, test::kRemind));
    EXPECT_TRUE(ui::Choose(h, test::kMode, u"Thorough"));
    // The up-down asks first; the handler refuses steps past 3.
    EXPECT_TRUE(ui::Spin(h, test::kSpin, 5));
    EXPECT_EQ(ui::Text(h, test::kName), std::u16string(32, u'x'));  // LimitText(32)
    EXPECT_TRUE(ui::Click(h, IDOK));
  });
  EXPECT_EQ(r, IDOK);
  EXPECT_EQ(dlg.m_clicks, 2);
  EXPECT_EQ(dlg.m_spinDeltas, 5);
  EXPECT_TRUE(dlg.m_remind);
  EXPECT_TRUE(dlg.m_mode == u"Thorough");
  EXPECT_EQ(dlg.m_spinPos, 3);
  EXPECT_TRUE(dlg.m_name == CString(std::u16string(32, u'x')));
  EXPECT_EQ(dlg.m_hWnd, nullptr);  // detached when the window went
}

TEST(CDialog, CancelAndTheCloseBoxLeaveTheMembersAlone) {
  for (bool closeBox : {false, true}) {
    test::CCleaningDlg dlg(u"Card Printer");
    INT_PTR r = Show(dlg, [&](HWND h) {
      EXPECT_TRUE(ui::Type(h, test::kName, u"changed"));
      EXPECT_TRUE(closeBox ? ui::Close(h) : ui::Click(h, IDCANCEL));
    });
    EXPECT_EQ(r, IDCANCEL) << closeBox;
    EXPECT_TRUE(dlg.m_name == u"Card Printer") << closeBox;
  }
}

TEST(CDialog, TimerHandlerEndsTheDialog) {
  test::CCleaningDlg dlg(u"Timed");
  dlg.m_timerToStart = 20;
  EXPECT_EQ(dlg.DoModal(), IDRETRY);
  EXPECT_EQ(dlg.m_timerTicks, 2);
}

TEST(CWnd, TemporaryObjectsFollowTheirWindows) {
  HWND a = CreateWindowExW(0, WC_STATICW, u"a", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  HWND b = CreateWindowExW(0, WC_STATICW, u"b", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  CWnd* wa = CWnd::FromHandle(a);
  ASSERT_NE(wa, nullptr);
  EXPECT_EQ(CWnd::FromHandle(a), wa);
  EXPECT_EQ(CWnd::FromHandlePermanent(a), nullptr);
  DestroyWindow(a);
  CWnd* wb = CWnd::FromHandle(b);  // drops the object of the window that went
  ASSERT_NE(wb, nullptr);
  CString text;
  wb->GetWindowText(text);
  EXPECT_TRUE(text == u"b");
  CEdit attached;
  EXPECT_TRUE(attached.Attach(b));
  EXPECT_EQ(CWnd::FromHandle(b), &attached);
  EXPECT_EQ(attached.Detach(), b);
  DestroyWindow(b);
}

TEST(CDialog, MissingTemplateGivesMinusOne) {
  struct Missing : CDialog {
    Missing() : CDialog(999) {}
  } dlg;
  EXPECT_EQ(dlg.DoModal(), -1);
  EXPECT_EQ(dlg.m_hWnd, nullptr);
}

}  // namespace
