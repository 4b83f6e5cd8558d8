// The toolbox's localization rows: its dialogs' controls and its message
// texts, with the numbers the model's resource library gives them.
#include "apps/toolbox/localization_rows.h"

#include <iterator>
#include <vector>

#include "apps/toolbox/resource.h"
#include "apps/toolbox/settings_editor_rows.h"

namespace {

constexpr LOCALIZE_ROW kRows[] = {
    {IDD_TOOLBOX_ERROR, IDOK, 170},
    {IDD_CLEAN_PROMPT, IDOK, 170},
    {IDD_CLEAN_PROMPT, IDCANCEL, 194},
    {IDD_LOW_RIBBON, IDOK, 170},
    {IDD_CALIBRATE_SENSORS, IDC_CALIBRATE_HELP, 181},
    // The ordering hints below the low-ribbon message.
    {0, IDS_ORDER_HINT, 2043},
    {0, IDS_ORDER_HINT_EORDER, 2044},
};

}  // namespace

const LOCALIZE_ROW* ToolboxLocalizationRows(size_t* count) {
  // The settings editor keeps its rows in a file of its own; one table
  // holds both.
  static const std::vector<LOCALIZE_ROW> rows = [] {
    std::vector<LOCALIZE_ROW> all(std::begin(kRows), std::end(kRows));
    size_t editorCount = 0;
    const LOCALIZE_ROW* editor = SettingsEditorLocalizationRows(&editorCount);
    all.insert(all.end(), editor, editor + editorCount);
    return all;
  }();
  *count = rows.size();
  return rows.data();
}
