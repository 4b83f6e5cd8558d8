// A framework dialog that paints through CPaintDC with its own brush and a
// bold font made from the dialog font, and owner-draws a button.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "t65/automation.h"
#include "win/afxwin.h"

namespace {

namespace ui = t65::automation;

// A modal dialog made from template 101 whose init, paint, owner-draw and OK handlers record what
// they built, drew and read back from the screen, so the test thread can check it all after
// DoModal returns.
class CRibbonDlg : public CDialog {
 public:
  CRibbonDlg() : CDialog(101) {}
  // Atomic because the helper thread polls these while the dialog's thread writes them; the plain
  // fields below are read only after the helper thread is joined.
  std::atomic<int> m_paints{0};
  std::atomic<int> m_drawnItem{0};
  COLORREF m_corner = 0, m_button = 0;
  LOGFONTW m_boldFace{}, m_dialogFace{};

 protected:
  BOOL OnInitDialog() override {
    CDialog::OnInitDialog();
    // The bold font starts as a copy of the dialog font's description, so it keeps the dialog's
    // face name, which the test compares.
    GetFont()->GetLogFont(&m_dialogFace);
    LOGFONTW lf = m_dialogFace;
    lf.lfHeight = 20;
    lf.lfWeight = FW_BOLD;
    m_bold.CreateFontIndirect(&lf);
    // Reading the description back from the created font checks what was actually made, not what
    // was requested.
    m_bold.GetLogFont(&m_boldFace);
    return TRUE;
  }
  afx_msg void OnPaint() {
    CPaintDC dc(this);
    CBrush red(RGB(255, 0, 0));
    RECT corner{0, 0, 10, 10};
    dc.FillRect(&corner, &red);
    // The previous font is put back before the paint DC is destroyed, so m_bold is never left
    // selected into it.
    CFont* old = dc.SelectObject(&m_bold);
    dc.SetBkMode(TRANSPARENT);
    dc.TextOut(20, 0, CString(u"Ribbon low"));
    dc.SelectObject(old);
    ++m_paints;
  }
  afx_msg void OnDrawItem(int nIDCtl, LPDRAWITEMSTRUCT dis) {
    m_drawnItem = nIDCtl;
    // The whole item rectangle is filled, so any pixel inside the button reads blue.
    CDC::FromHandle(dis->hDC)->FillSolidRect(&dis->rcItem, RGB(0, 0, 255));
  }
  void OnOK() override {
    // Pixels are sampled here, while the dialog is still shown, before CDialog::OnOK ends it.
    HDC dc = ::GetDC(m_hWnd);
    m_corner = ::GetPixel(dc, 5, 5);
    RECT r;
    GetDlgItem(1101)->GetWindowRect(&r);
    // GetWindowRect gives screen coordinates; converting them to dialog client coordinates makes
    // (left+2, top+2) land inside the button on the dialog's DC.
    ScreenToClient(&r);
    m_button = ::GetPixel(dc, r.left + 2, r.top + 2);
    ::ReleaseDC(m_hWnd, dc);
    CDialog::OnOK();
  }
  CFont m_bold;
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CRibbonDlg, CDialog)
ON_WM_PAINT()
ON_WM_DRAWITEM()
END_MESSAGE_MAP()

TEST(CPaintDC, DialogPaintsWithItsBrushAndBoldFontAndDrawsItsButton) {
  CRibbonDlg dlg;
  std::thread user([&] {
    HWND h = ui::WaitForWindow(u"Ribbon low");
    ASSERT_NE(h, nullptr);
    // The dialog and its button paint from the queue, in their own time.
    for (auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
         (dlg.m_paints == 0 || dlg.m_drawnItem == 0) && std::chrono::steady_clock::now() < end;)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // The click runs OnOK, which samples the pixels; DoModal on the main thread blocks until then.
    EXPECT_TRUE(ui::Click(h, IDOK));
  });
  EXPECT_EQ(dlg.DoModal(), IDOK);
  user.join();
  EXPECT_GE(dlg.m_paints, 1);
  EXPECT_EQ(dlg.m_corner, RGB(255, 0, 0));
  EXPECT_EQ(dlg.m_drawnItem, 1101);
  EXPECT_EQ(dlg.m_button, RGB(0, 0, 255));
  EXPECT_EQ(dlg.m_boldFace.lfHeight, 20);
  EXPECT_EQ(dlg.m_boldFace.lfWeight, FW_BOLD);
  EXPECT_EQ(std::u16string(dlg.m_boldFace.lfFaceName), std::u16string(dlg.m_dialogFace.lfFaceName));
  // A nonzero height shows the dialog font had a real size to copy from.
  EXPECT_NE(dlg.m_dialogFace.lfHeight, 0);
}

}  // namespace
