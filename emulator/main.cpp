// t65-printer: the T65 at the other end of a port, and a small client that
// raises and clears errors on a running one. See kUsage.
#include <signal.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "control_client.h"
#include "panel_png.h"
#include "printer.h"
#include "printer_errors.h"
#include "socket_server.h"
#include "stream_decoder.h"

namespace {

// There are four forms: serving, controlling a running printer, decoding a stream file, and help.
constexpr const char* kUsage =
    "usage: t65-printer --socket PATH [--state KEY=VALUE]... [--error NAME] [--slow MS] [--out DIR]\n"
    "       t65-printer --socket PATH (--raise NAME | --clear | --set KEY=VALUE | --get KEY)...\n"
    "       t65-printer --decode FILE [--out DIR]\n"
    "       t65-printer --help\n";

// PrintHelp adds the table of named errors after this text.
constexpr const char* kHelp =
    "\n"
    "With --socket alone the printer listens on PATH until SIGINT or SIGTERM, prints\n"
    "the cards that arrive (pictures into --out DIR) and answers commands.\n"
    "  --state KEY=VALUE  starting state; keys: busy, error, status, print, secure,\n"
    "                     count, slow, deaf, mag-module, flipper-module, lcd (lines\n"
    "                     split by '|'), firmware, serial, ribbon.part, ribbon.oem,\n"
    "                     ribbon.grade, ribbon.type, ribbon.material, ribbon.percent,\n"
    "                     ribbon.sets, ribbon.left, mag1..mag3, setting.N, default.N,\n"
    "                     flipper.N, flipper-default.N, cleanings,\n"
    "                     sensor-calibrations (clean and ribbon-sensor commands done)\n"
    "  --error NAME       start with this printer error standing (same as\n"
    "                     --state error=NAME)\n"
    "  --slow MS          the card feed and every panel take MS milliseconds\n"
    "\n"
    "With --raise, --clear, --set or --get the program talks to the printer already\n"
    "listening on PATH, in the order given, and prints its replies:\n"
    "  --raise NAME       raise a printer error by name or number; printing stops\n"
    "                     before the next step and the cards wait\n"
    "  --clear            clear the error (an open cover too); printing goes on.\n"
    "                     Clearing ribbon-out on an empty ribbon puts in a new one.\n"
    "  --set KEY=VALUE    change the state, keys as for --state\n"
    "  --get KEY          show a number or text of the state (\"OK value\")\n"
    "\n"
    "While cards are printed the status answer reads Busy 1 and Print 1. Every\n"
    "printed card side takes one panel set of the ribbon; an empty ribbon raises\n"
    "ribbon-out.\n"
    "\n"
    "Printer errors (NAME, error number, printer-error code, meaning); any other\n"
    "error number may be raised as it is:\n";

// Each named error prints as one row with its name, its error number, its printer-error code and
// its meaning.
void PrintHelp() {
  std::fputs(kUsage, stdout);
  std::fputs(kHelp, stdout);
  for (const t65emu::NamedError& e : t65emu::NamedErrors())
    std::printf("  %-20s %4d %4d  %s\n", e.name, e.number, e.code, e.what);
}

// The exit code is 0 when every reply starts with "OK", 1 when any reply does not, and 2 when the
// emulator could not be reached or stopped replying; the replies gathered before a failure are
// still printed.
int Control(const std::string& socket, const std::vector<std::string>& lines) {
  std::vector<std::string> replies;
  std::string error;
  const bool reached = t65emu::SendControlLines(socket, lines, &replies, &error);
  int rc = 0;
  for (std::size_t i = 0; i < replies.size(); ++i) {
    std::printf("%s: %s\n", lines[i].c_str(), replies[i].c_str());
    // rfind with a start position of 0 checks only for "OK" as a prefix.
    if (replies[i].rfind("OK", 0) != 0) rc = 1;
  }
  if (!reached) {
    std::fprintf(stderr, "t65-printer: %s\n", error.c_str());
    return 2;
  }
  return rc;
}

void PrintErrors(const std::vector<t65emu::DecodeError>& errors) {
  for (const auto& e : errors) std::fprintf(stderr, "t65-printer: offset %zu: %s\n", e.offset, e.message.c_str());
}

// Cards are numbered from 1 and list their commands in arrival order, then each track's text or
// "(not readable)".
void PrintCards(const std::vector<t65emu::Card>& cards) {
  for (std::size_t c = 0; c < cards.size(); ++c) {
    std::printf("card %zu:", c + 1);
    for (const auto& cmd : cards[c].commands) std::printf(" %s", cmd.c_str());
    std::printf("\n");
    for (const auto& t : cards[c].tracks)
      std::printf("  track %c at %d bpi: %s\n", t.track, t.density, t.text ? t.text->c_str() : "(not readable)");
  }
}

// The pictures' folder is made on demand, as a person expects of --out.
bool MakeOutDir(const std::string& out) {
  // An empty --out means no pictures, so there is nothing to make; a folder that already exists is
  // accepted as it is.
  std::error_code ec;
  if (out.empty() || std::filesystem::is_directory(out, ec) || std::filesystem::create_directories(out, ec))
    return true;
  std::fprintf(stderr, "t65-printer: cannot make %s: %s\n", out.c_str(), ec.message().c_str());
  return false;
}

// A card side is at most five panels of 4-bit dots, about 330 KB each
// unpacked: this is room for more than 64 two-sided cards at their worst.
constexpr std::uintmax_t kMaxStreamFile = 256u << 20;

// A stream file to decode: a regular file, looked at before it is read.
bool ReadStreamFile(const std::string& file, std::vector<std::uint8_t>& bytes) {
  namespace fs = std::filesystem;
  std::error_code ec;
  // The status is checked before reading, so a directory, a device or a FIFO is reported instead
  // of opened; only a regular file has its size taken.
  const fs::file_status status = fs::status(file, ec);
  const std::uintmax_t size = fs::is_regular_file(status) ? fs::file_size(file, ec) : 0;
  // The first reason that applies is chosen; ec may have been set by status or by file_size.
  const char* why = ec                             ? "cannot be read"
                    : fs::is_directory(status)     ? "is a directory, not a file"
                    : !fs::is_regular_file(status) ? "is not a regular file"
                    : size > kMaxStreamFile        ? "is larger than --decode takes (256 MiB)"
                                                   : nullptr;
  if (!why) {
    std::ifstream in(file, std::ios::binary);
    bytes.resize(size);
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size));
    // A short read, such as from a file that shrank after its size was taken, counts as
    // unreadable.
    if (static_cast<std::uintmax_t>(in.gcount()) != size) why = "cannot be read";
  }
  if (why) std::fprintf(stderr, "t65-printer: %s %s\n", file.c_str(), why);
  return !why;
}

