/*
 * Checks wsprintfW: integer flags, widths and precisions, 16-bit and 8-bit text conversions, and
 * the output limit of 1024 units. Format writes into a local buffer, checks that the returned
 * count equals the written length, and returns UTF-8 for comparison.
 */
#include <gtest/gtest.h>

#include <string>

#include "t65/platform.h"
#include "win/kernel.h"

namespace {

template <class... A>
std::string Format(const char16_t* format, A... args) {
  // 1100 units are more than the 1024 the function writes at most.
  WCHAR buf[1100];
  int n = wsprintfW(buf, format, args...);
  EXPECT_EQ(n, lstrlenW(buf));
  return t65::ToUtf8(buf);
}

TEST(Wsprintf, IntegerConversions) {
  struct Case {
    const char16_t* format;
    int value;
    const char* expected;
  } cases[] = {
      {u"%d", -42, "-42"},           {u"%i", 7, "7"},      {u"%5d", 42, "   42"}, {u"%-5d|", 42, "42   |"},
      {u"%05d", -42, "-0042"},       {u"%+d", 5, "+5"},    {u"% d", 5, " 5"},     {u"%01.1d", 7, "7"},
      {u"%03.3d", 7, "007"},         {u"%1.1d", 12, "12"}, {u"%.0d", 0, ""},      {u"%6.3d", 5, "   005"},
      {u"%u", -1, "4294967295"},     {u"%x", 255, "ff"},   {u"%X", 0xABC, "ABC"}, {u"%#x", 255, "0xff"},
      {u"%08X", 0xBEEF, "0000BEEF"}, {u"%d%%", 50, "50%"}, {u"%ld", -3, "-3"},    {u"%hd", 65535, "-1"},
  };
  for (const Case& c : cases) EXPECT_EQ(Format(c.format, c.value), c.expected) << t65::ToUtf8(c.format);
  EXPECT_EQ(Format(u"%I64d", -1234567890123LL), "-1234567890123");
}

TEST(Wsprintf, TextConversions) {
  EXPECT_EQ(Format(u"[%s]", u"abc"), "[abc]");
  EXPECT_EQ(Format(u"[%ls]", u"abc"), "[abc]");
  // The byte 0xE9 becomes é, shown here in its UTF-8 form.
  EXPECT_EQ(Format(u"[%S]", "ab\xE9"), "[ab\xC3\xA9]") << "%S is 8-bit ANSI text";
  EXPECT_EQ(Format(u"[%hs]", "x"), "[x]");
  EXPECT_EQ(Format(u"[%6s]", u"ab"), "[    ab]");
  EXPECT_EQ(Format(u"[%-6s]", u"ab"), "[ab    ]");
  EXPECT_EQ(Format(u"[%.2s]", u"abcdef"), "[ab]");
  EXPECT_EQ(Format(u"[%c%c]", static_cast<int>(u'\u20AC'), static_cast<int>(u'z')),
            "[\xE2\x82\xAC"
            "z]");
  EXPECT_EQ(Format(u"-p\"%s\" -f%s", u"T65 Printer", u"Clean"), "-p\"T65 Printer\" -fClean");
  // A null string pointer prints "(null)".
  EXPECT_EQ(Format(u"%s", static_cast<const char16_t*>(nullptr)), "(null)");
  // A lone '%' at the end is dropped.
  EXPECT_EQ(Format(u"trailing %"), "trailing ");
}

TEST(Wsprintf, OutputStopsAt1024Units) {
  std::u16string longText(2000, u'a');
  WCHAR buf[1100];
  buf[1024] = u'#';
  // 1023 units plus the NUL fill indexes 0..1023, so the '#' at 1024 must survive.
  EXPECT_EQ(wsprintfW(buf, u"%s", longText.c_str()), 1023);
  EXPECT_EQ(buf[1023], 0);
  EXPECT_EQ(buf[1024], u'#') << "nothing written past 1024 units";
}

}  // namespace
