// The message that a function could not read or reach its printer.
#pragma once
#include "apps/common/localize.h"
#include "win/afxwin.h"

class CToolboxErrorDlg : public CDialog {
 public:
  CToolboxErrorDlg(CLocalize& texts, UINT message, CWnd* parent = nullptr);

 protected:
  BOOL OnInitDialog() override;

  CLocalize& m_texts;
  UINT m_message;
};
