// The Card page driven as a user drives it: copies kept within their range,
// units and the printable size, card size and orientation, the About dialog,
// Test Print.
#include <gtest/gtest.h>

#include "tests/support/processes.h"
#include "tests/ui/sheet_fixture.h"
#include "ui/resources/ids.h"

namespace t65::test {
namespace {

class CardPageTest : public SheetFixture {
 protected:
  void SetUp() override {
    SheetFixture::SetUp();
    if (HasFatalFailure()) return;
    OpenPage(Defaults(), u"Card");
  }
};

// Typed key by key: every text that is no number from 1 to 10000 is
// replaced by the number stored last.
TEST_F(CardPageTest, CopiesOutsideTheirRangeSnapBackToTheStoredNumber) {
  struct {
    const char16_t* typed;
    const char16_t* shown;
  } const cases[] = {{u"12", u"12"}, {u"0", u"12"}, {u"abc", u"12"}, {u"", u"12"}, {u"10001", u"1000"}};
  for (const auto& c : cases) {
    automation::Type(page_, IDC_CARD_COPIES, c.typed);
    EXPECT_EQ(automation::Text(page_, IDC_CARD_COPIES), c.shown) << "typed " << std::u16string(c.typed).size();
  }
  ASSERT_TRUE(automation::Spin(page_, IDC_CARD_COPIES_SPIN, 1));
  EXPECT_EQ(Accept().dm.dmCopies, 1001);
}

TEST_F(CardPageTest, UnitsChangeThePrintableSizeShown) {
  EXPECT_EQ(automation::CheckState(page_, IDC_CARD_INCHES), BST_CHECKED);
  EXPECT_EQ(automation::Text(page_, IDC_CARD_WIDTH), u"2.110");
  EXPECT_EQ(automation::Text(page_, IDC_CARD_LENGTH), u"3.366");
  ASSERT_TRUE(automation::Click(page_, IDC_CARD_MILLIMETRES));
  EXPECT_EQ(automation::Text(page_, IDC_CARD_WIDTH), u"53.6");
  EXPECT_EQ(automation::Text(page_, IDC_CARD_LENGTH), u"85.5");
  // The other card's form gives its own printable size.
  ASSERT_TRUE(automation::Choose(page_, IDC_CARD_SIZE, u"CR-79"));
  EXPECT_EQ(automation::Text(page_, IDC_CARD_WIDTH), u"51.9");
  const settings::SettingsRecord& r = Accept();
  EXPECT_EQ(r.priv.CARD_Size, 1u);
  EXPECT_EQ(r.dm.dmPaperSize, 258);
  EXPECT_EQ(std::u16string(r.dm.dmFormName), u"CR-79");
  EXPECT_TRUE(r.priv.DEVICE_JobFlags & 1u);  // millimetres
}

TEST_F(CardPageTest, AboutShowsTheDriverVersionAndThePrinter) {
  std::thread click([&] {
    HWND about = automation::WaitForWindow(u"About", 10000, {sheet_});
    ASSERT_NE(about, nullptr);
    EXPECT_EQ(automation::Text(about, IDC_ABOUT_VERSION), u"3.2.0.8");
    EXPECT_EQ(automation::Text(about, IDC_ABOUT_DATE), u"09/05/2007");
    EXPECT_EQ(automation::Text(about, IDC_ABOUT_PRINTER_LABEL), u"Printer Name:");
    EXPECT_FALSE(automation::Text(about, IDC_ABOUT_PRINTER).empty());
    EXPECT_TRUE(automation::Click(about, IDOK));
    // Gone once its modal loop has given the sheet back its input.
    EXPECT_TRUE(automation::WaitUntilGone(about));
  });
  EXPECT_TRUE(automation::Click(page_, IDC_CARD_ABOUT));
  click.join();
  EXPECT_TRUE(automation::Click(sheet_, IDCANCEL));
}

// Message boxes of the page carry the printer's name and the information
// icon; the automation answers them and keeps them in its log.
std::vector<automation::LogEntry> MessageBoxes() {
  std::vector<automation::LogEntry> boxes;
  for (const automation::LogEntry& e : automation::Log())
    if (e.kind == automation::LogEntry::MessageBoxAnswered) boxes.push_back(e);
  return boxes;
}

bool BoxSays(const automation::LogEntry& box, std::u16string_view text) {
  for (const automation::ControlInfo& c : box.window.controls)
    if (c.text == text) return true;
  return false;
}

// Without a registered diagnostics program its button says that the utility
// is unavailable; Clean Printer starts the toolbox of the driver directory.
TEST_F(CardPageTest, UnavailableDiagnosticsSaysSoAndCleanStartsTheToolbox) {
  automation::ClearLog();
  ASSERT_TRUE(automation::Click(page_, IDC_CARD_DIAGNOSTICS));
  ASSERT_TRUE(automation::Click(page_, IDC_CARD_CLEAN));
  std::vector<automation::LogEntry> boxes = MessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_TRUE(BoxSays(boxes[0], u"The Diagnostic Utility is currently unavailable."));
  // The sheet's own start of the toolbox (a function it does not know) ends
  // at once; the cleaning routine waits for the user.
  EXPECT_TRUE(WaitFor([&] { return Toolboxes().size() == 1; }));
  for (const automation::LogEntry& box : boxes) {
    EXPECT_TRUE(box.flags & MB_ICONINFORMATION);
    EXPECT_EQ(box.window.caption.substr(0, 4), u"T65 ");  // the record's device name
  }
  EXPECT_TRUE(automation::Click(sheet_, IDCANCEL));
}

// Test Print sends the test card of the ribbon chosen (the progress window
// names the file); a ribbon with no test card says so and sends nothing.
TEST_F(CardPageTest, TestPrintSendsTheTestCardOfTheRibbonChosen) {
  auto progressFile = [] {
    std::u16string file;
    for (const automation::LogEntry& e : automation::Log())
      if (e.kind == automation::LogEntry::Shown && e.window.caption == u"Print Progress")
        for (const automation::ControlInfo& c : e.window.controls)
          if (c.id == IDC_PROGRESS_FILE) file = c.text.substr(c.text.find_last_of(u'\\') + 1);
    return file;
  };
  automation::ClearLog();
  ASSERT_TRUE(automation::Click(page_, IDC_CARD_TEST_PRINT));
  EXPECT_EQ(progressFile(), u"T65Tst.prn");
  EXPECT_TRUE(MessageBoxes().empty());

  HWND options = ShowPage(sheet_, 1);
  ASSERT_NE(options, nullptr);
  ASSERT_TRUE(automation::Choose(options, IDC_OPTIONS_RIBBON, 3));
  ASSERT_NE(ShowPage(sheet_, 0), nullptr);
  automation::ClearLog();
  ASSERT_TRUE(automation::Click(page_, IDC_CARD_TEST_PRINT));
  EXPECT_EQ(progressFile(), u"");
  std::vector<automation::LogEntry> boxes = MessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_TRUE(BoxSays(boxes[0],
                      u"In order to run this Test Print, a YMCKO or YMCKOK ribbon must be installed in the printer."));
  EXPECT_TRUE(automation::Click(sheet_, IDCANCEL));
}

}  // namespace
}  // namespace t65::test
