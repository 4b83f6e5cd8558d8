// Printer-error texts read from the client library's string table.
#include <gtest/gtest.h>

#include <string>

#include "apps/common/printers.h"

namespace t65::test {
namespace {

// Each code maps to a title, a description and an action. A code missing from the table, or one
// whose title has no text of its own, gets the general error's three texts, the same ones code 24
// gives.
TEST(PrinterErrorTexts, CodesFindTheirTitleDescriptionAndAction) {
  struct Case {
    long code;
    const char* title;
    const char* description;
    const char* actionStart;
  };
  const Case cases[] = {
      {1, "No Error", "The printer reports no error.", ""},
      {6, "Cover Open", "The Printer cannot start printing because the Cover is open", "Close cover"},
      {43, "Ribbon Out", "The Print Ribbon Cartridge installed in the printer is empty.", "Install a new Print Ribbon"},
      {24, "General Error", "A general Printer error has occurred.", "Press retry on printer"},
      // Not in the table: the general error.
      {4, "General Error", "A general Printer error has occurred.", "Press retry on printer"},
      {99, "General Error", "A general Printer error has occurred.", "Press retry on printer"},
      // Titles with no text of their own (51; 135 uses title 130): the general error.
      {51, "General Error", "A general Printer error has occurred.", "Press retry on printer"},
      {135, "General Error", "A general Printer error has occurred.", "Press retry on printer"},
  };
  for (const Case& c : cases) {
    const client::PrinterErrorMeaning m = client::MeaningOfPrinterError(c.code);
    EXPECT_EQ(m.title, c.title) << c.code;
    EXPECT_EQ(m.description, c.description) << c.code;
    // rfind(prefix, 0) == 0 tests that the action starts with the prefix. An empty prefix always
    // passes, so the empty action of code 1 is checked on its own below.
    EXPECT_EQ(m.action.rfind(c.actionStart, 0), 0u) << c.code << ": " << m.action;
  }
  EXPECT_TRUE(client::MeaningOfPrinterError(1).action.empty());
}

TEST(PrinterErrorTexts, LongActionsAreWholeAndInUtf8) {
  // Code 21's action is long and contains a curly apostrophe, so this checks that it is neither
  // truncated nor mangled in conversion.
  const std::string action = client::MeaningOfPrinterError(21).action;
  EXPECT_NE(action.find("Close the Printer\u2019s Front Cover."), std::string::npos) << action;
  const std::string end = "or the Cancel button on the Printer.";
  // This guard keeps the substr below from starting at a wrapped-around offset if the action were
  // shorter than its expected ending.
  ASSERT_GT(action.size(), end.size());
  EXPECT_EQ(action.substr(action.size() - end.size()), end) << action;
}

}  // namespace
}  // namespace t65::test
