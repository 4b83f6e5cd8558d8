// Batches of cards from a template and rows of data: one job with a card per
// row, each card carrying its row's values.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/processes.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using t65::test::BuildProgram;
using t65::test::Result;
using t65::test::RunProgram;
using t65::test::Slurp;

// A badge: the name written on the front and encoded on track 1, the title
// below it.
constexpr char kBadge[] = R"({
  "settings": { "duplex": false },
  "front": {
    "texts": [ { "x": 40, "y": 40, "size": 14, "text": "{{name}}" },
               { "x": 40, "y": 120, "text": "{{title}}" } ],
    "magnetic": { "1": "{{name}}" }
  }
})";

// Each test runs in a fresh TempDir state directory holding badge.json. TearDown expects the
// emulator and the spooler, named by their pid and lock files there, to stop within 60 seconds.
class Batch : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(BuildProgram("t65").empty()) << "T65_BUILD_DIR is set by CTest";
    ASSERT_FALSE(home_.Path().empty());
    Write("badge.json", kBadge);
  }
  void TearDown() override {
    EXPECT_TRUE(t65::test::StopProcessIn(home_.Path() + "/emulator/t65-printer.pid", 60s));
    EXPECT_TRUE(t65::test::StopProcessIn(home_.Path() + "/spoold.lock", 60s));
  }
  std::string Write(const std::string& name, const std::string& text) {
    const std::string path = home_.Path() + "/" + name;
    // The default open mode truncates, so each write of people.csv replaces the last data. Binary
    // mode keeps the \r\n line ends byte for byte.
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }
  // "name,title" and a row per person; a title holds a comma, so it is quoted.
  std::string People(int n) {
    std::string csv = "name,title\r\n";
    // For i = 7 this appends PERSON 007,"Engineer, grade 2"\r\n; the quotes keep the comma inside
    // the title's field.
    for (int i = 1; i <= n; ++i) csv += Name(i) + ",\"Engineer, grade " + std::to_string(i % 5) + "\"\r\n";
    return Write("people.csv", csv);
  }
  static std::string Name(int i) {
    std::string number = std::to_string(i);
    // Pads to three digits: Name(7) is "PERSON 007" and Name(100) is "PERSON 100", the text the
    // decoded track 1 must match.
    return "PERSON " + std::string(3 - number.size(), '0') + number;
  }
  Result T65(const std::string& args) { return RunProgram(BuildProgram("t65"), home_.Path(), args); }
  // The emulator's decoding of a card job stream: track 1 of every card.
  std::vector<std::string> DecodedTracks(const std::string& stream) {
    Result r = RunProgram(BuildProgram("t65-printer"), home_.Path(),
                          "--decode '" + stream + "' --out '" + home_.Path() + "/decoded'");
    EXPECT_EQ(r.status, 0) << r.err;
    std::vector<std::string> tracks;
    std::istringstream lines(r.out);
    // A "card N:" line opens an empty entry, so a card without track 1 still keeps its place. A
    // track line fills the latest card, and one before the first card line is dropped.
    static const std::regex card(R"(card \d+:.*)"), track(R"(  track 1 at \d+ bpi: (.*))");
    std::smatch m;
    for (std::string line; std::getline(lines, line);) {
      if (std::regex_match(line, card)) tracks.emplace_back();
      if (!tracks.empty() && std::regex_match(line, m, track)) tracks.back() = m[1];
    }
    return tracks;
  }

  t65::test::TempDir home_;
};

TEST_F(Batch, HundredRowsAreHundredCardsOfOneDocumentEachWithItsRow) {
  const std::string stream = home_.Path() + "/batch.prn";
  Result r = T65("render '" + home_.Path() + "/badge.json' --data '" + People(100) + "' -o '" + stream + "'");
  ASSERT_EQ(r.status, 0) << r.err;
  std::vector<std::string> tracks = DecodedTracks(stream);
  // One render of the 100-row file must decode to 100 cards whose track 1 holds the rows' names in
  // row order.
  ASSERT_EQ(tracks.size(), 100u);
  for (int i = 1; i <= 100; ++i) EXPECT_EQ(tracks[i - 1], Name(i));
  // Each row's name is drawn: the cards' pictures differ.
  const fs::path decoded = fs::path(home_.Path()) / "decoded";
  // Cards 1 and 2 carry PERSON 001 and PERSON 002, so identical front pictures would mean the row
  // values were not drawn.
  EXPECT_NE(Slurp(decoded / "card1-side1.png"), Slurp(decoded / "card2-side1.png"));
}

TEST_F(Batch, PrintsAsOneJob) {
  Result r = T65("print '" + home_.Path() + "/badge.json' --data '" + People(3) + "'");
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  // Card 3 present and card 4 absent in t65's output shows that three rows made three cards within
  // the single job.
  EXPECT_NE(r.out.find("printed job 1 on \"T65\""), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("card 3 front:"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("card 4 front:"), std::string::npos) << r.out;
}

TEST_F(Batch, BadDataIsRefusedBeforeAnythingPrints) {
  const std::string layout = home_.Path() + "/badge.json";
  struct Case {
    const char* what;
    std::string layout, csv, message;
  } cases[] = {
      {"a column the data does not have", Write("typo.json", std::regex_replace(kBadge, std::regex("title"), "titel")),
       "name,title\nA,B\n", "row 1.front.texts[1].text: names the column \"titel\", which the data file does not have"},
      {"a quote that never ends", layout, "name,title\nA,\"B\nC,D\n", "people.csv:2: a quoted field never ends"},
      {"a row of too few fields", layout, "name,title\nA,B\nC\n", "people.csv:3: 1 fields where there are 2 columns"},
      {"no rows", layout, "name,title\n", "needs a line naming the columns and a row or more"},
  };
  // Each case rewrites people.csv and expects exit status 2 with its message. The typo layout
  // replaces every "title" in kBadge, so the second text names a column the header lacks.
  for (const Case& c : cases) {
    Result r = T65("print '" + c.layout + "' --data '" + Write("people.csv", c.csv) + "'");
    EXPECT_EQ(r.status, 2) << c.what;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << c.what << "\n" << r.err;
  }
  // Checked once after all cases: no spooler lock file means no case got as far as starting the
  // spooler.
  EXPECT_FALSE(fs::exists(home_.Path() + "/spoold.lock")) << "the spooler was reached";
}

}  // namespace
