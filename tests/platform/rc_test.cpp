// The resource compiler rejects bad scripts with the script's line.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/run_program.h"
#include "tests/support/temp_dir.h"

namespace {

// Holds the compiler's exit status and its stderr followed by its stdout, so a check can search
// one text without knowing which stream carried the message.
struct Result {
  int status;
  std::string output;
};

// t65rc on the script, beside a header "ids.h" holding `header`; its exit
// status and all it wrote.
Result Compile(const std::string& script, const std::string& header = "") {
  // Each call gets its own temporary directory, so the script and header of one case never reach
  // another case.
  t65::test::TempDir temp;
  const std::string dir = temp.Path();
  std::ofstream(dir + "/bad.rc") << script;
  std::ofstream(dir + "/ids.h") << header;
  // Both paths are wrapped in single quotes so that a temporary path containing spaces still
  // arrives as one argument.
  t65::test::Result r = t65::test::RunProgram(T65RC, dir, "'" + dir + "/bad.rc' '" + dir + "/out.cpp'");
  return {r.status, r.err + r.out};
}

TEST(ResourceCompiler, ErrorsNameTheLine) {
  struct Case {
    const char* script;
    const char* where;
    const char* message;
  } cases[] = {
      {"STRING 1 \"open\n", "bad.rc:1:", "unterminated string"},
      {"# c\nSTRING 1 \"a\\q\"\n", "bad.rc:2:", "unknown escape"},
      {"STRING 70000 \"a\"\n", "bad.rc:1:", "out of range"},
      {"STRING 1\n\"a\"\n", "bad.rc:1:", "expected string text"},
      {"STRING 1 \"a\" 2\n", "bad.rc:1:", "after statement"},
      {"MENU 1\n", "bad.rc:1:", "unknown statement"},
      {"DATA 1 RCDATA u8 { 1 256 }\n", "bad.rc:1:", "does not fit u8"},
      {"DATA 1 RCDATA i16 {\n 1\n -40000 }\n", "bad.rc:3:", "does not fit i16"},
      {"DATA 1 RCDATA u64 { 1 }\n", "bad.rc:1:", "unknown element type"},
      {"DATA 1 RCDATA u8 { 1 2\n", "bad.rc:", "missing '}'"},
      {"DATA 1 0 u8 { 1 }\n", "bad.rc:1:", "resource type"},
      {"DATA 1 RCDATA FILE \"missing.bin\"\n", "bad.rc:1:", "cannot read file"},
      {"STRING 5 \"a\"\nSTRING 5 \"b\"\n", "bad.rc:2:", "duplicate resource"},
      {"#include \"missing.h\"\n", "bad.rc:1:", "cannot read file"},
      {"#define A 12x\n", "bad.rc:1:", "malformed number"},
      {"#define A 1\n#define A 2\n", "bad.rc:2:", "defined twice"},
      {"STRING UNKNOWN \"a\"\n", "bad.rc:1:", "expected resource id"},
  };
  for (const Case& c : cases) {
    Result r = Compile(c.script);
    EXPECT_NE(r.status, 0) << c.script;
    EXPECT_NE(r.output.find(c.where), std::string::npos) << c.script << "\n" << r.output;
    EXPECT_NE(r.output.find(c.message), std::string::npos) << c.script << "\n" << r.output;
  }
}

// Duplicates are keyed on id and type together: id 5 as STRING, as RCDATA and as numeric type 257
// compiles. An empty element list and commas between elements are accepted as well.
TEST(ResourceCompiler, SameIdOfDifferentTypesIsFine) {
  Result r = Compile("STRING 5 \"a\"\nDATA 5 RCDATA u8 { 1, 2 }\nDATA 5 257 u8 { }\n");
  EXPECT_EQ(r.status, 0) << r.output;
}

// Ids shared with C++ come from a header's #define lines (numbers, hex,
// parenthesised, or another name); a clash shows the name took its number.
TEST(ResourceCompiler, HeaderNamesStandForTheirNumbers) {
  const std::string header =
      "#pragma once\n// ids\n#define IDS_A 104\n  #define IDS_B (0x69)  // hex\n#define IDS_C IDS_A\n"
      "#define GUARD\n#define MACRO(x) x\n";
  EXPECT_EQ(Compile("#include \"ids.h\"\nSTRING IDS_A \"a\"\nSTRING IDS_B \"b\"\n", header).status, 0);
  Result r = Compile("#include \"ids.h\"\nSTRING IDS_C \"a\"\nSTRING 104 \"b\"\n", header);
  EXPECT_NE(r.output.find("bad.rc:3: error: duplicate resource"), std::string::npos) << r.output;
  // IDS_B is the parenthesised hex 0x69, which is 105, so a later STRING 105 clashes with it.
  r = Compile("#include \"ids.h\"\nSTRING IDS_B \"a\"\nSTRING 105 \"b\"\n", header);
  EXPECT_NE(r.output.find("duplicate resource"), std::string::npos) << r.output;
}

}  // namespace
