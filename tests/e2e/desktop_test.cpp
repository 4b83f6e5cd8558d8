// The printing preferences on a desktop: t65 properties shows its sheet on
// the X server this test runs under, and a person's mouse and keyboard
// (xdotool) change the ribbon and press OK; the printer's stored default has
// the new ribbon, and a screenshot of the desktop shows the sheet. Without a
// display, xdotool or ImageMagick's import the test is skipped.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>

#include "t65/automation.h"
#include "tests/support/processes.h"
#include "tests/support/run_program.h"
#include "tests/support/sheet_program.h"
#include "tests/support/stored_default.h"
#include "ui/resources/ids.h"
#include "win/kernel.h"
#include "win/prsht.h"
#include "win/winspool.h"

namespace {

namespace fs = std::filesystem;
using Rows = std::vector<std::vector<std::string>>;
using t65::test::Result;
using t65::test::RunProgram;
using t65::test::SheetProgram;

bool OnPath(const std::string& program) {
  return std::system(("command -v " + program + " >/dev/null 2>&1").c_str()) == 0;
}

class Desktop : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) GTEST_SKIP() << "no X display (the test runs under xvfb-run)";
    if (!OnPath("xdotool") || !OnPath("import")) GTEST_SKIP() << "xdotool or ImageMagick's import is missing";
    const char* build = std::getenv("T65_BUILD_DIR");
    ASSERT_NE(build, nullptr) << "T65_BUILD_DIR is set by CTest";
    bin_ = fs::path(build) / "bin";
    home_ = (fs::temp_directory_path() / "t65-desktop-XXXXXX").string();
    ASSERT_NE(mkdtemp(home_.data()), nullptr);
    setenv("T65_HOME", home_.c_str(), 1);
  }
  void TearDown() override {
    if (HasFailure() && sheet_) std::cerr << "the sheet said:\n" << sheet_->Said();
    sheet_.reset();
    if (!home_.empty()) {
      EXPECT_TRUE(t65::test::StopProcessIn(home_ + "/spoold.lock")) << "the spooler did not end";
      unsetenv("T65_HOME");
      std::error_code ec;
      fs::remove_all(home_, ec);
    }
  }
  Result T65(const std::string& args) { return RunProgram(bin_ / "t65", home_, args); }
  static int Xdotool(const std::string& args) { return std::system(("xdotool " + args).c_str()); }

  Rows Ask(const std::vector<std::string>& fields) {
    Rows rows;
    std::string error;
    EXPECT_TRUE(t65::automation::Request(static_cast<DWORD>(sheet_->pid()), fields, &rows, &error))
        << fields[0] << ": " << error;
    return rows;
  }
  // The sheet program's windows that the X server shows now.
  int WindowsOnScreen() {
    std::string list = home_ + "/shown-windows";
    Xdotool("search --onlyvisible --pid " + std::to_string(sheet_->pid()) + " >'" + list + "' 2>'" + list + ".err'");
    std::string ids = t65::test::Slurp(list);
    shown_ = ids + t65::test::Slurp(list + ".err");
    return static_cast<int>(std::count(ids.begin(), ids.end(), '\n'));
  }
  // Where a control (or an item of it) is on the screen, once it is there:
  // a tab is placed when the sheet has painted, a list item when it opened.
  Rows Place(const std::vector<std::string>& place) {
    Rows r;
    std::string error;
    t65::test::WaitFor([&] { return t65::automation::Request(static_cast<DWORD>(sheet_->pid()), place, &r, &error); });
    return r;
  }
  // Clicks the middle of what `place` finds, as a person does. The X server
  // takes the move and the click in this order, so the click lands there.
  void ClickAt(const std::vector<std::string>& place) {
    Rows r = Place(place);
    ASSERT_EQ(r.size(), 1u) << place[0] << " " << place[2] << " is nowhere on the screen";
    int x = (std::stoi(r[0][0]) + std::stoi(r[0][2])) / 2, y = (std::stoi(r[0][1]) + std::stoi(r[0][3])) / 2;
    ASSERT_EQ(Xdotool("mousemove " + std::to_string(x) + " " + std::to_string(y) + " click 1"), 0);
  }
  // Waits until the control's text is `want`; the input reaches the sheet's
  // thread on its own time.
  bool WaitForText(const std::string& page, int id, const std::string& want) {
    return t65::test::WaitFor([&] {
      Rows r = Ask({"text", page, std::to_string(id)});
      return !r.empty() && r[0][0] == want;
    });
  }

  fs::path bin_;
  std::string home_;
  std::unique_ptr<SheetProgram> sheet_;
  std::string shown_;  // what xdotool found last
};

