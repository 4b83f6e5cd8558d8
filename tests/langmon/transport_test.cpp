// Exchanges through the loaded monitor with a scripted printer below it:
// long, truncated and missing answers, deaf printers, ports that cannot
// answer, commands that send nothing.
#include <string>

#include "fake_port.h"
#include "monitor_fixture.h"

namespace langmon_test {
namespace {

// Fixture that opens USB001 for "Card Printer" through the monitor, with the fake printer's
// function table as the lower port.
class TransportTest : public testing::Test {
 protected:
  void SetUp() override {
    // A missing monitor table aborts the test before anything is used.
    ASSERT_NE(library_.Table(), nullptr);
    table_ = library_.Table();
    ASSERT_TRUE(table_->pfnOpenPortEx(library_.Handle(), printer_.Handle(), W(u"USB001"), W(u"Card Printer"), &port_,
                                      printer_.Table()));
  }
  void TearDown() override {
    // The port is closed only if SetUp managed to open it.
    if (port_) {
      EXPECT_TRUE(table_->pfnClosePort(port_));
    }
  }
  // Queries the opened port by value name, using a 4096-byte output buffer by default.
  Answer Query(const char16_t* name, DWORD outSize = 4096) { return QueryPort(table_, port_, name, outSize); }

  // Members are built in declaration order, so the clock exists before the library and printer and
  // is destroyed after them.
  FastClock clock_;
  MonitorLibrary library_;
  FakePrinter printer_;
  LPMONITOR2 table_ = nullptr;
  HANDLE port_ = nullptr;
};

TEST_F(TransportTest, AnswersBecomeQueryTexts) {
  printer_.Answer(Cmd("NV"), "Ver:1.10,");
  printer_.Answer(Cmd("NM"), "Module Status:1,0,");
  printer_.deviceId = "MFG:Velto;CMD:T65;SN:A123;MDL:T65;";
  Answer version = Query(u"VersionInfo");
  ASSERT_TRUE(version.ok) << version.error;
  EXPECT_EQ(version.text, "Firmware=1.10;");
  // The returned count includes the terminating NUL.
  EXPECT_EQ(version.returned, version.text.size() + 1);
  // A lowercase name still matches.
  EXPECT_EQ(Query(u"configinfo").text, "MagModule=1;FlipperModule=0;");
  // The serial number comes from the SN field of the device ID.
  EXPECT_EQ(Query(u"SerialNumber").text, "A123");
  // Each query is a channel document of its own on the lower port.
  std::vector<std::string> calls = printer_.Calls();
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "StartDocPort"), 3);
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "EndDocPort"), 3);
}

TEST_F(TransportTest, SizeProbeExchangesAndCopiesNothing) {
  printer_.Answer(Cmd("NV"), "Ver:1.10,");
  // Both sizes are too small; the full size is 15, which is the 14 characters of "Firmware=1.10;"
  // plus the NUL.
  for (DWORD size : {0u, 5u}) {
    printer_.ClearLog();
    Answer probe = Query(u"VersionInfo", size);
    EXPECT_TRUE(probe.ok);
    EXPECT_EQ(probe.returned, 15u);
    EXPECT_EQ(probe.text, "");
    // The command is still sent, even when nothing is copied out.
    EXPECT_EQ(printer_.Written(), Cmd("NV"));
  }
}

TEST_F(TransportTest, BadAnswersFailTheQuery) {
  const struct {
    std::string answer;
    DWORD error;
  } cases[] = {
      {"Module Status:1", ERROR_INVALID_PARAMETER},    // truncated: one field
      {"Modul Status:1,0,", ERROR_INVALID_PARAMETER},  // tag missing
      {"", ERROR_INVALID_PARAMETER},                   // nothing arrives
  };
  for (const auto& c : cases) {
    printer_.Answer(Cmd("NM"), c.answer);
    Answer a = Query(u"ConfigInfo");
    EXPECT_FALSE(a.ok) << c.answer;
    EXPECT_EQ(a.error, c.error) << c.answer;
    EXPECT_EQ(a.returned, 0u);
  }
}

