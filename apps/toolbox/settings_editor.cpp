// The printer settings editor: loading the printer's settings into the list,
// drawing it, editing in place, restoring the defaults and applying.
#include "apps/toolbox/settings_editor.h"

#include <iterator>

#include "apps/common/help.h"
#include "apps/common/util_app.h"
#include "apps/toolbox/resource.h"
#include "apps/toolbox/settings_editor_ids.h"

namespace {

constexpr LPCWSTR kCurrentSettings = u"CurrentSettings";
constexpr LPCWSTR kDefaultSettings = u"DefaultSettings";
constexpr LPCWSTR kInitializeSettings = u"InitializeSettings/";
constexpr LPCWSTR kNotAvailable = u"N/A";
constexpr LPCWSTR kHelpMap = u"62";
// The result that makes the toolbox show the settings-read error.
constexpr int kUnreadable = 3;
// Item height of the owner-drawn settings list, in pixels.
constexpr UINT kRowHeight = 16;
// Text colour of a current value that differs from its default.
constexpr COLORREF kChanged = RGB(255, 0, 0);

// kCurrentColumn takes the list's own constant, so the dialog and the in-place editor address the
// same column.
enum Column { kNameColumn, kDefaultColumn, kCurrentColumn = CSettingsList::kCurrentColumn };

// The settings with a localized name, text IDS_SETTING_NAME_FIRST onwards.
constexpr LPCWSTR kNamed[] = {
    u"Image Darkness",           u"Print Top of Form",         u"Print End of Form",     u"Print Left of Form",
    u"Mag Hi-Co Voltage Offset", u"Mag Lo-Co Voltage Offset",  u"Mag Top of Form",       u"Ribbon Tension",
    u"Resin Heat Adjust",        u"Flipper Home Offset",       u"Flipper Center Offset", u"Flipper Smart Angle Offset",
    u"Flipper Prox Offset",      u"Flipper Prox Angle Offset",
};

// The question before the factory defaults return: IDYES or not.
class CRestoreDefaultsDlg : public CDialog {
 public:
  CRestoreDefaultsDlg(CLocalize& texts, CWnd* parent) : CDialog(IDD_RESTORE_DEFAULTS, parent), m_texts(texts) {}

 protected:
  BOOL OnInitDialog() override {
    CDialog::OnInitDialog();
    m_texts.LocalizeDialog(m_hWnd, IDD_RESTORE_DEFAULTS);
    BringToForeground(m_hWnd);
    // The safe answer has the focus, as it is the default.
    if (CWnd* no = GetDlgItem(IDNO)) no->SetFocus();
    // Returning FALSE keeps the focus where it was just set, on IDNO, instead of letting the
    // framework move it.
    return FALSE;
  }
  afx_msg void OnYes() { EndDialog(IDYES); }
  afx_msg void OnNo() { EndDialog(IDNO); }

  CLocalize& m_texts;
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CRestoreDefaultsDlg, CDialog)
ON_BN_CLICKED(IDYES, OnYes)
ON_BN_CLICKED(IDNO, OnNo)
END_MESSAGE_MAP()

}  // namespace

BEGIN_MESSAGE_MAP(CSettingsEditorDlg, CDialog)
ON_WM_MEASUREITEM()
ON_WM_DRAWITEM()
ON_NOTIFY(NM_CLICK, IDC_SETTINGS_LIST, OnClickList)
ON_BN_CLICKED(IDC_APPLY_SETTINGS, OnApply)
ON_BN_CLICKED(IDC_RESTORE_DEFAULTS, OnRestoreDefaults)
ON_BN_CLICKED(IDC_SETTINGS_HELP, OnHelp)
END_MESSAGE_MAP()

CSettingsEditorDlg::CSettingsEditorDlg(CPrinter* printer, CLocalize& texts, CWnd* parent)
    : CDialog(IDD_SETTINGS_EDITOR, parent),
      m_pPrinter(printer),
      m_texts(texts),
      m_hIcon(AfxGetApp() ? AfxGetApp()->LoadIcon(IDI_TOOLBOX) : nullptr) {
  // The list reports edits through these callbacks: changes while editing go to OnEditChange, and
  // the end of an edit goes to OnEditEnd.
  m_list.m_onEditChange = [this](int item, const CString& text) { OnEditChange(item, text); };
  m_list.m_onEditEnd = [this](int item, const CString& text) { OnEditEnd(item, text); };
}

BOOL CSettingsEditorDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  m_texts.LocalizeDialog(m_hWnd, IDD_SETTINGS_EDITOR);
  SetIcon(m_hIcon, TRUE);
  SetIcon(m_hIcon, FALSE);
  CString title;
  title.Format(m_texts.GetText(IDS_SETTINGS_TITLE), m_pPrinter->Name());
  SetWindowText(title);
  BringToForeground(m_hWnd);
  // If the list cannot be attached or a current value is missing, the dialog ends with
  // kUnreadable.
  if (!m_list.SubclassDlgItem(IDC_SETTINGS_LIST, this) || !LoadSettings(m_list)) EndDialog(kUnreadable);
  return TRUE;
}

