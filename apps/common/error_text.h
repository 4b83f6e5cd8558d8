// The words a program shows for a Windows error code.
#pragma once
#include <string>

#include "win/types.h"

namespace t65::client {

// "not found", "access denied", ...; "error <code>" for the rest.
std::string ErrorText(DWORD error);

}  // namespace t65::client
