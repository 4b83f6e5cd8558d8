// Shared inside the shell library only.
#pragma once
#include "t65/shell.h"

namespace t65::shell {

// Adds one request to the log; false when the log cannot be written.
bool Append(const Request& request);

}  // namespace t65::shell
