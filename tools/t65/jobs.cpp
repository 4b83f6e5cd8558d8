// t65 jobs [--printer P] | t65 jobs cancel ID [--printer P]
#include <unistd.h>

#include <iostream>

#include "apps/common/printers.h"
#include "t65/platform.h"
#include "tools/t65/cli.h"
#include "tools/t65/verbs.h"
#include "win/kernel.h"
#include "win/winspool.h"

namespace t65::tool {

namespace {

constexpr char kUsage[] =
    "usage: t65 jobs [--printer P]             list the jobs (of every printer without --printer)\n"
    "       t65 jobs cancel ID [--printer P]   delete a job\n";

// Prints one tab-separated line per job: id, printer, state, document and user. With --printer
// only the chosen printer is listed, otherwise every printer ListPrinters returns. The first
// printer whose jobs cannot be listed ends the command with a failure, after the lines already
// printed.
int List(const Args& args) {
  std::vector<PrinterEntry> printers;
  if (args.Has("--printer")) {
    PrinterEntry p;
    std::string error;
    if (!ChoosePrinter(args.Get("--printer"), p, error)) {
      std::cerr << "t65: " << error << "\n";
      return kExitFailed;
    }
    printers.push_back(p);
  } else if (!ListPrinters(printers)) {
    return Failure("listing the printers");
  }
  size_t total = 0;
  for (const PrinterEntry& p : printers) {
    std::vector<JobEntry> jobs;
    if (!ListJobs(p.name, jobs)) return Failure("listing the jobs of " + ToUtf8(p.name));
    for (const JobEntry& j : jobs)
      std::cout << j.id << "\t" << ToUtf8(p.name) << "\t" << JobStateText(j.status) << "\t" << j.document << "\t"
                << j.user << "\n";
    total += jobs.size();
  }
  // The "no jobs" note goes only to a terminal, so a script reading the output gets nothing at all
  // when there are no jobs.
  if (total == 0 && ::isatty(1)) std::cout << "no jobs\n";
  return kExitOk;
}

int Cancel(const Args& args) {
  // Allowing only digits, and at most nine of them, keeps the number within a DWORD: 999999999
  // fits in 32 bits.
  if (args.positional.size() != 1 || args.positional[0].find_first_not_of("0123456789") != std::string::npos ||
      args.positional[0].size() > 9)
    return UsageError("jobs cancel needs a job number", kUsage);
  PrinterEntry p;
  std::string error;
  if (!ChoosePrinter(args.Get("--printer"), p, error)) {
    std::cerr << "t65: " << error << "\n";
    return kExitFailed;
  }
  HANDLE h = nullptr;
  std::u16string name = p.name;
  if (!OpenPrinterW(name.data(), &h, nullptr)) return Failure("OpenPrinterW");
  const DWORD id = static_cast<DWORD>(std::stoul(args.positional[0]));
  BOOL ok = SetJobW(h, id, 0, nullptr, JOB_CONTROL_DELETE);
  // The error code is read before ClosePrinter, which may change the last error.
  DWORD code = GetLastError();
  ClosePrinter(h);
  if (!ok) return Failure("cancelling job " + args.positional[0] + " of " + ToUtf8(p.name), code);
  std::cout << "cancelled job " << id << "\n";
  return kExitOk;
}

}  // namespace

int JobsVerb(int argc, char** argv) {
  Args args;
  std::string error;
  // "cancel" is the second word, and option parsing starts after it. For cancel, the job id is
  // therefore the first positional argument. For listing, any positional argument is an unknown
  // command.
  const bool cancel = argc > 2 && std::string(argv[2]) == "cancel";
  if (!ParseArgs(argc, argv, cancel ? 3 : 2, {{"--printer", true}, {"--help", false}}, args, error))
    return UsageError(error, kUsage);
  if (args.Has("--help")) return Help(kUsage);
  if (cancel) return Cancel(args);
  if (!args.positional.empty()) return UsageError("unknown jobs command " + args.positional[0], kUsage);
  return List(args);
}

}  // namespace t65::tool
