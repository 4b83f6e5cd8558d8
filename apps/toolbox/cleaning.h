// Cleaning: the check at the start of every job, the prompt that reminds the
// user to clean the printer, and the cleaning routine that sends the clean
// command.
#pragma once
#include "apps/common/localize.h"
#include "apps/toolbox/toolbox_printer.h"
#include "win/afxwin.h"

// "CleanRemind": when the prompt comes back after a reminder.
enum CleanReminder { kRemindNever = 0, kRemindIn10 = 1, kRemindIn50 = 2, kRemindIn100 = 3, kRemindNow = 4 };

// Cards the printer counted since the mark `markValue` ("CleanCount" or
// "RemindCount"); a mark of "0" takes the counter now and answers 0, as
// does a counter that cannot be read.
DWORD CardsSinceMark(CToolboxPrinter& printer, LPCWSTR markValue);
// Whether enough cards went through since the last cleaning and since the
// last reminder for the prompt to show.
bool CleanPromptDue(CToolboxPrinter& printer);

// The prompt, when it is due; IDOK or IDCANCEL when it was shown, 0 when
// not, kPrinterUnreachable when the cleaning it started could not be sent.
INT_PTR RunCleanPrompt(CToolboxPrinter& printer, CLocalize& texts);
INT_PTR RunCleaning(CToolboxPrinter& printer, CLocalize& texts);

class CCleanPromptDlg : public CDialog {
 public:
  CCleanPromptDlg(CToolboxPrinter& printer, CLocalize& texts, CWnd* parent = nullptr);

 protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  void OnOK() override;
  afx_msg void OnCleanNow();
  afx_msg void OnRemindMe();

  CToolboxPrinter& m_printer;
  CLocalize& m_texts;
  CComboBox m_choices;

  DECLARE_MESSAGE_MAP()
};

class CCleanDlg : public CDialog {
 public:
  CCleanDlg(CToolboxPrinter& printer, CLocalize& texts, CWnd* parent = nullptr);

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;
  void KeepReminderChoice();

  CToolboxPrinter& m_printer;
  CLocalize& m_texts;
};
