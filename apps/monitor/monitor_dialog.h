// The status monitor's poll of the queue and the printer's error, and the
// window that shows an error while a job of this machine prints.
#pragma once
#include "apps/common/localize.h"
#include "apps/common/printer_access.h"
#include "apps/monitor/print_job.h"
#include "apps/monitor/status_string.h"
#include "win/afxwin.h"

class CVltoMonDlg : public CDialog {
 public:
  CVltoMonDlg(CPrinter* pPrinter, CLocalize& texts, CWnd* pParent = nullptr);

  // One look at the queue and the printer: 0 once no job of this machine is
  // left, else 1.
  virtual int PollOnce();
  // A printer-data value as text; false (and an empty text) when unreadable.
  virtual bool ReadPrinterText(LPCWSTR valueName, CString& text);
  virtual void HandlePasswordRequest(CStatusString& status);
  // Shows the error's window; its result, or 2 when the text is no code.
  virtual INT_PTR ShowError(const CStatusString& status);

 protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  void OnCancel() override;
  afx_msg void OnTimer(UINT_PTR nIDEvent);
  afx_msg void OnHelp();
  afx_msg void OnPaint();

  CString m_strDescription;
  CString m_strAction;
  CString m_strTitle;
  CString m_strDeviceError;
  HICON m_hIcon;
  CFont m_fontTitle;
  CString m_strShown;  // the error on screen, or seen last; empty: none
  CPrinter* m_pPrinter;
  CString m_strHelpMap;
  CPrintJob m_jobs;
  CLocalize& m_texts;

  DECLARE_MESSAGE_MAP()
};
