// Companion programs started from the driver directory and the registry: the
// program found, its arguments as the program reads them back, and every
// failure answered false.
#include "ui/core/companions.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "t65/registry.h"
#include "ui/core/exports.h"
#include "tests/ui/ui_fixture.h"

namespace t65::ui {
namespace {

namespace fs = std::filesystem;

constexpr int kWaitMs = 20000;

// Waits until the process has ended; true when it has.
bool WaitForExit(pid_t pid) {
  int fd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
  if (fd < 0) return errno == ESRCH;  // already gone
  pollfd p{fd, POLLIN, 0};
  bool ended = ::poll(&p, 1, kWaitMs) == 1;
  ::close(fd);
  return ended;
}

class CompanionTest : public test::UiFixture {
 protected:
  void SetUp() override {
    UiFixture::SetUp();
    pipe_ = dir_ + "/probe.pipe";
    ASSERT_EQ(::mkfifo(pipe_.c_str(), 0600), 0);
    ::setenv("T65_PROBE_PIPE", pipe_.c_str(), 1);
    // Read end open first, so that the probe's open for writing succeeds.
    reader_ = ::open(pipe_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader_, 0);
    // A writer of our own keeps the pipe from reporting an end between probes.
    writer_ = ::open(pipe_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(writer_, 0);
    for (const char* name : {"T65Tbo", "T65Mon"}) fs::create_symlink(T65_COMPANION_PROBE, drivers_ + "/" + name);
    StartService();
  }
  void TearDown() override {
    ::close(writer_);
    ::close(reader_);
    ::unsetenv("T65_PROBE_PIPE");
    UiFixture::TearDown();
  }

  // The arguments the probe received (its report is one write); it must
  // also have ended.
  std::vector<std::string> ProbeArguments() {
    std::string report;
    char buffer[4096];
    pollfd p{reader_, POLLIN, 0};
    if (::poll(&p, 1, kWaitMs) == 1) {
      ssize_t n = ::read(reader_, buffer, sizeof buffer);
      if (n > 0) report.assign(buffer, n);
    }
    std::vector<std::string> lines;
    std::istringstream in(report);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    EXPECT_FALSE(lines.empty()) << "the program did not report";
    if (lines.empty()) return {};
    EXPECT_TRUE(WaitForExit(std::stoi(lines[0]))) << "the program did not end";
    return {lines.begin() + 1, lines.end()};
  }

  std::string pipe_;
  int reader_ = -1, writer_ = -1;
};

TEST_F(CompanionTest, ToolboxAndMonitorGetThePrinterNameBackExactly) {
  const char16_t* names[] = {u"Card Printer", u"Desk\" -fClean", u"\"Front\" desk \"", u"x\"\"y"};
  for (const char16_t* name : names) {
    SCOPED_TRACE(ToUtf8(name));
    AddPrinter(name);
    ASSERT_TRUE(LaunchToolbox(nullptr, name, kToolboxCleanPrompt));
    EXPECT_EQ(ProbeArguments(), (std::vector<std::string>{"-p" + ToUtf8(name), "-fCleanPrompt"}));
    ASSERT_TRUE(LaunchStatusMonitor(nullptr, name));
    EXPECT_EQ(ProbeArguments(), (std::vector<std::string>{"-p" + ToUtf8(name)}));
  }
  const std::pair<int, const char*> kinds[] = {{kToolboxToolBox, "-fToolBox"},
                                               {kToolboxDeviceConfig, "-fDeviceConfig"}};
  for (auto [kind, argument] : kinds) {
    ASSERT_TRUE(LaunchToolbox(nullptr, names[0], kind));
    EXPECT_EQ(ProbeArguments().at(1), argument);
  }
  EXPECT_FALSE(LaunchToolbox(nullptr, names[0], 12));
  EXPECT_FALSE(LaunchToolbox(nullptr, names[0], -1));
  EXPECT_FALSE(LaunchToolbox(nullptr, u"No Such Printer", kToolboxClean));
}

TEST_F(CompanionTest, EveryFailureToStartAnswersFalse) {
  AddPrinter(u"Card Printer");
  fs::remove(drivers_ + "/T65Tbo");
  EXPECT_FALSE(LaunchToolbox(nullptr, u"Card Printer", kToolboxClean));
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
  // Found but not allowed to run: access denied, no start.
  std::string plain = drivers_ + "/T65Tbo";
  { std::ofstream(plain) << "#!/bin/sh\n"; }
  fs::permissions(plain, fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_FALSE(LaunchToolbox(nullptr, u"Card Printer", kToolboxClean));
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  EXPECT_FALSE(StartProgram(nullptr, u"\\no\\such\\dir\\T65Tbo.exe", nullptr));
}

TEST_F(CompanionTest, TheToolboxPathMayNotReach261Characters) {
  // "<dir>\T65Tbo.exe" is 11 characters longer than the directory.
  for (size_t length : {249u, 250u}) {
    SCOPED_TRACE(length);
    std::string dir = dir_ + "/";
    dir += std::string(length - dir.size(), 'd');
    ASSERT_EQ(dir.size(), length);
    fs::create_directory(dir);
    fs::create_symlink(T65_COMPANION_PROBE, dir + "/T65Tbo");
    std::u16string driver = u"Driver " + FromUtf8(std::to_string(length)), printer = u"Printer " + driver;
    InstallDriver(driver, dir);
    AddPrinter(printer, driver);
    bool started = LaunchToolbox(nullptr, printer.c_str(), kToolboxClean);
    EXPECT_EQ(started, length == 249);
    if (started) {
      EXPECT_EQ(ProbeArguments().size(), 2u);
    }
  }
}

TEST_F(CompanionTest, RegisteredProgramsAndTheHelpFileComeFromTheMakersKeys) {
  AddPrinter(u"Card Printer");
  const std::u16string config = u"Software\\Velto Electronics, Inc\\Printing System Config\\";
  EXPECT_FALSE(LaunchConfiguredProgram(nullptr, u"Card Printer", kDiagnosticExe));
  ASSERT_TRUE(SetRegistryValue(config + u"Diagnostics", u"DiagnosticExe", ToWindowsPath(T65_COMPANION_PROBE)));
  // The printer name is the only argument, read back whatever it holds; the
  // diagnostics key does not depend on the printer.
  for (const char16_t* name : {u"Card Printer", u"\\\\server\\card \"A\"\\", u"plain", u"trailing\\"}) {
    SCOPED_TRACE(ToUtf8(name));
    ASSERT_TRUE(LaunchConfiguredProgram(nullptr, name, kDiagnosticExe));
    EXPECT_EQ(ProbeArguments(), std::vector<std::string>{ToUtf8(name)});
  }
  EXPECT_FALSE(LaunchConfiguredProgram(nullptr, u"Card Printer", kCalibrateExe));
  ASSERT_TRUE(SetRegistryValue(config + kDriver, u"CalibrateExe", ToWindowsPath(T65_COMPANION_PROBE)));
  ASSERT_TRUE(LaunchConfiguredProgram(nullptr, u"Card Printer", kCalibrateExe));
  EXPECT_EQ(ProbeArguments(), std::vector<std::string>{"Card Printer"});
  EXPECT_FALSE(LaunchConfiguredProgram(nullptr, u"Card Printer", 3));

  WCHAR help[MAX_PATH + 1];
  EXPECT_FALSE(FindDriverHelpFile(u"Card Printer", help));
  ASSERT_TRUE(SetRegistryValue(std::u16string(u"Software\\Velto Electronics, Inc\\Drivers\\") + kDriver, u"HelpFile",
                               u"\\opt\\t65\\T65NTUI.chm"));
  ASSERT_TRUE(FindDriverHelpFile(u"Card Printer", help));
  EXPECT_EQ(std::u16string(help), u"\\opt\\t65\\T65NTUI.chm");
}

// The start of a job on a printer that talks back starts the status monitor
// and the toolbox's cleaning and ribbon notices; every other event is
// answered without action.
TEST_F(CompanionTest, StartOfAJobStartsTheMonitorAndTheNotices) {
  std::u16string name = u"Bidi Printer", port = u"T65EMU:", driver = kDriver;
  PRINTER_INFO_2W info{};
  info.pPrinterName = name.data();
  info.pPortName = port.data();
  info.pDriverName = driver.data();
  info.Attributes = PRINTER_ATTRIBUTE_ENABLE_BIDI;
  HANDLE added = AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&info));
  ASSERT_NE(added, nullptr) << GetLastError();
  ClosePrinter(added);
  HANDLE printer = nullptr;
  ASSERT_TRUE(OpenPrinterW(name.data(), &printer, nullptr));
  for (int event = DOCUMENTEVENT_CREATEDCPRE; event <= DOCUMENTEVENT_ENDDOCPOST; ++event)
    EXPECT_EQ(DrvDocumentEvent(printer, nullptr, event, 0, nullptr, 0, nullptr), DOCUMENTEVENT_SUCCESS) << event;
  for (int event : {0, 14, -1})
    EXPECT_EQ(DrvDocumentEvent(printer, nullptr, event, 0, nullptr, 0, nullptr), DOCUMENTEVENT_UNSUPPORTED) << event;
  EXPECT_EQ(DrvDocumentEvent(printer, nullptr, DOCUMENTEVENT_STARTDOCPOST, 0, nullptr, 0, nullptr),
            DOCUMENTEVENT_SUCCESS);
  ClosePrinter(printer);
  // Three programs, each reporting once (a line with its process id, then
  // its arguments); their reports may arrive together.
  std::vector<std::vector<std::string>> reports;
  std::string pending;
  auto isPid = [](const std::string& line) {
    return !line.empty() && std::all_of(line.begin(), line.end(), [](char c) { return c >= '0' && c <= '9'; });
  };
  for (std::vector<std::string> lines; reports.size() < 3;) {
    pollfd p{reader_, POLLIN, 0};
    ASSERT_EQ(::poll(&p, 1, kWaitMs), 1) << "only " << reports.size() << " programs reported";
    char buffer[4096];
    ssize_t n = ::read(reader_, buffer, sizeof buffer);
    ASSERT_GT(n, 0);
    pending.append(buffer, static_cast<size_t>(n));
    for (size_t end; (end = pending.find('\n')) != std::string::npos; pending.erase(0, end + 1)) {
      std::string line = pending.substr(0, end);
      if (isPid(line)) {
        EXPECT_TRUE(WaitForExit(std::stoi(line))) << "a program did not end";
        reports.emplace_back();
      } else if (!reports.empty()) {
        reports.back().push_back(line);
      }
    }
  }
  std::vector<std::vector<std::string>> expected{
      {"-pBidi Printer"}, {"-pBidi Printer", "-fCleanPrompt"}, {"-pBidi Printer", "-fLowRibbon"}};
  std::sort(reports.begin(), reports.end());
  EXPECT_EQ(reports, expected);
}

}  // namespace
}  // namespace t65::ui
