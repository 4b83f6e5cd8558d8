// Command lines split as the Windows runtime splits them, and arguments
// quoted so that they split back unchanged.
#include <gtest/gtest.h>

#include "t65/platform.h"
#include "t65/process.h"

namespace {

using Args = std::vector<std::u16string>;

TEST(CommandLine, SplitsAsTheWindowsRuntime) {
  struct Case {
    const char16_t* line;
    Args args;
  } cases[] = {
      {u"prog a  b", {u"prog", u"a", u"b"}},
      {u" -p\"Card Printer\" -fClean", {u"", u"-pCard Printer", u"-fClean"}},
      {u"\"C:\\Program Files\\x.exe\" \"a b\"\tc", {u"C:\\Program Files\\x.exe", u"a b", u"c"}},
      {u"x a\\\\\\\"b", {u"x", u"a\\\"b"}},        // 2n+1 backslashes: n and a literal quote
      {u"x \"a\\\\\" b", {u"x", u"a\\", u"b"}},    // 2n backslashes: n, the quote closes
      {u"x a\\\\b \\", {u"x", u"a\\\\b", u"\\"}},  // backslashes before anything else stay
      {u"x \"a\"\"b\" \"\"", {u"x", u"a\"b", u""}},
      {u"x -p\"My \"big\" printer\"", {u"x", u"-pMy big printer"}},
      {u"x \"open end", {u"x", u"open end"}},
      {u"", {u""}},
  };
  for (const Case& c : cases) EXPECT_EQ(t65::SplitCommandLine(c.line), c.args) << t65::ToUtf8(c.line);
}

TEST(CommandLine, QuotedArgumentsSplitBackUnchanged) {
  Args args = {u"plain",  u"two words", u"say \"hi\"", u"ends\\",   u"\\\\server\\share dir\\",
               u"a\\\"b", u"",          u"-p\"x\"",    u"tab\there"};
  std::u16string line = u"prog";
  for (const auto& a : args) line += u" " + t65::QuoteArgument(a);
  Args want = {u"prog"};
  want.insert(want.end(), args.begin(), args.end());
  EXPECT_EQ(t65::SplitCommandLine(line), want);
  EXPECT_EQ(t65::QuoteArgument(u"plain"), u"plain");
}

}  // namespace
