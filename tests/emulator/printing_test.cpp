// The printer at work: errors that hold cards, busy and slow printing,
// cancels, and the ribbon and card counters.
#include <gtest/gtest.h>

#include <chrono>

#include "printer_errors.h"
#include "session.h"
#include "tests/support/stream_builder.h"

using namespace t65::test;
using namespace std::chrono_literals;
using t65emu::Printer;
using t65emu::PrinterState;
using t65emu::Session;

namespace {

constexpr auto kWait = 20s;  // generous: nothing here depends on speed

Bytes Control(const std::string& line) { return Bytes{0x1B, '#'} + Str(line + "\n"); }

// A one-sided resin card whose single line shows which card it is.
Bytes ResinCard(std::uint8_t mark) {
  return Block(Cmd("XZ")) + Ribbon(1, 127) + PanelBlock('3', "10,0,0", {LineRecord(LineOf({mark}))}) + Block(Cmd("j"));
}

Bytes TwoSidedCard() {
  return Block(Cmd("XZ")) + Ribbon(1, 127) + PanelBlock('3', "10,0,0", {LineRecord(LineOf({3}))}) + Block(Cmd("F")) +
         PanelBlock('3', "10,0,0", {LineRecord(LineOf({4}))}) + Block(Cmd("j"));
}

std::vector<int> Marks(const Printer& printer) {
  std::vector<int> marks;
  for (const auto& card : printer.Cards()) marks.push_back(card.sides[0].panels.at(0).lines.at(0)[0]);
  return marks;
}

TEST(StopsPrinting, FaultsStopAndReportsDoNot) {
  const struct {
    int error, print;
    bool stops;
  } cases[] = {
      {0, 0, false},   {24, 0, true},  {15, 0, true},   {1, 0, true},    {247, 0, true},  {71, 0, false},
      {92, 0, false},  {12, 0, false}, {185, 0, false}, {243, 0, false}, {149, 0, false}, {202, 0, false},
      {248, 0, false}, {-1, 0, false}, {0, 29, true},   {71, 29, true},  {0, 10, false},
  };
  for (const auto& c : cases) EXPECT_EQ(t65emu::StopsPrinting(c.error, c.print), c.stops) << c.error << "/" << c.print;
  for (const auto& named : t65emu::NamedErrors()) EXPECT_TRUE(t65emu::StopsPrinting(named.number, 0)) << named.name;
}

// Cards that arrive while an error stands wait, in order, and each is printed
// once after the error is cleared.
TEST(Printing, CardsArrivingInErrorWaitAndPrintOnceAfterClear) {
  Printer printer;
  Session s(printer);
  ASSERT_EQ(s.Receive(Control("raise card-jam")), "OK\n");
  s.Receive(Preamble() + ResinCard(1) + ResinCard(2));
  ASSERT_TRUE(printer.WaitHeld(kWait));
  EXPECT_EQ(s.Receive(Cmd("Nr")), "ERR:1,15,0,1,0,0,");
  s.Receive(ResinCard(3));
  EXPECT_TRUE(printer.Cards().empty());
  EXPECT_EQ(printer.CardsWaiting(), 3u);

  ASSERT_EQ(s.Receive(Control("clear")), "OK\n");
  ASSERT_TRUE(printer.WaitIdle(kWait));
  EXPECT_EQ(Marks(printer), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(s.Receive(Cmd("Nr")), "ERR:0,0,0,0,0,3,");
  EXPECT_TRUE(printer.Errors().empty());
}

// An error raised while a card is being printed stops it before its next
// step; the card is finished after the clear, not started again.
TEST(Printing, ErrorMidCardHoldsItWhereItStands) {
  PrinterState st;
  st.slowMs = 600000;  // the card stays in its first step until the test moves on
  Printer printer(st);
  Session s(printer);
  s.Receive(ResinCard(7) + ResinCard(8));
  ASSERT_EQ(s.Receive(Cmd("Nr")), "ERR:1,0,0,1,0,0,");
  ASSERT_EQ(printer.Raise("ribbon-jam"), "");
  printer.Update([](PrinterState& p) { p.slowMs = 0; });
  ASSERT_TRUE(printer.WaitHeld(kWait));
  EXPECT_TRUE(printer.Cards().empty());
  EXPECT_EQ(printer.State().ribbon.panelSetsLeft, 100);  // stopped before the panel
  EXPECT_EQ(s.Receive(Cmd("Nr")), "ERR:1,11,0,1,0,0,");

  printer.Clear();
  ASSERT_TRUE(printer.WaitIdle(kWait));
  EXPECT_EQ(Marks(printer), (std::vector<int>{7, 8}));
  EXPECT_EQ(printer.State().ribbon.panelSetsLeft, 98);
  EXPECT_EQ(printer.State().cardCount, 2u);
}

TEST(Printing, SlowPrinterIsBusyUntilTheCardIsOut) {
  Printer printer;
  Session s(printer);
  EXPECT_EQ(s.Receive(Control("set slow=600000")), "OK\n");
  s.Receive(ResinCard(1));
  EXPECT_EQ(s.Receive(Cmd("Nr")), "ERR:1,0,0,1,0,0,");
  EXPECT_TRUE(printer.Cards().empty());
  // Values set on purpose are reported as they are.
  s.Receive(Control("set busy=2"));
  EXPECT_EQ(s.Receive(Cmd("Nr")), "ERR:2,0,0,1,0,0,");
  s.Receive(Control("set busy=0"));

  s.Receive(Control("set slow=0"));
  ASSERT_TRUE(printer.WaitIdle(kWait));
  EXPECT_EQ(s.Receive(Cmd("Nr")), "ERR:0,0,0,0,0,1,");
}

TEST(Printing, CoverOpenFromThePrintFieldHoldsToo) {
  Printer printer;
  Session s(printer);
  s.Receive(Control("set print=29"));
  s.Receive(ResinCard(5));
  ASSERT_TRUE(printer.WaitHeld(kWait));
  EXPECT_EQ(s.Receive(Cmd("Nr")), "ERR:1,0,0,29,0,0,");
  s.Receive(Control("clear"));
  ASSERT_TRUE(printer.WaitIdle(kWait));
  EXPECT_EQ(s.Receive(Cmd("Nr")), "ERR:0,0,0,0,0,1,");
}

// Deaf means silent, not stopped: control lines still work and cards print.
TEST(Printing, DeafPrinterAnswersNothingButPrints) {
  Printer printer;
  Session s(printer);
  ASSERT_EQ(s.Receive(Control("set deaf=1")), "OK\n");
  ASSERT_EQ(s.Receive(Control("raise feed-error")), "OK\n");
  s.Receive(ResinCard(4));
  ASSERT_TRUE(printer.WaitHeld(kWait));
  EXPECT_EQ(s.Receive(Cmd("Nr") + Cmd("NR") + Control("deviceid")), "");
  ASSERT_EQ(s.Receive(Control("clear")), "OK\n");
  ASSERT_TRUE(printer.WaitIdle(kWait));
  EXPECT_EQ(Marks(printer), (std::vector<int>{4}));
}

TEST(Printing, CancelDropsHeldCardsAndTheNextJobPrints) {
  Printer printer;
  Session s(printer);
  printer.Raise("hopper-empty");
  s.Receive(ResinCard(1) + ResinCard(2));
  ASSERT_TRUE(printer.WaitHeld(kWait));
  s.Receive(Bytes(512, 0) + Cmd("XC"));
  EXPECT_EQ(printer.CardsWaiting(), 0u);
  printer.Clear();
  s.Receive(ResinCard(3));
  ASSERT_TRUE(printer.WaitIdle(kWait));
  EXPECT_EQ(Marks(printer), (std::vector<int>{3}));
  EXPECT_EQ(printer.State().cardCount, 1u);
}

TEST(Printing, StopPrintsWhatCanGoAndLeavesHeldCards) {
  {
    PrinterState st;
    st.slowMs = 600000;
    Printer printer(st);
    Session(printer).Receive(ResinCard(1));
    printer.Stop();
    EXPECT_EQ(printer.Cards().size(), 1u);
  }
  Printer printer;
  printer.Raise("cover-open");
  Session(printer).Receive(ResinCard(1));
  ASSERT_TRUE(printer.WaitHeld(kWait));
  printer.Stop();
  EXPECT_TRUE(printer.Cards().empty());
  EXPECT_EQ(printer.CardsWaiting(), 1u);
}

// Every printed side takes a panel set; the last one gone, the printer stops
// with ribbon-out, and a clear puts in a new ribbon.
TEST(Printing, RibbonRunsDownPerSideAndRunsOut) {
  PrinterState st;
  st.ribbon.panelSets = st.ribbon.panelSetsLeft = 3;
  Printer printer(st);
  Session s(printer);
  s.Receive(TwoSidedCard());
  ASSERT_TRUE(printer.WaitIdle(kWait));
  EXPECT_EQ(printer.State().ribbon.panelSetsLeft, 1);
  EXPECT_EQ(s.Receive(Cmd("NR")), "Ribbon Info:800033-340,T65-YMCKO,Standard,7,Dye,34,");

  s.Receive(TwoSidedCard());
  ASSERT_TRUE(printer.WaitHeld(kWait));
  EXPECT_EQ(s.Receive(Cmd("Nr")), "ERR:1,24,0,1,0,1,");
  EXPECT_EQ(printer.Cards().size(), 1u);
  s.Receive(Control("clear"));
  ASSERT_TRUE(printer.WaitIdle(kWait));
  EXPECT_EQ(printer.Cards().size(), 2u);
  EXPECT_EQ(printer.State().ribbon.panelSetsLeft, 2);  // the back came from the new ribbon
  EXPECT_EQ(s.Receive(Cmd("Nr")), "ERR:0,0,0,0,0,2,");
}

TEST(Printing, PercentSetDirectlyRestartsTheCount) {
  PrinterState st;
  st.ribbon.panelSets = 250;
  Printer printer(st);
  Session s(printer);
  s.Receive(Control("set ribbon.percent=1"));
  s.Receive(ResinCard(1) + ResinCard(2) + ResinCard(3) + ResinCard(4));
  ASSERT_TRUE(printer.WaitHeld(kWait));  // 1 % of 250 is 3 sets: the fourth card finds none
  EXPECT_EQ(printer.Cards().size(), 3u);
  EXPECT_EQ(printer.State().ribbon.percentRemaining, 0);
  printer.Clear();
  ASSERT_TRUE(printer.WaitIdle(kWait));
  EXPECT_EQ(printer.State().ribbon.percentRemaining, 100);  // 249 of 250, rounded up
}

}  // namespace

// A printer that runs for long lets the dot lines of the cards it printed go;
// what the cards were (their commands, panels and tracks) stays.
TEST(Printing, CardsKeptWithoutPixelsStillTellWhatWasPrinted) {
  Printer printer;
  printer.KeepCardPixels(false);
  Session s(printer);
  s.Receive(Preamble() + ResinCard(1) + TwoSidedCard());
  ASSERT_TRUE(printer.WaitForCards(2, kWait));
  const auto cards = printer.Cards();
  ASSERT_EQ(cards.size(), 2u);
  for (const auto& card : cards) {
    EXPECT_TRUE(card.cardEnd);
    EXPECT_FALSE(card.commands.empty());
    ASSERT_EQ(card.sides[0].panels.size(), 1u);
    EXPECT_EQ(card.sides[0].panels[0].code, '3');
    EXPECT_TRUE(card.sides[0].panels[0].lines.empty());
  }
  EXPECT_EQ(cards[1].sides[1].panels.size(), 1u);
}