CString CSettingsEditorDlg::DisplayName(const CString& name) {
  for (size_t i = 0; i < std::size(kNamed); ++i) {
    if (name == kNamed[i]) {
      CString text = m_texts.GetText(IDS_SETTING_NAME_FIRST + static_cast<UINT>(i));
      // An empty translation falls back to the printer's own name, and names not in kNamed are
      // shown as they come.
      return text.IsEmpty() ? name : text;
    }
  }
  return name;
}

bool CSettingsEditorDlg::LoadSettings(CListCtrl& list) {
  list.DeleteAllItems();
  // Column 0 is deleted until none remain, so a reload starts with no columns.
  while (list.DeleteColumn(0)) {
  }
  m_rows.clear();

  // Both read afresh from the printer. The texts live in the printer
  // object's buffer until its next query: the first is copied.
  LPCSTR text = m_pPrinter->QueryPrinterText(kCurrentSettings, TRUE, TRUE);
  if (!text) return false;
  // The current settings are copied because the defaults query reuses the printer object's buffer
  // and would overwrite them.
  const std::string current = text;
  LPCSTR defaults = m_pPrinter->QueryPrinterText(kDefaultSettings, TRUE, TRUE);
  if (!defaults) return false;
  m_rows = ParseSettingRows(current.c_str());

  list.InsertColumn(kNameColumn, m_texts.GetText(IDS_COLUMN_SETTING));
  list.InsertColumn(kDefaultColumn, m_texts.GetText(IDS_COLUMN_DEFAULT));
  list.InsertColumn(kCurrentColumn, m_texts.GetText(IDS_COLUMN_CURRENT));

  bool loaded = true;
  for (size_t r = 0; r < m_rows.size(); ++r) {
    const SettingRow& row = m_rows[r];
    // Only rows with flag 1 are listed; the others stay in m_rows, so item data still indexes
    // m_rows by position.
    if (row.flag != 1) continue;
    int value = 0;
    CString currentText, defaultText = kNotAvailable;
    // A missing current value leaves the cell empty and makes the load report failure; a missing
    // default shows "N/A".
    if (SettingValue(current.c_str(), row.index, value))
      currentText.Format(u"%d", value);
    else
      loaded = false;
    if (SettingValue(defaults, row.index, value)) defaultText.Format(u"%d", value);
    const int item = list.InsertItem(list.GetItemCount(), DisplayName(row.name));
    if (item < 0) return false;
    // The item data is the row's position in m_rows, which is how RowOf and SaveSettings find the
    // row again.
    list.SetItemData(item, r);
    list.SetItemText(item, kDefaultColumn, defaultText);
    list.SetItemText(item, kCurrentColumn, currentText);
  }

  RECT client;
  list.GetClientRect(&client);
  const int width = client.right - client.left;
  // The name column gets half the client width, and the default and current columns a quarter
  // each.
  list.SetColumnWidth(kNameColumn, width / 2);
  list.SetColumnWidth(kDefaultColumn, width / 4);
  list.SetColumnWidth(kCurrentColumn, width / 4);
  return loaded;
}

bool CSettingsEditorDlg::SaveSettings(CListCtrl& list) {
  // Last row first, as the printer side expects them.
  std::string changed;
  // The condition r-- > 0 steps r from size-1 down to 0 and stops without wrapping below zero.
  for (size_t r = m_rows.size(); r-- > 0;) {
    for (int item = 0; item < list.GetItemCount(); ++item) {
      if (list.GetItemData(item) != r) continue;
      const CString text = list.GetItemText(item, kCurrentColumn);
      // Only cells whose text differs from the value read from the printer are added to the
      // record.
      if (!(text == m_rows[r].value)) AppendSettingRecord(changed, m_rows[r], text);
      break;
    }
  }
  // When nothing changed, nothing is written, and the save still counts as a success.
  if (changed.empty()) return true;
  if (!m_pPrinter->SetPrinterBlob(kCurrentSettings, reinterpret_cast<const BYTE*>(changed.data()),
                                  static_cast<DWORD>(changed.size())))
    return false;
  // The language monitor sends what was written to the printer; what it
  // answers says nothing more.
  const CString initialize = CString(kInitializeSettings) + m_pPrinter->Name();
  // The query name is "InitializeSettings/" followed by the printer's name.
  m_pPrinter->QueryPrinterText(initialize, TRUE, TRUE);
  return true;
}

const SettingRow* CSettingsEditorDlg::RowOf(CListCtrl& list, int item) {
  const DWORD_PTR r = list.GetItemData(item);
  // Item data outside m_rows gives null, and callers then ignore the item.
  return r < m_rows.size() ? &m_rows[r] : nullptr;
}

bool CSettingsEditorDlg::DiffersFromCell(int item, const CString& text, int& value) {
  int cell = 0;
  // True when the text parses and the current cell does not hold the same number. Typing "7" over
  // a cell of "7" gives false; over an empty cell it gives true.
  return ParseDecimal(text, value) && !(ParseDecimal(m_list.GetItemText(item, kCurrentColumn), cell) && cell == value);
}

