// Printing preferences set on the driver's pages reach the card: t65
// properties is driven from this process through its automation socket, OK
// stores the record as the printer's default, and a card rendered with that
// record carries the change in its card job stream.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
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

class PropertiesEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* build = std::getenv("T65_BUILD_DIR");
    ASSERT_NE(build, nullptr) << "T65_BUILD_DIR is set by CTest";
    bin_ = fs::path(build) / "bin";
    home_ = (fs::temp_directory_path() / "t65-e2e-XXXXXX").string();
    ASSERT_NE(mkdtemp(home_.data()), nullptr);
    // This process talks to the same spooler and finds the sheet's socket.
    setenv("T65_HOME", home_.c_str(), 1);
  }
  void TearDown() override {
    sheet_.reset();
    EXPECT_TRUE(t65::test::StopProcessIn(home_ + "/spoold.lock")) << "the spooler did not end";
    unsetenv("T65_HOME");
    std::error_code ec;
    fs::remove_all(home_, ec);
  }
  Result T65(const std::string& args) { return RunProgram(bin_ / "t65", home_, args); }

  // `t65 properties --printer T65`, headless, with its sheet open.
  void OpenSheet() {
    sheet_ = std::make_unique<SheetProgram>();
    ASSERT_TRUE(sheet_->Open(home_, "T65", /*onDesktop=*/false)) << "the sheet did not open: " << sheet_->Said();
  }
  bool Ask(const std::vector<std::string>& fields, Rows* rows = nullptr) {
    std::string error;
    if (rows) rows->clear();
    bool ok = t65::automation::Request(static_cast<DWORD>(sheet_->pid()), fields, rows, &error);
    EXPECT_TRUE(ok) << fields[0] << ": " << error;
    return ok;
  }

  fs::path bin_;
  std::string home_;
  std::unique_ptr<SheetProgram> sheet_;
};

TEST_F(PropertiesEndToEnd, RibbonAndCopiesChosenOnThePagesAreInTheCardJobStream) {
  Result added = T65("printer add T65 --port FILE:out.prn");
  ASSERT_EQ(added.status, 0) << added.err;
  ASSERT_NO_FATAL_FAILURE(OpenSheet());
  Rows rows;
  ASSERT_TRUE(Ask({"wait", "T65 Properties", "10000"}, &rows));
  ASSERT_EQ(rows.size(), 1u);
  const std::string sheet = rows[0][0];
  ASSERT_TRUE(Ask({"page", sheet}, &rows));
  ASSERT_TRUE(Ask({"type", rows[0][1], std::to_string(IDC_CARD_COPIES), "2"}));
  ASSERT_TRUE(Ask({"tab", sheet, std::to_string(IDC_PS_TABCONTROL), "1"}));
  ASSERT_TRUE(Ask({"page", sheet}, &rows));
  const std::string options = rows[0][1];
  ASSERT_TRUE(Ask({"choose", options, std::to_string(IDC_OPTIONS_RIBBON), "K - Standard Resin"}));
  ASSERT_TRUE(Ask({"click", options, std::to_string(IDC_OPTIONS_ROTATE_FRONT)}));
  ASSERT_TRUE(Ask({"click", sheet, "1"}));  // OK
  EXPECT_EQ(sheet_->Wait(), 0);

  // The stored default carries the choices...
  Result shown = t65::test::StoredDefaultShown(u"T65", home_);
  ASSERT_EQ(shown.status, 0) << shown.err;
  const fs::path record = fs::path(home_) / "stored.bin";  // where it was kept for t65
  EXPECT_NE(shown.out.find("K - Standard Resin"), std::string::npos) << shown.out;

  // ...and the card rendered with it: two copies of a card with one resin
  // panel.
  const fs::path layout = fs::path(home_) / "card.json";
  std::ofstream(layout)
      << R"({"settings": {"record": ")" << record.string()
      << R"("}, "front": {"rectangles": [{"x": 10, "y": 10, "width": 100, "height": 50, "colour": "#000000"}]}})";
  const fs::path stream = fs::path(home_) / "card.prn";
  Result rendered = T65("render '" + layout.string() + "' -o '" + stream.string() + "'");
  ASSERT_EQ(rendered.status, 0) << rendered.err;
  Result decoded =
      RunProgram(bin_ / "t65-printer", home_,
                 "--decode '" + stream.string() + "' --out '" + (fs::path(home_) / "decoded").string() + "'");
  ASSERT_EQ(decoded.status, 0) << decoded.err;
  EXPECT_NE(decoded.out.find("card 1:"), std::string::npos) << decoded.out;
  EXPECT_NE(decoded.out.find("card 2:"), std::string::npos) << decoded.out;
  EXPECT_EQ(decoded.out.find("C1"), std::string::npos) << decoded.out;  // one panel only
}

}  // namespace

namespace {

// t65 properties --draw draws the sheet with each page in front and cancels
// it, for the printing preferences as for the printer's properties (whose
// Printer Info page finds no printer on the emulator's port).
TEST_F(PropertiesEndToEnd, DrawShowsEveryPageOfBothSheets) {
  Result added = T65("printer add T65");
  ASSERT_EQ(added.status, 0) << added.err;
  const fs::path pictures = fs::path(home_) / "pictures";
  Result document = T65("properties --printer T65 --draw '" + pictures.string() + "'");
  EXPECT_EQ(document.status, 0) << document.err;
  Result device = T65("properties --printer T65 --device --draw '" + pictures.string() + "'");
  EXPECT_EQ(device.status, 0) << device.err;
  EXPECT_NE(device.out.find("cancelled"), std::string::npos) << device.out;
  for (const char* page :
       {"card", "device-options", "image-color", "calibrate", "magnetic-encoding", "printer-info", "device-settings"})
    EXPECT_TRUE(fs::exists(pictures / (std::string(page) + ".png"))) << page;
}

}  // namespace
