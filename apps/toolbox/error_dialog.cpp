// The toolbox's error dialog: one message of the program's string table.
#include "apps/toolbox/error_dialog.h"

#include "apps/common/util_app.h"
#include "apps/toolbox/resource.h"

CToolboxErrorDlg::CToolboxErrorDlg(CLocalize& texts, UINT message, CWnd* parent)
    : CDialog(IDD_TOOLBOX_ERROR, parent), m_texts(texts), m_message(message) {}

BOOL CToolboxErrorDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  m_texts.LocalizeDialog(m_hWnd, IDD_TOOLBOX_ERROR);
  SetDlgItemText(IDC_ERROR_MESSAGE, m_texts.GetText(m_message));
  BringToForeground(m_hWnd);
  return TRUE;
}
