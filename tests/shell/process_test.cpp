// CreateProcessW: our programs found from a Windows path, arguments handed
// over without a shell, the command line intact, and the reasons a start fails.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "t65/process.h"
#include "tests/support/test_home.h"

namespace {

// Each test gets a fresh home directory. The test program writes what it received into
// mfc_test_app.ini there, and profile_ reads it back.
class CreateProcess : public ::testing::Test {
 protected:
  // The test program's path as the driver writes it: another case, ".exe".
  static std::u16string ProgramPath() {
    // For example, a path ending in "\\app" becomes "\\APP.EXE", checking that lookup ignores case
    // and the ".EXE" extension.
    std::u16string path = t65::ToWindowsPath(MFC_TEST_APP);
    // If there is no backslash, npos + 1 wraps to 0 and the whole path is taken as the name.
    size_t name = path.find_last_of(u'\\') + 1;
    CString upper(path.substr(name));
    upper.MakeUpper();
    return path.substr(0, name) + upper.str() + u".EXE";
  }
  // Returns FALSE straight from CreateProcessW, leaving its last error for the caller to check. On
  // success it waits for the child to finish and closes both handles.
  BOOL Run(LPCWSTR path, std::u16string commandLine) {
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    if (!CreateProcessW(path, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) return FALSE;
    EXPECT_EQ(WaitForSingleObject(pi.hThread, 60000), WAIT_OBJECT_0);
    // Once the thread has ended, the process handle must already be signalled, so a zero wait is
    // enough.
    EXPECT_EQ(WaitForSingleObject(pi.hProcess, 0), WAIT_OBJECT_0);
    EXPECT_TRUE(CloseHandle(pi.hProcess));
    EXPECT_TRUE(CloseHandle(pi.hThread));
    // A second close of the same handle must fail, showing the handle was released exactly once.
    EXPECT_FALSE(CloseHandle(pi.hThread));
    return TRUE;
  }
  t65::test::TestHome home_;
  t65::test::ProfileReader profile_{home_.dir + "/mfc_test_app.ini"};
};

TEST_F(CreateProcess, PrinterNameArrivesAsOneArgument) {
  struct Case {
    const char16_t* line;
    const char16_t* printer;
  } cases[] = {
      {u" -p\"Card Printer\" -fClean", u"Card Printer"},
      {u" -p\"Card \\\"A\\\" 2\" -fClean", u"Card \"A\" 2"},
      // What a shell would act on is only text here.
      {u" -p\"x; touch pwned $(id) | y > z\" -fClean", u"x; touch pwned $(id) | y > z"},
  };
  // The launch line gets " -e" appended. The program then echoes the printer name, its parsed
  // arguments joined by '|' with '-' shown as '/', and the raw command line.
  for (const Case& c : cases) {
    ASSERT_TRUE(Run(ProgramPath().c_str(), std::u16string(c.line) + u" -e")) << GetLastError();
    EXPECT_TRUE(profile_.GetProfileStringW(u"Echo", u"Printer") == c.printer) << t65::ToUtf8(c.line);
    EXPECT_TRUE(profile_.GetProfileStringW(u"Echo", u"Arguments") == CString(u"/p") + c.printer + u"|/fClean|/e");
    EXPECT_EQ(profile_.GetProfileStringW(u"Echo", u"CommandLine").str(), std::u16string(c.line) + u" -e");
  }
  // No file named "pwned" may appear in the working directory, showing the shell text in the third
  // case was never run.
  EXPECT_FALSE(std::filesystem::exists("pwned"));
}

TEST_F(CreateProcess, ReportsWhyAProgramCannotStart) {
  std::string plain = home_.dir + "/notes.txt";
  std::ofstream(plain) << "not a program";
  // Readable but not executable, so starting it must fail with access denied rather than file not
  // found.
  chmod(plain.c_str(), 0644);
  struct Case {
    std::u16string path;
    DWORD error;
  } cases[] = {
      {t65::ToWindowsPath(home_.dir) + u"\\missing\\T65Tbo.exe", ERROR_PATH_NOT_FOUND},
      {t65::ToWindowsPath(home_.dir) + u"\\T65Tbo.exe", ERROR_FILE_NOT_FOUND},
      {t65::ToWindowsPath(home_.dir) + u"\\NOTES.TXT", ERROR_ACCESS_DENIED},
      {u"T65Tbo.exe", ERROR_PATH_NOT_FOUND},
  };
  for (const Case& c : cases) {
    SetLastError(0);
    EXPECT_FALSE(Run(c.path.c_str(), u" -p\"x\"")) << t65::ToUtf8(c.path);
    EXPECT_EQ(GetLastError(), c.error) << t65::ToUtf8(c.path);
  }
  // A null application name is rejected outright, even with a command line present.
  SetLastError(0);
  EXPECT_FALSE(Run(nullptr, u"x"));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

// Runs "\\bin\\sh" by its Windows path. A signal death is reported as 128 plus the signal, so kill
// -9 gives 137.
TEST_F(CreateProcess, TheExitCodeIsKeptForTheProcessHandle) {
  struct Case {
    const char16_t* line;
    DWORD code;
  } cases[] = {{u" -c \"exit 7\"", 7}, {u" -c true", 0}, {u" -c \"kill -9 $$\"", 128 + 9}};
  for (const Case& c : cases) {
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    std::u16string line = c.line;
    ASSERT_TRUE(CreateProcessW(u"\\bin\\sh", line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi));
    ASSERT_EQ(WaitForSingleObject(pi.hProcess, 60000), WAIT_OBJECT_0);
    DWORD code = STILL_ACTIVE;
    EXPECT_TRUE(GetExitCodeProcess(pi.hProcess, &code));
    EXPECT_EQ(code, c.code) << t65::ToUtf8(c.line);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    // After both handles are closed the process handle is no longer valid, so the exit code can't
    // be read again.
    EXPECT_FALSE(GetExitCodeProcess(pi.hProcess, &code));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  }
}

// A program started by a process whose spooler lives elsewhere shares that
// state directory.
TEST_F(CreateProcess, TheChildGetsTheStateDirectoryItIsGiven) {
  t65::test::TestHome other;
  // The parent's state directory is home_, but the child is pointed at other.
  setenv("T65_HOME", home_.dir.c_str(), 1);
  t65::SetChildStateDirectory(other.dir);
  BOOL started = Run(ProgramPath().c_str(), u" -p\"Card Printer\" -e");
  // Cleared before the assertion, so a failed start can't leave the override in place for later
  // tests.
  t65::SetChildStateDirectory({});
  ASSERT_TRUE(started);
  t65::test::ProfileReader otherProfile{other.dir + "/mfc_test_app.ini"};
  EXPECT_TRUE(otherProfile.GetProfileStringW(u"Echo", u"Printer") == u"Card Printer");
  // The child's output must land only in the directory it was given, not in the parent's.
  EXPECT_FALSE(std::filesystem::exists(home_.dir + "/mfc_test_app.ini"));
}

}  // namespace
