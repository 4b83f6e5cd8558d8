/*
 * Checks that the version calls report Windows NT 5.1, build 2600: VerifyVersionInfoW with exact
 * and at-least masks, the packed value of GetVersion, and the fields and size check of
 * GetVersionExW.
 */
#include <gtest/gtest.h>

#include "win/kernel.h"

namespace {

BOOL IsExactly(DWORD major, DWORD minor) {
  OSVERSIONINFOEXW v{};
  v.dwOSVersionInfoSize = sizeof v;
  v.dwMajorVersion = major;
  v.dwMinorVersion = minor;
  // Only fields named in both the condition mask and the type mask are compared, so major and
  // minor must each equal the asked value.
  ULONGLONG mask = VerSetConditionMask(0, VER_MAJORVERSION, VER_EQUAL);
  mask = VerSetConditionMask(mask, VER_MINORVERSION, VER_EQUAL);
  return VerifyVersionInfoW(&v, VER_MAJORVERSION | VER_MINORVERSION, mask);
}

TEST(Version, AnswersNt51Build2600) {
  EXPECT_FALSE(IsExactly(5, 0));
  EXPECT_TRUE(IsExactly(5, 1));

  OSVERSIONINFOEXW at{};
  at.dwOSVersionInfoSize = sizeof at;
  at.dwMajorVersion = 5;
  at.dwMinorVersion = 2;
  ULONGLONG ge = VerSetConditionMask(VerSetConditionMask(0, VER_MAJORVERSION, VER_GREATER_EQUAL), VER_MINORVERSION,
                                     VER_GREATER_EQUAL);
  EXPECT_FALSE(VerifyVersionInfoW(&at, VER_MAJORVERSION | VER_MINORVERSION, ge)) << "5.1 is not >= 5.2";
  at.dwMajorVersion = 4;
  at.dwMinorVersion = 9;
  EXPECT_TRUE(VerifyVersionInfoW(&at, VER_MAJORVERSION | VER_MINORVERSION, ge)) << "5.1 >= 4.9";

  // GetVersion packs major in the low byte, minor in the next byte and, on NT, the build number in
  // the high word.
  DWORD v = GetVersion();
  EXPECT_EQ(LOBYTE(LOWORD(v)), 5);
  EXPECT_EQ(HIBYTE(LOWORD(v)), 1);
  EXPECT_EQ(v & 0x80000000u, 0u) << "high bit clear means NT";
  EXPECT_EQ(HIWORD(v), 2600);

  OSVERSIONINFOW info{};
  info.dwOSVersionInfoSize = sizeof info;
  ASSERT_TRUE(GetVersionExW(&info));
  EXPECT_EQ(info.dwPlatformId, static_cast<DWORD>(VER_PLATFORM_WIN32_NT));
  EXPECT_EQ(info.dwBuildNumber, 2600u);
  // Twelve bytes is smaller than the structure, so the call is expected to refuse it.
  info.dwOSVersionInfoSize = 12;
  EXPECT_FALSE(GetVersionExW(&info));
}

}  // namespace