void CSettingsEditorDlg::EnableApply() {
  if (CWnd* apply = GetDlgItem(IDC_APPLY_SETTINGS)) apply->EnableWindow(TRUE);
}

void CSettingsEditorDlg::OnEditChange(int item, const CString& text) {
  const SettingRow* row = RowOf(m_list, item);
  int value = 0;
  // Apply is enabled only for a new value within the row's range; nothing here disables it again.
  if (row && DiffersFromCell(item, text, value) && value >= row->minimum && value <= row->maximum) EnableApply();
}

void CSettingsEditorDlg::OnEditEnd(int item, const CString& text) {
  const SettingRow* row = RowOf(m_list, item);
  int value = 0;
  if (!row || !DiffersFromCell(item, text, value)) return;
  // An out-of-range value is reported, and the cell keeps its old value. The message format takes
  // the maximum before the minimum.
  if (value < row->minimum || value > row->maximum) {
    CString message, caption;
    message.Format(m_texts.GetText(IDS_VALUE_OUT_OF_RANGE), row->maximum, row->minimum);
    GetWindowText(caption);
    ::MessageBoxW(m_hWnd, message, caption, MB_OK | MB_ICONINFORMATION);
    return;
  }
  CString cell;
  cell.Format(u"%d", value);
  m_list.SetItemText(item, kCurrentColumn, cell);
  EnableApply();
}

void CSettingsEditorDlg::OnClickList(NMHDR* pNMHDR, LRESULT* pResult) {
  *pResult = 0;
  const auto* click = reinterpret_cast<const NMITEMACTIVATE*>(pNMHDR);
  // A click outside any item has iItem -1 and starts no edit.
  const SettingRow* row = click->iItem >= 0 ? RowOf(m_list, click->iItem) : nullptr;
  if (row) m_list.BeginEdit(click->iItem, row->minimum, row->maximum);
}

void CSettingsEditorDlg::OnMeasureItem(int nIDCtl, LPMEASUREITEMSTRUCT lpMeasureItemStruct) {
  if (nIDCtl == IDC_SETTINGS_LIST)
    lpMeasureItemStruct->itemHeight = kRowHeight;
  else
    Default();
}

void CSettingsEditorDlg::OnDrawItem(int nIDCtl, LPDRAWITEMSTRUCT lpDrawItemStruct) {
  if (nIDCtl != IDC_SETTINGS_LIST || !m_list.m_hWnd) {
    Default();
    return;
  }
  CDC* dc = CDC::FromHandle(lpDrawItemStruct->hDC);
  const int item = static_cast<int>(lpDrawItemStruct->itemID);
  const bool selected = (lpDrawItemStruct->itemState & ODS_SELECTED) != 0;
  dc->FillSolidRect(&lpDrawItemStruct->rcItem, GetSysColor(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
  dc->SetBkMode(TRANSPARENT);
  const CString defaultText = m_list.GetItemText(item, kDefaultColumn);
  const COLORREF normal = GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT);
  for (int column : {kNameColumn, kDefaultColumn, kCurrentColumn}) {
    RECT cell;
    if (!m_list.GetSubItemRect(item, column, LVIR_LABEL, cell)) continue;
    const CString text = m_list.GetItemText(item, column);
    // Only the current column is compared with the default, and it is drawn red when the two
    // differ.
    dc->SetTextColor(column == kCurrentColumn && !(text == defaultText) ? kChanged : normal);
    cell.left += 4;
    cell.right -= 4;
    dc->DrawText(text, &cell, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
  }
}

void CSettingsEditorDlg::OnApply() {
  // A value still being typed counts, as it would once the button took the focus.
  m_list.EndEdit();
  // The button is disabled before saving, so it cannot be clicked again while the save runs.
  GetDlgItem(IDC_APPLY_SETTINGS)->EnableWindow(FALSE);
  BeginWaitCursor();
  const bool saved = SaveSettings(m_list);
  EndWaitCursor();
  // A failed write ends with kUnreadable, the same result as a failed read.
  EndDialog(saved ? IDOK : kUnreadable);
}

void CSettingsEditorDlg::OnRestoreDefaults() {
  m_list.EndEdit();
  CRestoreDefaultsDlg ask(m_texts, this);
  if (ask.DoModal() != IDYES) return;
  for (int item = 0; item < m_list.GetItemCount(); ++item) {
    const CString defaultText = m_list.GetItemText(item, kDefaultColumn);
    // A default without a digit, such as "N/A", is never copied into the current column.
    if (!(m_list.GetItemText(item, kCurrentColumn) == defaultText) && HasDigit(defaultText))
      m_list.SetItemText(item, kCurrentColumn, defaultText);
  }
  // The list is redrawn, so restored values lose their red marking.
  m_list.Invalidate();
  // Apply is enabled even if no value changed; in that case SaveSettings writes nothing.
  EnableApply();
}

void CSettingsEditorDlg::OnHelp() { ShowHelp(m_hWnd, *m_pPrinter, m_texts, kHelpMap); }
