// t65 status [--printer P]: the printer's state, its error with what to do,
// its card count and the ribbon left, as the printer answers now.
#include <iostream>

#include "apps/common/printers.h"
#include "apps/common/supply_text.h"
#include "t65/platform.h"
#include "tools/t65/cli.h"
#include "tools/t65/verbs.h"
#include "win/kernel.h"

namespace t65::tool {

namespace {

// Help text; it states the exit-status rule that the last line of StatusVerb applies.
constexpr char kUsage[] =
    "usage: t65 status [--printer P]   the printer's state, error, card count and ribbon left\n"
    "Exit status 1 when the printer reports an error or does not answer.\n";

}  // namespace

int StatusVerb(int argc, char** argv) {
  Args args;
  std::string error;
  if (!ParseArgs(argc, argv, 2, {{"--printer", true}, {"--help", false}}, args, error))
    return UsageError(error, kUsage);
  if (args.Has("--help")) return Help(kUsage);
  if (!args.positional.empty()) return UsageError("status takes no arguments", kUsage);
  PrinterEntry printer;
  if (!ChoosePrinter(args.Get("--printer"), printer, error)) {
    std::cerr << "t65: " << error << "\n";
    return kExitFailed;
  }
  std::cout << "printer   " << ToUtf8(printer.name) << " on port " << printer.port << "\n";
  std::vector<JobEntry> jobs;
  // A failed job listing only omits this line; just the first job's state is shown.
  if (ListJobs(printer.name, jobs)) {
    std::cout << "jobs      " << jobs.size();
    if (!jobs.empty()) std::cout << " (job " << jobs[0].id << " " << JobStateText(jobs[0].status) << ")";
    std::cout << "\n";
  }
  std::string text;
  // PrinterError is the one value that must answer; without it the command stops before the card
  // count and ribbon lines.
  DWORD code = ReadPrinterData(printer.name, "PrinterError", text);
  if (code != ERROR_SUCCESS) {
    std::cout << "state     no answer\n";
    std::cerr << "t65: the printer's status: " << StatusTrouble(code) << " (" << code << ")\n";
    return kExitFailed;
  }
  // Text that is not a number parses as 0, which is shown as an error, not as ready.
  const long printerError = std::strtol(text.c_str(), nullptr, 10);
  const PrinterErrorMeaning m = MeaningOfPrinterError(printerError);
  // 1 is the only code treated as no error; the state then depends only on whether jobs are
  // queued.
  if (printerError == 1) {
    std::cout << "state     " << (jobs.empty() ? "ready" : "printing") << "\n";
  } else {
    std::cout << "state     error " << printerError << ": " << m.title << "\n"
              << "          " << m.description << "\n"
              << "action    " << m.action << "\n";
  }
  // The card count and ribbon lines are printed only when their values can be read; failures are
  // silent.
  if (ReadPrinterData(printer.name, "CardCount", text) == ERROR_SUCCESS)
    std::cout << "cards     " << text << " printed\n";
  if (ReadPrinterData(printer.name, "RibbonInfo", text) == ERROR_SUCCESS) {
    // A negative PercentRemaining result is shown as "?"; the part number is added only when
    // present.
    const int left = PercentRemaining(text);
    const std::string part = SupplyItem(text, "OEMPartNumber");
    std::cout << "ribbon    " << (left < 0 ? "?" : std::to_string(left)) << " % left"
              << (part.empty() ? "" : " (" + part + ")") << "\n";
  }
  // The exit status depends only on PrinterError, not on the job, card or ribbon lines.
  return printerError == 1 ? kExitOk : kExitFailed;
}

}  // namespace t65::tool
