/*
 * These tests check the registry emulation: values stored with t65::SetRegistryValue are read back
 * through the Win32-style RegOpenKeyExW, RegQueryValueExW and RegCloseKey calls. SetUp points
 * T65_HOME at a fresh temporary directory, so each test starts with an empty registry, and
 * TearDown removes the variable again. Read performs the same size-then-data sequence that callers
 * use. The cases cover case-insensitive key and value names, writers running concurrently, the
 * error codes for missing keys, short buffers and bad handles, and refusal of names or data that
 * contain '=' or a newline.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "t65/registry.h"
#include "tests/support/temp_dir.h"
#include "win/registry.h"

namespace fs = std::filesystem;

namespace {

const char16_t kDriverKey[] = u"Software\\Velto Electronics, Inc\\Drivers\\T65";

class Registry : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(home_.Path().empty());
    // The overwrite flag of 1 replaces any T65_HOME inherited from the environment.
    setenv("T65_HOME", home_.Path().c_str(), 1);
  }
  void TearDown() override { unsetenv("T65_HOME"); }
  // Reads a REG_SZ value the way callers do: size probe, then the data.
  LONG Read(const char16_t* key, const char16_t* name, std::u16string* out) {
    HKEY hk = nullptr;
    LONG rc = RegOpenKeyExW(HKEY_LOCAL_MACHINE, key, 0, KEY_READ, &hk);
    if (rc != ERROR_SUCCESS) return rc;
    DWORD type = 0, size = 0;
    // The first query passes no buffer and only learns the size in bytes, including the
    // terminating NUL. Dividing by 2 gives char16_t units; for example, "abcdef" reports 14 bytes,
    // which is 7 units.
    rc = RegQueryValueExW(hk, name, nullptr, &type, nullptr, &size);
    if (rc == ERROR_SUCCESS) {
      std::u16string buf(size / 2, u'\0');
      // The second query fills the buffer. Copying through c_str() then drops the trailing NUL
      // that the size counted.
      rc = RegQueryValueExW(hk, name, nullptr, &type, reinterpret_cast<LPBYTE>(buf.data()), &size);
      EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
      *out = buf.c_str();
    }
    RegCloseKey(hk);
    return rc;
  }
  t65::test::TempDir home_;
};

TEST_F(Registry, WrittenValuesAreReadBackIgnoringCase) {
  ASSERT_TRUE(t65::SetRegistryValue(kDriverKey, u"HelpFile", u"\\opt\\t65\\T65.chm"));
  ASSERT_TRUE(t65::SetRegistryValue(kDriverKey, u"Other", u"Gr\u00fc\u00dfe = 1"));
  ASSERT_TRUE(t65::SetRegistryValue(u"Software\\Velto Electronics, Inc\\Print Security", u"EorderURL", u"x"));
  // The lowercase "helpfile" replaces the earlier "HelpFile" instead of adding a second value. The
  // read below uses a differently cased key and name, so both kinds of matching ignore case.
  ASSERT_TRUE(t65::SetRegistryValue(kDriverKey, u"helpfile", u"\\new.chm")) << "replaces, whatever the case";

  std::u16string value;
  EXPECT_EQ(Read(u"SOFTWARE\\velto electronics, inc\\drivers\\t65", u"HELPFILE", &value), ERROR_SUCCESS);
  EXPECT_EQ(value, u"\\new.chm");
  EXPECT_EQ(Read(kDriverKey, u"Other", &value), ERROR_SUCCESS);
  EXPECT_EQ(value, u"Gr\u00fc\u00dfe = 1");
  EXPECT_EQ(Read(u"Software\\Velto Electronics, Inc\\Print Security", u"EorderURL", &value), ERROR_SUCCESS);

  // An intermediate key that holds only subkeys still opens, and a relative subkey path opens
  // beneath it.
  HKEY parent = nullptr, child = nullptr;
  ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"Software\\Velto Electronics, Inc", 0, KEY_READ, &parent), ERROR_SUCCESS)
      << "a key with only subkeys exists";
  EXPECT_EQ(RegOpenKeyExW(parent, u"Drivers\\T65", 0, KEY_READ, &child), ERROR_SUCCESS);
  EXPECT_EQ(RegCloseKey(child), ERROR_SUCCESS);
  EXPECT_EQ(RegCloseKey(parent), ERROR_SUCCESS);
  // A handle is dead after its first close, so closing it again reports ERROR_INVALID_HANDLE.
  EXPECT_EQ(RegCloseKey(parent), ERROR_INVALID_HANDLE);
}

// Installers that write at the same time each keep every value they wrote.
TEST_F(Registry, WritersAtTheSameTimeLoseNothing) {
  // Four threads write ten names each into one key, giving 40 distinct names. Every name is read
  // back after all threads have joined, so a write lost to a concurrent writer shows up as
  // ERROR_FILE_NOT_FOUND for that name.
  constexpr int kWriters = 4, kValues = 10;
  std::vector<std::thread> writers;
  for (int w = 0; w < kWriters; ++w)
    writers.emplace_back([w] {
      for (int v = 0; v < kValues; ++v) {
        std::string name = "W" + std::to_string(w) + "V" + std::to_string(v);
        // Widening character by character works here only because the names are ASCII.
        EXPECT_TRUE(t65::SetRegistryValue(kDriverKey, std::u16string(name.begin(), name.end()), u"x")) << name;
      }
    });
  for (std::thread& t : writers) t.join();
  for (int w = 0; w < kWriters; ++w)
    for (int v = 0; v < kValues; ++v) {
      std::string name = "W" + std::to_string(w) + "V" + std::to_string(v);
      std::u16string value;
      EXPECT_EQ(Read(kDriverKey, std::u16string(name.begin(), name.end()).c_str(), &value), ERROR_SUCCESS) << name;
    }
}

TEST_F(Registry, MissesAndShortBuffers) {
  ASSERT_TRUE(t65::SetRegistryValue(kDriverKey, u"HelpFile", u"abcdef"));
  std::u16string value;
  // "T6" is a leading part of the real key name "T65" and must not be taken for it.
  EXPECT_EQ(Read(u"Software\\Velto Electronics, Inc\\Drivers\\T6", u"HelpFile", &value), ERROR_FILE_NOT_FOUND)
      << "a name prefix is not a key";
  EXPECT_EQ(Read(kDriverKey, u"DiagnosticExe", &value), ERROR_FILE_NOT_FOUND);

  HKEY hk;
  ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, kDriverKey, 0, KEY_READ, &hk), ERROR_SUCCESS);
  BYTE buf[64];
  // Six bytes cannot hold the 7 units (14 bytes) of "abcdef". The call fails with ERROR_MORE_DATA
  // and writes the needed size back into size.
  DWORD size = 6;
  EXPECT_EQ(RegQueryValueExW(hk, u"HelpFile", nullptr, nullptr, buf, &size), ERROR_MORE_DATA);
  EXPECT_EQ(size, 14u) << "six units and the NUL";
  size = sizeof buf;
  EXPECT_EQ(RegQueryValueExW(hk, u"HelpFile", nullptr, nullptr, buf, &size), ERROR_SUCCESS);
  EXPECT_EQ(size, 14u);
  // A data buffer without a size pointer is refused.
  EXPECT_EQ(RegQueryValueExW(hk, u"HelpFile", nullptr, nullptr, buf, nullptr), ERROR_INVALID_PARAMETER);
  RegCloseKey(hk);
  // The handle was closed just above, so this query must fail.
  EXPECT_EQ(RegQueryValueExW(hk, u"HelpFile", nullptr, nullptr, buf, &size), ERROR_INVALID_HANDLE);
  EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, kDriverKey, 0, KEY_READ, nullptr), ERROR_INVALID_PARAMETER);
}

TEST_F(Registry, NoFileMeansNoKeysAndBadTextsAreRefused) {
  // The output is preset to a non-null value to prove that a failed open clears it to nullptr.
  HKEY hk = reinterpret_cast<HKEY>(1);
  EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, kDriverKey, 0, KEY_READ, &hk), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(hk, nullptr);
  // A name containing '=' and data containing a newline are both refused. The refused writes leave
  // no registry file behind.
  EXPECT_FALSE(t65::SetRegistryValue(kDriverKey, u"a=b", u"x"));
  EXPECT_FALSE(t65::SetRegistryValue(kDriverKey, u"name", u"two\nlines"));
  EXPECT_FALSE(fs::exists(t65::RegistryFilePath()));
}

}  // namespace
