// Zero-filled heap blocks: every work area of the renderer comes from here.
#pragma once
#include "win/kernel.h"

namespace t65::render {

inline void* AllocZeroed(SIZE_T bytes) { return HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, bytes); }
inline void FreeBlock(void* block) {
  if (block) HeapFree(GetProcessHeap(), 0, block);
}

// A heap copy of a wide string; null (with ERROR_OUTOFMEMORY) when it cannot be made.
LPWSTR CopyWideString(LPCWSTR text);

}  // namespace t65::render
