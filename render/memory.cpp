/*
 * Copies a wide string into a zeroed heap block, counting its characters by hand.
 */
#include "render/memory.h"

#include <cstring>

namespace t65::render {

LPWSTR CopyWideString(LPCWSTR text) {
  SIZE_T length = 0;
  while (text[length]) ++length;
  auto* copy = static_cast<LPWSTR>(AllocZeroed((length + 1) * sizeof(WCHAR)));
  if (!copy) {
    SetLastError(ERROR_OUTOFMEMORY);
    return nullptr;
  }
  // Only the characters are copied; the terminator comes from the zeroed allocation.
  std::memcpy(copy, text, length * sizeof(WCHAR));
  return copy;
}

}  // namespace t65::render
