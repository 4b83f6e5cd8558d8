// Engine bitmaps: layouts, formats, locking, palettes and resources.
#include <gtest/gtest.h>

#include <cstring>

#include "t65/platform.h"
#include "win/kernel.h"
#include "win/winddi.h"

namespace {

struct Bitmap {
  explicit Bitmap(SIZEL size, ULONG format, FLONG flags = 0, LONG stride = 0)
      : hsurf(EngCreateBitmap(size, stride, format, flags, nullptr)), so(hsurf ? EngLockSurface(hsurf) : nullptr) {}
  ~Bitmap() {
    if (so) EngUnlockSurface(so);
    if (hsurf) EngDeleteSurface(hsurf);
  }
  HSURF hsurf;
  SURFOBJ* so;
};

// Three layouts are checked: flags 0, caller-less BMF_NOZEROINIT|BMF_USERMEM, and BMF_TOPDOWN.
// Only the last gives a positive lDelta with pvScan0 at the start of the buffer.
TEST(EngineBitmap, RowsRunBottomUpUnlessTopDownIsAsked) {
  struct Case {
    FLONG flags;
    bool topDown;
  } cases[] = {{0, false}, {BMF_NOZEROINIT | BMF_USERMEM, false}, {BMF_TOPDOWN, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flags);
    // Five pixels of 4 bytes make a 20-byte row, so the stride of 20 has no padding. That gives
    // cjBits = 3 rows × 20 = 60, and for a bottom-up bitmap pvScan0 points at the last row in
    // memory, first + 40.
    Bitmap b({5, 3}, BMF_32BPP, c.flags, 20);
    ASSERT_NE(b.so, nullptr);
    BYTE* first = static_cast<BYTE*>(b.so->pvBits);
    EXPECT_EQ(b.so->lDelta, c.topDown ? 20 : -20);
    EXPECT_EQ(b.so->pvScan0, c.topDown ? first : first + 2 * 20);
    EXPECT_EQ(b.so->cjBits, 60u);
    EXPECT_EQ(b.so->iType, STYPE_BITMAP);
    EXPECT_EQ(b.so->iBitmapFormat, static_cast<ULONG>(BMF_32BPP));
    EXPECT_EQ(b.so->sizlBitmap.cx, 5);

    // The top row in memory is the last one of a bottom-up bitmap.
    RECTL topRow{0, 0, 5, 1};
    // Row y = 0 gets 0x00112233, stored little-endian as 33 22 11 00. In a bottom-up bitmap that
    // row sits at byte 40.
    ASSERT_TRUE(EngEraseSurface(b.so, &topRow, 0x00112233));
    const BYTE* row = c.topDown ? first : first + 40;
    const BYTE expected[4] = {0x33, 0x22, 0x11, 0x00};
    EXPECT_EQ(std::memcmp(row, expected, 4), 0);
    EXPECT_EQ(first[c.topDown ? 40 : 0], 0);  // the opposite row is untouched (and was cleared)
  }
}

// Twenty 1-bit pixels take 3 bytes of bits. The run x = 9..11 on row 1 falls in that row's byte 1
// (x 8..15): x = 9 is bit 0x40, 10 is 0x20 and 11 is 0x10, giving 0x70.
TEST(EngineBitmap, OneBitRowsAreMostSignificantBitFirst) {
  Bitmap b({20, 2}, BMF_1BPP, BMF_TOPDOWN);
  ASSERT_NE(b.so, nullptr);
  EXPECT_EQ(b.so->lDelta, 4);  // 3 bytes of bits, rows padded to 4
  RECTL bits{0, 0, 1, 1}, run{9, 1, 12, 2};
  EngEraseSurface(b.so, &bits, 1);
  EngEraseSurface(b.so, &run, 1);
  const BYTE* p = static_cast<BYTE*>(b.so->pvScan0);
  EXPECT_EQ(p[0], 0x80);
  EXPECT_EQ(p[4 + 1], 0x70);  // x = 9, 10, 11
  EngEraseSurface(b.so, &run, 0);
  EXPECT_EQ(p[4 + 1], 0x00);
}

// Each case returns no handle and sets ERROR_INVALID_PARAMETER. A stride of 15 is below the 4 × 4
// = 16 bytes of one 32bpp row.
TEST(EngineBitmap, BadRequestsAreRefused) {
  struct Case {
    const char* what;
    SIZEL size;
    LONG stride;
    ULONG format;
  } cases[] = {
      {"empty", {0, 4}, 0, BMF_32BPP},
      {"negative height", {4, -1}, 0, BMF_32BPP},
      {"stride below a row", {4, 4}, 15, BMF_32BPP},
      {"negative stride", {4, 4}, -16, BMF_32BPP},
      {"format not drawn", {4, 4}, 0, BMF_8BPP},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Clearing the last error first keeps an earlier error code from passing the check.
    SetLastError(0);
    EXPECT_EQ(EngCreateBitmap(c.size, c.stride, c.format, 0, nullptr), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  }
}

// The 2×2 top-down bitmap lives in the caller's four ULONGs with an 8-byte stride. Pixel (1,1) is
// bits[3], and it must still hold the colour after EngDeleteSurface.
TEST(EngineBitmap, CallerMemoryIsUsedAndNotFreed) {
  ULONG bits[4] = {};
  HSURF h = EngCreateBitmap({2, 2}, 8, BMF_32BPP, BMF_TOPDOWN, bits);
  ASSERT_NE(h, nullptr);
  SURFOBJ* so = EngLockSurface(h);
  RECTL all{0, 0, 2, 2};
  EngEraseSurface(so, &all, 0x00ABCDEF);
  EngUnlockSurface(so);
  EXPECT_TRUE(EngDeleteSurface(h));
  EXPECT_EQ(bits[3], 0x00ABCDEFu);
}

// After deletion the handle is refused by lock (ERROR_INVALID_HANDLE), by a second delete and by
// EngAssociateSurface. A palette likewise deletes only once.
TEST(EngineBitmap, DeadHandlesAreRejected) {
  HSURF h = EngCreateBitmap({2, 2}, 0, BMF_32BPP, 0, nullptr);
  ASSERT_TRUE(EngDeleteSurface(h));
  SetLastError(0);
  EXPECT_EQ(EngLockSurface(h), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  EXPECT_FALSE(EngDeleteSurface(h));
  EXPECT_FALSE(EngAssociateSurface(h, nullptr, HOOK_TEXTOUT));

  HPALETTE pal = EngCreatePalette(PAL_RGB, 0, nullptr, 0, 0, 0);
  ASSERT_NE(pal, nullptr);
  EXPECT_TRUE(EngDeletePalette(pal));
  EXPECT_FALSE(EngDeletePalette(pal));
}

// The fake driver's path is turned into its Windows form before loading. The resource 600 of type
// 257 holds two int32 values, 8 bytes in all.
TEST(EngineModule, DataResourcesAreFoundByNumber) {
  std::u16string path = t65::ToWindowsPath(T65_FAKE_GDI_DRIVER);
  HANDLE module = EngLoadModule(path.data());
  ASSERT_NE(module, nullptr) << GetLastError();
  ULONG size = 0;
  auto* data = static_cast<const int32_t*>(EngFindResource(module, 600, 257, &size));
  ASSERT_NE(data, nullptr);
  ASSERT_EQ(size, 8u);
  EXPECT_EQ(data[0], -2);
  EXPECT_EQ(data[1], 0x7FFFFFFF);
  // Size is preset to 99 so the check proves a failed lookup writes 0 back rather than leaving it
  // untouched.
  size = 99;
  EXPECT_EQ(EngFindResource(module, 700, 257, &size), nullptr);
  EXPECT_EQ(size, 0u);
  EngFreeModule(module);
}

}  // namespace
