/*
 * Checks the file API over Linux paths. It covers mapping between backslash and slash paths,
 * writing then reading back through CreateFileW handles, end of file and access errors, and the
 * error code left by each creation disposition with the file present or absent. Each test works in
 * its own TempDir, and WinPath turns a name inside it into the Windows form the calls take.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "t65/platform.h"
#include "tests/support/temp_dir.h"
#include "win/kernel.h"

namespace fs = std::filesystem;

namespace {

class Files : public ::testing::Test {
 protected:
  // Stops the test if no temporary directory was made, so no path is built from an empty
  // directory.
  void SetUp() override { ASSERT_FALSE(dir_.Path().empty()); }
  std::u16string WinPath(const std::string& name) const { return t65::ToWindowsPath(dir_.Path() + "/" + name); }
  t65::test::TempDir dir_;
};

TEST_F(Files, WindowsPathsMapToLinuxPaths) {
  EXPECT_EQ(t65::ToLinuxPath(u"\\opt\\t65\\T65NTUI.so"), "/opt/t65/T65NTUI.so");
  EXPECT_EQ(t65::ToWindowsPath("/opt/t65/T65NTUI.so"), u"\\opt\\t65\\T65NTUI.so");
}

TEST_F(Files, WriteThenReadBack) {
  std::u16string path = WinPath("print.prn");
  HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  DWORD written = 0;
  EXPECT_TRUE(WriteFile(h, "card data", 9, &written, nullptr));
  EXPECT_EQ(written, 9u);
  CloseHandle(h);

  h = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN,
                  nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  // Preset to 99, so a 0 afterwards proves the call wrote the high half.
  DWORD high = 99;
  EXPECT_EQ(GetFileSize(h, &high), 9u);
  EXPECT_EQ(high, 0u);
  char buf[16];
  DWORD read = 0;
  EXPECT_TRUE(ReadFile(h, buf, sizeof buf, &read, nullptr));
  EXPECT_EQ(std::string(buf, read), "card data");
  EXPECT_TRUE(ReadFile(h, buf, sizeof buf, &read, nullptr));
  EXPECT_EQ(read, 0u) << "end of file reads nothing and succeeds";
  // The handle was opened with GENERIC_READ only.
  EXPECT_FALSE(WriteFile(h, "x", 1, &written, nullptr)) << "opened for reading only";
  CloseHandle(h);
  // A closed handle fails as invalid.
  EXPECT_FALSE(ReadFile(h, buf, 1, &read, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

TEST_F(Files, DispositionsAndErrors) {
  std::u16string path = WinPath("f.bin");
  struct Case {
    DWORD disposition;
    bool exists;
    bool succeeds;
    DWORD error;
  } cases[] = {
      {OPEN_EXISTING, false, false, ERROR_FILE_NOT_FOUND}, {CREATE_NEW, false, true, ERROR_SUCCESS},
      {CREATE_NEW, true, false, ERROR_FILE_EXISTS},        {OPEN_ALWAYS, true, true, ERROR_ALREADY_EXISTS},
      {CREATE_ALWAYS, true, true, ERROR_ALREADY_EXISTS},   {OPEN_ALWAYS, false, true, ERROR_SUCCESS},
      {OPEN_EXISTING, true, true, ERROR_SUCCESS},
  };
  for (const Case& c : cases) {
    // Each case starts from no file, and the file is made only when the case needs it.
    fs::remove(t65::ToLinuxPath(path));
    if (c.exists) CloseHandle(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr));
    HANDLE h = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, c.disposition, 0, nullptr);
    // Read right after the call, before CloseHandle can change it.
    DWORD error = GetLastError();
    EXPECT_EQ(h != INVALID_HANDLE_VALUE, c.succeeds) << c.disposition << " exists=" << c.exists;
    EXPECT_EQ(error, c.error) << c.disposition << " exists=" << c.exists;
    if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
  }
  std::u16string missingDir = WinPath("no-such-dir\\f.bin");
  // A missing directory gives ERROR_PATH_NOT_FOUND, not ERROR_FILE_NOT_FOUND.
  EXPECT_EQ(CreateFileW(missingDir.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
}

}  // namespace
