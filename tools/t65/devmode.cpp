// t65 devmode default | merge | show
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <vector>

#include "apps/common/driver_settings.h"
#include "apps/common/install.h"
#include "apps/common/printers.h"
#include "t65/platform.h"
#include "t65/spooler.h"
#include "tools/t65/cli.h"
#include "tools/t65/record_print.h"
#include "tools/t65/verbs.h"
#include "win/kernel.h"
#include "win/winspool.h"

namespace t65::tool {

namespace {

constexpr char kUsage[] =
    "usage: t65 devmode default --printer NAME -o FILE    write the printer driver's default record\n"
    "       t65 devmode merge IN --printer NAME -o FILE   merge record IN into the defaults, as the\n"
    "                                                     spooler's conversion does\n"
    "       t65 devmode show FILE                         list every field of a record\n"
    "       t65 devmode show --default [--printer NAME]   the printer's stored default record; without\n"
    "                                                     --printer, of a T65 printer installed on a\n"
    "                                                     spooler of its own in a temporary directory\n";

// Writes what the printer driver's conversion makes of `in` (or its default).
int Convert(const std::string& printerName, const std::vector<BYTE>* in, DWORD mode, const std::string& outPath) {
  std::vector<BYTE> out;
  std::string step;
  // A null input asks the driver for its default (CDM_DRIVER_DEFAULT), otherwise the caller's
  // record is merged; on failure step names the failing call, which Failure prints with the last
  // error.
  if (!ConvertDevMode(FromUtf8(printerName), in ? reinterpret_cast<const DEVMODEW*>(in->data()) : nullptr, mode, out,
                      step))
    return Failure(step);
  std::string message;
  // An output file that cannot be written is reported as a usage error rather than a system
  // failure.
  if (!WriteFileBytes(outPath, out.data(), out.size(), message)) return UsageError(message, kUsage);
  std::cout << "wrote " << outPath << " (" << out.size() << " bytes)\n";
  return kExitOk;
}

// A caller's record must at least hold the sizes it claims.
bool ReadCallerRecord(const std::string& path, std::vector<BYTE>& bytes, std::string& error) {
  if (!ReadFileBytes(path, "settings record", kMaxRecordFile, bytes, error)) return false;
  // dmSize and dmDriverExtra come just before dmFields in DEVMODEW, so this minimum makes both
  // readable before they are used.
  if (bytes.size() < offsetof(DEVMODEW, dmFields)) {
    error = path + " is too short for a DEVMODEW";
    return false;
  }
  const auto* dm = reinterpret_cast<const DEVMODEW*>(bytes.data());
  // The sum is taken in size_t; a file holding more bytes than it claims is accepted as it is.
  if (static_cast<size_t>(dm->dmSize) + dm->dmDriverExtra > bytes.size()) {
    error = path + " holds fewer bytes than its dmSize + dmDriverExtra";
    return false;
  }
  return true;
}

int Show(std::vector<BYTE>& bytes, const std::string& source) {
  std::string error;
  // Judging the contents is left to IsSettingsRecord; a rejected record gives exit status 2.
  if (!IsSettingsRecord(bytes, error)) {
    std::cerr << "t65: " << source << ": " << error << "\n";
    return kExitUsage;
  }
  PrintRecord(bytes, std::cout);
  return kExitOk;
}

int ShowStoredDefault(const std::string& printerName) {
  OpenedPrinter printer(FromUtf8(printerName));
  if (!printer) return Failure("OpenPrinterW " + printerName);
  std::vector<BYTE> info;
  if (!ReadPrinterInfo2(printer.get(), info)) return Failure("GetPrinterW");
  const DEVMODEW* dm = reinterpret_cast<const PRINTER_INFO_2W*>(info.data())->pDevMode;
  if (!dm) {
    std::cerr << "t65: printer " << printerName << " has no stored default record\n";
    return kExitFailed;
  }
  // The record is copied at its full size, the public part plus the driver's private bytes.
  std::vector<BYTE> bytes(reinterpret_cast<const BYTE*>(dm),
                          reinterpret_cast<const BYTE*>(dm) + dm->dmSize + dm->dmDriverExtra);
  return Show(bytes, "default record of " + printerName);
}

// Runs a spooler of its own in a temporary state directory, so that the
// default can be shown on a machine with nothing set up.
int ShowFreshDefault() {
  // mkdtemp replaces the trailing XXXXXX in place and creates the directory; its failure sets
  // errno rather than the last error, so a fixed error code is reported.
  std::string dir = (std::filesystem::temp_directory_path() / "t65-XXXXXX").string();
  if (!mkdtemp(dir.data())) return Failure("cannot create a temporary directory", ERROR_PATH_NOT_FOUND);
  int status;
  {
    t65::spooler::EmbeddedService service(dir);
    if (!service.Ok()) {
      std::cerr << "t65: cannot start the spooler: " << service.Error() << "\n";
      status = kExitFailed;
    } else {
      std::string step;
      const char name[] = "T65";
      // A printer named T65 on the default port is installed into the new spooler, then its stored
      // default is shown like that of any other printer.
      if (!InstallPrinter(FromUtf8(name), kDefaultPort, step))
        status = Failure(step);
      else
        status = ShowStoredDefault(name);
    }
  }
  // Cleanup errors go into ec, so the status of the show is what gets returned.
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
  return status;
}

}  // namespace

int DevmodeVerb(int argc, char** argv) {
  if (auto status = HelpOrMissingCommand(argc, argv, "devmode", kUsage)) return *status;
  const std::string command = argv[2];
  Args args;
  std::string error;
  // Options start at argv[3], after the command word; all four are accepted here and each command
  // checks its own combination below.
  if (!ParseArgs(argc, argv, 3, {{"--printer", true}, {"-o", true}, {"--default", false}, {"--help", false}}, args,
                 error))
    return UsageError(error, kUsage);
  if (args.Has("--help")) return Help(kUsage);
  if (command == "default" || command == "merge") {
    const size_t inputs = command == "merge" ? 1 : 0;
    // default takes no positional input and merge takes exactly one; both need --printer and -o
    // and refuse --default.
    if (args.positional.size() != inputs || !args.Has("--printer") || !args.Has("-o") || args.Has("--default"))
      return UsageError("devmode " + command + ": wrong arguments", kUsage);
    if (command == "default") return Convert(args.Get("--printer"), nullptr, CDM_DRIVER_DEFAULT, args.Get("-o"));
    std::vector<BYTE> in;
    if (!ReadCallerRecord(args.positional[0], in, error)) return UsageError(error, kUsage);
    return Convert(args.Get("--printer"), &in, CDM_CONVERT, args.Get("-o"));
  }
  if (command == "show") {
    if (args.Has("-o")) return UsageError("devmode show writes no file", kUsage);
    if (args.Has("--default")) {
      if (!args.positional.empty()) return UsageError("devmode show: a FILE or --default, not both", kUsage);
      // With --default, --printer picks an installed printer; without it a spooler is started just
      // for this and removed afterwards.
      return args.Has("--printer") ? ShowStoredDefault(args.Get("--printer")) : ShowFreshDefault();
    }
    if (args.positional.size() != 1 || args.Has("--printer")) return UsageError("devmode show needs one FILE", kUsage);
    std::vector<BYTE> bytes;
    // Here the file is only limited in size; Show then judges its contents.
    if (!ReadFileBytes(args.positional[0], "settings record", kMaxRecordFile, bytes, error)) {
      std::cerr << "t65: " << error << "\n";
      return kExitUsage;
    }
    return Show(bytes, args.positional[0]);
  }
  return UsageError("unknown devmode command " + command, kUsage);
}

}  // namespace t65::tool
