// The settings editor's list: a report list that edits one "Current" cell at
// a time in place, with an edit box and an up-down over the cell. The edit
// ends when it loses the focus, when the list scrolls and when the wheel
// turns; its owner hears of every change of the text and of the end.
#pragma once
#include <functional>

#include "win/afxcmn.h"

class CSettingsList : public CListCtrl {
 public:
  static constexpr int kCurrentColumn = 2;

  // The edit's text changed, or the edit ended with this text.
  std::function<void(int item, const CString& text)> m_onEditChange;
  std::function<void(int item, const CString& text)> m_onEditEnd;

  // Opens the edit over the "Current" cell of `item`, the up-down within
  // minimum..maximum; an edit already open ends first.
  bool BeginEdit(int item, int minimum, int maximum);
  // Ends an open edit: the edit goes and its owner judges the text.
  void EndEdit();
  int EditItem() const { return m_nEditItem; }

 protected:
  afx_msg void OnEditChange();
  afx_msg void OnEditKillFocus();
  afx_msg void OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
  afx_msg BOOL OnMouseWheel(UINT nFlags, short zDelta, CPoint pt);

  CEdit m_edit;
  CSpinButtonCtrl m_spin;
  int m_nEditItem = -1;

  DECLARE_MESSAGE_MAP()
};
