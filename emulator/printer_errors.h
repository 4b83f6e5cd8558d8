// The printer's error numbers as the status answer reports them, with names
// that tests and the command line use to raise them.
#pragma once

#include <optional>
#include <span>
#include <string>

namespace t65emu {

struct NamedError {
  const char* name;
  int number;  // the status answer's Error field
  int code;    // the printer-error code a host should derive from it
  const char* what;
};

// Every error a person can name; the others are raised by number.
std::span<const NamedError> NamedErrors();

// "card-jam" or a number ("15"); none when neither.
std::optional<int> FindErrorNumber(const std::string& nameOrNumber);

// The error an empty ribbon raises by itself.
constexpr int kErrorRibbonOut = 24;

// The Print field of a printer whose cover is open.
constexpr int kPrintCoverOpen = 29;

// True when an error number, or the cover state, keeps the printer from
// printing. Numbers that only report a condition (71, 92, ...) and numbers
// the printer does not know do not.
bool StopsPrinting(int error, int print);

}  // namespace t65emu
