#include "tests/ui/sheet_fixture.h"

#include <cstring>

#include "win/winspool.h"

namespace t65::test {

void SheetFixture::TearDown() {
  // A sheet a failed test left open is cancelled, so that its thread ends.
  if (result_.valid()) {
    if (HWND sheet = automation::ActiveWindow()) automation::Click(sheet, IDCANCEL);
    result_.wait();
  }
  PrinterFixture::TearDown();
}

HWND SheetFixture::WaitForSheet() {
  HWND sheet = automation::WaitForWindow(u"", 10000);
  EXPECT_NE(sheet, nullptr) << "no sheet appeared";
  return sheet;
}

HWND SheetFixture::OpenDocumentSheet(DWORD mode, const std::vector<BYTE>& input) {
  if (input.empty())
    input_ = Defaults();
  else
    std::memcpy(&input_, input.data(), std::min(input.size(), sizeof input_));
  result_ = std::async(std::launch::async, [this, mode] {
    return DocumentPropertiesW(nullptr, Printer(), PrinterName(), &output_.dm, &input_.dm, mode | DM_PROMPT);
  });
  return WaitForSheet();
}

HWND SheetFixture::OpenDeviceSheet() {
  result_ = std::async(std::launch::async, [this] { return LONG{PrinterPropertiesW(nullptr, Printer())}; });
  return WaitForSheet();
}

LONG SheetFixture::SheetResult() { return result_.get(); }

HWND SheetFixture::ShowPage(HWND sheet, int index) {
  int current = -1;
  automation::CurrentPage(sheet, &current);
  if (current != index && !automation::ChoosePage(sheet, index)) return nullptr;
  return automation::CurrentPage(sheet);
}

}  // namespace t65::test
