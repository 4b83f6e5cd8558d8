// The printer settings editor.
#include "apps/toolbox/settings_editor.h"

namespace {
constexpr UINT kSettingsEditorDialog = 2102;
}  // namespace

CSettingsEditorDlg::CSettingsEditorDlg(CPrinter* printer, CLocalize& texts, CWnd* parent)
    : CDialog(kSettingsEditorDialog, parent), m_printer(printer), m_texts(texts) {}

INT_PTR CSettingsEditorDlg::DoModal() { return 3; }
