// The status monitor with the printer: a card printed while the emulator is
// out of ribbon starts T65Mon, which shows the error with what to do, lets
// the user cancel this machine's job, and ends once its jobs have left the
// queue. Its window is driven through the automation socket; with nobody at
// the screen it answers by itself.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "apps/monitor/resource.h"
#include "tests/e2e/companion_fixture.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using t65::test::BuildProgram;
using t65::test::CompanionEndToEnd;
using t65::test::CompanionWindow;
using t65::test::Result;
using t65::test::Slurp;
using t65::test::StartProgram;
using t65::test::WaitFor;

class MonitorEndToEnd : public CompanionEndToEnd {
 protected:
  MonitorEndToEnd() : CompanionEndToEnd("T65Mon") {}

  void SetUp() override {
    CompanionEndToEnd::SetUp();
    if (HasFatalFailure()) return;
    // The spooler, the emulator and the printer, with one card printed.
    Result first = T65("print '" + card_ + "'");
    ASSERT_EQ(first.status, 0) << first.out << first.err;
    ASSERT_TRUE(WaitFor([&] { return Monitors().empty(); }, kGenerous)) << "the first job's monitor ended";
  }
  void TearDown() override {
    for (pid_t pid : printing_) {
      ::kill(pid, SIGTERM);
      waitpid(pid, nullptr, 0);
    }
    CompanionEndToEnd::TearDown();
    // With its spooler gone a monitor ends at its next look.
    EXPECT_TRUE(WaitFor([&] { return Monitors().empty(); }, kGenerous)) << "a status monitor outlived the test";
  }

  std::vector<pid_t> Monitors() const { return Companions(); }

  // `t65 print` of the card in the background, with `environment` added.
  void PrintInBackground(const std::vector<std::string>& environment) {
    pid_t pid = StartProgram(BuildProgram("t65"), {"print", card_}, environment);
    EXPECT_NE(pid, 0);
    printing_.push_back(pid);
  }
  // The jobs in the queue, "id<TAB>printer<TAB>..." lines of `t65 jobs`.
  std::vector<std::string> JobIds() {
    std::vector<std::string> ids;
    static const std::regex line(R"((\d+)\t.*)");
    std::smatch m;
    std::istringstream out(T65("jobs").out);
    for (std::string l; std::getline(out, l);)
      if (std::regex_match(l, m, line)) ids.push_back(m[1]);
    return ids;
  }
  size_t Previews() const {
    static const std::regex preview(R"(job\d+-card\d+-side\d\.png)");
    size_t n = 0;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(fs::path(home_.Path()) / "emulator", ec))
      n += std::regex_match(e.path().filename().string(), preview);
    return n;
  }

  // The monitor's error window ("T65", the printer's name).
  bool FindErrorWindow(CompanionWindow& window, std::chrono::milliseconds limit) const {
    return FindWindow("T65", window, limit);
  }

  std::vector<pid_t> printing_;
};

TEST_F(MonitorEndToEnd, RibbonOutIsShownWithItsRemedyAndCancelPrintDeletesOnlyThisJob) {
  ASSERT_EQ(Emulator("--raise ribbon-out").status, 0);
  const size_t previews = Previews();
  // Two prints at once: two jobs, one monitor.
  PrintInBackground({"T65_AUTOMATION=1"});
  PrintInBackground({"T65_AUTOMATION=1"});
  ASSERT_TRUE(WaitFor([&] { return JobIds().size() == 2; }, kGenerous));
  const std::vector<std::string> jobs = JobIds();

  CompanionWindow window;
  ASSERT_TRUE(FindErrorWindow(window, kGenerous));
  EXPECT_EQ(Query(window, "text", IDC_ERROR_TITLE), "Ribbon Out");
  EXPECT_EQ(Query(window, "text", IDC_ERROR_DESCRIPTION),
            "The Print Ribbon Cartridge installed in the printer is empty.");
  EXPECT_EQ(Query(window, "text", IDC_ERROR_ACTION).rfind("Install a new Print Ribbon", 0), 0u);
  EXPECT_TRUE(WaitFor([&] { return Monitors().size() == 1; }, kGenerous)) << "the second start gave way";

  // Cancel Print: the job at the head of the queue goes, the other stays.
  ASSERT_TRUE(Click(window, IDCANCEL));
  ASSERT_TRUE(WaitFor([&] { return JobIds() == std::vector<std::string>{jobs[1]}; }, kGenerous));

  // Once the ribbon is back the remaining card prints and the monitor ends.
  ASSERT_EQ(Emulator("--clear").status, 0);
  EXPECT_TRUE(WaitFor([&] { return JobIds().empty(); }, kGenerous));
  EXPECT_TRUE(WaitFor([&] { return Previews() == previews + 1; }, kGenerous)) << "one card printed";
  EXPECT_TRUE(WaitFor([&] { return Monitors().empty(); }, kGenerous)) << "the monitor ended after its jobs";
}

TEST_F(MonitorEndToEnd, ErrorShowsWithinAPollAndItsWindowClosesWhenTheErrorIsCleared) {
  ASSERT_EQ(Emulator("--raise ribbon-out").status, 0);
  PrintInBackground({"T65_AUTOMATION=1"});
  // The language monitor holds the job and publishes the error; the status
  // monitor looks every 2 seconds.
  ASSERT_TRUE(WaitFor([&] { return T65("status").out.find("error 43") != std::string::npos; }, kGenerous));
  const auto published = std::chrono::steady_clock::now();
  CompanionWindow window;
  ASSERT_TRUE(FindErrorWindow(window, kGenerous));
  EXPECT_LT(std::chrono::steady_clock::now() - published, 5s) << "shown within one poll, with room for a busy machine";

  ASSERT_EQ(Emulator("--clear").status, 0);
  EXPECT_TRUE(WaitFor([&] { return !FindErrorWindow(window, 0ms); }, 10s)) << "the window closed itself";
  EXPECT_TRUE(WaitFor([&] { return JobIds().empty(); }, kGenerous));
  EXPECT_TRUE(WaitFor([&] { return Monitors().empty(); }, kGenerous));
}

TEST_F(MonitorEndToEnd, NobodyAtTheScreenTheErrorWindowTakesItsDefaultAnswerAndSaysSo) {
  const std::string log = home_.Path() + "/windows.log";
  ASSERT_EQ(Emulator("--raise ribbon-out").status, 0);
  PrintInBackground({"T65_UNATTENDED_SECONDS=1", "T65_WINDOW_LOG=" + log});
  ASSERT_TRUE(WaitFor([&] { return Slurp(log).find("(nobody at the screen)") != std::string::npos; }, kGenerous))
      << Slurp(log);
  const std::string written = Slurp(log);
  EXPECT_NE(written.find("Ribbon Out"), std::string::npos) << written;
  // OK, the default, leaves the job waiting for the printer.
  EXPECT_EQ(JobIds().size(), 1u);
  ASSERT_EQ(Emulator("--clear").status, 0);
  EXPECT_TRUE(WaitFor([&] { return JobIds().empty(); }, kGenerous));
  EXPECT_TRUE(WaitFor([&] { return Monitors().empty(); }, kGenerous));
}

}  // namespace
