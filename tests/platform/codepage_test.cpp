/*
 * Checks the ANSI code page conversions: all 256 bytes go to UTF-16 and back unchanged under both
 * CP_ACP and CP_THREAD_ACP. Characters the code page lacks become the default character and set
 * the used-default flag. The size probes, NUL counting, short buffers and bad arguments of
 * MultiByteToWideChar and WideCharToMultiByte give the lengths and error codes shown.
 */
#include <gtest/gtest.h>

#include <string>

#include "win/kernel.h"

namespace {

TEST(CodePage, AllAnsiBytesRoundTrip) {
  char bytes[256];
  for (int i = 0; i < 256; ++i) bytes[i] = static_cast<char>(i);
  for (UINT cp : {static_cast<UINT>(CP_ACP), static_cast<UINT>(CP_THREAD_ACP)}) {
    WCHAR wide[256];
    ASSERT_EQ(MultiByteToWideChar(cp, 0, bytes, 256, wide, 256), 256);
    EXPECT_EQ(wide[0x80], u'\u20AC');
    EXPECT_EQ(wide[0x9F], u'\u0178');
    EXPECT_EQ(wide[0xE9], u'\u00E9');
    // Bytes the code page leaves undefined map to the UTF-16 unit of the same value, which keeps
    // the round trip lossless.
    for (int undefined : {0x81, 0x8D, 0x8F, 0x90, 0x9D}) EXPECT_EQ(wide[undefined], undefined);
    char back[256];
    // Starts TRUE, so a FALSE afterwards proves the call wrote it.
    BOOL usedDefault = TRUE;
    ASSERT_EQ(WideCharToMultiByte(cp, 0, wide, 256, back, 256, nullptr, &usedDefault), 256);
    EXPECT_EQ(std::string(back, 256), std::string(bytes, 256));
    EXPECT_FALSE(usedDefault);
  }
}

TEST(CodePage, UnmappableCharactersUseTheDefault) {
  char out[8];
  BOOL used = FALSE;
  // The count is output bytes, the '?' for U+4E2D included.
  EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, u"a\u4E2Db", 3, out, 8, nullptr, &used), 3);
  EXPECT_EQ(std::string(out, 3), "a?b");
  EXPECT_TRUE(used);
  EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, u"\u4E2D", 1, out, 8, "*", nullptr), 1);
  EXPECT_EQ(out[0], '*');
}

TEST(CodePage, SizeProbesAndTerminators) {
  // -1 counts the terminating NUL; an output size of 0 asks for the size.
  EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "abc", -1, nullptr, 0), 4);
  EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "abc", 3, nullptr, 0), 3);
  EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "\xE2\x82\xAC", -1, nullptr, 0), 2);
  // The euro sign takes 3 UTF-8 bytes plus the NUL, which makes 4; in the ANSI code page it takes
  // 1 byte plus the NUL, which makes 2.
  EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, u"\u20AC", -1, nullptr, 0, nullptr, nullptr), 4);
  EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, u"\u20AC", -1, nullptr, 0, nullptr, nullptr), 2);

  WCHAR wide[4];
  EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "abc", -1, wide, 4), 4);
  EXPECT_EQ(std::u16string(wide), u"abc");
  // "abcd" with its NUL needs 5 units, one more than the buffer holds.
  EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "abcd", -1, wide, 4), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));

  struct Bad {
    const char* what;
    int result;
  } bad[] = {
      {"zero length", MultiByteToWideChar(CP_ACP, 0, "a", 0, wide, 4)},
      {"null input", MultiByteToWideChar(CP_ACP, 0, nullptr, 1, wide, 4)},
      {"unknown code page", MultiByteToWideChar(437, 0, "a", 1, wide, 4)},
      {"default char with UTF-8", WideCharToMultiByte(CP_UTF8, 0, u"a", 1, nullptr, 0, "?", nullptr)},
  };
  for (const Bad& b : bad) EXPECT_EQ(b.result, 0) << b.what;
  // Only the last row's error is still visible, since the rows are evaluated in order when the
  // array is built.
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

}  // namespace
