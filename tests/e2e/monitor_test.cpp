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
#include "t65/automation.h"
#include "tests/support/processes.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
namespace ui = t65::automation;
using namespace std::chrono_literals;
using t65::test::BuildProgram;
using t65::test::ProgramProcesses;
using t65::test::Result;
using t65::test::RunProgram;
using t65::test::Slurp;
using t65::test::StartProgram;
using t65::test::StopProcessIn;
using t65::test::WaitFor;
using Rows = std::vector<std::vector<std::string>>;

constexpr auto kGenerous = 60s;

class MonitorEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(BuildProgram("t65").empty()) << "T65_BUILD_DIR is set by CTest";
    ASSERT_FALSE(home_.Path().empty());
    monitor_ = fs::path(std::getenv("T65_BUILD_DIR")) / "drivers" / "T65Mon";
    ASSERT_TRUE(fs::exists(monitor_));
    // This process finds the monitor's automation socket in the same place.
    setenv("T65_HOME", home_.Path().c_str(), 1);
    card_ = std::string(T65_EXAMPLES) + "/card-front.json";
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
    EXPECT_TRUE(StopProcessIn(home_.Path() + "/emulator/t65-printer.pid", kGenerous));
    EXPECT_TRUE(StopProcessIn(home_.Path() + "/spoold.lock", kGenerous));
    // With its spooler gone a monitor ends at its next look.
    EXPECT_TRUE(WaitFor([&] { return Monitors().empty(); }, kGenerous)) << "a status monitor outlived the test";
    unsetenv("T65_HOME");
  }

  Result T65(const std::string& args) { return RunProgram(BuildProgram("t65"), home_.Path(), args); }
  Result Emulator(const std::string& args) {
    return RunProgram(BuildProgram("t65-printer"), home_.Path(),
                      "--socket '" + home_.Path() + "/ports/t65emu.sock' " + args);
  }
  std::vector<pid_t> Monitors() const { return ProgramProcesses(monitor_, home_.Path()); }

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

  // The monitor's error window ("T65", the printer's name): its process and handle.
  bool FindErrorWindow(DWORD& process, std::string& window, std::chrono::milliseconds limit) {
    return WaitFor(
        [&] {
          for (pid_t pid : Monitors()) {
            Rows rows;
            if (!ui::Request(static_cast<DWORD>(pid), {"windows"}, &rows)) continue;
            for (const auto& row : rows)
              if (row.size() >= 2 && row[1] == "T65") {
                process = static_cast<DWORD>(pid);
                window = row[0];
                return true;
              }
          }
          return false;
        },
        limit);
  }
  std::string ControlText(DWORD process, const std::string& window, int id) {
    Rows rows;
    if (!ui::Request(process, {"text", window, std::to_string(id)}, &rows) || rows.empty() || rows[0].empty())
      return {};
    return rows[0][0];
  }

  t65::test::TempDir home_;
  fs::path monitor_;
  std::string card_;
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

  DWORD process = 0;
  std::string window;
  ASSERT_TRUE(FindErrorWindow(process, window, kGenerous));
  EXPECT_EQ(ControlText(process, window, IDC_ERROR_TITLE), "Ribbon Out");
  EXPECT_EQ(ControlText(process, window, IDC_ERROR_DESCRIPTION),
            "The Print Ribbon Cartridge installed in the printer is empty.");
  EXPECT_EQ(ControlText(process, window, IDC_ERROR_ACTION).rfind("Install a new Print Ribbon", 0), 0u);
  EXPECT_TRUE(WaitFor([&] { return Monitors().size() == 1; }, kGenerous)) << "the second start gave way";

  // Cancel Print: the job at the head of the queue goes, the other stays.
  ASSERT_TRUE(ui::Request(process, {"click", window, std::to_string(IDCANCEL)}, nullptr));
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
  DWORD process = 0;
  std::string window;
  ASSERT_TRUE(FindErrorWindow(process, window, kGenerous));
  EXPECT_LT(std::chrono::steady_clock::now() - published, 5s) << "shown within one poll, with room for a busy machine";

  ASSERT_EQ(Emulator("--clear").status, 0);
  EXPECT_TRUE(WaitFor([&] { return !FindErrorWindow(process, window, 0ms); }, 10s)) << "the window closed itself";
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
