/*
 * Drives the driver's property sheets from a test. OpenDocumentSheet and OpenDeviceSheet start the
 * blocking DocumentPropertiesW or PrinterPropertiesW call on a worker thread, keep its future in
 * result_, and wait for the sheet's window. The test then works the sheet through ShowPage,
 * TabTitles, PageIndex and Enabled, and closes it with Accept or a click, after which SheetResult
 * collects the call's value. The worker writes through pointers into input_ and output_, so those
 * members must outlive it; TearDown cancels a sheet still open and ends started toolboxes before
 * the printer fixture goes.
 */
#include "tests/ui/sheet_fixture.h"

#include <signal.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <cstring>

#include "tests/support/processes.h"
#include "win/commctrl.h"
#include "win/prsht.h"
#include "win/winspool.h"

namespace t65::test {

void SheetFixture::TearDown() {
  // A sheet a failed test left open is cancelled, so that its thread ends.
  if (result_.valid()) {
    if (HWND sheet = automation::ActiveWindow()) automation::Click(sheet, IDCANCEL);
    // Waiting lets the properties call return before the printer fixture below is torn down.
    result_.wait();
  }
  // With nobody at the screen the toolbox's windows would wait: the test
  // ends the toolboxes its clicks started.
  for (pid_t pid : Toolboxes()) ::kill(pid, SIGTERM);
  // Toolboxes is read again on each poll, so this waits until every process signalled above has
  // exited.
  EXPECT_TRUE(WaitFor([&] { return Toolboxes().empty(); })) << "a toolbox outlived the test";
  PrinterFixture::TearDown();
}

std::vector<pid_t> SheetFixture::Toolboxes() {
  const char* build = std::getenv("T65_BUILD_DIR");
  // Without the build directory no toolbox path is known, so none are looked for and the check in
  // TearDown passes at once.
  if (!build) return {};
  return ProgramProcesses(std::filesystem::path(build) / "drivers" / "T65Tbo", StateDirectory());
}

HWND SheetFixture::WaitForSheet() {
  HWND sheet = automation::WaitForWindow(u"", 10000);
  EXPECT_NE(sheet, nullptr) << "no sheet appeared";
  return sheet;
}

HWND SheetFixture::OpenDocumentSheet(DWORD mode, const std::vector<BYTE>& input) {
  // On a non-empty input at most sizeof input_ bytes are copied: a longer vector is cut off, and a
  // shorter one leaves the rest of input_ as it already was.
  if (input.empty())
    input_ = Defaults();
  else
    std::memcpy(&input_, input.data(), std::min(input.size(), sizeof input_));
  // DM_PROMPT makes the call show the sheet, and it blocks until the sheet closes, hence the
  // separate thread; the result lands in output_.
  result_ = std::async(std::launch::async, [this, mode] {
    return DocumentPropertiesW(nullptr, Printer(), PrinterName(), &output_.dm, &input_.dm, mode | DM_PROMPT);
  });
  return WaitForSheet();
}

HWND SheetFixture::OpenDeviceSheet() {
  // PrinterPropertiesW gives a BOOL; widening it to LONG lets both sheets share result_.
  result_ = std::async(std::launch::async, [this] { return LONG{PrinterPropertiesW(nullptr, Printer())}; });
  return WaitForSheet();
}

// get() leaves result_ invalid, so each sheet's result can be taken once, and TearDown afterwards
// finds no pending sheet.
LONG SheetFixture::SheetResult() { return result_.get(); }

HWND SheetFixture::ShowPage(HWND sheet, int index) {
  int current = -1;
  automation::CurrentPage(sheet, &current);
  // The page is switched only when it is not already in front; a failed switch gives null.
  if (current != index && !automation::ChoosePage(sheet, index)) return nullptr;
  return automation::CurrentPage(sheet);
}

std::vector<std::u16string> SheetFixture::TabTitles(HWND sheet) {
  std::vector<std::u16string> titles;
  HWND tabs = GetDlgItem(sheet, IDC_PS_TABCONTROL);
  const int count = static_cast<int>(SendMessageW(tabs, TCM_GETITEMCOUNT, 0, 0));
  for (int i = 0; i < count; ++i) {
    WCHAR title[128] = {};
    TCITEMW item{};
    item.mask = TCIF_TEXT;
    item.pszText = title;
    // Titles longer than the 128-character buffer come back cut off.
    item.cchTextMax = 128;
    SendMessageW(tabs, TCM_GETITEMW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
    titles.push_back(title);
  }
  return titles;
}

int SheetFixture::PageIndex(HWND sheet, std::u16string_view title) {
  const std::vector<std::u16string> titles = TabTitles(sheet);
  auto found = std::find(titles.begin(), titles.end(), title);
  return found == titles.end() ? -1 : static_cast<int>(found - titles.begin());
}

void SheetFixture::OpenPage(const settings::SettingsRecord& record, std::u16string_view title) {
  const auto* bytes = reinterpret_cast<const BYTE*>(&record);
  sheet_ = OpenDocumentSheet(DM_COPY | DM_MODIFY, std::vector<BYTE>(bytes, bytes + sizeof record));
  ASSERT_NE(sheet_, nullptr);
  page_ = ShowPage(sheet_, PageIndex(sheet_, title));
  ASSERT_NE(page_, nullptr);
}

bool SheetFixture::Enabled(int id) {
  for (const automation::ControlInfo& c : automation::Inspect(page_).controls)
    if (c.id == id) return c.enabled;
  // An id missing from the page fails the test and counts as disabled.
  ADD_FAILURE() << "no control " << id;
  return false;
}

const settings::SettingsRecord& SheetFixture::Accept() {
  EXPECT_TRUE(automation::Click(sheet_, IDOK));
  EXPECT_EQ(SheetResult(), IDOK);
  return Output();
}

}  // namespace t65::test
