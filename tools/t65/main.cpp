// t65: the command-line front end of the T65 printing package.
#include <cstring>
#include <iomanip>
#include <iostream>

#include "tools/t65/cli.h"
#include "tools/t65/verbs.h"

namespace {

// One command of the tool; run receives the whole command line, so a verb reads its own arguments
// from argv[2] on, and summary is the line Usage prints for it.
struct Verb {
  const char* name;
  int (*run)(int, char**);
  const char* summary;
};

constexpr Verb kVerbs[] = {
    {"print", t65::tool::PrintVerb, "print a card layout through the spooler, to the emulator by default"},
    {"status", t65::tool::StatusVerb, "the printer's state, error, card count and ribbon"},
    {"query", t65::tool::QueryVerb, "a printer-data value as the printer answers it"},
    {"jobs", t65::tool::JobsVerb, "list and cancel jobs"},
    {"printer", t65::tool::PrinterVerb, "install and list printers"},
    {"properties", t65::tool::PropertiesVerb, "the printer driver's property sheets"},
    {"devmode", t65::tool::DevmodeVerb, "build, merge and show settings records"},
    {"settings", t65::tool::SettingsVerb, "settings as the XML document applications exchange with the driver"},
    {"render", t65::tool::RenderVerb, "print a card layout and keep the printer's bytes"},
};

void Usage(std::ostream& out) {
  out << "usage: t65 VERB [ARGS...]\n\nverbs:\n";
  // Names are padded to 11 columns so every summary starts in the same column; the longest name,
  // "properties", has 10 characters.
  for (const Verb& v : kVerbs) out << "  " << std::left << std::setw(11) << v.name << v.summary << "\n";
  out << "\n't65 VERB --help' describes a verb.\n";
}

}  // namespace

int main(int argc, char** argv) {
  // With no verb the usage goes to standard error with the usage status; asked for with --help or
  // -h it goes to standard output as success.
  if (argc < 2) {
    Usage(std::cerr);
    return t65::tool::kExitUsage;
  }
  if (!std::strcmp(argv[1], "--help") || !std::strcmp(argv[1], "-h")) {
    Usage(std::cout);
    return t65::tool::kExitOk;
  }
  // Verbs are matched exactly, in table order; the matched verb's status becomes the program's
  // exit status.
  for (const Verb& v : kVerbs)
    if (!std::strcmp(argv[1], v.name)) return v.run(argc, argv);
  std::cerr << "t65: unknown verb " << argv[1] << "\n";
  Usage(std::cerr);
  return t65::tool::kExitUsage;
}
