// A T65 printer on a spooler of its own, and its document sheet opened as an
// application opens it (DocumentPropertiesW) on a thread of its own, so that
// a test drives it through the automation.
#pragma once
#include <future>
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

 private:
  HWND WaitForSheet();

  settings::SettingsRecord input_{};
  settings::SettingsRecord output_{};
  std::future<LONG> result_;
};

}  // namespace t65::test
