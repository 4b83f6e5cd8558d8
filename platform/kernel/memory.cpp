// Heaps, local and global memory. Every block carries a header with its heap
// and size; blocks of private heaps are also linked so that HeapDestroy can
// free what is left. Process-heap blocks are not linked, so that a leak stays
// visible to leak checkers.
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <unordered_set>

#include "win/kernel.h"

namespace {

// Written into every live block's header and cleared on release; HeaderOf accepts a pointer only
// when the header before it holds this value.
constexpr ULONGLONG kBlockMagic = 0x6b6c427065616854ULL;
// Set by GlobalUnlock when the block's lock count is already 0.
constexpr DWORD ERROR_NOT_LOCKED = 158;

struct Heap;

// alignas(16) makes the header size a multiple of 16, so the memory handed out just after it keeps
// the allocator's alignment up to 16 bytes.
struct alignas(16) BlockHeader {
  ULONGLONG magic;
  Heap* heap;
  SIZE_T size;
  BlockHeader* prev;
  BlockHeader* next;
  // GlobalLock nesting depth, changed only under the owning heap's lock.
  DWORD lockCount;
};

struct Heap {
  std::mutex lock;
  bool linked;     // private heap: blocks are kept in a list
  SIZE_T maximum;  // 0 = growable
  // Sum of the live blocks' requested sizes, headers not counted; it is checked against maximum on
  // each allocation.
  SIZE_T used = 0;
  BlockHeader* first = nullptr;
};

// Not linked and without a maximum. It is in the live set from the start, and HeapDestroy refuses
// it.
Heap g_processHeap{{}, false, 0};

std::mutex g_heapsLock;
// A heap handle is its Heap pointer, and membership in this set is what makes a handle valid.
// HeapAlloc, HeapReAlloc, HeapFree and HeapSize each check it first.
std::unordered_set<Heap*>& LiveHeaps() {
  static auto* heaps = new std::unordered_set<Heap*>{&g_processHeap};
  return *heaps;
}

bool IsLiveHeap(HANDLE h) {
  std::lock_guard guard(g_heapsLock);
  return LiveHeaps().count(static_cast<Heap*>(h)) != 0;
}

BlockHeader* HeaderOf(LPCVOID mem) {
  auto* header = reinterpret_cast<BlockHeader*>(const_cast<unsigned char*>(static_cast<const unsigned char*>(mem))) - 1;
  return header->magic == kBlockMagic ? header : nullptr;
}

void Link(Heap* heap, BlockHeader* b) {
  b->prev = nullptr;
  b->next = heap->first;
  if (heap->first) heap->first->prev = b;
  heap->first = b;
}

void Unlink(Heap* heap, BlockHeader* b) {
  if (b->prev)
    b->prev->next = b->next;
  else
    heap->first = b->next;
  if (b->next) b->next->prev = b->prev;
}

LPVOID Allocate(Heap* heap, SIZE_T bytes, bool zero) {
  // Keeps header plus request from wrapping around SIZE_T.
  if (bytes > SIZE_T(-1) - sizeof(BlockHeader)) return nullptr;
  std::lock_guard guard(heap->lock);
  // For example, a maximum of 100 with 60 in use refuses a 50-byte request, while a maximum of 0
  // never refuses.
  if (heap->maximum && heap->used + bytes > heap->maximum) return nullptr;
  auto* b = static_cast<BlockHeader*>(zero ? std::calloc(1, sizeof(BlockHeader) + bytes)
                                           : std::malloc(sizeof(BlockHeader) + bytes));
  if (!b) return nullptr;
  b->magic = kBlockMagic;
  b->heap = heap;
  b->size = bytes;
  b->lockCount = 0;
  if (heap->linked)
    Link(heap, b);
  else
    b->prev = b->next = nullptr;
  heap->used += bytes;
  return b + 1;
}

void Release(BlockHeader* b) {
  Heap* heap = b->heap;
  std::lock_guard guard(heap->lock);
  if (heap->linked) Unlink(heap, b);
  heap->used -= b->size;
  // Cleared before the free, so the header no longer matches kBlockMagic.
  b->magic = 0;
  std::free(b);
}

// The block of a pointer, when it belongs to the given heap (any heap if null).
BlockHeader* BlockOf(HANDLE heap, LPCVOID mem) {
  if (!mem) return nullptr;
  BlockHeader* b = HeaderOf(mem);
  // A block from heap A passed with heap B is rejected. LocalFree and the Global functions pass
  // null and so accept a block from any heap.
  if (!b || (heap && b->heap != static_cast<Heap*>(heap))) return nullptr;
  return b;
}

}  // namespace

HANDLE GetProcessHeap() { return &g_processHeap; }

HANDLE HeapCreate(DWORD, SIZE_T, SIZE_T dwMaximumSize) {
  auto* heap = new (std::nothrow) Heap{{}, true, dwMaximumSize};
  if (!heap) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  std::lock_guard guard(g_heapsLock);
  LiveHeaps().insert(heap);
  return heap;
}

