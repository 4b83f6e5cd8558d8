// UTF-16 literals handed to the Windows calls that take a non-const LPWSTR
// but only read it.
#pragma once
#include "win/types.h"

namespace t65::test {

inline LPWSTR W(const char16_t* s) { return const_cast<LPWSTR>(s); }

}  // namespace t65::test
