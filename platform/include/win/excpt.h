// The boundary of a module: what __try/__except is to a Windows export, for
// C++ exceptions. No exception leaves an exported function or a callback; the
// call fails with its failure value and a last error instead.
#pragma once
#include <new>
#include <utility>

#include "win/kernel.h"

namespace t65 {

// Runs `body` and returns what it returns. On std::bad_alloc the result is
// `failure` with the last error `outOfMemory`, on any other exception
// `failure` with `otherwise`; each library names the errors its calls report.
template <class R, class F>
R GuardedCall(R failure, DWORD outOfMemory, DWORD otherwise, F&& body) noexcept {
  try {
    return std::forward<F>(body)();
  } catch (const std::bad_alloc&) {
    SetLastError(outOfMemory);
  } catch (...) {
    SetLastError(otherwise);
  }
  return failure;
}

}  // namespace t65
