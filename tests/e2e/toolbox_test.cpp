// The toolbox with the printer: the cleaning prompt that a job brings once
// the printer's card counter has passed the cleaning mark, its clean command
// reaching the emulator, a cleaning that could not be sent, the low-ribbon
// notices, and how the program starts by function. Its windows are driven
// through the automation socket.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "apps/toolbox/resource.h"
#include "t65/registry.h"
#include "t65/shell.h"
#include "tests/e2e/companion_fixture.h"
#include "win/winspool.h"

namespace {

namespace fs = std::filesystem;
namespace ui = t65::automation;
using namespace std::chrono_literals;
using t65::test::BuildProgram;
using t65::test::Result;
using t65::test::RunProgram;
using t65::test::Slurp;
using t65::test::StartProgram;
using t65::test::StopProcessIn;
using t65::test::WaitFor;
using Rows = std::vector<std::vector<std::string>>;
using Window = t65::test::CompanionWindow;

class ToolboxEndToEnd : public t65::test::CompanionEndToEnd {
 protected:
  ToolboxEndToEnd() : CompanionEndToEnd("T65Tbo") {}

  void SetUp() override {
    CompanionEndToEnd::SetUp();
    if (HasFatalFailure()) return;
    // The spooler, the emulator and the printer "T65", with one card printed
    // at a counter far from any cleaning mark the tests write.
    ASSERT_EQ(T65("print '" + card_ + "'").status, 0);
    ASSERT_TRUE(Emulator("--set count=1500").out.find("OK") != std::string::npos);
    ASSERT_EQ(T65("print '" + card_ + "'").status, 0);
    ASSERT_TRUE(WaitFor([&] { return Toolboxes().empty(); }, kGenerous)) << "the jobs' toolboxes ended by themselves";
  }
  void TearDown() override {
    for (pid_t pid : started_) {
      ::kill(pid, SIGTERM);
      waitpid(pid, nullptr, 0);
    }
    for (pid_t pid : Toolboxes()) ::kill(pid, SIGTERM);
    EXPECT_TRUE(WaitFor([&] { return Toolboxes().empty(); }, kGenerous)) << "a toolbox outlived the test";
    CompanionEndToEnd::TearDown();
  }

  // A value of the emulator's state ("--get KEY" answers "KEY: OK value").
  std::string EmulatorValue(const std::string& key) {
    const std::string out = Emulator("--get " + key).out, ok = ": OK ";
    const size_t at = out.find(ok);
    return at == std::string::npos ? std::string() : out.substr(at + ok.size(), out.find('\n', at) - at - ok.size());
  }
  Result Toolbox(const std::string& args) { return RunProgram(program_, home_.Path(), args); }
  std::vector<pid_t> Toolboxes() const { return Companions(); }

