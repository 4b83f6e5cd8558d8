// ShellExecuteW, ShellExecuteExW and WinHelpW: recorded in the shell log,
// refused when the setting says no application is there.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "t65/shell.h"
#include "tests/support/test_home.h"
#include "win/shellapi.h"

namespace {

class Shell : public ::testing::Test {
 protected:
  // Clears the mode after each test, so an "unavailable" or "desktop" setting never carries into
  // the next test.
  void TearDown() override { unsetenv("T65_SHELL"); }
  t65::test::TestHome home_;
};

TEST_F(Shell, HelpAndAddressesAreRecordedAsStarted) {
  auto help = reinterpret_cast<INT_PTR>(
      ShellExecuteW(nullptr, u"open", u"Hh.exe", u"-MapID 62 \\drivers\\T65 help.chm", nullptr, SW_SHOWNORMAL));
  // Results above 32 mean success, as ShellExecuteW reports it.
  EXPECT_GT(help, 32);
  SHELLEXECUTEINFOW info{};
  info.cbSize = sizeof info;
  info.fMask = SEE_MASK_FLAG_NO_UI;
  info.lpFile = u"https://example.invalid/order?a=1&b=2";
  // Tab, newline and a lone backslash must reach the log byte for byte.
  info.lpParameters = u"tab\there\nline \\ end";
  info.nShow = SW_SHOWNORMAL;
  EXPECT_TRUE(ShellExecuteExW(&info));
  EXPECT_GT(reinterpret_cast<INT_PTR>(info.hInstApp), 32);
  EXPECT_TRUE(WinHelpW(nullptr, u"\\drivers\\T65.hlp", HELP_FINDER, 0));

  auto log = t65::shell::Log();
  ASSERT_EQ(log.size(), 3u);
  EXPECT_EQ(log[0].function, u"ShellExecuteW");
  EXPECT_EQ(log[0].verb, u"open");
  EXPECT_EQ(log[0].file, u"Hh.exe");
  EXPECT_EQ(log[0].parameters, u"-MapID 62 \\drivers\\T65 help.chm");
  EXPECT_EQ(log[0].show, SW_SHOWNORMAL);
  EXPECT_EQ(log[1].function, u"ShellExecuteExW");
  // ShellExecuteExW with no lpVerb is logged with an empty verb, not "open".
  EXPECT_EQ(log[1].verb, u"");
  EXPECT_EQ(log[1].parameters, u"tab\there\nline \\ end");
  EXPECT_EQ(log[2].function, u"WinHelpW");
  EXPECT_EQ(log[2].file, u"\\drivers\\T65.hlp");
  // WinHelpW's command and data are logged as decimal numbers separated by a space.
  EXPECT_EQ(log[2].parameters, u"11 0");
  t65::shell::ClearLog();
  EXPECT_TRUE(t65::shell::Log().empty());
}

TEST_F(Shell, RefusalsAreReportedTheWindowsWay) {
  // In "unavailable" mode both calls fail the Windows way: SE_ERR_NOASSOC for ShellExecuteW, and
  // FALSE with ERROR_NO_ASSOCIATION plus SE_ERR_NOASSOC in hInstApp for the Ex form.
  setenv("T65_SHELL", "unavailable", 1);
  EXPECT_EQ(reinterpret_cast<INT_PTR>(ShellExecuteW(nullptr, u"open", u"Hh.exe", u"-MapID 1 x", nullptr, 1)),
            SE_ERR_NOASSOC);
  SHELLEXECUTEINFOW info{};
  info.cbSize = sizeof info;
  info.lpFile = u"\\drivers\\T65Tbo.exe";
  EXPECT_FALSE(ShellExecuteExW(&info));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_ASSOCIATION));
  EXPECT_EQ(reinterpret_cast<INT_PTR>(info.hInstApp), SE_ERR_NOASSOC);
  // Refused calls are still logged, so the log counts attempts rather than launches.
  EXPECT_EQ(t65::shell::Log().size(), 2u);  // still recorded

  // The desktop's opener is never started for a document that is not there.
  setenv("T65_SHELL", "desktop", 1);
  std::u16string missing = t65::ToWindowsPath(home_.dir) + u"\\none.chm";
  EXPECT_EQ(reinterpret_cast<INT_PTR>(
                ShellExecuteW(nullptr, u"open", u"hh.exe", (u"-MapID 61 " + missing).c_str(), nullptr, 1)),
            SE_ERR_FNF);
  // A file that looks like an option, and a relative name, are both reported as not found without
  // starting anything.
  for (const char16_t* option : {u"--manual", u"relative.chm"})
    EXPECT_EQ(reinterpret_cast<INT_PTR>(ShellExecuteW(nullptr, nullptr, option, nullptr, nullptr, 1)), SE_ERR_FNF);

  // A zeroed cbSize is rejected as a bad parameter.
  info.cbSize = 0;
  SetLastError(0);
  EXPECT_FALSE(ShellExecuteExW(&info));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  EXPECT_EQ(reinterpret_cast<INT_PTR>(ShellExecuteW(nullptr, nullptr, nullptr, nullptr, nullptr, 1)), SE_ERR_FNF);
}

