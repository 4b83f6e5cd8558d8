// The toolbox's printer settings editor: the printer's own settings beside
// their factory defaults, edited in place within their ranges, the defaults
// restored on request, and the changes written back to the printer.
#pragma once
#include <vector>

#include "apps/common/localize.h"
#include "apps/common/printer_access.h"
#include "apps/toolbox/settings_list.h"
#include "apps/toolbox/settings_text.h"
#include "win/afxcmn.h"

class CSettingsEditorDlg : public CDialog {
 public:
  CSettingsEditorDlg(CPrinter* printer, CLocalize& texts, CWnd* parent = nullptr);

  // Fills the list from the printer's current and default settings.
  bool LoadSettings(CListCtrl& list);
  // Writes the rows whose "Current" cell changed back to the printer.
  bool SaveSettings(CListCtrl& list);

 protected:
  BOOL OnInitDialog() override;
  afx_msg void OnMeasureItem(int nIDCtl, LPMEASUREITEMSTRUCT lpMeasureItemStruct);
  afx_msg void OnDrawItem(int nIDCtl, LPDRAWITEMSTRUCT lpDrawItemStruct);
  afx_msg void OnClickList(NMHDR* pNMHDR, LRESULT* pResult);
  afx_msg void OnApply();
  afx_msg void OnRestoreDefaults();
  afx_msg void OnHelp();

  // The in-place edit's text as it is typed, and when the edit ends.
  void OnEditChange(int item, const CString& text);
  void OnEditEnd(int item, const CString& text);
  // The item's row, or null.
  const SettingRow* RowOf(CListCtrl& list, int item);
  // The shown name of a setting: its localized text, else its own name.
  CString DisplayName(const CString& name);
  // A decimal integer that differs from the item's "Current" cell.
  bool DiffersFromCell(int item, const CString& text, int& value);
  void EnableApply();

  CPrinter* m_pPrinter;
  CLocalize& m_texts;
  HICON m_hIcon;
  CSettingsList m_list;
  std::vector<SettingRow> m_rows;

  DECLARE_MESSAGE_MAP()
};