// The exit code is 2 when the folder or the file fails, 1 when the stream had decode errors, and 0
// otherwise; the cards and pictures come out even when the stream had errors.
int Decode(const std::string& file, const std::string& out) {
  if (!MakeOutDir(out)) return 2;
  std::vector<std::uint8_t> bytes;
  if (!ReadStreamFile(file, bytes)) return 2;
  t65emu::DecodedStream d = t65emu::DecodeCardJobStream(bytes);
  PrintCards(d.cards);
  if (!out.empty()) {
    std::string error;
    // Both writers share one error string, which is printed once after both have run.
    for (auto* write : {&t65emu::WritePanelPngs, &t65emu::WriteCardPreviews})
      for (const auto& path : write(d, out, "", &error)) std::printf("wrote %s\n", path.c_str());
    if (!error.empty()) std::fprintf(stderr, "t65-printer: %s\n", error.c_str());
  }
  PrintErrors(d.errors);
  return d.ok() ? 0 : 1;
}

// The first --state item that ApplyStateItem rejects ends the run with exit code 2, before
// anything listens.
int Serve(const std::string& socket, const std::vector<std::string>& items, const std::string& out) {
  if (!MakeOutDir(out)) return 2;
  t65emu::PrinterState state;
  for (const auto& item : items)
    if (std::string error = t65emu::ApplyStateItem(state, item); !error.empty()) {
      std::fprintf(stderr, "t65-printer: --state %s: %s\n", item.c_str(), error.c_str());
      return 2;
    }
  t65emu::Printer printer(state);
  if (!out.empty()) printer.SetPictureDir(out);
  printer.SetLog(stderr);
  printer.KeepCardPixels(false);  // the process runs for as many cards as it gets

  // Signals are taken by sigwait below, not by the server thread.
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGINT);
  sigaddset(&stop, SIGTERM);
  // The signals are blocked before the server starts, so any thread it creates inherits the mask
  // and SIGINT or SIGTERM stays pending until sigwait takes it.
  pthread_sigmask(SIG_BLOCK, &stop, nullptr);

  t65emu::SocketServer server(printer, socket);
  std::string error;
  if (!server.Start(&error)) {
    std::fprintf(stderr, "t65-printer: %s\n", error.c_str());
    return 2;
  }
  std::printf("t65-printer: listening on %s\n", socket.c_str());
  std::fflush(stdout);
  int sig = 0;
  // This blocks until SIGINT or SIGTERM arrives, and the signal's number goes into sig.
  sigwait(&stop, &sig);
  // The server stops first, then the printer, and the printed cards are listed only after both
  // have stopped.
  server.Stop();
  printer.Stop();
  PrintCards(printer.Cards());
  // Cards still held behind a standing error are counted, together with that error's number.
  if (std::size_t held = printer.CardsWaiting())
    std::fprintf(stderr, "t65-printer: %zu cards not printed: error %d stands\n", held, printer.State().error);
  return printer.Errors().empty() ? 0 : 1;  // each fault was logged as it came
}

}  // namespace

