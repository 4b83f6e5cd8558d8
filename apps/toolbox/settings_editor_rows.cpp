// The settings editor's localization rows: its dialogs' controls and its own
// texts, with the numbers the model's resource library gives them.
#include "apps/toolbox/settings_editor_rows.h"

#include <iterator>

#include "apps/toolbox/settings_editor_ids.h"

namespace {

constexpr LOCALIZE_ROW kRows[] = {
    {IDD_SETTINGS_EDITOR, IDC_APPLY_SETTINGS, 700},
    {IDD_SETTINGS_EDITOR, IDC_RESTORE_DEFAULTS, 701},
    {IDD_SETTINGS_EDITOR, IDCANCEL, 702},
    {IDD_SETTINGS_EDITOR, IDC_SETTINGS_HELP, 703},
    {IDD_RESTORE_DEFAULTS, kDialogTitle, 704},
    {IDD_RESTORE_DEFAULTS, IDC_RESTORE_WARNING, 705},
    {IDD_RESTORE_DEFAULTS, IDC_RESTORE_RISK, 706},
    {IDD_RESTORE_DEFAULTS, IDC_RESTORE_QUESTION, 707},
    {IDD_RESTORE_DEFAULTS, IDYES, 708},
    {IDD_RESTORE_DEFAULTS, IDNO, 709},
    {0, IDS_COLUMN_SETTING, 710},
    {0, IDS_COLUMN_DEFAULT, 711},
    {0, IDS_COLUMN_CURRENT, 712},
    {0, IDS_SETTINGS_TITLE, 713},
    {0, IDS_VALUE_OUT_OF_RANGE, 714},
    // The display names of the settings, IDS_SETTING_NAME_FIRST onwards.
    {0, 80, 715},
    {0, 81, 716},
    {0, 82, 717},
    {0, 83, 718},
    {0, 84, 719},
    {0, 85, 720},
    {0, 86, 721},
    {0, 87, 722},
    {0, 88, 723},
    {0, 89, 724},
    {0, 90, 725},
    {0, 91, 726},
    {0, 92, 727},
    {0, 93, 728},
};

}  // namespace

const LOCALIZE_ROW* SettingsEditorLocalizationRows(size_t* count) {
  *count = std::size(kRows);
  return kRows;
}
