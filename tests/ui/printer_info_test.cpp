// The Printer Info page against the printer emulator on the printer's port:
// what the printer reports, asked again each time the page comes to the
// front, and a printer that does not answer.
#include <gtest/gtest.h>

#include "tests/support/processes.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_dir.h"
#include "tests/ui/sheet_fixture.h"
#include "ui/resources/ids.h"
#include "win/commctrl.h"

namespace t65::test {
namespace {

class PrinterInfoTest : public SheetFixture {
 protected:
  // Changes the printer's state as a user does, with t65-printer --set.
  void SetPrinter(const std::string& items) {
    Result r = RunProgram(BuildProgram("t65-printer"), home_.Path(), "--socket '" + EmulatorSocket() + "' " + items);
    EXPECT_EQ(r.status, 0) << r.err;
  }
  // The Printer Info page brought to the front again.
  void ShowAgain() {
    ASSERT_NE(ShowPage(sheet_, PageIndex(sheet_, u"Card")), nullptr);
    page_ = ShowPage(sheet_, PageIndex(sheet_, u"Printer Info"));
    ASSERT_NE(page_, nullptr);
  }
  std::u16string Text(int id) { return automation::Text(page_, id); }
  int Gauge() { return static_cast<int>(SendDlgItemMessageW(page_, IDC_INFO_GAUGE, PBM_GETPOS, 0, 0)); }
  static int Unavailable() {
    int n = 0;
    for (const automation::LogEntry& e : automation::Log())
      if (e.kind == automation::LogEntry::MessageBoxAnswered)
        for (const automation::ControlInfo& c : e.window.controls)
          n += c.text.starts_with(u"The ribbon information is unavailable at this time.");
    return n;
  }

  TempDir home_;
};

TEST_F(PrinterInfoTest, ShowsWhatThePrinterReportsAndItsChangesWhenShownAgain) {
  t65emu::PrinterState state;
  state.serial = "T65E000042";
  state.firmware = "2.05";
  state.cardCount = 17;
  state.ribbon.type = 7;  // YMCKO
  state.ribbon.oemPartNumber = "T65-YMCKO-340";
  state.ribbon.percentRemaining = 60;
  StartEmulator(state);
  automation::ClearLog();
  OpenPage(Defaults(), u"Printer Info");
  EXPECT_EQ(Text(IDC_INFO_SERIAL), u"T65E000042");
  EXPECT_EQ(Text(IDC_INFO_VERSION), u"2.05");
  EXPECT_EQ(Text(IDC_INFO_CARD_COUNT), u"17");
  EXPECT_EQ(Text(IDC_INFO_TYPE), u"Type: YMCKO - Full Color/Resin Black/Overlay");
  EXPECT_EQ(Text(IDC_INFO_REORDER), u"Reorder #: T65-YMCKO");
  EXPECT_EQ(Gauge(), 60);
  for (int id : {IDC_INFO_SERIAL, IDC_INFO_VERSION, IDC_INFO_CARD_COUNT, IDC_INFO_TYPE, IDC_INFO_GAUGE})
    EXPECT_TRUE(Enabled(id)) << id;

  SetPrinter("--set serial=T65E000099 --set firmware=2.10 --set count=18 --set ribbon.type=1 --set ribbon.percent=0");
  ShowAgain();
  EXPECT_EQ(Text(IDC_INFO_SERIAL), u"T65E000099");
  EXPECT_EQ(Text(IDC_INFO_VERSION), u"2.10");
  EXPECT_EQ(Text(IDC_INFO_CARD_COUNT), u"18");
  EXPECT_EQ(Text(IDC_INFO_TYPE), u"Type: K - Standard Resin");
  // Nothing left: the gauge is empty and disabled.
  EXPECT_EQ(Gauge(), 0);
  EXPECT_FALSE(Enabled(IDC_INFO_GAUGE));
  EXPECT_EQ(Unavailable(), 0);
  EXPECT_TRUE(automation::Click(sheet_, IDCANCEL));
}

// Nobody on the port: each time the page comes to the front it says once
// that the ribbon information is unavailable, shows what it could not read
// as unknown, and the sheet goes on.
TEST_F(PrinterInfoTest, WithoutAnAnswerSaysSoOnceEachTimeItIsShown) {
  automation::ClearLog();
  OpenPage(Defaults(), u"Printer Info");
  EXPECT_EQ(Unavailable(), 1);
  EXPECT_EQ(Text(IDC_INFO_SERIAL), u"Unknown");
  EXPECT_EQ(Text(IDC_INFO_TYPE), u"Type: Unknown");
  EXPECT_EQ(Text(IDC_INFO_REORDER), u"Reorder #: Unknown");
  for (int id : {IDC_INFO_SERIAL, IDC_INFO_SERIAL_LABEL, IDC_INFO_CARD_COUNT_LABEL, IDC_INFO_VERSION, IDC_INFO_TYPE,
                 IDC_INFO_REORDER, IDC_INFO_GAUGE})
    EXPECT_FALSE(Enabled(id)) << id;
  ShowAgain();
  EXPECT_EQ(Unavailable(), 2);
  Accept();
}

}  // namespace
}  // namespace t65::test