TEST_F(Desktop, RibbonChangedWithMouseAndKeyboardIsTheStoredDefault) {
  Result added = T65("printer add T65 --port FILE:out.prn");
  ASSERT_EQ(added.status, 0) << added.err;
  sheet_ = std::make_unique<SheetProgram>();
  ASSERT_TRUE(sheet_->Open(home_, "T65", /*onDesktop=*/true)) << "the sheet did not open: " << sheet_->Said();
  Rows rows = Ask({"wait", "T65 Properties", "10000"});
  ASSERT_EQ(rows.size(), 1u);
  const std::string sheet = rows[0][0];
  const std::string tabs = std::to_string(IDC_PS_TABCONTROL), ribbon = std::to_string(IDC_OPTIONS_RIBBON);
  // A person clicks what the screen shows: the sheet, once the X server
  // shows it.
  ASSERT_TRUE(t65::test::WaitFor([&] { return WindowsOnScreen() == 1; }))
      << "the sheet is not on the screen: " << shown_;

  // The mouse: the Device Options tab, the ribbon's list, its first item.
  ClickAt({"place", sheet, tabs, "1"});
  std::string options;
  ASSERT_TRUE(t65::test::WaitFor([&] {
    rows = Ask({"page", sheet});
    if (!rows.empty() && rows[0][0] == "1") options = rows[0][1];
    return !options.empty();
  })) << "the click on the tab did not turn the page";
  ClickAt({"place", options, ribbon});
  ASSERT_TRUE(t65::test::WaitFor([&] { return WindowsOnScreen() == 2; }))
      << "the ribbon's list is not on the screen: " << shown_;
  ClickAt({"place", options, ribbon, "3"});
  ASSERT_TRUE(WaitForText(options, IDC_OPTIONS_RIBBON, "K - Standard Resin"));

  // The keyboard: the next ribbon with the down arrow; the desktop shows it.
  ASSERT_TRUE(t65::test::WaitFor([&] { return WindowsOnScreen() == 1; }))
      << "the ribbon's list stays on the screen: " << shown_;
  ASSERT_EQ(Xdotool("key --clearmodifiers Down"), 0);
  ASSERT_TRUE(WaitForText(options, IDC_OPTIONS_RIBBON, "K - Premium Resin"));
  const fs::path shot = fs::path(home_) / "desktop.png";
  ASSERT_EQ(std::system(("import -window root '" + shot.string() + "'").c_str()), 0);
  EXPECT_GT(fs::file_size(shot), 1000u) << "the screenshot shows nothing";
  if (const char* keep = std::getenv("T65_DESKTOP_SHOT"))
    fs::copy_file(shot, keep, fs::copy_options::overwrite_existing);

  // OK, pressed with the mouse, stores the record.
  ClickAt({"place", sheet, "1"});
  EXPECT_EQ(sheet_->Wait(), 0);
  Result shown = t65::test::StoredDefaultShown(u"T65", home_);
  ASSERT_EQ(shown.status, 0) << shown.err;
  EXPECT_NE(shown.out.find("K - Premium Resin"), std::string::npos) << shown.out;
}

}  // namespace
