// t65 render CARD.json -o FILE: prints a card layout through the graphics
// engine and the driver, as an application does, and keeps what the driver
// wrote for the printer.
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <optional>

#include "apps/common/install.h"
#include "t65/platform.h"
#include "t65/spooler.h"
#include "tools/t65/cli.h"
#include "tools/t65/draw.h"
#include "tools/t65/layout.h"
#include "tools/t65/verbs.h"
#include "win/kernel.h"
#include "win/winspool.h"

namespace t65::tool {

namespace {

// Help text for --help and usage errors; it also documents the layout JSON that ReadLayout
// accepts.
constexpr char kUsage[] =
    "usage: t65 render CARD.json -o FILE [--data ROWS.csv] [--verbose]\n"
    "\n"
    "Prints a card layout and writes the bytes the driver wrote for the printer to FILE.\n"
    "With --data the layout's cards are printed once per row of the CSV file (see t65 print --help).\n"
    "The layout (JSON) has \"settings\" and either \"front\" and/or \"back\" (one card) or \"cards\", a list\n"
    "of cards each with \"front\" and/or \"back\". Every side is one page of the document; in a\n"
    "two-sided document a card's missing front, and the missing back of a card before the last, are\n"
    "empty pages, while the last card's missing back is left for the driver to print blank.\n"
    "  settings     \"record\": a settings record file, and/or \"ribbon\" 0-8, \"duplex\" true/false,\n"
    "               \"copies\", \"orientation\" \"portrait\"/\"landscape\"\n"
    "A side has, all optional:\n"
    "  settings     as above, over the document's: the printer is reset to them (ResetDCW) before\n"
    "               the side is drawn, and they stay for the sides after it\n"
    "  background   a PNG stretched over the page\n"
    "  rectangles   [{x, y, width, height, colour \"#RRGGBB\"}]\n"
    "  texts        [{x, y, font, size in points, colour, bold, glyphs, text}]; \"glyphs\": true draws\n"
    "               the text as the font's glyph indices (ETO_GLYPH_INDEX)\n"
    "  draw         steps drawn after the rectangles and texts, in order: {\"rectangle\": {...}},\n"
    "               {\"text\": {...}}, {\"passthrough\": \"bytes as text\"} or\n"
    "               {\"passthrough\": {\"hex\": \"1B 55 31 48\"}} (a PASSTHROUGH escape with those bytes)\n"
    "  magnetic     {\"1\": track text, \"2\": ..., \"3\": ...}, drawn last as '~' text\n"
    "Positions are device pixels of the printable area. The card is printed on a T65 printer of a\n"
    "spooler run in a temporary directory. --verbose tells each page, reset and escape as it is done,\n"
    "with the bytes the driver has written after each page.\n";

// The name under which the printer is installed in the temporary spooler and printed to.
constexpr char16_t kPrinter[] = u"T65";
// Upper bound for kept.Next to deliver the finished job's bytes.
constexpr auto kJobWait = std::chrono::seconds(60);

// Prints the layout; the printer must be installed.
int Print(const Layout& layout, spooler::KeptJobs& kept, const std::string& outPath, bool verbose) {
  std::vector<BYTE> record;
  std::string error;
  // An empty error means the printer's settings could not be read (a system failure); a message
  // means the layout is at fault, so it exits as a usage error.
  if (!BuildDocumentDevmode(kPrinter, layout, record, error)) {
    if (error.empty()) return Failure("reading the printer's settings");
    std::cerr << "t65: " << error << "\n";
    return kExitUsage;
  }
  std::string call;
  // Reports each drawn step; after a page it adds kept.Written(), the running count of bytes the
  // driver has passed to the job sink.
  auto tell = [&kept](const DrawnStep& step) {
    std::cout << step.what;
    if (step.page) std::cout << ": the driver has written " << kept.Written() << " bytes";
    std::cout << "\n";
  };
  // Without --verbose an empty StepDone is passed, so nothing is reported per step.
  if (!PrintLayout(kPrinter, layout, record, u"t65 render", call, verbose ? StepDone(tell) : StepDone()))
    return Failure(call);
  // The job's bytes reach `kept` only after the spooler has taken the job; no bytes within
  // kJobWait is reported as a timeout.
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
  if (!ParseArgs(argc, argv, 2, {{"-o", true}, {"--data", true}, {"--verbose", false}, {"--help", false}}, args, error))
    return UsageError(error, kUsage);
  if (args.Has("--help")) {
    std::cout << kUsage;
    return kExitOk;
  }
  // Both the layout path and -o FILE are required; --data is optional.
  if (args.positional.size() != 1 || !args.Has("-o")) return UsageError("a layout and -o FILE are needed", kUsage);
  DataRows data;
  Layout layout;
  // The CSV is read first so ReadLayout can expand the layout per row; without --data it receives
  // a null pointer.
  if ((args.Has("--data") && !ReadCsv(args.Get("--data"), data, error)) ||
      !ReadLayout(args.positional[0], layout, error, args.Has("--data") ? &data : nullptr)) {
    std::cerr << "t65: " << error << "\n";
    return kExitUsage;
  }
  std::string dir = (std::filesystem::temp_directory_path() / "t65-render-XXXXXX").string();
  // mkdtemp replaces the XXXXXX in `dir` in place, so `dir` then names the created directory.
  if (!mkdtemp(dir.data())) return Failure("cannot create a temporary directory", ERROR_PATH_NOT_FOUND);
  int status;
  {
    // What the driver writes is kept as the spooler's job, in place of the port.
    spooler::KeptJobs kept;
    // The sink and the counter tie the service's job output to `kept`, which Print later reads.
    spooler::ServiceOptions options;
    options.jobSink = kept.Sink();
    options.jobWritten = kept.Counter();
    // The service lives only in this block, so it is destroyed before the directory it runs in is
    // removed below.
    spooler::EmbeddedService service(dir, std::move(options));
    std::string step;
    if (!service.Ok()) {
      std::cerr << "t65: cannot start the spooler: " << service.Error() << "\n";
      status = kExitFailed;
    } else if (!InstallPrinter(kPrinter, kDefaultPort, step, /*bidirectional=*/false)) {
      status = Failure(step);
    } else {
      status = Print(layout, kept, args.Get("-o"), args.Has("--verbose"));
    }
  }
  std::error_code ec;
  // The error_code overload does not throw; a failed removal is ignored and the print status is
  // still returned.
  std::filesystem::remove_all(dir, ec);
  return status;
}

}  // namespace t65::tool
