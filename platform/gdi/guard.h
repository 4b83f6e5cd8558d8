// No exception leaves the engine: every export runs its body through Guarded.
#pragma once
#include <utility>

#include "win/excpt.h"
#include "win/kernel.h"

namespace t65::gdi {

template <class R, class F>
R Guarded(R failure, F&& body) {
  return GuardedCall(failure, ERROR_NOT_ENOUGH_MEMORY, ERROR_GEN_FAILURE, std::forward<F>(body));
}

}  // namespace t65::gdi
