// The dialog that asks for the printer's password.
#pragma once
#include "apps/common/localize.h"
#include "win/afxwin.h"

constexpr int kPasswordChars = 32;

class CPasswordDlg : public CDialog {
 public:
  CPasswordDlg(CLocalize& texts, LPCWSTR title, CWnd* pParent = nullptr);
  ~CPasswordDlg() override;

  CString m_strPassword;
  CString m_strTitle;

 protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  afx_msg void OnTimer(UINT_PTR nIDEvent);

  CLocalize& m_texts;

  DECLARE_MESSAGE_MAP()
};

// Overwrites the characters of a text that held a secret.
void WipeText(CString& text);