  // Starts `program` with `args`, driven through the automation.
  pid_t Start(const fs::path& program, const std::vector<std::string>& args) {
    pid_t pid = StartProgram(program, args, {"T65_AUTOMATION=1"});
    EXPECT_NE(pid, 0);
    started_.push_back(pid);
    return pid;
  }
  void PrintInBackground() { Start(BuildProgram("t65"), {"print", card_}); }
  // Waits for the program to end by itself; its exit status.
  int Ended(pid_t pid) {
    int status = -1;
    EXPECT_TRUE(WaitFor([&] { return waitpid(pid, &status, WNOHANG) == pid; }, kGenerous)) << "still running";
    std::erase(started_, pid);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  // A click whose answer comes only when the dialog it opens has closed.
  std::thread ClickInBackground(const Window& w, int id) {
    return std::thread([w, id] { EXPECT_TRUE(Click(w, id)) << id; });
  }

  // The printer's section of the toolbox's profile.
  std::map<std::string, std::string> Profile() {
    std::map<std::string, std::string> values;
    std::istringstream in(Slurp(fs::path(home_.Path()) / "T65Tbo.ini"));
    bool inSection = false;
    for (std::string line; std::getline(in, line);) {
      if (!line.empty() && line[0] == '[') {
        inSection = line == "[T65]";
      } else if (size_t eq = line.find('='); inSection && eq != std::string::npos) {
        values[line.substr(0, eq)] = line.substr(eq + 1);
      }
    }
    return values;
  }
  std::string ProfileValue(const std::string& name) {
    const auto values = Profile();
    const auto it = values.find(name);
    return it == values.end() ? std::string() : it->second;
  }
  bool Visible(const Window& w, int id) {
    Rows rows;
    if (!ui::Request(w.process, {"inspect", w.handle}, &rows)) return false;
    for (const auto& row : rows)
      if (row.size() >= 4 && row[0] == std::to_string(id)) return row[3] == "1";
    return false;
  }
  // Writes a printer-data text (with its NUL) as the language monitor would.
  bool SetPrinterText(const std::u16string& name, const std::string& text) {
    std::u16string printer = u"T65", value = name;
    PRINTER_DEFAULTSW admin{nullptr, nullptr, PRINTER_ALL_ACCESS};
    HANDLE h = nullptr;
    if (!OpenPrinterW(printer.data(), &h, &admin)) return false;
    const DWORD written =
        SetPrinterDataW(h, value.data(), REG_BINARY, reinterpret_cast<LPBYTE>(const_cast<char*>(text.c_str())),
                        static_cast<DWORD>(text.size() + 1));
    ClosePrinter(h);
    return written == ERROR_SUCCESS;
  }
  // The printer was cleaned at card 400; reminders as after a cleaning.
  void CleanedAt400() {
    ASSERT_TRUE(Toolboxes().empty());
    std::ofstream(fs::path(home_.Path()) / "T65Tbo.ini") << "[T65]\nCleanCount=400\n";
  }

  std::vector<pid_t> started_;
};

TEST_F(ToolboxEndToEnd, JobPastTheCleaningMarkBringsThePromptAndCleanNowCleans) {
  CleanedAt400();
  PrintInBackground();
  Window prompt;
  ASSERT_TRUE(FindWindow("T65", prompt)) << "the job's cleaning prompt";
  EXPECT_EQ(Query(prompt, "check", IDC_CLEAN_NOW), std::to_string(BST_CHECKED));
  EXPECT_EQ(Query(prompt, "text", IDC_REMIND_CHOICE), "In 10 Prints");

  std::thread ok = ClickInBackground(prompt, IDOK);
  Window cleaning;
  ASSERT_TRUE(FindWindow("T65 - Clean Printer Utility", cleaning));
  EXPECT_EQ(Query(cleaning, "text", IDC_CLEANING_SUPPLIES),
            "Velto Cleaning Kit PN : T65-CK100\nVelto Cleaning Card PN : T65-CC010");
  EXPECT_TRUE(Click(cleaning, IDOK));
  ok.join();

  ASSERT_TRUE(WaitFor([&] { return Toolboxes().empty(); }, kGenerous));
  EXPECT_TRUE(WaitFor([&] { return EmulatorValue("cleanings") == "1"; }, kGenerous)) << "the printer was cleaned";
  const auto profile = Profile();
  EXPECT_EQ(profile.at("CleanCount"), "0") << "cards are counted from this cleaning";
  EXPECT_EQ(profile.at("RemindCount"), "0");
  EXPECT_EQ(profile.at("CleanRemind"), "4");
}

// The clean command cannot be sent (the spooler is gone): the error says so
// and the mark stays, so the next job brings the prompt again.
TEST_F(ToolboxEndToEnd, CleaningThatCouldNotBeSentKeepsTheReminder) {
  CleanedAt400();
  // Function names are compared without regard to case.
  const pid_t first = Start(program_, {"-pT65", "-fcleanprompt"});
  Window prompt;
  ASSERT_TRUE(FindWindow("T65", prompt));
  ASSERT_TRUE(StopProcessIn(home_.Path() + "/spoold.lock", kGenerous));

  std::thread ok = ClickInBackground(prompt, IDOK);
  Window cleaning, error;
  ASSERT_TRUE(FindWindow("T65 - Clean Printer Utility", cleaning));
  EXPECT_TRUE(Click(cleaning, IDOK));
  ok.join();
  ASSERT_TRUE(FindWindow("Toolbox", error));
  EXPECT_EQ(Query(error, "text", IDC_ERROR_MESSAGE).rfind("Unable to communicate with printer.", 0), 0u);
  EXPECT_TRUE(Click(error, IDOK));
  EXPECT_EQ(Ended(first), 0);

  auto profile = Profile();
  EXPECT_EQ(profile.at("CleanCount"), "400") << "a cleaning that did not happen is not recorded";
  EXPECT_EQ(profile.at("CleanRemind"), "4");
  EXPECT_EQ(EmulatorValue("cleanings"), "0");

  // The next job starts the spooler again, and the prompt comes back.
  PrintInBackground();
  ASSERT_TRUE(FindWindow("T65", prompt)) << "the prompt came back";
  EXPECT_TRUE(Click(prompt, IDCANCEL));
  EXPECT_EQ(Profile().at("CleanCount"), "400");
}

// With nobody at the screen the cleaning takes its default answer, which
// sends nothing: the printer is cleaned only when a person chose it.
TEST_F(ToolboxEndToEnd, NobodyAtTheScreenCleansNothing) {
  CleanedAt400();
  setenv("T65_UNATTENDED_SECONDS", "0", 1);
  const int status = Toolbox("-pT65 -fClean").status;
  unsetenv("T65_UNATTENDED_SECONDS");
  EXPECT_EQ(status, 0);
  EXPECT_EQ(EmulatorValue("cleanings"), "0");
  EXPECT_EQ(Profile().at("CleanCount"), "400");
}

// One toolbox per command line: the same one again gives way at once, another
// function runs beside it; names it does not know end without a window.
TEST_F(ToolboxEndToEnd, StartsOncePerCommandLineAndOnlyForItsFunctions) {
  const std::string log = home_.Path() + "/windows.log";
  setenv("T65_WINDOW_LOG", log.c_str(), 1);
  EXPECT_EQ(Toolbox("-pT65 -fDeviceConfig").status, 0);
  EXPECT_EQ(Toolbox("-pT65 -fToolBox").status, 0);
  unsetenv("T65_WINDOW_LOG");
  EXPECT_EQ(Slurp(log), "") << "no window";

  CleanedAt400();
  Start(program_, {"-pT65", "-fCleanPrompt"});
  Window prompt;
  ASSERT_TRUE(FindWindow("T65", prompt));
  EXPECT_EQ(Toolbox("-pT65 -fCleanPrompt").status, 0) << "the second start gave way";
  EXPECT_EQ(Toolboxes().size(), 1u);

  Start(program_, {"-pT65", "-fClean"});
  Window cleaning;
  ASSERT_TRUE(FindWindow("T65 - Clean Printer Utility", cleaning)) << "another function runs";
  EXPECT_TRUE(Click(cleaning, IDCANCEL));
  EXPECT_TRUE(Click(prompt, IDCANCEL));
  EXPECT_TRUE(WaitFor([&] { return Toolboxes().empty(); }, kGenerous));
  EXPECT_EQ(EmulatorValue("cleanings"), "0") << "cancel sends nothing";
}

// The ribbon's percentage read from the printer at each start: a notice at
// the warning level and at every step below it, once each.
TEST_F(ToolboxEndToEnd, LowRibbonNoticesAtTheWarningLevelAndEachStepBelow) {
  struct Reading {
    int percent;
    bool notice;
    const char* kept;  // "LowRibbon" afterwards
  } const readings[] = {{11, false, ""}, {10, true, "10"}, {9, false, "10"}, {8, true, "8"},
                        {8, false, "8"}, {7, false, "8"},  {6, true, "6"}};
  for (const Reading& r : readings) {
    ASSERT_EQ(Emulator("--set ribbon.percent=" + std::to_string(r.percent)).status, 0);
    const pid_t pid = Start(program_, {"-pT65", "-fLowRibbon"});
    // A notice holds the program until it is answered.
    bool ended = false;
    Window notice;
    ASSERT_TRUE(WaitFor(
        [&] {
          ended = waitpid(pid, nullptr, WNOHANG) == pid;
          return ended || FindWindow("T65 - Ribbon Low", notice, 0ms);
        },
        kGenerous));
    EXPECT_EQ(!ended, r.notice) << r.percent;
    if (ended) {
      std::erase(started_, pid);
    } else {
      EXPECT_EQ(Query(notice, "text", IDC_ORDER_HINT).rfind("To order additional ribbons, please refer", 0), 0u);
      EXPECT_FALSE(Visible(notice, IDC_EORDER)) << "no E-Order outside the supplies programme";
      EXPECT_TRUE(Click(notice, IDOK));
      EXPECT_EQ(Ended(pid), 0);
    }
    EXPECT_EQ(ProfileValue("LowRibbon"), r.kept) << r.percent;
  }
}

// Sensor calibration: Help opens the help at its topic, Send gives the
// printer its ribbon-sensor command and closes the dialog.
TEST_F(ToolboxEndToEnd, SensorCalibrationSendsTheRibbonSensorCommand) {
  t65::shell::ClearLog();
  const pid_t pid = Start(program_, {"-pT65", "-fCalibrateSensors"});
  Window calibration;
  ASSERT_TRUE(FindWindow("Calibration", calibration));
  EXPECT_EQ(Query(calibration, "text", IDC_RIBBON_SENSOR_STEPS).rfind("To calibrate the Ribbon Sensor", 0), 0u);
  for (int id : {IDC_LAMINATION_SENSOR_GROUP, IDC_LAMINATION_SENSOR_STEPS, IDC_LAMINATION_SENSOR_SEND})
    EXPECT_FALSE(Visible(calibration, id)) << id;
  ASSERT_TRUE(Click(calibration, IDC_CALIBRATE_HELP));
  std::vector<t65::shell::Request> opened = t65::shell::Log();
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0].file, u"Hh.exe");
  EXPECT_EQ(opened[0].parameters.rfind(u"-MapID 61 ", 0), 0u);
  EXPECT_TRUE(opened[0].parameters.ends_with(u".chm"));

