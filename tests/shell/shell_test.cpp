// ShellExecuteW, ShellExecuteExW and WinHelpW: recorded in the shell log,
// refused when the setting says no application is there.
#include <gtest/gtest.h>

#include "t65/shell.h"
#include "tests/support/test_home.h"
#include "win/shellapi.h"

namespace {

class Shell : public ::testing::Test {
 protected:
  void TearDown() override { unsetenv("T65_SHELL"); }
  t65::test::TestHome home_;
};

TEST_F(Shell, HelpAndAddressesAreRecordedAsStarted) {
  auto help = reinterpret_cast<INT_PTR>(
      ShellExecuteW(nullptr, u"open", u"Hh.exe", u"-MapID 62 \\drivers\\T65 help.chm", nullptr, SW_SHOWNORMAL));
  EXPECT_GT(help, 32);
  SHELLEXECUTEINFOW info{};
  info.cbSize = sizeof info;
  info.fMask = SEE_MASK_FLAG_NO_UI;
  info.lpFile = u"https://example.invalid/order?a=1&b=2";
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
  EXPECT_EQ(log[1].verb, u"");
  EXPECT_EQ(log[1].parameters, u"tab\there\nline \\ end");
  EXPECT_EQ(log[2].function, u"WinHelpW");
  EXPECT_EQ(log[2].file, u"\\drivers\\T65.hlp");
  EXPECT_EQ(log[2].parameters, u"11 0");
  t65::shell::ClearLog();
  EXPECT_TRUE(t65::shell::Log().empty());
}

TEST_F(Shell, RefusalsAreReportedTheWindowsWay) {
  setenv("T65_SHELL", "unavailable", 1);
  EXPECT_EQ(reinterpret_cast<INT_PTR>(ShellExecuteW(nullptr, u"open", u"Hh.exe", u"-MapID 1 x", nullptr, 1)),
            SE_ERR_NOASSOC);
  SHELLEXECUTEINFOW info{};
  info.cbSize = sizeof info;
  info.lpFile = u"\\drivers\\T65Tbo.exe";
  EXPECT_FALSE(ShellExecuteExW(&info));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_ASSOCIATION));
  EXPECT_EQ(reinterpret_cast<INT_PTR>(info.hInstApp), SE_ERR_NOASSOC);
  EXPECT_EQ(t65::shell::Log().size(), 2u);  // still recorded

  // The desktop's opener is never started for a document that is not there.
  setenv("T65_SHELL", "desktop", 1);
  std::u16string missing = t65::ToWindowsPath(home_.dir) + u"\\none.chm";
  EXPECT_EQ(reinterpret_cast<INT_PTR>(
                ShellExecuteW(nullptr, u"open", u"hh.exe", (u"-MapID 61 " + missing).c_str(), nullptr, 1)),
            SE_ERR_FNF);
  for (const char16_t* option : {u"--manual", u"relative.chm"})
    EXPECT_EQ(reinterpret_cast<INT_PTR>(ShellExecuteW(nullptr, nullptr, option, nullptr, nullptr, 1)), SE_ERR_FNF);

  info.cbSize = 0;
  SetLastError(0);
  EXPECT_FALSE(ShellExecuteExW(&info));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  EXPECT_EQ(reinterpret_cast<INT_PTR>(ShellExecuteW(nullptr, nullptr, nullptr, nullptr, nullptr, 1)), SE_ERR_FNF);
}

}  // namespace
