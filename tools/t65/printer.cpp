// t65 printer add | list
#include <cstring>
#include <iostream>
#include <vector>

#include "apps/common/install.h"
#include "apps/common/printers.h"
#include "t65/platform.h"
#include "t65/portmon.h"
#include "tools/t65/cli.h"
#include "tools/t65/verbs.h"
#include "win/kernel.h"
#include "win/winspool.h"

namespace t65::tool {

namespace {

constexpr char kUsage[] =
    "usage: t65 printer add NAME [--port PORT]   install a T65 printer (and its driver when missing)\n"
    "       t65 printer list                     list the printers\n"
    "PORT: T65EMU: (default: the emulator's socket), T65EMU:name, FILE:name, /dev/usb/lpN;\n"
    "      name: 1 to 100 of A-Z a-z 0-9 . _ -, not beginning with '.'\n";

constexpr char kPrinterNameRule[] =
    "a printer name is 1 to 1024 characters without '\\', ',' or control characters such as newline or tab";

// NAME arrives as UTF-8 and is converted for the spooler; the port is validated before anything is
// installed, so a bad port leaves no printer behind.
int Add(const Args& args) {
  if (args.positional.size() != 1) return UsageError("printer add needs one NAME", kUsage);
  std::u16string port = args.Has("--port") ? FromUtf8(args.Get("--port")) : kDefaultPort;
  if (!portmon::IsPortName(port))
    return UsageError("no port can be opened by the name \"" + ToUtf8(port) + "\"", kUsage);
  std::string step;
  if (!InstallPrinter(FromUtf8(args.positional[0]), port, step)) {
    // Adding, the name is refused only for what it holds.
    if (GetLastError() == ERROR_INVALID_PRINTER_NAME)
      return UsageError("\"" + args.positional[0] + "\" is no valid printer name: " + kPrinterNameRule, kUsage);
    return Failure(step);
  }
  std::cout << "installed printer \"" << args.positional[0] << "\" on port " << ToUtf8(port) << "\n";
  return kExitOk;
}

int List(const Args& args) {
  // Extra words are refused instead of ignored, so a mistyped "printer list NAME" is reported.
  if (!args.positional.empty()) return UsageError("printer list takes no arguments", kUsage);
  std::vector<PrinterEntry> printers;
  if (!ListPrinters(printers)) return Failure("EnumPrintersW");
  for (const PrinterEntry& p : printers)
    std::cout << ToUtf8(p.name) << "\tport " << p.port << "\tdriver " << p.driver << "\n";
  return kExitOk;
}

}  // namespace

int PrinterVerb(int argc, char** argv) {
  // Help and a missing subcommand end here; otherwise argv[2] is the subcommand and its options
  // are parsed from argv[3].
  if (auto status = HelpOrMissingCommand(argc, argv, "printer", kUsage)) return *status;
  const std::string command = argv[2];
  Args args;
  std::string error;
  if (command == "add") {
    if (!ParseArgs(argc, argv, 3, {{"--port", true}, {"--help", false}}, args, error)) return UsageError(error, kUsage);
    return args.Has("--help") ? Help(kUsage) : Add(args);
  }
  if (command == "list") {
    if (!ParseArgs(argc, argv, 3, {{"--help", false}}, args, error)) return UsageError(error, kUsage);
    return args.Has("--help") ? Help(kUsage) : List(args);
  }
  return UsageError("unknown printer command " + command, kUsage);
}

}  // namespace t65::tool
