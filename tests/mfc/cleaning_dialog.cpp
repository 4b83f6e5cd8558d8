/*
 * Implements the cleaning dialog. The message map sends count clicks, timer ticks and up-down
 * changes to their handlers. OnInitDialog loads the name before base data exchange, titles the
 * dialog and fills the controls. OnOK copies control states into members before the base OnOK.
 */
#include "cleaning_dialog.h"

namespace test {

BEGIN_MESSAGE_MAP(CCleaningDlg, CDialog)
ON_BN_CLICKED(kCount, OnCount)
ON_WM_TIMER()
ON_NOTIFY(UDN_DELTAPOS, kSpin, OnSpinDelta)
END_MESSAGE_MAP()

void CCleaningDlg::DoDataExchange(CDataExchange* pDX) {
  DDX_Control(pDX, kName, m_edit);
  DDX_Control(pDX, kMode, m_combo);
  DDX_Control(pDX, kRemind, m_check);
  DDX_Control(pDX, kSpin, m_spin);
  DDX_Text(pDX, kName, m_name);
}

BOOL CCleaningDlg::OnInitDialog() {
  // Set before the base OnInitDialog, whose data exchange puts m_name into the edit.
  m_name = m_printer;
  CDialog::OnInitDialog();
  CString title;
  title.LoadString(1);
  CString caption;
  caption.Format(title, m_printer.GetString());
  SetWindowText(caption);
  m_edit.LimitText(32);
  for (LPCWSTR mode : {u"Quick", u"Thorough"}) m_combo.AddString(mode);
  m_combo.SetCurSel(0);
  m_spin.SetRange32(0, 10);
  // Timer id 1 is the only id that OnTimer handles.
  if (m_timerToStart) SetTimer(1, static_cast<UINT>(m_timerToStart), nullptr);
  return TRUE;
}

void CCleaningDlg::OnOK() {
  m_remind = m_check.GetCheck() == BST_CHECKED;
  m_spinPos = m_spin.GetPos32();
  m_combo.GetLBText(m_combo.GetCurSel(), m_mode);
  CDialog::OnOK();  // takes the edit's text into m_name
}

void CCleaningDlg::OnCount() {
  CString text;
  CString format;
  format.LoadString(2);
  text.Format(format, ++m_clicks);
  SetDlgItemText(kCountText, text);
}

void CCleaningDlg::OnTimer(UINT_PTR nIDEvent) {
  if (nIDEvent != 1) return;
  // The second tick ends the dialog with IDRETRY.
  if (++m_timerTicks == 2) {
    KillTimer(1);
    EndDialog(IDRETRY);
  }
}

void CCleaningDlg::OnSpinDelta(NMHDR* pNMHDR, LRESULT* pResult) {
  auto* ud = reinterpret_cast<NMUPDOWN*>(pNMHDR);
  ++m_spinDeltas;
  // Refuses going past 3.
  *pResult = ud->iPos + ud->iDelta > 3;
}

}  // namespace test
