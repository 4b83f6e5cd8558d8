// Cards printed the way a user prints them: the t65 program starts the
// spooler service on demand and the printer emulator, installs the printer,
// and the emulator's decoding of what reached it is checked against the
// layout.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <fstream>
#include <nlohmann/json.hpp>
#include <regex>
#include <set>
#include <sstream>
#include <thread>

#include "tests/support/picture.h"
#include "tests/support/processes.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr auto kGenerous = 60s;

using t65::test::BuildProgram;
using t65::test::Result;
using t65::test::RunProgram;
using t65::test::Slurp;
using t65::test::StopProcessIn;
using t65::test::Picture;
using t65::test::ReadPicture;

// Lines (rows or columns, whichever way the card lies in the picture) that
// are dark over nearly their whole length: a solid black band shows as many.
unsigned DarkLines(const Picture& p) {
  auto dark = [&](unsigned x, unsigned y) {
    const png_byte* px = p.At(x, y);
    return px[0] < 96 && px[1] < 96 && px[2] < 96;
  };
  unsigned rows = 0, columns = 0;
  for (unsigned y = 0; y < p.height; ++y) {
    unsigned n = 0;
    for (unsigned x = 0; x < p.width; ++x) n += dark(x, y);
    rows += n * 10 >= p.width * 7;
  }
  for (unsigned x = 0; x < p.width; ++x) {
    unsigned n = 0;
    for (unsigned y = 0; y < p.height; ++y) n += dark(x, y);
    columns += n * 10 >= p.height * 7;
  }
  return std::max(rows, columns);
}

bool HasRed(const Picture& p) {
  for (unsigned y = 0; y < p.height; ++y)
    for (unsigned x = 0; x < p.width; ++x) {
      const png_byte* px = p.At(x, y);
      if (px[0] > 150 && px[1] < 90 && px[2] < 90) return true;
    }
  return false;
}

class PrintEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(BuildProgram("t65").empty()) << "T65_BUILD_DIR is set by CTest";
    ASSERT_FALSE(home_.Path().empty());
  }
  void TearDown() override {
    // The service and the emulator outlive t65 by design; the test ends them.
    EXPECT_TRUE(StopProcessIn(home_.Path() + "/emulator/t65-printer.pid", kGenerous));
    EXPECT_TRUE(StopProcessIn(home_.Path() + "/spoold.lock", kGenerous));
  }

  Result Run(const std::string& program, const std::string& args) {
    return RunProgram(BuildProgram(program), home_.Path(), args);
  }
  Result T65(const std::string& args) { return Run("t65", args); }
  Result Emulator(const std::string& args) { return Run("t65-printer", "--socket '" + Socket() + "' " + args); }
  std::string Socket() const { return home_.Path() + "/ports/t65emu.sock"; }
  fs::path Pictures() const { return fs::path(home_.Path()) / "emulator"; }
  size_t Previews() const {
    static const std::regex preview(R"(job\d+-card\d+-side\d\.png)");
    size_t n = 0;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(Pictures(), ec))
      n += std::regex_match(e.path().filename().string(), preview);
    return n;
  }
  // The emulator lists every card it decoded, and every fault, when it stops.
  std::string StopEmulatorAndReadLog() {
    EXPECT_TRUE(StopProcessIn(home_.Path() + "/emulator/t65-printer.pid", kGenerous));
    return Slurp(Pictures() / "t65-printer.log");
  }

  t65::test::TempDir home_;
};

