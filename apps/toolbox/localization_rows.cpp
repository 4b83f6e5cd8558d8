// The toolbox's localization rows: its dialogs' controls and its message
// texts, with the numbers the model's resource library gives them.
#include "apps/toolbox/localization_rows.h"

#include "apps/toolbox/resource.h"

namespace {

constexpr LOCALIZE_ROW kRows[] = {
    {IDD_TOOLBOX_ERROR, 1, 170},
};

}  // namespace

const LOCALIZE_ROW* ToolboxLocalizationRows(size_t* count) {
  *count = sizeof(kRows) / sizeof(kRows[0]);
  return kRows;
}
