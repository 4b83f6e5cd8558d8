// t65 query NAME [--printer P]: a printer-data value as the spooler answers it.
#include <iostream>

#include "apps/common/printers.h"
#include "tools/t65/cli.h"
#include "tools/t65/verbs.h"
#include "win/kernel.h"

namespace t65::tool {

namespace {

// Help text printed by --help and after usage errors; it is the only description of the value
// names and of the "/parameter" form.
constexpr char kUsage[] =
    "usage: t65 query NAME [--printer P]   print a printer-data value, e.g. RibbonInfo, SerialNumber,\n"
    "                                      CurrentSettings, PrinterError, CardCount, VersionInfo\n"
    "Values the spooler does not hold are asked of the printer through the language monitor;\n"
    "a parameter follows the name after '/'. Without --printer: the printer on the emulator's port,\n"
    "else the only printer.\n";

}  // namespace

int QueryVerb(int argc, char** argv) {
  Args args;
  std::string error;
  // Parsing starts at argv[2], past "t65" and "query"; --printer takes a value and --help takes
  // none.
  if (!ParseArgs(argc, argv, 2, {{"--printer", true}, {"--help", false}}, args, error))
    return UsageError(error, kUsage);
  if (args.Has("--help")) return Help(kUsage);
  // The single positional argument is passed unchanged to ReadPrinterData, including any
  // "/parameter" suffix.
  if (args.positional.size() != 1) return UsageError("query needs one value name", kUsage);
  PrinterEntry printer;
  if (!ChoosePrinter(args.Get("--printer"), printer, error)) {
    std::cerr << "t65: " << error << "\n";
    return kExitFailed;
  }
  std::string text;
  // On failure the Win32 code is shown twice: as words through QueryTrouble and as a number in
  // parentheses.
  if (DWORD code = ReadPrinterData(printer.name, args.positional[0], text); code != ERROR_SUCCESS) {
    std::cerr << "t65: " << args.positional[0] << ": " << QueryTrouble(code) << " (" << code << ")\n";
    return kExitFailed;
  }
  std::cout << text << "\n";
  return kExitOk;
}

}  // namespace t65::tool
