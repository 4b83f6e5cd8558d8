// Controls made at run time and subclassed: their messages pass through the
// object's message map before the control's own procedure, Default() runs
// that procedure at once, and the object and the window may end in either
// order.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "win/afxcmn.h"

namespace {

std::vector<std::string> g_log;

// A plain parent window that notes what its controls tell it.
LRESULT CALLBACK ParentProc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_COMMAND && HIWORD(wParam) == EN_KILLFOCUS) g_log.push_back("EN_KILLFOCUS");
  if (msg == WM_MOUSEWHEEL) g_log.push_back("parent wheel");
  return DefWindowProcW(h, msg, wParam, lParam);
}

class CNotingEdit : public CEdit {
 public:
  bool* gone = nullptr;

 protected:
  afx_msg void OnKillFocus(CWnd* pNewWnd) {
    g_log.push_back("handler");
    CEdit::OnKillFocus(pNewWnd);
    g_log.push_back("after default");
  }
  afx_msg BOOL OnMouseWheel(UINT, short zDelta, CPoint) {
    g_log.push_back("wheel " + std::to_string(zDelta));
    return TRUE;
  }
  void PostNcDestroy() override {
    if (gone) *gone = true;
  }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CNotingEdit, CEdit)
ON_WM_KILLFOCUS()
ON_WM_MOUSEWHEEL()
END_MESSAGE_MAP()

class Subclassing : public testing::Test {
 protected:
  void SetUp() override {
    static const ATOM registered = [] {
      WNDCLASSW wc{};
      wc.lpfnWndProc = ParentProc;
      wc.lpszClassName = u"SubclassTestParent";
      return RegisterClassW(&wc);
    }();
    ASSERT_NE(registered, 0);
    HWND h = CreateWindowExW(0, u"SubclassTestParent", u"parent", WS_OVERLAPPED | WS_VISIBLE, 0, 0, 300, 200, nullptr,
                             nullptr, nullptr, nullptr);
    ASSERT_TRUE(parent.Attach(h));
    g_log.clear();
  }
  void TearDown() override {
    HWND h = parent.Detach();
    if (h) DestroyWindow(h);
  }
  CWnd parent;
  const RECT cell{10, 10, 110, 30};
};

TEST_F(Subclassing, TheMapSeesTheMessageFirstAndDefaultRunsTheControlAtOnce) {
  CNotingEdit edit;
  ASSERT_TRUE(edit.Create(WS_VISIBLE | WS_BORDER, cell, &parent, 7));
  EXPECT_EQ(GetDlgCtrlID(edit), 7);
  EXPECT_EQ(GetParent(edit), parent.m_hWnd);
  EXPECT_EQ(CWnd::FromHandlePermanent(edit), &edit);

  edit.SetFocus();
  parent.SetFocus();
  EXPECT_EQ(g_log, (std::vector<std::string>{"handler", "EN_KILLFOCUS", "after default"}));

  // Handled by the map: it goes no further. Without the map it reaches the
  // parent, as an edit's wheel does.
  g_log.clear();
  edit.SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-WHEEL_DELTA)), 0);
  const HWND before = edit.m_hWnd;
  HWND h = edit.UnsubclassWindow();
  EXPECT_EQ(h, before);
  EXPECT_EQ(edit.m_hWnd, nullptr);
  EXPECT_EQ(CWnd::FromHandlePermanent(h), nullptr);
  SendMessageW(h, WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA), 0);
  EXPECT_EQ(g_log, (std::vector<std::string>{"wheel -120", "parent wheel"}));
}

TEST_F(Subclassing, SpinCreatedAtRunTimeWritesItsBuddy) {
  CEdit edit;
  CSpinButtonCtrl spin;
  ASSERT_TRUE(edit.Create(WS_VISIBLE, cell, &parent, 7));
  ASSERT_TRUE(spin.Create(WS_VISIBLE | UDS_SETBUDDYINT, RECT{110, 10, 126, 30}, &parent, 8));
  spin.SetBuddy(&edit);
  spin.SetRange32(-5, 5);
  spin.SetPos32(9);  // within the range
  CString text;
  edit.GetWindowText(text);
  EXPECT_TRUE(text == u"5");
  int lower = 0, upper = 0;
  spin.GetRange32(lower, upper);
  EXPECT_EQ(lower, -5);
  EXPECT_EQ(upper, 5);
}

TEST_F(Subclassing, TheObjectAndTheWindowEndInEitherOrder) {
  // The window goes first: the object hears of it and is detached.
  bool gone = false;
  CNotingEdit first;
  first.gone = &gone;
  ASSERT_TRUE(first.Create(WS_VISIBLE, cell, &parent, 7));
  HWND firstWindow = first.m_hWnd;
  DestroyWindow(firstWindow);
  EXPECT_TRUE(gone);
  EXPECT_EQ(first.m_hWnd, nullptr);
  EXPECT_EQ(CWnd::FromHandlePermanent(firstWindow), nullptr);

  // The object goes first: the window keeps working with its own procedure.
  HWND left;
  {
    CNotingEdit second;
    ASSERT_TRUE(second.Create(WS_VISIBLE, cell, &parent, 8));
    left = second.m_hWnd;
  }
  ASSERT_TRUE(IsWindow(left));
  EXPECT_NE(GetWindowLongPtrW(left, GWLP_WNDPROC), reinterpret_cast<LONG_PTR>(&AfxWndProc));
  SetWindowTextW(left, u"still an edit");
  WCHAR text[32];
  GetWindowTextW(left, text, 32);
  EXPECT_EQ(std::u16string(text), u"still an edit");
  g_log.clear();
  SetFocus(left);
  SetFocus(parent);
  EXPECT_EQ(g_log, (std::vector<std::string>{"EN_KILLFOCUS"}));
}

}  // namespace
