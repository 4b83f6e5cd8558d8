// t65 render CARD.json -o FILE: prints a card layout through the graphics
// engine and the driver, as an application does, and keeps what the driver
// wrote for the printer.
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <optional>

#include "t65/platform.h"
#include "t65/spooler.h"
#include "tools/t65/cli.h"
#include "tools/t65/draw.h"
#include "tools/t65/install.h"
#include "tools/t65/layout.h"
#include "tools/t65/verbs.h"
#include "win/kernel.h"
#include "win/winspool.h"

namespace t65::tool {

namespace {

constexpr char kUsage[] =
    "usage: t65 render CARD.json -o FILE   print a card layout and write the printer's bytes to FILE\n"
    "\n"
    "The layout (JSON) has \"settings\" (\"record\": a settings record file, and/or \"ribbon\" 0-8,\n"
    "\"duplex\" true/false, \"copies\", \"orientation\" \"portrait\"/\"landscape\"), and \"front\" and/or\n"
    "\"back\", each with \"background\" (a PNG stretched over the page), \"rectangles\" ({x, y, width,\n"
    "height, colour \"#RRGGBB\"}), \"texts\" ({x, y, font, size in points, colour, bold, text}) and\n"
    "\"magnetic\" ({\"1\": track text, \"2\": ..., \"3\": ...}). Positions are device pixels of the\n"
    "printable area. The card is printed on a T65 printer of a spooler run in a temporary directory.\n";

constexpr char16_t kPrinter[] = u"T65";
constexpr auto kJobWait = std::chrono::seconds(60);

// Prints the layout; the printer must be installed.
int Print(const Layout& layout, spooler::KeptJobs& kept, const std::string& outPath) {
  std::vector<BYTE> record;
  std::string error;
  if (!BuildDevmode(kPrinter, layout, record, error)) {
    if (error.empty()) return Failure("reading the printer's settings");
    std::cerr << "t65: " << error << "\n";
    return kExitUsage;
  }
  std::string call;
  if (!PrintLayout(kPrinter, layout, record, u"t65 render", call)) return Failure(call);
  std::optional<std::vector<BYTE>> bytes = kept.Next(kJobWait);
  if (!bytes) return Failure("waiting for the spooler to take the job", ERROR_TIMEOUT);
  if (!WriteFileBytes(outPath, bytes->data(), bytes->size(), error)) {
    std::cerr << "t65: " << error << "\n";
    return kExitFailed;
  }
  std::cout << "wrote " << outPath << " (" << bytes->size() << " bytes)\n";
  return kExitOk;
}

}  // namespace

int RenderVerb(int argc, char** argv) {
  Args args;
  std::string error;
  if (!ParseArgs(argc, argv, 2, {{"-o", true}, {"--help", false}}, args, error)) return UsageError(error, kUsage);
  if (args.Has("--help")) {
    std::cout << kUsage;
    return kExitOk;
  }
  if (args.positional.size() != 1 || !args.Has("-o")) return UsageError("a layout and -o FILE are needed", kUsage);
  Layout layout;
  if (!ReadLayout(args.positional[0], layout, error)) {
    std::cerr << "t65: " << error << "\n";
    return kExitUsage;
  }
  std::string dir = (std::filesystem::temp_directory_path() / "t65-render-XXXXXX").string();
  if (!mkdtemp(dir.data())) return Failure("cannot create a temporary directory", ERROR_PATH_NOT_FOUND);
  int status;
  {
    // What the driver writes is kept as the spooler's job, in place of the port.
    spooler::KeptJobs kept;
    spooler::ServiceOptions options;
    options.jobSink = kept.Sink();
    spooler::EmbeddedService service(dir, std::move(options));
    std::string step;
    if (!service.Ok()) {
      std::cerr << "t65: cannot start the spooler: " << service.Error() << "\n";
      status = kExitFailed;
    } else if (!InstallPrinter(kPrinter, kDefaultPort, step)) {
      status = Failure(step);
    } else {
      status = Print(layout, kept, args.Get("-o"));
    }
  }
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
  return status;
}

}  // namespace t65::tool
