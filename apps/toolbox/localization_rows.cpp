// The toolbox's localization rows: its dialogs' controls and its message
// texts, with the numbers the model's resource library gives them.
#include "apps/toolbox/localization_rows.h"

#include <iterator>
#include <vector>

#include "apps/toolbox/resource.h"
#include "apps/toolbox/settings_editor_rows.h"

namespace {

constexpr LOCALIZE_ROW kRows[] = {
    {IDD_TOOLBOX_ERROR, 1, 170},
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
