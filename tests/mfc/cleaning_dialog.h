// A dialog on the framework with a message map of every kind the companion
// programs use; shared by the test program and the in-process tests.
#pragma once
#include "win/afxcmn.h"

namespace test {

enum { kIdd = 100, kName = 1001, kCount = 1002, kCountText = 1003, kRemind = 1004, kMode = 1005, kSpin = 1006 };

class CCleaningDlg : public CDialog {
 public:
  explicit CCleaningDlg(const CString& printer) : CDialog(kIdd), m_printer(printer) {}

  CString m_printer;
  CString m_name;  // the edit's text, kept on OK
  CString m_mode;
  int m_clicks = 0;
  int m_timerTicks = 0;
  int m_spinDeltas = 0;
  int m_spinPos = 0;
  BOOL m_remind = FALSE;
  UINT_PTR m_timerToStart = 0;  // nonzero: a timer of that many ms ends the dialog after two ticks

 protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  void OnOK() override;
  afx_msg void OnCount();
  afx_msg void OnTimer(UINT_PTR nIDEvent);
  afx_msg void OnSpinDelta(NMHDR* pNMHDR, LRESULT* pResult);

  CEdit m_edit;
  CComboBox m_combo;
  CButton m_check;
  CSpinButtonCtrl m_spin;

  DECLARE_MESSAGE_MAP()
};

}  // namespace test