// The arguments are read in one pass. --help ends the program at once wherever it appears, --clear
// takes no value, and every other option takes the next argument.
int main(int argc, char** argv) {
  std::string socket, decode, out;
  std::vector<std::string> items, controls;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      PrintHelp();
      return 0;
    }
    if (arg == "--clear") {
      controls.push_back("clear");
      continue;
    }
    const bool takesValue = arg == "--socket" || arg == "--decode" || arg == "--out" || arg == "--state" ||
                            arg == "--error" || arg == "--slow" || arg == "--raise" || arg == "--set" || arg == "--get";
    if (!takesValue) {
      std::fprintf(stderr, "t65-printer: unknown argument %s\n%s", arg.c_str(), kUsage);
      return 2;
    }
    // An option given as the last argument, with no value after it, is a usage error.
    if (i + 1 >= argc) {
      std::fprintf(stderr, "t65-printer: %s needs a value\n%s", arg.c_str(), kUsage);
      return 2;
    }
    const std::string v = argv[++i];
    // Only --set is left for the final else branch.
    if (arg == "--socket")
      socket = v;
    else if (arg == "--decode")
      decode = v;
    else if (arg == "--out")
      out = v;
    else if (arg == "--state")
      items.push_back(v);
    else if (arg == "--error")
      items.push_back("error=" + v);
    else if (arg == "--slow")
      items.push_back("slow=" + v);
    else if (arg == "--raise")
      controls.push_back("raise " + v);
    else if (arg == "--get")
      controls.push_back("get " + v);
    else
      controls.push_back("set " + v);
  }
  // Exactly one of --socket and --decode must be given, and control options cannot be combined
  // with --state, --error, --slow or --out; for example "--socket p --raise x --out d" prints the
  // usage and exits with 2.
  if (socket.empty() == decode.empty() || (!controls.empty() && (!items.empty() || !out.empty()))) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  // --decode comes first; with --socket, the program acts as a client when any control option is
  // present, and otherwise it serves.
  if (!decode.empty()) return Decode(decode, out);
  return controls.empty() ? Serve(socket, items, out) : Control(socket, controls);
}