// On a desktop the help viewer opens the topic's page of the help folder,
// WinHelp the contents; the opener here is a stand-in that reports what it
// got through a pipe.
TEST_F(Shell, HelpOpensTheTopicsPageOnTheDesktop) {
  namespace fs = std::filesystem;
  // Page 30 exists and page 99 doesn't, so the topics fall back to index.html.
  fs::create_directory(home_.dir + "/T65NTUI.help");
  for (const char* page : {"30.html", "index.html"})
    std::ofstream(home_.dir + "/T65NTUI.help/" + page) << "<p>help</p>";
  std::string pipe = home_.dir + "/opener.pipe", bin = home_.dir + "/bin";
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  fs::create_directory(bin);
  std::ofstream(bin + "/xdg-open") << "#!/bin/sh\nprintf '%s %s\\n' \"$$\" \"$1\" > '" << pipe << "'\n";
  fs::permissions(bin + "/xdg-open", fs::perms::owner_all);
  // The reader is opened first because a non-blocking open for writing fails when the FIFO has no
  // reader.
  int reader = open(pipe.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  int writer = open(pipe.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);  // no end between openers
  ASSERT_GE(reader, 0);
  ASSERT_GE(writer, 0);
  std::string path = getenv("PATH") ? getenv("PATH") : "";
  setenv("PATH", (bin + ":" + path).c_str(), 1);
  setenv("T65_SHELL", "desktop", 1);
  // What the opener got; it must also have ended.
  auto opened = [&] {
    pollfd p{reader, POLLIN, 0};
    // Waits up to 20 seconds for a line. A timeout returns "nothing", which fails the comparison
    // that follows.
    if (poll(&p, 1, 20000) != 1) return std::string("nothing");
    char buffer[1024];
    ssize_t n = read(reader, buffer, sizeof buffer);
    std::istringstream line(std::string(buffer, n > 0 ? static_cast<size_t>(n) : 0));
    int pid = 0;
    std::string target;
    line >> pid >> target;
    // The opener's pid is turned into a pidfd and polled, so each step also checks that the opener
    // exited. If the pidfd can't be opened, that check is skipped.
    int fd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
    if (fd >= 0) {
      pollfd ended{fd, POLLIN, 0};
      EXPECT_EQ(poll(&ended, 1, 20000), 1) << "the opener did not end";
      close(fd);
    }
    return target;
  };
  const std::u16string chm = t65::ToWindowsPath(home_.dir) + u"\\T65NTUI.chm";
  const std::string folder = home_.dir + "/T65NTUI.help/";
  EXPECT_GT(reinterpret_cast<INT_PTR>(
                ShellExecuteW(nullptr, u"open", u"Hh.exe", (u"-MapID 30 " + chm).c_str(), nullptr, SW_SHOWNORMAL)),
            32);
  EXPECT_EQ(opened(), folder + "30.html");
  // A topic without a page, and a help file alone, open the contents.
  EXPECT_GT(reinterpret_cast<INT_PTR>(
                ShellExecuteW(nullptr, u"open", u"Hh.exe", (u"-MapID 99 " + chm).c_str(), nullptr, SW_SHOWNORMAL)),
            32);
  EXPECT_EQ(opened(), folder + "index.html");
  EXPECT_GT(reinterpret_cast<INT_PTR>(ShellExecuteW(nullptr, u"open", u"Hh.exe", chm.c_str(), nullptr, SW_SHOWNORMAL)),
            32);
  EXPECT_EQ(opened(), folder + "index.html");
  EXPECT_TRUE(WinHelpW(nullptr, (t65::ToWindowsPath(home_.dir) + u"\\T65NTUI.hlp").c_str(), HELP_FINDER, 0));
  EXPECT_EQ(opened(), folder + "index.html");
  // A help file that doesn't exist fails and opens nothing, but is still logged.
  EXPECT_FALSE(WinHelpW(nullptr, u"\\no\\such\\help.hlp", HELP_FINDER, 0));
  setenv("PATH", path.c_str(), 1);
  close(writer);
  close(reader);
  // Five entries: three ShellExecuteW calls and two WinHelpW calls, the failed one included.
  EXPECT_EQ(t65::shell::Log().size(), 5u);
}

}  // namespace