  EXPECT_TRUE(Click(calibration, IDC_RIBBON_SENSOR_SEND));
  EXPECT_EQ(Ended(pid), 0);
  EXPECT_TRUE(WaitFor([&] { return EmulatorValue("sensor-calibrations") == "1"; }, kGenerous));
  EXPECT_EQ(EmulatorValue("cleanings"), "0");
}

// E-Order for a printer in the supplies programme opens the order page: the
// address the registry gives, with the ribbon's reorder number encoded so
// that the printer's text stays one part of it; an address that is no web
// page opens nothing.
TEST_F(ToolboxEndToEnd, EOrderOpensTheOrderPageWithThePrintersPartNumberEncoded) {
  const std::u16string key = u"SOFTWARE\\Velto Electronics, Inc\\Print Security";
  ASSERT_TRUE(t65::SetRegistryValue(key, u"EorderURL", u"https://supplies.example/order?part="));
  ASSERT_TRUE(SetPrinterText(u"SecurityInfo", "OemSupplies=1;"));
  ASSERT_EQ(Emulator("--set ribbon.percent=10 --set 'ribbon.oem=T65@evil.example/x?y#z&a b'").status, 0);
  t65::shell::ClearLog();

  const pid_t pid = Start(program_, {"-pT65", "-fLowRibbon"});
  Window notice;
  ASSERT_TRUE(FindWindow("T65 - Ribbon Low", notice));
  EXPECT_TRUE(Visible(notice, IDC_EORDER));
  EXPECT_EQ(Query(notice, "text", IDC_ORDER_HINT).rfind("To order additional ribbons, click E-Order", 0), 0u);
  ASSERT_TRUE(Click(notice, IDC_EORDER));
  std::vector<t65::shell::Request> opened = t65::shell::Log();
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0].file, u"https://supplies.example/order?part=T65%40evil.example%2Fx%3Fy%23z%26a%20b");

  ASSERT_TRUE(t65::SetRegistryValue(key, u"EorderURL", u"file:///etc/passwd#"));
  ASSERT_TRUE(Click(notice, IDC_EORDER));
  EXPECT_EQ(t65::shell::Log().size(), 1u) << "only web pages are opened";
  EXPECT_TRUE(Click(notice, IDOK));
  EXPECT_EQ(Ended(pid), 0);
}

}  // namespace
