// No exception leaves the engine: every export runs its body through Guarded.
#pragma once
#include <new>

#include "win/kernel.h"

namespace t65::gdi {

template <class R, class F>
R Guarded(R failure, F&& body) {
  try {
    return body();
  } catch (const std::bad_alloc&) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
  } catch (...) {
    SetLastError(ERROR_GEN_FAILURE);
  }
  return failure;
}

}  // namespace t65::gdi
