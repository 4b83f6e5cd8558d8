// Installing a T65 printer: the driver when missing, then the printer.
#pragma once
#include <string>

#include "win/types.h"

namespace t65::client {

extern const char16_t kDriverName[];   // "T65 Card Printer"
extern const char16_t kDefaultPort[];  // "T65EMU:", the emulator's socket in the state directory

// The spooler initialises the printer's driver forms and stores its default
// record while adding it. FALSE with the last error on failure; `step` names
// the call that failed. A printer that is not `bidirectional` has no printer
// to talk to (its jobs are only kept): its jobs start no status monitor.
BOOL InstallPrinter(const std::u16string& name, const std::u16string& port, std::string& step,
                    bool bidirectional = true);

}  // namespace t65::client
