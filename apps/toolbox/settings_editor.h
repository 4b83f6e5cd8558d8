// The printer settings editor: the printer's own settings listed with their
// defaults, edited in place and written back.
#pragma once
#include "apps/common/localize.h"
#include "apps/common/printer_access.h"
#include "win/afxwin.h"

class CSettingsEditorDlg : public CDialog {
 public:
  CSettingsEditorDlg(CPrinter* printer, CLocalize& texts, CWnd* parent = nullptr);

  // Not yet built: answers as a printer whose settings cannot be read.
  INT_PTR DoModal() override;

 protected:
  CPrinter* m_printer;
  CLocalize& m_texts;
};