// A semicolon inside the answer becomes a CRLF in the text.
TEST_F(TransportTest, LongAnswersAreJoinedWithinABound) {
  const std::string lines = std::string(3000, 'A') + ";" + std::string(1500, 'B');
  printer_.Answer(Cmd("NL"), "LCD:" + lines);
  Answer a = Query(u"LCDInfo", 8192);
  ASSERT_TRUE(a.ok) << a.error;
  EXPECT_EQ(a.text, std::string(3000, 'A') + "\r\n" + std::string(1500, 'B'));

  // A full buffer means more is coming; when nothing comes the answer is
  // incomplete.
  printer_.Answer(Cmd("NL"), "LCD:" + std::string(2044, 'C'));
  EXPECT_FALSE(Query(u"LCDInfo", 8192).ok);

  // Even an 80000-byte output buffer cannot take an answer this long; it is refused.
  printer_.Answer(Cmd("NL"), "LCD:" + std::string(70000, 'D'));
  Answer huge = Query(u"LCDInfo", 80000);
  EXPECT_FALSE(huge.ok);
  EXPECT_EQ(huge.error, DWORD(ERROR_INVALID_PARAMETER));
}

TEST_F(TransportTest, DeafPrinterTimesOut) {
  printer_.deaf = true;
  Answer a = Query(u"VersionInfo");
  EXPECT_FALSE(a.ok);
  EXPECT_EQ(a.error, DWORD(ERROR_INVALID_PARAMETER));
  // The command is written even though no answer ever arrives.
  EXPECT_EQ(printer_.Written(), Cmd("NV"));
}

TEST_F(TransportTest, PortThatCannotAnswerGivesNoStaleText) {
  printer_.Answer(Cmd("NR"), "Ribbon Info:P,O,G,7,Dye,80,");
  ASSERT_TRUE(Query(u"RibbonInfo").ok);
  printer_.cannotRead = true;
  // After a successful query, a port that cannot read must not return the earlier ribbon text.
  Answer a = Query(u"RibbonInfo");
  EXPECT_FALSE(a.ok);
  EXPECT_EQ(a.returned, 0u);
  // Same for the device ID.
  printer_.deviceId = "SN:A1;";
  ASSERT_TRUE(Query(u"SerialNumber").ok);
  printer_.deviceId.clear();
  EXPECT_FALSE(Query(u"SerialNumber").ok);
}

// Action names send their bytes and always fail with ERROR_FILE_NOT_FOUND; out-of-range arguments
// send nothing.
TEST_F(TransportTest, ActionCommandsSendTheirBytesAndReturnNoData) {
  const struct {
    const char16_t* name;
    std::string bytes;
  } cases[] = {
      {u"MoveTo/2", Cmd("i") + Cmd("S1")},
      {u"MoveTo/7", ""},
      {u"SimulateButtonPress/0", Cmd("B1")},
      {u"SimulateButtonPress/1", ""},
      {u"UtilityCommand/2", Cmd("TCT")},
      {u"UtilityCommand/5", ""},
      {u"CancelPrint", std::string(512, '\0') + Cmd("XC")},
  };
  for (const auto& c : cases) {
    printer_.ClearLog();
    Answer a = Query(c.name);
    EXPECT_FALSE(a.ok);
    EXPECT_EQ(a.error, DWORD(ERROR_FILE_NOT_FOUND));  // a reason, never a stale one
    EXPECT_EQ(a.returned, 0u);
    EXPECT_EQ(printer_.Written(), c.bytes);
  }
}

TEST_F(TransportTest, UnknownOrUnsupportedNamesFail) {
  // These names are unknown, lack their argument, or are refused, and none of them writes anything
  // to the port.
  for (const char16_t* name : {u"FilmInfo", u"NoSuchValue", u"MoveTo", u"UtilityCommand", u"DeviceError"}) {
    Answer a = Query(name);
    EXPECT_FALSE(a.ok);
    EXPECT_EQ(a.error, DWORD(ERROR_INVALID_PARAMETER));
  }
  EXPECT_EQ(printer_.Written(), "");
}

}  // namespace
}  // namespace langmon_test
