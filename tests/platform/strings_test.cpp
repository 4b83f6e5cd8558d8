/*
 * These tests check the wide-string helpers of the Win32 layer and t65's UTF-8 conversions. They
 * cover comparison with and without case folding, bounded copying and concatenation, upper-casing,
 * parsing with wcstol and _wtoi, and how ill-formed UTF-8 or UTF-16 becomes U+FFFD.
 */
#include <gtest/gtest.h>

#include <cerrno>

#include "t65/platform.h"
#include "win/kernel.h"

namespace {

TEST(WideStrings, CompareAndCopy) {
  EXPECT_EQ(lstrcmpiW(u"USB001", u"usb001"), 0);
  EXPECT_EQ(lstrcmpiW(u"\u00c9T\u00c9", u"\u00e9t\u00e9"), 0) << "Latin-1 folds";
  EXPECT_NE(lstrcmpW(u"USB001", u"usb001"), 0);
  EXPECT_LT(lstrcmpW(u"abc", u"abd"), 0);
  EXPECT_GT(lstrcmpiW(u"abcd", u"ABC"), 0);
  EXPECT_EQ(lstrlenW(nullptr), 0);

  WCHAR buf[8];
  // The count of 5 includes the terminator, so only the four characters "abcd" are copied.
  lstrcpynW(buf, u"abcdefghij", 5);
  EXPECT_EQ(std::u16string(buf), u"abcd");
  lstrcpyW(buf, u"ab");
  lstrcatW(buf, u"cd");
  EXPECT_EQ(std::u16string(buf), u"abcd");
}

TEST(WideStrings, CharUpper) {
  // ß and µ stay as they are, while ÿ becomes U+0178 (outside Latin-1), š becomes Š and the
  // Cyrillic letter is upper-cased as well.
  WCHAR text[] = u"t65tbo \u00e4\u00ff\u0161\u00df\u00b5 \u0444";
  CharUpperW(text);
  EXPECT_EQ(std::u16string(text), u"T65TBO \u00c4\u0178\u0160\u00df\u00b5 \u0424");
  // A value below 0x10000 is a single character.
  EXPECT_EQ(reinterpret_cast<ULONG_PTR>(CharUpperW(reinterpret_cast<LPWSTR>(static_cast<ULONG_PTR>(u'q')))),
            static_cast<ULONG_PTR>(u'Q'));
}

TEST(WideStrings, NumberConversion) {
  struct Case {
    const char16_t* text;
    int base;
    long value;
    size_t consumed;
  } cases[] = {
      {u"  42abc", 10, 42, 4}, {u"-17", 10, -17, 3},
      {u"+8", 10, 8, 2},       {u"0x1F", 16, 31, 4},
      {u"0x1F", 0, 31, 4},     {u"017", 0, 15, 3},
      {u"abc", 10, 0, 0},      {u"", 10, 0, 0},
      {u"-", 10, 0, 0},        {u"2147483647", 10, 2147483647L, 10},
      {u"ff", 16, 255, 2},     {u"0x", 16, 0, 1},
  };
  // The consumed count runs from the start of the text, so skipped leading spaces are included: "
  // 42abc" consumes 4. "0x" in base 16 consumes only the "0", "-" alone consumes nothing, and base
  // 0 reads "017" as octal 15.
  for (const Case& c : cases) {
    WCHAR* end = nullptr;
    EXPECT_EQ(wcstol(c.text, &end, c.base), c.value) << t65::ToUtf8(c.text);
    EXPECT_EQ(static_cast<size_t>(end - c.text), c.consumed) << t65::ToUtf8(c.text);
  }
  errno = 0;
  // long is treated as 32 bits here. Overflow in either direction clamps to that range's limit and
  // sets errno to ERANGE.
  EXPECT_EQ(wcstol(u"99999999999", nullptr, 10), 2147483647L) << "clamps to the 32-bit long range";
  EXPECT_EQ(errno, ERANGE);
  EXPECT_EQ(wcstol(u"-99999999999", nullptr, 10), -2147483647L - 1);
  EXPECT_EQ(_wtoi(u" \t-250 cards"), -250);
  EXPECT_EQ(_wtoi(u"x1"), 0);
}

TEST(Utf8, RoundTripAndIllFormedInput) {
  std::u16string text = u"Gr\u00fc\u00dfe \u20ac \U0001F600";
  EXPECT_EQ(t65::FromUtf8(t65::ToUtf8(text)), text);
  EXPECT_EQ(t65::FromUtf8("a\xFF"
                          "b"),
            u"a\uFFFD"
            "b");
  EXPECT_EQ(t65::FromUtf8("\xE2\x82"), u"\uFFFD") << "truncated sequence";
  // The overlong two-byte form yields one replacement character per byte, not one for the pair.
  EXPECT_EQ(t65::FromUtf8("\xC0\xAF"), u"\uFFFD\uFFFD") << "overlong form";
  EXPECT_EQ(t65::ToUtf8(std::u16string(1, u'\xD800')), "\xEF\xBF\xBD") << "lone surrogate";
}

}  // namespace
