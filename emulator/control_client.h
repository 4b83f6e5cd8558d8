// The other end of the control lines: another process tells a running
// emulator to raise or clear an error or to change its state.
#pragma once

#include <string>
#include <vector>

namespace t65emu {

// Sends each line (e.g. "raise card-jam", "clear", "set slow=200") over the
// emulator's socket and collects one reply line for each ("OK" or
// "ERROR reason", without the line feed). False with the reason in error
// when the emulator cannot be reached or does not reply within 10 seconds.
bool SendControlLines(const std::string& socketPath, const std::vector<std::string>& lines,
                      std::vector<std::string>* replies, std::string* error);

}  // namespace t65emu
