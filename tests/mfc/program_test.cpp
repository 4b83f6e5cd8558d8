// The framework's test program run end to end in its own process: command
// line with quotes and flags, its dialog used through the automation, the
// profile written; and two processes writing one profile at once.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "t65/automation.h"
#include "tests/support/test_home.h"

namespace {

namespace ui = t65::automation;

// Starts the test application as its own process, with automation on and T65_HOME pointing at this
// test's directory through the inherited environment; profile_ reads the profile the program
// writes there.
class Program : public ::testing::Test {
 protected:
  // The programs started here answer on their automation sockets.
  Program() { setenv("T65_AUTOMATION", "1", 1); }
  ~Program() override { unsetenv("T65_AUTOMATION"); }
  // Starts the program as the driver starts its companions.
  HANDLE Start(std::u16string commandLine, DWORD* pid = nullptr) {
    // MFC_TEST_APP is a build-time path; it is turned into Windows form and given ".exe".
    std::u16string path = t65::ToWindowsPath(MFC_TEST_APP) + u".exe";
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    // The command line is taken by value because CreateProcessW may write into its buffer, so it
    // needs a writable copy.
    if (!CreateProcessW(path.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi))
      return nullptr;
    // Only the process handle is used, by Finish.
    CloseHandle(pi.hThread);
    if (pid) *pid = pi.dwProcessId;
    return pi.hProcess;
  }
  bool Finish(HANDLE process) {
    // Waits up to 60 s; the handle is closed either way, so each handle goes to Finish once.
    bool done = WaitForSingleObject(process, 60000) == WAIT_OBJECT_0;
    CloseHandle(process);
    return done;
  }
  t65::test::TestHome home_;
  t65::test::ProfileReader profile_{home_.dir + "/mfc_test_app.ini"};
};

TEST_F(Program, ParsesItsCommandLineShowsItsDialogAndKeepsTheChoices) {
  DWORD pid = 0;
  // The program sees -p"Card \"A\" 2", which parses to Card "A" 2; the caption below and the
  // profile section both use that name.
  HANDLE process = Start(u" -p\"Card \\\"A\\\" 2\" /fClean -s", &pid);
  ASSERT_NE(process, nullptr);
  const std::string caption = "Cleaning for Card \"A\" 2";
  std::string dlg;
  // Retries for up to 30 s, since the program's automation socket may not answer at once; each
  // "wait" request itself asks for up to 1000 ms.
  for (auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
       dlg.empty() && std::chrono::steady_clock::now() < end;) {
    std::vector<std::vector<std::string>> rows;
    // Exactly one row means one matching window; its first field names the dialog in the requests
    // that follow.
    if (ui::Request(pid, {"wait", caption, "1000"}, &rows) && rows.size() == 1)
      dlg = rows[0][0];
    else
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  ASSERT_FALSE(dlg.empty());
  auto act = [&](std::vector<std::string> fields) {
    std::string error;
    EXPECT_TRUE(ui::Request(pid, fields, nullptr, &error)) << fields[0] << ": " << error;
  };
  act({"type", dlg, "1001", "Front desk"});
  // Three clicks on 1002 should store Clicks=3; one click on 1004 stores Remind=1; control 1 is
  // IDOK.
  for (int i = 0; i < 3; ++i) act({"click", dlg, "1002"});
  act({"click", dlg, "1004"});
  act({"choose", dlg, "1005", "Thorough"});
  act({"click", dlg, "1"});
  // The process must have exited before its profile is read.
  ASSERT_TRUE(Finish(process));

  const char16_t* printer = u"Card \"A\" 2";
  EXPECT_TRUE(profile_.GetProfileStringW(printer, u"Name") == u"Front desk");
  EXPECT_EQ(profile_.GetProfileIntW(printer, u"Clicks", 0), 3u);
  EXPECT_EQ(profile_.GetProfileIntW(printer, u"Remind", 0), 1u);
  EXPECT_TRUE(profile_.GetProfileStringW(printer, u"Mode") == u"Thorough");
  EXPECT_TRUE(profile_.GetProfileStringW(printer, u"Function") == u"Clean");
}

TEST_F(Program, TwoProcessesWritingTheProfileAtOnceLoseNothing) {
  const int kCount = 60;
  // Both processes use the same printer section with different key prefixes, a and b.
  HANDLE a = Start(u" -p\"Shared printer\" -w60 -ka");
  HANDLE b = Start(u" -p\"Shared printer\" -w60 -kb");
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  ASSERT_TRUE(Finish(a));
  ASSERT_TRUE(Finish(b));
  int missing = 0;
  for (const char16_t* prefix : {u"a", u"b"})
    for (int i = 0; i < kCount; ++i) {
      CString key;
      key.Format(u"%s%d", prefix, i);
      // A default of -1 as UINT never equals an index 0..59, so every absent or wrong value counts
      // as missing.
      missing += profile_.GetProfileIntW(u"Shared printer", key, -1) != static_cast<UINT>(i);
    }
  EXPECT_EQ(missing, 0);
}

}  // namespace
