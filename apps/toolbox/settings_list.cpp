// The settings editor's list and its in-place edit.
#include "apps/toolbox/settings_list.h"

#include "apps/toolbox/settings_editor_ids.h"
#include "apps/toolbox/settings_text.h"

namespace {

constexpr int kSpinWidth = 16;

}  // namespace

BEGIN_MESSAGE_MAP(CSettingsList, CListCtrl)
ON_EN_CHANGE(IDC_INPLACE_EDIT, OnEditChange)
ON_EN_KILLFOCUS(IDC_INPLACE_EDIT, OnEditKillFocus)
ON_WM_VSCROLL()
ON_WM_MOUSEWHEEL()
END_MESSAGE_MAP()

bool CSettingsList::BeginEdit(int item, int minimum, int maximum) {
  EndEdit();
  EnsureVisible(item, FALSE);
  RECT cell;
  if (!GetSubItemRect(item, kCurrentColumn, LVIR_LABEL, cell)) return false;
  const CString text = GetItemText(item, kCurrentColumn);
  RECT editRect = cell, spinRect = cell;
  editRect.right -= kSpinWidth;
  spinRect.left = editRect.right;
  // The item is known before the edit's first change is told.
  m_nEditItem = item;
  if (!m_edit.Create(WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL, editRect, this, IDC_INPLACE_EDIT) ||
      !m_spin.Create(WS_VISIBLE | UDS_SETBUDDYINT | UDS_NOTHOUSANDS | UDS_ARROWKEYS, spinRect, this,
                     IDC_INPLACE_SPIN)) {
    m_nEditItem = -1;
    m_edit.DestroyWindow();
    return false;
  }
  m_edit.SetFont(GetFont(), FALSE);
  m_spin.SetBuddy(&m_edit);
  m_spin.SetRange32(minimum, maximum);
  int value = 0;
  if (ParseDecimal(text, value)) m_spin.SetPos32(value);
  m_edit.SetWindowText(text);
  m_edit.SetFocus();
  m_edit.SetSel(0, -1);
  return true;
}

void CSettingsList::EndEdit() {
  const int item = m_nEditItem;
  if (item < 0) return;
  // Closed first: destroying the edit tells of its lost focus once more.
  m_nEditItem = -1;
  CString text;
  m_edit.GetWindowText(text);
  m_spin.DestroyWindow();
  m_edit.DestroyWindow();
  if (m_onEditEnd) m_onEditEnd(item, text);
}

void CSettingsList::OnEditChange() {
  if (m_nEditItem < 0 || !m_onEditChange) return;
  CString text;
  m_edit.GetWindowText(text);
  m_onEditChange(m_nEditItem, text);
}

void CSettingsList::OnEditKillFocus() { EndEdit(); }

void CSettingsList::OnVScroll(UINT, UINT, CScrollBar* pScrollBar) {
  // The up-down tells its parent its position this way too: no scrolling.
  if (pScrollBar) return;
  EndEdit();
  Default();
}

BOOL CSettingsList::OnMouseWheel(UINT, short, CPoint) {
  EndEdit();
  return static_cast<BOOL>(Default());
}
