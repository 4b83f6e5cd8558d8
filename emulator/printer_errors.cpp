/*
 * Holds the table of named printer errors and decides from an error number and the Print field
 * whether printing halts. FindErrorNumber tries the names first and then a decimal number filling
 * the whole text. StopsPrinting treats an open cover as stopping; numbers outside 1..247, those in
 * 179..198 and those in the reporting list do not stop, and every other number does.
 */
#include "printer_errors.h"

#include <algorithm>
#include <charconv>
#include <iterator>

namespace t65emu {

namespace {

// Ribbon-out uses the shared constant, so raising it by name gives the same number that the engine
// raises when the ribbon is empty.
constexpr NamedError kNamed[] = {
    {"general", 1, 2, "general printer error"},
    {"headlift", 2, 90, "printhead lift does not move"},
    {"cover-open", 137, 6, "cover open"},
    {"hopper-empty", 76, 10, "no cards in the input hopper"},
    {"output-full", 146, 11, "output hopper full"},
    {"feed-error", 13, 20, "cannot feed a card"},
    {"card-jam", 15, 21, "card jammed"},
    {"encoder-jam", 82, 22, "card jammed in the magnetic encoder"},
    {"flipper-card-jam", 74, 23, "card jammed in the flipper"},
    {"eject-error", 118, 25, "cannot eject the card"},
    {"flipper-jam", 44, 30, "flipper table jammed"},
    {"no-flipper", 45, 31, "flipper module does not answer"},
    {"ribbon-tag", 100, 40, "ribbon tag unreadable"},
    {"wrong-ribbon", 21, 41, "ribbon does not match the job"},
    {"no-ribbon", 25, 42, "no ribbon installed"},
    {"ribbon-out", kErrorRibbonOut, 43, "ribbon used up"},
    {"ribbon-jam", 11, 44, "ribbon broken or jammed"},
    {"ribbon-sensor", 128, 45, "next ribbon panel not found"},
    {"invalid-ribbon", 121, 46, "ribbon not made for this printer"},
    {"ribbon-tag-mismatch", 122, 47, "ribbon tag does not match the printer"},
    {"untagged-ribbon", 94, 48, "untagged ribbon in a tag printer"},
    {"ribbon-tag-id", 95, 49, "wrong ribbon tag id"},
    {"tagged-ribbon", 96, 50, "tagged ribbon in a printer without tags"},
    {"no-mag-encoder", 31, 60, "magnetic data for a printer without encoder"},
    {"mag-error", 30, 61, "magnetic data do not verify"},
    {"no-stripe", 127, 62, "card without magnetic stripe"},
    {"no-smart-encoder", 33, 70, "no smart card encoder"},
    {"no-prox-encoder", 32, 80, "no proximity card encoder"},
};

// Numbers that report a state rather than a fault: the printer goes on.
constexpr int kNotStopping[] = {12, 71, 92, 148, 149, 151, 154, 156, 169, 171, 202, 239, 240, 242, 243};
// Numbers above this one are unknown to the printer and do not stop it.
constexpr int kLastErrorNumber = 247;

}  // namespace

// The span views the static table, so it stays valid for the whole program.
std::span<const NamedError> NamedErrors() { return kNamed; }

std::optional<int> FindErrorNumber(const std::string& s) {
  for (const NamedError& e : kNamed)
    if (s == e.name) return e.number;
  int n = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), n);
  // The number must fill the whole text and be non-negative: "15" gives 15, while "15x", "-3" and
  // a value too large for int give none.
  if (ec == std::errc() && end == s.data() + s.size() && n >= 0) return n;
  return std::nullopt;
}

// Examples: error 0 with print 29 stops; 15 stops; 185 and 71 do not; 300 does not.
bool StopsPrinting(int error, int print) {
  if (print == kPrintCoverOpen) return true;
  if (error < 1 || error > kLastErrorNumber) return false;
  if (error >= 179 && error <= 198) return false;
  return std::find(std::begin(kNotStopping), std::end(kNotStopping), error) == std::end(kNotStopping);
}

}  // namespace t65emu
