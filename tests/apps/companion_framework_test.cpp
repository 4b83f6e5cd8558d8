// The companion programs' framework: the single-instance guard's names, the
// command line, printer data read through the spooler, the help file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "apps/common/printer_access.h"
#include "apps/common/printer_cmdline.h"
#include "apps/common/util_app.h"
#include "tests/support/printer_fixture.h"
#include "win/kernel.h"
#include "win/winspool.h"

namespace t65::test {
namespace {

// Each character becomes its decimal code, taken from last to first: in "AB", 'B' gives "66" and
// 'A' gives "65", so the name is "6665". An empty key gives an empty name.
TEST(SingleInstanceGuard, NameIsTheKeysCharacterCodesFromLastToFirstCutToMaxPath) {
  EXPECT_EQ(SingleInstanceName(u"AB"), u"6665");
  EXPECT_EQ(SingleInstanceName(u""), u"");
  const std::u16string longKey(200, u'A');
  std::u16string name = SingleInstanceName(longKey.c_str());
  // 200 'A's would give 400 digits, but the name is cut to 260 (MAX_PATH), which leaves 130 copies
  // of "65". The loop checks each of those pairs.
  EXPECT_EQ(name.size(), 260u);
  for (size_t i = 0; i < name.size(); i += 2) EXPECT_EQ(name.substr(i, 2), u"65") << i;
}

TEST(SingleInstanceGuard, SecondHolderOfAKeyIsRefusedUntilTheFirstLetsGo) {
  // A bare subclass, so the test can build its own instances of the application base.
  struct App : CVltoUtilApp {
    ~App() override = default;
  };
  auto first = std::make_unique<App>();
  ASSERT_TRUE(first->TakeSingleInstance(u"T65 GUARD TEST PRINTER"));
  {
    App second;
    // The same key held by a live object is refused, while a different key is still free to take.
    EXPECT_FALSE(second.TakeSingleInstance(u"T65 GUARD TEST PRINTER"));
    App other;
    EXPECT_TRUE(other.TakeSingleInstance(u"T65 GUARD TEST OTHER PRINTER"));
  }
  // Destroying the first holder is what releases its key. `second` and `other` were already
  // destroyed at the closing brace, so no other holder remains.
  first.reset();
  App again;
  EXPECT_TRUE(again.TakeSingleInstance(u"T65 GUARD TEST PRINTER"));
}

TEST(PrinterCommandLine, ValuesFollowTheirFlagsAttachedOrApart) {
  struct Case {
    // A value may come attached to its flag ("pT65") or as the next parameter that is not a flag.
    // After the unknown flag x, the loose value "T65" lands in the printer name.
    std::vector<std::pair<std::u16string, bool>> params;  // text, is a flag
    std::u16string printer, function;
    DWORD silent;
  } cases[] = {
      {{{u"p", true}, {u"Card Printer", false}}, u"Card Printer", u"", 0},
      {{{u"pCard Printer", true}}, u"Card Printer", u"", 0},
      {{{u"p", true}, {u"T65", false}, {u"f", true}, {u"Clean", false}}, u"T65", u"Clean", 0},
      {{{u"pT65", true}, {u"fLowRibbon", true}}, u"T65", u"LowRibbon", 0},
      // A lone s leaves the mode: the next value is still the function.
      {{{u"f", true}, {u"s", true}, {u"Clean", false}}, u"", u"Clean", 1},
      {{{u"x", true}, {u"T65", false}}, u"T65", u"", 0},
  };
  for (const Case& c : cases) {
    CPrinterCmdLine line;
    // The third argument is true only for the final parameter, telling the parser that no value
    // will follow.
    for (size_t i = 0; i < c.params.size(); ++i)
      line.ParseParam(c.params[i].first.c_str(), c.params[i].second, i + 1 == c.params.size());
    // The printer name is narrowed one unit at a time. This is enough for the plain ASCII names
    // used here.
    SCOPED_TRACE(testing::PrintToString(c.params.size()) + " parameters, printer " +
                 std::string(c.printer.begin(), c.printer.end()));
    EXPECT_EQ(std::u16string(line.m_strPrinterName.GetString()), c.printer);
    EXPECT_EQ(std::u16string(line.m_strFunction.GetString()), c.function);
    EXPECT_EQ(line.m_bSilent, c.silent);
  }
}

using CompanionPrinter = PrinterFixture;

TEST_F(CompanionPrinter, TextsOfAnySizeAreReadWholeAndDeletedValuesAreGone) {
  CPrinter printer(PrinterName());
  // Sizes on either side of 256, and one far larger, check that a value of any length comes back
  // whole. The closing 'z' would be lost if the read were cut short.
  for (DWORD size : {1u, 255u, 256u, 3000u}) {
    std::vector<BYTE> value(size, 'a');
    value.back() = 'z';
    ASSERT_TRUE(printer.SetPrinterBlob(u"Blob", value.data(), size)) << GetLastError();
    LPCSTR text = printer.QueryPrinterText(u"Blob", FALSE, FALSE);
    ASSERT_NE(text, nullptr) << size;
    EXPECT_EQ(std::string(text), std::string(value.begin(), value.end())) << size;
  }
  // Writing a null, zero-length blob deletes the value. Reading it afterwards gives null, just as
  // reading from a printer that does not exist does.
  ASSERT_TRUE(printer.SetPrinterBlob(u"Blob", nullptr, 0));
  EXPECT_EQ(printer.QueryPrinterText(u"Blob", FALSE, FALSE), nullptr);
  EXPECT_EQ(CPrinter(u"No Such Printer").QueryPrinterText(u"Blob", FALSE, FALSE), nullptr);
}

TEST_F(CompanionPrinter, HelpFileIsTheDriversBesideItsDriverFile) {
  CPrinter printer(PrinterName());
  LPCWSTR driver = printer.GetDriverName();
  ASSERT_NE(driver, nullptr);
  EXPECT_EQ(std::u16string(driver), u"T65 Card Printer");

  DWORD needed = 0;
  // This first call passes no buffer and only learns the size that level-3 driver info needs.
  GetPrinterDriverW(Printer(), nullptr, 3, nullptr, 0, &needed);
  std::vector<BYTE> buffer(needed);
  ASSERT_TRUE(GetPrinterDriverW(Printer(), nullptr, 3, buffer.data(), needed, &needed));
  const auto* info = reinterpret_cast<const DRIVER_INFO_3W*>(buffer.data());
  ASSERT_NE(info->pHelpFile, nullptr);
  std::u16string driverPath = info->pDriverPath, help = info->pHelpFile;
  // The expected path is the driver file's folder plus the help file's own name, with its
  // extension changed to chm. For example, driver "C:\d\t65.dll" and help "E:\h\t65.hlp" give
  // "C:\d\t65.chm".
  std::u16string expected = driverPath.substr(0, driverPath.rfind(u'\\') + 1) + help.substr(help.rfind(u'\\') + 1);
  expected.replace(expected.size() - 3, 3, u"chm");

  // The maker's driver key names it; without the key it is found from the
  // driver's files.
  for (LPCWSTR maker : {u"Velto Electronics, Inc", u"Nobody"}) {
    std::u16string path;
    ASSERT_TRUE(printer.FindHelpFile(maker, path));
    EXPECT_EQ(path, expected);
  }
}

}  // namespace
}  // namespace t65::test
