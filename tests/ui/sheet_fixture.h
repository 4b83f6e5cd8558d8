// A T65 printer on a spooler of its own, and its document sheet opened as an
// application opens it (DocumentPropertiesW) on a thread of its own, so that
// a test drives it through the automation.
#pragma once
#include <sys/types.h>

#include <future>
#include <string>
#include <string_view>
#include <vector>

#include "settings/record.h"
#include "t65/automation.h"
#include "tests/support/printer_fixture.h"
#include "win/winddiui.h"

namespace t65::test {

class SheetFixture : public PrinterFixture {
 protected:
  void TearDown() override;

  // Opens the sheet with `mode` (DM_PROMPT added) on `input` (the printer's
  // defaults when empty) and waits for it; null when none appeared.
  HWND OpenDocumentSheet(DWORD mode = DM_COPY | DM_MODIFY, const std::vector<BYTE>& input = {});
  // Opens the printer's device sheet.
  HWND OpenDeviceSheet();
  // The value DocumentPropertiesW or PrinterPropertiesW returned once the
  // sheet is gone.
  LONG SheetResult();
  // The record the sheet wrote.
  settings::SettingsRecord& Output() { return output_; }

  // The sheet's page `index` in front; null when it cannot be shown.
  HWND ShowPage(HWND sheet, int index);

  // The titles of the sheet's tabs, in order.
  static std::vector<std::u16string> TabTitles(HWND sheet);
  // The position of the page with this title in the sheet's tabs; -1 when
  // there is none.
  static int PageIndex(HWND sheet, std::u16string_view title);
  // The document sheet on `record` in sheet_, the page with this title in
  // front in page_.
  void OpenPage(const settings::SettingsRecord& record, std::u16string_view title);
  // Whether a control of page_ is enabled.
  bool Enabled(int id);
  // OK, and the record the sheet handed back.
  const settings::SettingsRecord& Accept();
  // The toolboxes of the build's driver directory that the pages' buttons
  // started for this printer.
  std::vector<pid_t> Toolboxes();

  HWND sheet_ = nullptr;
  HWND page_ = nullptr;

 private:
  HWND WaitForSheet();

  settings::SettingsRecord input_{};
  settings::SettingsRecord output_{};
  std::future<LONG> result_;
};

}  // namespace t65::test