BOOL HeapDestroy(HANDLE hHeap) {
  auto* heap = static_cast<Heap*>(hHeap);
  {
    std::lock_guard guard(g_heapsLock);
    if (heap == &g_processHeap || !LiveHeaps().erase(heap)) {
      SetLastError(ERROR_INVALID_HANDLE);
      return FALSE;
    }
  }
  // The remaining blocks are freed directly, without Release, since the whole heap is going;
  // process-heap blocks are never in such a list.
  for (BlockHeader* b = heap->first; b;) {
    BlockHeader* next = b->next;
    b->magic = 0;
    std::free(b);
    b = next;
  }
  delete heap;
  return TRUE;
}

LPVOID HeapAlloc(HANDLE hHeap, DWORD dwFlags, SIZE_T dwBytes) {
  if (!IsLiveHeap(hHeap)) return nullptr;
  return Allocate(static_cast<Heap*>(hHeap), dwBytes, dwFlags & HEAP_ZERO_MEMORY);
}

LPVOID HeapReAlloc(HANDLE hHeap, DWORD dwFlags, LPVOID lpMem, SIZE_T dwBytes) {
  if (!IsLiveHeap(hHeap)) return nullptr;
  BlockHeader* old = BlockOf(hHeap, lpMem);
  if (!old) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  // Reallocation always moves the block. A new block is allocated and filled, and the old one is
  // released only afterwards, so it stays intact when the allocation fails.
  auto* fresh = static_cast<unsigned char*>(Allocate(static_cast<Heap*>(hHeap), dwBytes, false));
  if (!fresh) return nullptr;
  // The smaller size is copied. Shrinking 10 bytes to 4 keeps 4; growing 4 to 10 copies 4 and
  // zeroes the other 6 only with HEAP_ZERO_MEMORY.
  SIZE_T keep = old->size < dwBytes ? old->size : dwBytes;
  std::memcpy(fresh, lpMem, keep);
  if (dwBytes > keep) {
    if (dwFlags & HEAP_ZERO_MEMORY) std::memset(fresh + keep, 0, dwBytes - keep);
  }
  Release(old);
  return fresh;
}

BOOL HeapFree(HANDLE hHeap, DWORD, LPVOID lpMem) {
  if (!IsLiveHeap(hHeap)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (!lpMem) return TRUE;
  BlockHeader* b = BlockOf(hHeap, lpMem);
  if (!b) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  Release(b);
  return TRUE;
}

SIZE_T HeapSize(HANDLE hHeap, DWORD, LPCVOID lpMem) {
  BlockHeader* b = IsLiveHeap(hHeap) ? BlockOf(hHeap, lpMem) : nullptr;
  if (!b) {
    SetLastError(ERROR_INVALID_PARAMETER);
    // Failure returns the largest SIZE_T, since 0 is a valid block size.
    return static_cast<SIZE_T>(-1);
  }
  return b->size;
}

HLOCAL LocalAlloc(UINT uFlags, SIZE_T uBytes) {
  LPVOID p = Allocate(&g_processHeap, uBytes, uFlags & LMEM_ZEROINIT);
  if (!p) SetLastError(ERROR_NOT_ENOUGH_MEMORY);
  return p;
}

HLOCAL LocalFree(HLOCAL hMem) {
  // Returns null on success and hands the given handle back on failure.
  if (!hMem) return nullptr;
  BlockHeader* b = BlockOf(nullptr, hMem);
  if (!b) {
    SetLastError(ERROR_INVALID_HANDLE);
    return hMem;
  }
  Release(b);
  return nullptr;
}

// Global memory blocks never move, so the handle is the block's address.
HGLOBAL GlobalAlloc(UINT uFlags, SIZE_T dwBytes) {
  LPVOID p = Allocate(&g_processHeap, dwBytes, uFlags & GMEM_ZEROINIT);
  if (!p) SetLastError(ERROR_NOT_ENOUGH_MEMORY);
  return p;
}

LPVOID GlobalLock(HGLOBAL hMem) {
  BlockHeader* b = BlockOf(nullptr, hMem);
  if (!b) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  std::lock_guard guard(b->heap->lock);
  ++b->lockCount;
  return hMem;
}

BOOL GlobalUnlock(HGLOBAL hMem) {
  BlockHeader* b = BlockOf(nullptr, hMem);
  if (!b) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  std::lock_guard guard(b->heap->lock);
  if (b->lockCount == 0) {
    SetLastError(ERROR_NOT_LOCKED);
    return FALSE;
  }
  // Returns TRUE while the block is still locked and FALSE with NO_ERROR when the count drops to
  // 0. A block locked twice returns TRUE, then FALSE with NO_ERROR, then FALSE with
  // ERROR_NOT_LOCKED.
  if (--b->lockCount == 0) {
    SetLastError(NO_ERROR);
    return FALSE;
  }
  return TRUE;
}

HGLOBAL GlobalFree(HGLOBAL hMem) { return LocalFree(hMem); }

SIZE_T GlobalSize(HGLOBAL hMem) {
  BlockHeader* b = BlockOf(nullptr, hMem);
  if (!b) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  return b->size;
}
