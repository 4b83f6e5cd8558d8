// The printer password dialog: a masked entry of at most 32 characters that
// flashes until it is noticed.
#include "apps/monitor/password_dialog.h"

#include "apps/common/util_app.h"
#include "apps/monitor/resource.h"

namespace {
constexpr UINT_PTR kFlashTimer = 1;
constexpr UINT kFlashMilliseconds = 1000;
}  // namespace

BEGIN_MESSAGE_MAP(CPasswordDlg, CDialog)
ON_WM_TIMER()
END_MESSAGE_MAP()

void WipeText(CString& text) {
  // Each character is overwritten in place before Empty is called, so the buffer being released no
  // longer holds the characters that were typed.
  for (int i = 0; i < text.GetLength(); ++i) text.SetAt(i, u'\0');
  text.Empty();
}

CPasswordDlg::CPasswordDlg(CLocalize& texts, LPCWSTR title, CWnd* pParent)
    : CDialog(IDD_PASSWORD, pParent), m_strTitle(title), m_texts(texts) {}

// The destructor wipes the entered password, so a caller must copy m_strPassword out before the
// dialog object goes out of scope.
CPasswordDlg::~CPasswordDlg() { WipeText(m_strPassword); }

void CPasswordDlg::DoDataExchange(CDataExchange* pDX) { DDX_Text(pDX, IDC_PASSWORD, m_strPassword); }

BOOL CPasswordDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  m_texts.LocalizeDialog(m_hWnd, IDD_PASSWORD);
  if (!m_strTitle.IsEmpty()) SetWindowText(m_strTitle);
  // EM_LIMITTEXT caps the edit control at kPasswordChars characters, which is 32.
  SendDlgItemMessageW(m_hWnd, IDC_PASSWORD, EM_LIMITTEXT, kPasswordChars, 0);
  SetTimer(kFlashTimer, kFlashMilliseconds);
  BringToForeground(m_hWnd);
  return TRUE;
}

void CPasswordDlg::OnTimer(UINT_PTR) {
  // The caption flashes once a second, but only while some other window is active; the timer
  // itself keeps running after the dialog becomes active.
  if (::GetActiveWindow() != m_hWnd) FlashWindow(TRUE);
}
