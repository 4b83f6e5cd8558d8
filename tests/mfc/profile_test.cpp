// The private profile: per-printer sections, defaults, removal, and texts
// that would break the file refused.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/support/test_home.h"

namespace {

// Each test gets its own home directory and an application object whose profile is prog.ini there;
// File returns the file's raw text so tests can compare exact contents.
class Profile : public ::testing::Test {
 protected:
  std::string File() {
    std::ifstream in(home_.dir + "/prog.ini");
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  t65::test::TestHome home_;
  // Declared after home_, so home_.dir is already set when this path is built.
  t65::test::ProfileReader app_{home_.dir + "/prog.ini"};
};

TEST_F(Profile, SectionsPerPrinterKeepTheirOwnValues) {
  // With nothing written, each read returns the default given, or an empty string when none is
  // given.
  EXPECT_EQ(app_.GetProfileIntW(u"Card Printer", u"CleanRemind", 7), 7u);
  EXPECT_TRUE(app_.GetProfileStringW(u"Card Printer", u"CleanCount", u"none") == u"none");
  EXPECT_TRUE(app_.GetProfileStringW(u"Card Printer", u"CleanCount").IsEmpty());

  // Printer names may hold blanks, brackets, '=' and any letters.
  const char16_t* printers[] = {u"Card Printer", u"[Lobby] = \"2\"", u"Drucker Ü"};
  for (int i = 0; i < 3; ++i) {
    // Each printer gets a different value (0, -1, -2), so a read that hit the wrong section would
    // show.
    EXPECT_TRUE(app_.WriteProfileIntW(printers[i], u"LowRibbon", -i));
    EXPECT_TRUE(app_.WriteProfileStringW(printers[i], u"CleanCount", CString(u"n=") + printers[i]));
  }
  for (int i = 0; i < 3; ++i) {
    // GetProfileIntW returns UINT, so negative values are compared after the cast back to int.
    EXPECT_EQ(static_cast<int>(app_.GetProfileIntW(printers[i], u"LowRibbon", 99)), -i);
    EXPECT_TRUE(app_.GetProfileStringW(printers[i], u"CleanCount") == CString(u"n=") + printers[i]);
  }
  // Names compare without regard to case; a text that is no number reads 0.
  EXPECT_TRUE(app_.WriteProfileStringW(u"CARD PRINTER", u"lowribbon", u"many"));
  // "many" is no number, so the read gives 0, not the default 99.
  EXPECT_EQ(app_.GetProfileIntW(u"Card Printer", u"LowRibbon", 99), 0u);
  // find and rfind agree only if the header appears once, so the upper-case write went into the
  // existing section.
  EXPECT_EQ(File().find("[Card Printer]"), File().rfind("[Card Printer]"));  // one section
}

TEST_F(Profile, NullValueRemovesTheEntryAndNullEntryTheSection) {
  app_.WriteProfileIntW(u"A", u"x", 1);
  app_.WriteProfileIntW(u"A", u"y", 2);
  app_.WriteProfileIntW(u"B", u"x", 3);
  EXPECT_TRUE(app_.WriteProfileStringW(u"A", u"x", nullptr));
  // A default of -1 as UINT differs from every value stored here, so it proves the entry is gone.
  EXPECT_EQ(app_.GetProfileIntW(u"A", u"x", -1), static_cast<UINT>(-1));
  EXPECT_EQ(app_.GetProfileIntW(u"A", u"y", -1), 2u);
  EXPECT_TRUE(app_.WriteProfileStringW(u"A", nullptr, nullptr));
  EXPECT_EQ(app_.GetProfileIntW(u"A", u"y", -1), static_cast<UINT>(-1));
  EXPECT_EQ(app_.GetProfileIntW(u"B", u"x", -1), 3u);
  EXPECT_TRUE(app_.WriteProfileStringW(u"Nothing", u"x", nullptr));  // removing what is not there
  // Section A is gone entirely, header included, not left empty.
  EXPECT_EQ(File(), "[B]\nx=3\n");
}

TEST_F(Profile, TextsThatWouldBreakTheFileAreRefused) {
  app_.WriteProfileIntW(u"A", u"x", 1);
  struct Case {
    const char16_t *section, *key, *value;
  } cases[] = {
      {u"A", u"x", u"1\n[B]\ny=2"}, {u"A\n", u"x", u"1"}, {u"A", u"x\r", u"1"},
      {u"A", u"x=y", u"1"},         {u"A", u"[x]", u"1"}, {u"", u"x", u"1"},
  };
  for (const Case& c : cases) {
    // Cleared first so the error checked below comes from this call.
    SetLastError(0);
    EXPECT_FALSE(app_.WriteProfileStringW(c.section, c.key, c.value)) << t65::ToUtf8(c.key);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  }
  // None of the refused writes changed the file.
  EXPECT_EQ(File(), "[A]\nx=1\n");
  // The replacement leaves nothing beside the profile but its lock file.
  int files = 0;
  // Every entry except the lock file counts, so 1 means only prog.ini remains.
  for (auto& e : std::filesystem::directory_iterator(home_.dir)) files += e.path().filename() != "prog.ini.lock";
  EXPECT_EQ(files, 1);
}

}  // namespace
