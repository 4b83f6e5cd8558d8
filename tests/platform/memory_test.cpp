/*
 * Checks process and private heaps and Local/Global memory. It covers zeroing flags, block sizes,
 * reallocation that keeps contents, private heaps that free every block when destroyed and refuse
 * blocks of other heaps, a maximum size, and the lock count of movable global memory. AllZero
 * checks a range byte by byte.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "win/kernel.h"

namespace {

bool AllZero(const void* p, size_t n) {
  const auto* b = static_cast<const unsigned char*>(p);
  for (size_t i = 0; i < n; ++i)
    if (b[i]) return false;
  return true;
}

TEST(Heap, ZeroFlagSizeAndReAlloc) {
  HANDLE heap = GetProcessHeap();
  auto* p = static_cast<unsigned char*>(HeapAlloc(heap, HEAP_ZERO_MEMORY, 100));
  ASSERT_NE(p, nullptr);
  EXPECT_TRUE(AllZero(p, 100));
  EXPECT_EQ(HeapSize(heap, 0, p), 100u);
  std::memset(p, 0xAB, 100);
  // With HEAP_ZERO_MEMORY, only the 200 added bytes are zeroed; the first 100 keep 0xAB.
  p = static_cast<unsigned char*>(HeapReAlloc(heap, HEAP_ZERO_MEMORY, p, 300));
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p[99], 0xAB) << "contents kept";
  EXPECT_TRUE(AllZero(p + 100, 200)) << "growth zeroed";
  EXPECT_EQ(HeapSize(heap, 0, p), 300u);
  EXPECT_TRUE(HeapFree(heap, 0, p));
  // Freeing null succeeds.
  EXPECT_TRUE(HeapFree(heap, 0, nullptr));
}

TEST(Heap, PrivateHeapDestroyFreesEverything) {
  // Maximum 0 lets the heap grow past its 8192-byte start, so fifty blocks of about 1000 bytes
  // fit.
  HANDLE heap = HeapCreate(0, 8192, 0);
  ASSERT_NE(heap, nullptr);
  // Left allocated on purpose: destroying the heap must free them (the leak
  // checker of the sanitizer build reports it otherwise).
  for (int i = 0; i < 50; ++i) ASSERT_NE(HeapAlloc(heap, 0, 1000 + i), nullptr);
  void* freed = HeapAlloc(heap, 0, 10);
  EXPECT_TRUE(HeapFree(heap, 0, freed));

  // A block of one heap is not another heap's to free.
  void* processBlock = HeapAlloc(GetProcessHeap(), 0, 8);
  EXPECT_FALSE(HeapFree(heap, 0, processBlock));
  EXPECT_TRUE(HeapFree(GetProcessHeap(), 0, processBlock));

  EXPECT_TRUE(HeapDestroy(heap));
  // A destroyed handle is invalid; the process heap cannot be destroyed.
  EXPECT_FALSE(HeapDestroy(heap));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  EXPECT_EQ(HeapAlloc(heap, 0, 10), nullptr);
  EXPECT_FALSE(HeapDestroy(GetProcessHeap()));
}

TEST(Heap, MaximumSizeLimitsAllocations) {
  HANDLE heap = HeapCreate(0, 0, 1000);
  void* a = HeapAlloc(heap, 0, 600);
  EXPECT_NE(a, nullptr);
  // 600 + 600 exceeds the maximum of 1000; after the free, 600 fits again.
  EXPECT_EQ(HeapAlloc(heap, 0, 600), nullptr);
  HeapFree(heap, 0, a);
  EXPECT_NE(HeapAlloc(heap, 0, 600), nullptr);
  HeapDestroy(heap);
}

TEST(LocalGlobal, ZeroInitLockAndFree) {
  void* l = LocalAlloc(LPTR, 64);
  ASSERT_NE(l, nullptr);
  EXPECT_TRUE(AllZero(l, 64));
  // LocalFree returns null on success.
  EXPECT_EQ(LocalFree(l), nullptr);

  HGLOBAL g = GlobalAlloc(GHND, 40);
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(GlobalSize(g), 40u);
  void* p = GlobalLock(g);
  ASSERT_NE(p, nullptr);
  EXPECT_TRUE(AllZero(p, 40));
  EXPECT_NE(GlobalLock(g), nullptr);
  EXPECT_TRUE(GlobalUnlock(g)) << "still locked once";
  SetLastError(ERROR_BUSY);
  // The lock count was 2 and is now 0, so FALSE here means fully unlocked: the ERROR_BUSY set
  // before is replaced by NO_ERROR, which tells this from a failure.
  EXPECT_FALSE(GlobalUnlock(g));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(NO_ERROR)) << "unlocked, not failed";
  EXPECT_EQ(GlobalFree(g), nullptr);
}

}  // namespace