TEST_F(PrintEndToEnd, TwoSidedCardWithMagneticStripeReachesThePrinterAsLaidOut) {
  const std::string layoutPath = std::string(T65_EXAMPLES) + "/card-two-sided.json";
  const nlohmann::json layout = nlohmann::json::parse(std::ifstream(layoutPath));
  const int copies = layout["settings"]["copies"].get<int>();
  ASSERT_TRUE(layout["settings"]["duplex"].get<bool>());

  Result r = T65("print '" + layoutPath + "'");
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_NE(r.out.find("printed job 1 on \"T65\" (T65EMU:)"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("(sent"), std::string::npos) << "a track read back differs:\n" << r.out;
  EXPECT_EQ(r.out.find("·"), std::string::npos) << "progress lines only on a terminal";

  // Every copy with both sides: a preview each and the panels of the ribbon.
  for (int card = 1; card <= copies; ++card)
    for (int side = 1; side <= 2; ++side) {
      std::string name = "card " + std::to_string(card) + (side == 1 ? " front: " : " back:  ");
      EXPECT_NE(r.out.find(name), std::string::npos) << r.out;
    }
  std::smatch m;
  ASSERT_TRUE(std::regex_search(r.out, m, std::regex(R"(card 1 front: (\S+\.png))"))) << r.out;
  Picture front, back;
  ASSERT_TRUE(ReadPicture(Pictures() / m[1].str(), front));
  ASSERT_TRUE(std::regex_search(r.out, m, std::regex(R"(card 1 back:  (\S+\.png))"))) << r.out;
  ASSERT_TRUE(ReadPicture(Pictures() / m[1].str(), back));
  // The front's red "MEMBER" is printed in colour; the back's black band
  // (100 dots across the card) is a drawn rectangle, so dye.
  EXPECT_TRUE(HasRed(front));
  const unsigned band = layout["back"]["rectangles"][0]["height"].get<unsigned>();
  EXPECT_NEAR(DarkLines(back), band, band / 5);

  // The spooler answers from the printer.
  Result serial = T65("query SerialNumber");
  EXPECT_EQ(serial.status, 0) << serial.err;
  EXPECT_EQ(serial.out, "T65E000001\n");
  Result film = T65("query FilmInfo");
  EXPECT_EQ(film.status, 1);
  EXPECT_NE(film.err.find("FilmInfo: the printer does not know that value name"), std::string::npos) << film.err;
  Result status = T65("status");
  EXPECT_EQ(status.status, 0) << status.out << status.err;
  EXPECT_NE(status.out.find("state     ready"), std::string::npos) << status.out;
  EXPECT_NE(status.out.find("cards     " + std::to_string(copies) + " printed"), std::string::npos) << status.out;

  // What the emulator decoded: the cards, each with the layout's tracks, and no fault.
  const std::string log = StopEmulatorAndReadLog();
  EXPECT_EQ(log.find("offset"), std::string::npos) << log;
  // "card 1: XZ J ...", then "  track 1 at 210 bpi: TEXT" per track.
  std::vector<std::map<std::string, std::string>> cards;
  std::istringstream lines(log);
  static const std::regex cardLine(R"(card \d+:.*)"), trackLine(R"(  track (\d) at \d+ bpi: (.*))");
  for (std::string line; std::getline(lines, line);) {
    if (std::regex_match(line, m, cardLine))
      cards.emplace_back();
    else if (!cards.empty() && std::regex_match(line, m, trackLine))
      cards.back()[m[1]] = m[2];
  }
  ASSERT_EQ(cards.size(), static_cast<size_t>(copies)) << log;
  std::map<std::string, std::string> sent;
  for (const auto& [track, text] : layout["back"]["magnetic"].items()) sent[track] = text.get<std::string>();
  for (const auto& tracks : cards) EXPECT_EQ(tracks, sent) << log;
}

TEST_F(PrintEndToEnd, RibbonOutHoldsTheJobUntilTheErrorIsCleared) {
  const std::string layoutPath = std::string(T65_EXAMPLES) + "/card-front.json";
  Result first = T65("print '" + layoutPath + "'");
  ASSERT_EQ(first.status, 0) << first.out << first.err;
  const size_t previews = Previews();

  ASSERT_EQ(Emulator("--raise ribbon-out").status, 0);
  Result held = T65("print '" + layoutPath + "'");
  EXPECT_EQ(held.status, 3) << held.out << held.err;
  EXPECT_NE(held.err.find("job 2 is held"), std::string::npos) << held.err;
  EXPECT_NE(held.err.find("\"Ribbon Out\""), std::string::npos) << held.err;
  EXPECT_NE(held.err.find("Install a new Print Ribbon"), std::string::npos) << held.err;
  Result jobs = T65("jobs");
  EXPECT_NE(jobs.out.find("2\tT65\t"), std::string::npos) << jobs.out;
  Result status = T65("status");
  EXPECT_EQ(status.status, 1);
  EXPECT_NE(status.out.find("error 43: Ribbon Out"), std::string::npos) << status.out;

  ASSERT_EQ(Emulator("--clear").status, 0);
  auto deadline = std::chrono::steady_clock::now() + kGenerous;
  while (T65("jobs").out.find("2\tT65\t") != std::string::npos && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(200ms);
  EXPECT_EQ(T65("jobs").out, "");
  while (Previews() == previews && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(100ms);
  EXPECT_GT(Previews(), previews) << "the held card was printed once the error was cleared";
}

// Two people print at once: each is told of its own cards only.
TEST_F(PrintEndToEnd, ConcurrentPrintsEachNameTheirOwnCards) {
  const std::string layoutPath = std::string(T65_EXAMPLES) + "/card-front.json";
  ASSERT_EQ(T65("print '" + layoutPath + "'").status, 0);
  ASSERT_EQ(Emulator("--set slow=20").status, 0);
  const std::string t65 =
      "T65_HOME='" + home_.Path() + "' '" + BuildProgram("t65").string() + "' print '" + layoutPath + "'";
  const std::string three = home_.Path() + "/three.txt", one = home_.Path() + "/one.txt";
  const std::string both = t65 + " --copies 3 >'" + three + "' 2>&1 & " + t65 + " >'" + one + "' 2>&1; wait";
  ASSERT_EQ(std::system(both.c_str()), 0);
  const std::regex card(R"(card \d+ front:)");
  auto cards = [&](const std::string& text) {
    return std::distance(std::sregex_iterator(text.begin(), text.end(), card), std::sregex_iterator());
  };
  EXPECT_EQ(cards(Slurp(three)), 3) << Slurp(three);
  EXPECT_EQ(cards(Slurp(one)), 1) << Slurp(one);
}

// A printer that takes every byte and never says the cards came out: the job
// is not called printed.
TEST_F(PrintEndToEnd, JobThePrinterNeverConfirmedIsNotCalledPrinted) {
  const std::string layoutPath = std::string(T65_EXAMPLES) + "/card-front.json";
  ASSERT_EQ(T65("print '" + layoutPath + "'").status, 0);
  ASSERT_EQ(Emulator("--set deaf=1").status, 0);
  Result unconfirmed = T65("print '" + layoutPath + "'");
  EXPECT_EQ(unconfirmed.status, 1) << unconfirmed.out << unconfirmed.err;
  EXPECT_EQ(unconfirmed.out.find("printed job"), std::string::npos) << unconfirmed.out;
  EXPECT_NE(unconfirmed.err.find("job 2 was sent to \"T65\", but the printer never reported its cards done"),
            std::string::npos)
      << unconfirmed.err;
}

// A restarted emulator numbers on from the pictures there: none is written over.
TEST_F(PrintEndToEnd, RestartedEmulatorWritesOverNoPicture) {
  const std::string layoutPath = std::string(T65_EXAMPLES) + "/card-front.json";
  ASSERT_EQ(T65("print '" + layoutPath + "'").status, 0);
  const size_t previews = Previews();
  EXPECT_TRUE(StopProcessIn(home_.Path() + "/emulator/t65-printer.pid", kGenerous));
  Result again = T65("print '" + layoutPath + "'");
  ASSERT_EQ(again.status, 0) << again.err;
  EXPECT_EQ(Previews(), previews + 1);
  EXPECT_NE(again.out.find("job2-card1-side1.png"), std::string::npos) << again.out;
}

TEST_F(PrintEndToEnd, ErrorsAUserMeetsSayWhatToDo) {
  fs::path bad = fs::path(home_.Path()) / "bad.json";
  std::ofstream(bad) << R"({"front": {"rectangles": [{"x": 1, "y": 2, "width": 3}]}})";
  struct Case {
    std::string args;
    int status;
    const char* message;
  } cases[] = {
      {"print '" + home_.Path() + "/missing.json'", 2, "cannot open layout"},
      {"print '" + bad.string() + "'", 2, "front.rectangles[0]: missing \"height\""},
      {"print '" + bad.string() + "' --copies 0", 2, "front.rectangles[0]"},
      {"print", 2, "print needs one layout file"},
  };
  for (const Case& c : cases) {
    Result r = T65(c.args);
    EXPECT_EQ(r.status, c.status) << c.args << "\n" << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << c.args << "\n" << r.err;
  }

  // A printer whose device is not there: the job stays queued and the user is told.
  ASSERT_EQ(T65("printer add Away --port /dev/usb/lp97").status, 0);
  Result r = T65("print '" + std::string(T65_EXAMPLES) + "/card-front.json' --printer Away");
  EXPECT_EQ(r.status, 3) << r.out << r.err;
  EXPECT_NE(r.err.find("cannot reach the printer on port /dev/usb/lp97; it stays queued"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("t65 jobs cancel 1"), std::string::npos) << r.err;
  EXPECT_EQ(T65("jobs cancel 1 --printer Away").status, 0);
}

}  // namespace
