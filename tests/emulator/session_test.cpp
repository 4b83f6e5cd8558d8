/*
 * Drives a Session over a Printer with byte streams built by the stream-builder helpers. It checks
 * three things: the text that Receive answers, the errors the printer records, and the state the
 * printer ends up in. Receive takes raw bytes that may split or join commands. It answers queries
 * while job bytes build up, and the printer prints a card only once its card end arrives. Control
 * lines begin with the bytes ESC '#' and end in a newline, and they read, set, raise and clear
 * state. The last test calls ApplyStateItem directly on a PrinterState.
 */
#include <gtest/gtest.h>

#include <chrono>

#include "printer_errors.h"
#include "session.h"
#include "tests/support/stream_builder.h"

using namespace t65::test;
using t65emu::Printer;
using t65emu::PrinterState;
using t65emu::Session;
using namespace std::chrono_literals;

namespace {

// The returned string holds everything the session answered to these bytes, and it is empty when
// nothing in them asks for an answer.
std::string Send(Session& s, const Bytes& b) { return s.Receive(b); }

// A state with a distinct value in each field, so every query answer can be checked position by
// position. For example, the status query lists busy, error, status, print, secure and card count,
// which gives "ERR:1,24,71,29,0,152,".
PrinterState SomeState() {
  PrinterState st;
  st.busy = 1;
  st.error = 24;
  st.status = 71;
  st.print = 29;
  st.secure = 0;
  st.cardCount = 152;
  st.magModule = true;
  st.flipperModule = false;
  st.lcd = {"READY", "INSERT CARD"};
  st.firmware = "2.05";
  st.ribbon = {"800015-101", "OEM-7", "Premium", 7, "Dye", 42};
  st.magTracks = {"ABC", "123", ""};
  // Settings run from -10 up to 10, so the "NE" answer counts up through zero in 21 values.
  for (int i = 0; i < t65emu::kMainSettings; ++i) st.settings[i] = i - 10;
  st.defaults.fill(0);
  st.flipper = {3, -1, 0, 5, 127};
  st.flipperDefaults = {0, 0, 0, 0, -128};
  return st;
}

// One query command and the exact reply text it must produce from SomeState().
struct QueryCase {
  const char* command;
  const char* answer;
};

class Query : public testing::TestWithParam<QueryCase> {};

// A query must answer and must leave no printer error behind.
TEST_P(Query, AnswersWithTheTextTheMonitorParses) {
  Printer printer(SomeState());
  Session s(printer);
  EXPECT_EQ(Send(s, Cmd(GetParam().command)), GetParam().answer);
  EXPECT_TRUE(printer.Errors().empty());
}

// Capital and small letters select different queries: "NE" answers the settings and "Ne" their
// defaults, and "NF" and "Nf" do the same for the flipper.
INSTANTIATE_TEST_SUITE_P(
    Session, Query,
    testing::Values(QueryCase{"Nr", "ERR:1,24,71,29,0,152,"}, QueryCase{"NM", "Module Status:1,0,"},
                    QueryCase{"NL", "LCD:READY;INSERT CARD"}, QueryCase{"N0", "MAG:ABC,123,,"},
                    QueryCase{"NR", "Ribbon Info:800015-101,OEM-7,Premium,7,Dye,42,"},
                    QueryCase{"NE", "EEprom Settings:-10,-9,-8,-7,-6,-5,-4,-3,-2,-1,0,1,2,3,4,5,6,7,8,9,10,"},
                    QueryCase{"Ne", "EEprom Defaults:0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,"},
                    QueryCase{"NF", "Flipper EE Settings:3,-1,0,5,127,"},
                    QueryCase{"Nf", "Flipper EE Defaults:0,0,0,0,-128,"}, QueryCase{"NV", "Ver:2.05,"}),
    [](const testing::TestParamInfo<QueryCase>& i) {
      // Test names spell out the case of the second letter, so "Nr" becomes "N_lower_r" and "NR"
      // becomes "N_upper_R".
      return std::string("N_") + (isupper(i.param.command[1]) ? "upper_" : "lower_") + i.param.command[1];
    });

TEST(Session, CommandsSplitAndJoinedAcrossWrites) {
  Printer printer;
  Session s(printer);
  // Two commands back to back, cut so that the first write ends inside "NV" and the last write
  // holds only the final byte of "NM".
  Bytes both = Cmd("NV") + Cmd("NM");
  // Three bytes do not complete "NV", so the session keeps them and answers nothing yet.
  EXPECT_EQ(Send(s, Bytes(both.begin(), both.begin() + 3)), "");
  EXPECT_EQ(Send(s, Bytes(both.begin() + 3, both.end() - 1)), "Ver:1.10,");
  // Version "1.10" and module status "1,1" are what a default-constructed Printer reports.
  EXPECT_EQ(Send(s, Bytes(both.end() - 1, both.end())), "Module Status:1,1,");
}

TEST(Session, CommandsWithoutAnswer) {
  Printer printer;
  Session s(printer);
  // Commands that get no reply, including a run of 512 zero bytes and "XC". The whole stream must
  // produce neither text nor errors.
  Bytes all = Cmd("B1") + Cmd("B2") + Cmd("TRT") + Cmd("TCT") + Cmd("TLT") + Cmd("e") + Cmd("d") + Cmd("i") +
              Cmd("S1") + Cmd("PPL") + Cmd("i") + Cmd("PIL") + Cmd("PML") + Cmd("i") + Cmd("r") + Bytes(512, 0) +
              Cmd("XC");
  EXPECT_EQ(Send(s, all), "");
  EXPECT_TRUE(printer.Errors().empty());
}

// The clean and ribbon-sensor commands are carried out and counted, also as
// the 32-byte records a host sends them in (zeros after the letters); a
// control line reads the counts back.
TEST(Session, UtilityCommandsAreCountedAndReadBack) {
  Printer printer;
  Session s(printer);
  // Each padded record is the command plus 26 zeros. Two "TCT" give 2 cleanings and one "TRT"
  // gives 1 calibration, while "TLT" adds to neither.
  EXPECT_EQ(Send(s, Cmd("TCT") + Bytes(26, 0) + Cmd("TRT") + Bytes(26, 0) + Cmd("TCT") + Cmd("TLT")), "");
  EXPECT_TRUE(printer.Errors().empty());
  EXPECT_EQ(printer.State().cleanings, 2);
  EXPECT_EQ(printer.State().sensorCalibrations, 1);
  const Bytes control{0x1B, '#'};
  EXPECT_EQ(Send(s, control + Str("get cleanings\n")), "OK 2\n");
  EXPECT_EQ(Send(s, control + Str("get sensor-calibrations\n")), "OK 1\n");
  EXPECT_EQ(Send(s, control + Str("get count\n")), "OK 0\n");
  EXPECT_EQ(Send(s, control + Str("get ribbon.oem\n")), "OK T65-YMCKO\n");
  // The LCD lines can be set as a state item, but "get" refuses them.
  EXPECT_EQ(Send(s, control + Str("get lcd\n")), "ERROR unknown state key lcd\n");
}

TEST(Session, SettingsWritesChangeTheAnsweredValues) {
  Printer printer;
  Session s(printer);
  // A settings write is a command, then "index,valueT" and a carriage return. With "TF" the index
  // 2 lands in flipper[0] and 6 lands in flipper[4], while the fault cases below refuse "TF" index
  // 1.
  EXPECT_EQ(Send(s, Cmd("TE") + Str("1,-10T\r") + Cmd("TF") + Str("2,3T\r") + Cmd("TF") + Str("6,-5T\r")), "");
  EXPECT_TRUE(printer.Errors().empty());
  PrinterState st = printer.State();
  EXPECT_EQ(st.settings[1], -10);
  EXPECT_EQ(st.flipper[0], 3);
  EXPECT_EQ(st.flipper[4], -5);
  // Flipper entries that were never written stay 0 in the answer.
  EXPECT_EQ(Send(s, Cmd("NF")), "Flipper EE Settings:3,0,0,0,-5,");
}

// The fault cases cover both kinds of offset. A run of stray bytes becomes one fault at its first
// byte, so "ABC" is reported as 0x41 "and 2 more", and a bad settings write is reported at 0,
// where the write starts.
TEST(Session, FaultsCarryTheirOffset) {
  struct Case {
    Bytes bytes;
    std::size_t offset;
    const char* message;
  } cases[] = {
      {Cmd("NV") + Cmd("Zz"), 5 + 3, "unknown command 0x5A"},
      {Cmd("Nq"), 4, "unknown query Nq"},
      {Cmd("TE") + Str("21,1T\r"), 0, "unknown setting"},
      {Cmd("TF") + Str("1,1T\r"), 0, "unknown setting"},
      {Cmd("TE") + Str("1;1T\r"), 0, "malformed settings write"},
      {Bytes{'A', 'B', 'C'} + Cmd("NV") + Bytes{'D'}, 0, "unexpected byte 0x41 and 2 more"},
      {Cmd("XZ"), 0, "outside a block"},
  };
  // A fresh printer for each case keeps errors from one case out of the next, and only the first
  // recorded error is compared.
  for (const Case& c : cases) {
    Printer printer;
    Session s(printer);
    Send(s, c.bytes);
    auto errors = printer.Errors();
    ASSERT_FALSE(errors.empty()) << c.message;
    EXPECT_EQ(errors[0].offset, c.offset) << errors[0].message;
    EXPECT_NE(errors[0].message.find(c.message), std::string::npos) << errors[0].message;
  }
}

// A one-sided card that also writes "NEW" to track 1. Its last block, Block(Cmd("j")), is the
// 12-byte card end that later tests cut off.
Bytes MagCard() {
  return Block(Cmd("XZ")) + Block(Cmd("Q")) + Block(Cmd("W")) +
         Block(TrackCommand('1', 210, IsoTrackBits("NEW", 7, ' ', 62))) + Ribbon(7, 38) +
         PanelBlock('3', "10,0,0", {LineRecord(LineOf({1}))}) + Block(Cmd("j"));
}

TEST(Session, JobIsPrintedAtCardEndAndQueriesInterleave) {
  PrinterState st;
  st.cardCount = 10;
  st.magTracks = {"OLD", "OLD", "OLD"};
  Printer printer(st);
  Session s(printer);
  Bytes job = Preamble() + MagCard();
  // head is everything before the 12-byte card end, so the printer already holds a whole card but
  // must not print it yet.
  Bytes head(job.begin(), job.end() - 12), tail(job.end() - 12, job.end());
  // The query is answered between job blocks, and the card count is still 10.
  EXPECT_EQ(Send(s, head + Cmd("Nr")), "ERR:0,0,0,0,0,10,");  // a query between blocks
  EXPECT_TRUE(printer.Cards().empty());
  Send(s, tail);
  // Printing runs apart from Receive, so the test waits for idle before it counts cards.
  ASSERT_TRUE(printer.WaitIdle(10s));
  ASSERT_EQ(printer.Cards().size(), 1u);
  EXPECT_TRUE(printer.Errors().empty());
  // Printing the card raised the count from 10 to 11 and replaced all three tracks: track 1 now
  // holds "NEW" and the other two are blank.
  EXPECT_EQ(Send(s, Cmd("Nr")), "ERR:0,0,0,0,0,11,");
  EXPECT_EQ(Send(s, Cmd("N0")), "MAG:NEW,,,");
}

TEST(Session, CancelDropsTheUnfinishedJob) {
  Printer printer;
  Session s(printer);
  Bytes card = MagCard();
  // This first card lacks its 12-byte card end, and the 512 zeros with "XC" cancel it, so only the
  // complete card sent next is printed.
  Send(s, Bytes(card.begin(), card.end() - 12) + Bytes(512, 0) + Cmd("XC"));
  Send(s, card);
  ASSERT_TRUE(printer.WaitIdle(10s));
  EXPECT_EQ(printer.Cards().size(), 1u);
  EXPECT_TRUE(printer.Errors().empty());
}

TEST(Session, CloseDropsACardWithoutCardEndAsAFault) {
  Printer printer;
  Session s(printer);
  // The card never gets its card end, so Close drops it and reports the fault at the card's start,
  // offset 0.
  Send(s, Block(Cmd("XZ")) + Ribbon(1, 127) + PanelBlock('3', "1,0,0", {LineRecord(LineOf({2}))}));
  s.Close();
  ASSERT_TRUE(printer.WaitIdle(10s));
  EXPECT_TRUE(printer.Cards().empty());
  ASSERT_EQ(printer.Errors().size(), 1u);
  EXPECT_EQ(printer.Errors()[0].offset, 0u);
  EXPECT_NE(printer.Errors()[0].message.find("unfinished card"), std::string::npos);
}

TEST(Session, JobErrorsAreCountedInJobBytes) {
  Printer printer;
  Session s(printer);
  Send(s, Cmd("NV") + Block(Cmd("XZ")) + Cmd("NV") + Ribbon(6, 38) + Block(Cmd("j")));
  auto errors = printer.Errors();
  ASSERT_FALSE(errors.empty());
  // The offset adds 13 bytes for the start block, 8 for the ribbon block's header and 4 into the
  // ribbon command. The two "NV" queries add nothing, so this matches the decoder's own offset for
  // the same fault.
  EXPECT_EQ(errors[0].offset, 13u + 8 + 4);  // the queries do not count
  EXPECT_NE(errors[0].message.find("ribbon code 6"), std::string::npos);
}

TEST(Session, ControlLines) {
  PrinterState st;
  st.serial = "A123";
  Printer printer(st);
  Session s(printer);
  std::string id = Send(s, Bytes{0x1B, '#'} + Str("deviceid\n"));
  ASSERT_GE(id.size(), 2u);
  // The deviceid reply starts with its own length in two bytes, high byte first, and that length
  // counts the whole reply including those two bytes.
  EXPECT_EQ((std::uint8_t(id[0]) << 8) | std::uint8_t(id[1]), int(id.size()));
  EXPECT_NE(id.find(";SN:A123;"), std::string::npos) << id;
  EXPECT_EQ(Send(s, Bytes{0x1B, '#'} + Str("set error=92\n")), "OK\n");
  EXPECT_EQ(printer.State().error, 92);
  EXPECT_EQ(Send(s, Bytes{0x1B, '#'} + Str("set deaf=1\n")), "OK\n");
  // While deaf, the session answers neither the query nor deviceid, yet "set deaf=0" below still
  // gets its "OK".
  EXPECT_EQ(Send(s, Cmd("Nr") + Bytes{0x1B, '#'} + Str("deviceid\n")), "");
  EXPECT_EQ(Send(s, Bytes{0x1B, '#'} + Str("set deaf=0\n")), "OK\n");
  // The error 92 that was set earlier is still reported in the second field.
  EXPECT_EQ(Send(s, Cmd("Nr")), "ERR:0,92,0,0,0,0,");
  EXPECT_EQ(Send(s, Bytes{0x1B, '#'} + Str("set nothing=1\n")), "ERROR unknown state key nothing\n");
  EXPECT_EQ(Send(s, Bytes{0x1B, '#'} + Str("reboot\n")), "ERROR unknown control reboot\n");
}

// Each error a person can name shows in the status answer with its number,
// and a clear takes it away; numbers work as names do.
TEST(Session, ErrorsRaisedAndClearedByControlLines) {
  Printer printer;
  Session s(printer);
  auto raise = [&](const std::string& what) { return Send(s, Bytes{0x1B, '#'} + Str("raise " + what + "\n")); };
  // Each named error is raised, read back as its number in the second field of the status answer,
  // and then cleared back to zero.
  for (const auto& e : t65emu::NamedErrors()) {
    ASSERT_EQ(raise(e.name), "OK\n") << e.name;
    EXPECT_EQ(Send(s, Cmd("Nr")), "ERR:0," + std::to_string(e.number) + ",0,0,0,0,") << e.name;
    EXPECT_EQ(Send(s, Bytes{0x1B, '#'} + Str("clear\n")), "OK\n");
    EXPECT_EQ(Send(s, Cmd("Nr")), "ERR:0,0,0,0,0,0,") << e.name;
  }
  // A bare number is accepted as an error to raise, but "0" and an unknown name are refused, and
  // neither changes the 149 already set.
  EXPECT_EQ(raise("149"), "OK\n");
  EXPECT_EQ(Send(s, Cmd("Nr")), "ERR:0,149,0,0,0,0,");
  EXPECT_EQ(raise("paper-jam"), "ERROR unknown printer error paper-jam\n");
  EXPECT_EQ(raise("0"), "ERROR unknown printer error 0\n");
  EXPECT_EQ(printer.State().error, 149);
  // Refused control lines only produce reply text and never become printer errors.
  EXPECT_TRUE(printer.Errors().empty());
}

TEST(PrinterStateItems, AcceptedAndRefused) {
  PrinterState st;
  // All items are applied in order to one state, so later items act on what earlier ones set.
  for (const char* ok : {"busy=1", "error=149", "count=7", "mag-module=0", "lcd=A|B|", "ribbon.part=X-1",
                         "ribbon.percent=5", "setting.20=127", "default.0=-128", "flipper.4=2", "flipper-default.0=1",
                         "mag2=55", "serial=S9", "slow=250", "ribbon.sets=50", "ribbon.left=5"})
    EXPECT_EQ(t65emu::ApplyStateItem(st, ok), "") << ok;
  EXPECT_EQ(st.busy, 1);
  EXPECT_EQ(st.error, 149);
  EXPECT_EQ(st.cardCount, 7u);
  EXPECT_FALSE(st.magModule);
  EXPECT_EQ(st.lcd, (std::vector<std::string>{"A", "B", ""}));
  EXPECT_EQ(st.settings[20], 127);
  EXPECT_EQ(st.flipper[4], 2);
  EXPECT_EQ(st.magTracks[1], "55");
  EXPECT_EQ(st.slowMs, 250);
  // The earlier ribbon.percent=5 does not survive: with 50 sets and 5 left, the remaining share
  // comes out as 10 percent.
  EXPECT_EQ(st.ribbon.percentRemaining, 10);
  EXPECT_EQ(t65emu::ApplyStateItem(st, "error=wrong-ribbon"), "");
  // Error names are accepted in place of numbers, and "wrong-ribbon" stands for 21.
  EXPECT_EQ(st.error, 21);
  // The refused items include indexes one past the end (setting.21, flipper.5), a negative count,
  // a flag other than 0 or 1, a fractional value, zero ribbon sets, and 51 sets left when only 50
  // were applied above.
  for (const char* bad : {"busy", "busy=x", "count=-1", "mag-module=2", "setting.21=0", "setting.x=0", "flipper.5=0",
                          "default.1=1.5", "colour=red", "error=jam", "slow=-1", "ribbon.sets=0", "ribbon.left=51"})
    EXPECT_NE(t65emu::ApplyStateItem(st, bad), "") << bad;
}

}  // namespace
