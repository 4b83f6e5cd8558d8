// t65 print CARD.json: a card through the whole system, as a user prints one:
// the spooler service and the emulator started when they are not running, a
// T65 printer on the emulator's port, the layout drawn by the graphics engine
// and the driver, the job spooled and sent by the language monitor, and the
// emulator's pictures of what it printed.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <iostream>
#include <thread>

#include "apps/common/install.h"
#include "apps/common/printers.h"
#include "t65/platform.h"
#include "tools/t65/cli.h"
#include "tools/t65/draw.h"
#include "tools/t65/emulator_pictures.h"
#include "tools/t65/emulator_process.h"
#include "tools/t65/layout.h"
#include "tools/t65/verbs.h"
#include "win/kernel.h"
#include "win/winspool.h"

namespace t65::tool {

namespace {

using Clock = std::chrono::steady_clock;

constexpr char kUsage[] =
    "usage: t65 print CARD.json [--data ROWS.csv] [--printer NAME] [--copies N] [--ribbon R]\n"
    "                 [--duplex yes|no] [--settings FILE] [--timeout SECONDS]\n"
    "\n"
    "Prints a card layout (see t65 render --help) and waits until the printer has it. Without --printer\n"
    "it prints to the emulator of the state directory, starting the spooler service and the emulator\n"
    "when they are not running and installing a printer \"T65\" on port T65EMU: when there is none;\n"
    "then it says where the emulator put its pictures of the card.\n"
    "  --data ROWS.csv   a batch in one job: the layout's cards once per row of the CSV file (its\n"
    "                    first line names the columns), \"{{column}}\" in texts, magnetic tracks and\n"
    "                    picture file names replaced by the row's value\n"
    "  --copies N        cards to print (1-999)\n"
    "  --ribbon R        ribbon 0-8 (0 YMCKO, 1 YMCKO half panel, 2 YMCKOK, 3 K standard, 4 K premium,\n"
    "                    5 coloured resin, 6 metallic resin, 7 KO, 8 BO)\n"
    "  --duplex yes|no   print both sides or the front only\n"
    "  --settings FILE   a settings record (t65 devmode) instead of the printer's default\n"
    "  --timeout S       how long to wait for the job (default 120)\n"
    "Exit status: 0 printed, 1 failed, cancelled or not confirmed by the printer, 2 bad command or layout,\n"
    "3 the job waits in the queue.\n";

constexpr char16_t kEmulatorPrinter[] = u"T65";
// How long a job may keep its error bit without a break before WaitForJob gives up with kNoPort.
constexpr auto kPortPatience = std::chrono::seconds(10);  // a port that cannot take the job
constexpr auto kPictureWait = std::chrono::seconds(10);   // the emulator's pictures after the job
// How often the emulator's pictures are looked at for the progress lines.
constexpr auto kProgressEvery = std::chrono::milliseconds(200);
// Time between two reads of the printer's PrinterError value while waiting; the first read also
// comes this long after the wait starts.
constexpr auto kErrorCheckEvery = std::chrono::seconds(2);  // the printer's error

// Progress lines for a person watching; nothing when the output is not a terminal.
class Progress {
 public:
  // Decided once: progress lines appear only when standard output is a terminal, so piped output
  // carries just the result lines.
  Progress() : on_(::isatty(STDOUT_FILENO)) {}
  bool On() const { return on_; }
  void Line(const std::string& text) const {
    if (on_) std::cout << "· " << text << std::endl;
  }

 private:
  bool on_;
};

// Prints the message on standard error and returns the status, kExitFailed by default, so callers
// can return Fail(...) directly.
int Fail(const std::string& message, int status = kExitFailed) {
  std::cerr << "t65: " << message << "\n";
  return status;
}

bool WholeNumber(const std::string& text, long lo, long hi, long& value) {
  // Only digits, at most six of them, so std::stol cannot throw or overflow: 999999 is the largest
  // text reaching the range test, while "", "+5" and "-1" are refused.
  if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos || text.size() > 6) return false;
  value = std::stol(text);
  return value >= lo && value <= hi;
}

// The command line's settings over the layout's.
bool Override(const Args& args, Layout& layout, std::string& error) {
  // Each option given replaces the layout's value and options left out keep it; a failure sets
  // error through the comma expression and returns false.
  long v = 0;
  if (args.Has("--copies")) {
    if (!WholeNumber(args.Get("--copies"), 1, 999, v)) return error = "--copies takes a number from 1 to 999", false;
    layout.copies = static_cast<SHORT>(v);
  }
  if (args.Has("--ribbon")) {
    if (!WholeNumber(args.Get("--ribbon"), 0, 8, v)) return error = "--ribbon takes a number from 0 to 8", false;
    layout.ribbon = v;
  }
  if (args.Has("--duplex")) {
    const std::string d = args.Get("--duplex");
    if (d != "yes" && d != "no") return error = "--duplex takes yes or no", false;
    layout.duplex = d == "yes";
  }
  if (args.Has("--settings")) {
    layout.recordFile = args.Get("--settings");
    // Only checked to be readable here, so an unreadable record is a usage error before anything
    // is spooled.
    if (::access(layout.recordFile.c_str(), R_OK) != 0)
      return error = "cannot read the settings record " + layout.recordFile, false;
  }
  return true;
}

std::string SpoolerTrouble(DWORD error) {
  // RPC_S_SERVER_UNAVAILABLE gets its own advice; any other code is shown with its system text.
  if (error == RPC_S_SERVER_UNAVAILABLE)
    return "the spooler service does not answer and could not be started (is bin/t65-spoold built? "
           "run scripts/bootstrap)";
  return "the spooler service refused: " + ErrorText(error);
}

// The printer on the emulator's port, installed when there is none.
bool EmulatorPrinter(const Progress& progress, PrinterEntry& printer, std::string& error) {
  std::vector<PrinterEntry> printers;
  if (!ListPrinters(printers)) return error = SpoolerTrouble(GetLastError()), false;
  // The first printer already on port T65EMU: is used, whatever its name.
  for (const PrinterEntry& p : printers)
    if (p.port == "T65EMU:") {
      printer = p;
      return true;
    }
  progress.Line("installing printer \"T65\" on port T65EMU:");
  std::string step;
  if (!InstallPrinter(kEmulatorPrinter, kDefaultPort, step)) {
    DWORD code = GetLastError();
    // No listed printer was on T65EMU:, so a name clash means the "T65" printer sits on another
    // port.
    error = code == ERROR_PRINTER_ALREADY_EXISTS
                ? "a printer \"T65\" exists on another port; print to it with --printer T65"
                : "cannot install a printer (" + step + ": " + ErrorText(code) + ")";
    return false;
  }
  // The entry is built from what was just installed rather than by listing the printers again.
  printer = {kEmulatorPrinter, "T65EMU:", ToUtf8(kDriverName)};
  return true;
}

long PrinterErrorCode(const std::u16string& printer) {
  std::string text;
  // A missing value, or a text without leading digits, counts as 1, which every caller treats as
  // no error to report; "37" gives 37.
  if (ReadPrinterData(printer, "PrinterError", text) != ERROR_SUCCESS) return 1;
  char* end = nullptr;
  long code = std::strtol(text.c_str(), &end, 10);
  return end != text.c_str() ? code : 1;
}

std::string PrinterErrorSentence(long code) {
  PrinterErrorMeaning m = MeaningOfPrinterError(code);
  return "the printer reports error " + std::to_string(code) + " \"" + m.title + "\": " + m.description + "\n" +
         "What to do: " + m.action;
}

// How WaitForJob ended, the job's last status bits, and the printer's error code when how is
// kPrinterError (1 otherwise).
struct Waited {
  enum { kDone, kHeld, kPrinterError, kNoPort, kTimeOut, kLost } how;
  DWORD status = 0;
  long printerError = 1;
};

// Wakes when a job of the printer changes, or after a time.
class JobChanges {
 public:
  explicit JobChanges(const std::u16string& printer) {
    std::u16string name = printer;
    // Without a printer handle or a notification, change_ stays INVALID_HANDLE_VALUE and Wait
    // falls back to plain sleeping.
    if (!OpenPrinterW(name.data(), &printer_, nullptr)) printer_ = nullptr;
    if (printer_) change_ = FindFirstPrinterChangeNotification(printer_, PRINTER_CHANGE_JOB, 0, nullptr);
  }
  ~JobChanges() {
    if (change_ != INVALID_HANDLE_VALUE) FindClosePrinterChangeNotification(change_);
    if (printer_) ClosePrinter(printer_);
  }
  void Wait(Clock::duration most) {
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(most).count();
    // Each wait lasts 1 ms to 60 s: a past or zero duration still waits 1 ms, and a longer one is
    // cut to a minute so the caller's loop looks again.
    const DWORD wait = static_cast<DWORD>(std::clamp<long long>(ms, 1, 60000));
    if (change_ == INVALID_HANDLE_VALUE || WaitForSingleObject(change_, wait) == WAIT_FAILED) {
      std::this_thread::sleep_for(std::chrono::milliseconds(wait));
      return;
    }
    DWORD changed = 0;
    // Reading the change resets the notification, so the next wait blocks until a newer change
    // instead of returning at once.
    FindNextPrinterChangeNotification(change_, &changed, nullptr, nullptr);
  }

 private:
  HANDLE printer_ = nullptr;
  HANDLE change_ = INVALID_HANDLE_VALUE;
};

// Follows the job until it leaves the queue, looking again whenever a job of
// the printer changes; every wait is bounded.
Waited WaitForJob(const PrinterEntry& printer, DWORD job, Clock::duration timeout, const Progress& progress,
                  const std::function<void()>& watch) {
  JobChanges changes(printer.name);
  const auto start = Clock::now();
  bool portTrouble = false;
  Clock::time_point portTroubleSince;
  // Starts as ~0u so that the first status read is reported as a change.
  DWORD lastStatus = ~0u;
  auto nextErrorCheck = start + kErrorCheckEvery;
  for (;;) {
    // The caller's check, in Print the emulator's card pictures, runs on every pass before the
    // queue is read.
    watch();
    std::vector<JobEntry> jobs;
    if (!ListJobs(printer.name, jobs)) return {Waited::kLost, 0, 1};
    const JobEntry* mine = nullptr;
    for (const JobEntry& j : jobs)
      if (j.id == job) mine = &j;
    // A job missing from the list has left the queue; whether it was printed is decided by the
    // caller.
    if (!mine) return {Waited::kDone, 0, 1};
    if (mine->status != lastStatus) {
      lastStatus = mine->status;
      progress.Line("job " + std::to_string(job) + ": " + JobStateText(mine->status) +
                    (mine->position > 1 ? ", " + std::to_string(mine->position - 1) + " job(s) before it" : ""));
    }
    // A paused job does not move on its own, so waiting longer would only reach the timeout.
    if (mine->status & JOB_STATUS_PAUSED) return {Waited::kHeld, mine->status, 1};
    const auto now = Clock::now();
    if (mine->status & JOB_STATUS_ERROR) {
      // portTroubleSince marks the start of an unbroken run of the error bit, and one pass without
      // the bit starts the count over; an error seen at 3 s and on every pass up to 13 s ends the
      // wait.
      if (!portTrouble) portTroubleSince = now;
      portTrouble = true;
      if (now - portTroubleSince >= kPortPatience) return {Waited::kNoPort, mine->status, 1};
    } else {
      portTrouble = false;
    }
    // While the printer reports an error its job is held by the language monitor.
    if (now >= nextErrorCheck) {
      nextErrorCheck = now + kErrorCheckEvery;
      // Any code other than 1 ends the wait at once, carrying that code.
      if (long code = PrinterErrorCode(printer.name); code != 1) return {Waited::kPrinterError, mine->status, code};
    }
    if (now - start >= timeout) return {Waited::kTimeOut, mine->status, 1};
    // The next wake is the earliest of the next error check, the deadline, the end of the port
    // patience and, with progress shown, 200 ms from now; a job change wakes it sooner. Without
    // trouble or a terminal, a pass at 1.5 s sleeps until 2 s.
    auto next = std::min(nextErrorCheck, start + timeout);
    if (portTrouble) next = std::min(next, portTroubleSince + kPortPatience);
    if (progress.On()) next = std::min(next, now + kProgressEvery);
    changes.Wait(next - Clock::now());
  }
}

// The tracks of the last card as the printer read them back:
// "Track1=EXAMPLE^MEMBER;Track2=1234567890;Track3=;".
void ReportTracks(const PrinterEntry& printer, const Layout& layout) {
  // Tracks of the last card's two sides; insert keeps the first value, so where both sides set a
  // track number the front's text is compared.
  std::map<int, std::string> sent;
  const LayoutCard& last = layout.cards.back();
  for (const auto* side : {&last.front, &last.back})
    if (*side) sent.insert((*side)->tracks.begin(), (*side)->tracks.end());
  // Nothing is read back when the last card encodes no track.
  if (sent.empty()) return;
  std::string text;
  if (DWORD error = ReadPrinterData(printer.name, "MagData", text); error != ERROR_SUCCESS) {
    std::cout << "magnetic stripe: the printer did not say what it encoded (" << ErrorText(error) << ")\n";
    return;
  }
  std::vector<std::string> tracks;
  // Splits on ';' into at most three fields, and at <= size keeps a last empty field:
  // "Track1=A;Track2=;" gives "A", "" and "", the third from the end of the text.
  for (size_t at = 0; at <= text.size() && tracks.size() < 3;) {
    size_t end = text.find(';', at);
    if (end == std::string::npos) end = text.size();
    std::string track = text.substr(at, end - at);
    // "Track1=..." names its track.
    if (track.size() >= 7 && track.compare(0, 5, "Track") == 0 && track[6] == '=') track.erase(0, 7);
    tracks.push_back(track);
    at = end + 1;
  }
  std::cout << "magnetic stripe as the printer read it back:\n";
  for (size_t i = 0; i < tracks.size(); ++i) {
    auto s = sent.find(static_cast<int>(i + 1));
    // A track neither sent nor read back is left out; where they differ the sent text is shown
    // beside the one read.
    if (tracks[i].empty() && s == sent.end()) continue;
    std::cout << "  track " << i + 1 << ": \"" << tracks[i] << "\"";
    if (s == sent.end())
      std::cout << "  (nothing sent)";
    else if (s->second != tracks[i])
      std::cout << "  (sent \"" << s->second << "\")";
    std::cout << "\n";
  }
}

void ReportPictures(const std::vector<CardPictures>& cards, const std::string& folder) {
  if (cards.empty()) {
    std::cout << "the emulator wrote no pictures (its log: " << folder << "/t65-printer.log)\n";
    return;
  }
  std::cout << "the emulator's pictures, in " << folder << ":\n";
  for (size_t c = 0; c < cards.size(); ++c)
    for (int s = 0; s < 2; ++s) {
      // sides[0] is the front and sides[1] the back; a side with neither preview nor panels is
      // skipped, and only file names are printed under the folder line.
      const CardSidePictures& side = cards[c].sides[s];
      if (side.preview.empty() && side.panels.empty()) continue;
      std::cout << "  card " << c + 1 << (s ? " back:  " : " front: ")
                << (side.preview.empty() ? "(no preview)" : std::filesystem::path(side.preview).filename().string());
      std::string panels;
      for (const auto& [index, name] : side.panels) panels += (panels.empty() ? "" : ", ") + name;
      if (!panels.empty()) std::cout << "  + panels: " << panels;
      std::cout << "\n";
    }
}

int Print(const Args& args, const Layout& layout) {
  // Default wait is 120 s; --timeout accepts 1 to 86400.
  long seconds = 120;
  if (args.Has("--timeout") && !WholeNumber(args.Get("--timeout"), 1, 86400, seconds))
    return Fail("--timeout takes a number of seconds from 1 to 86400", kExitUsage);
  Progress progress;
  const std::string state = StateDirectory();
  // Neither a service to trust nor a place to write to where another user could change things.
  std::string error;
  if (!PrivateDirectory(state, true, error)) return Fail("refusing the state directory: " + error);
  // This line only reports whether the spooler's socket in the state directory answers.
  progress.Line(SocketAnswers(state + "/spoold.sock") ? "spooler service: running"
                                                      : "spooler service: starting t65-spoold in " + state);
  PrinterEntry printer;
  if (args.Has("--printer")) {
    if (!ChoosePrinter(args.Get("--printer"), printer, error)) return Fail(error);
  } else if (!EmulatorPrinter(progress, printer, error)) {
    return Fail(error);
  }
  progress.Line("printer \"" + ToUtf8(printer.name) + "\" on port " + printer.port);

  EmulatorPlace emulator;
  // Only a port that belongs to an emulator of the state directory gets the emulator started and
  // its pictures reported; other ports print without them.
  const bool toEmulator = EmulatorOfPort(state, printer.port, emulator);
  if (toEmulator) {
    if (SocketAnswers(emulator.socket)) {
      progress.Line("emulator: running on " + emulator.socket);
    } else {
      progress.Line("emulator: starting t65-printer on " + emulator.socket);
      if (!StartEmulator(emulator, error)) return Fail(error);
    }
  }
  // Taken before the job is spooled, so only pictures written afterwards count as this job's
  // cards.
  const PictureSnapshot before = toEmulator ? SnapshotPictures(emulator.pictures) : PictureSnapshot{};

  // An error already present is only reported: the job is still spooled and waits behind it.
  if (long code = PrinterErrorCode(printer.name); code != 1)
    progress.Line(PrinterErrorSentence(code) + "\nThe job waits until the error is cleared.");

  std::vector<BYTE> record;
  // An empty error means a system call failed (kExitFailed); a set error is a problem with the
  // layout or its record (kExitUsage).
  if (!BuildDocumentDevmode(printer.name, layout, record, error))
    return error.empty() ? Fail("cannot read the printer's settings: " + ErrorText(GetLastError()))
                         : Fail(error, kExitUsage);
  // The number of cards this job should give, used by the progress lines and to trim the pictures
  // at the end.
  const size_t cards = CardsPrinted(layout, record);
  std::string call;
  // Returns 0 on failure with call naming the step that failed; each drawn step becomes a progress
  // line.
  DWORD job = PrintLayout(printer.name, layout, record, u"t65 print", call,
                          [&](const DrawnStep& step) { progress.Line(step.page ? "drew " + step.what : step.what); });
  if (!job) return Fail("printing failed at " + call + ": " + ErrorText(GetLastError()));
  progress.Line("spooled job " + std::to_string(job) + " (" + std::to_string(cards) + " card" +
                (cards == 1 ? "" : "s") + ")");

  size_t cardsSeen = 0;
  // Reports each newly found card picture set once, counting in cardsSeen; with 2 cards and one
  // set found it prints "card 1 of 2 printed".
  auto watchCards = [&] {
    if (!toEmulator) return;
    size_t now = NewCardPictures(emulator.pictures, before).size();
    for (; cardsSeen < now; ++cardsSeen)
      progress.Line("card " + std::to_string(cardsSeen + 1) + " of " + std::to_string(cards) + " printed");
  };
  Waited w = WaitForJob(printer, job, std::chrono::seconds(seconds), progress, watchCards);
  const std::string jobName = "job " + std::to_string(job);
  // Every outcome but kDone returns here: a job still queued gives kExitHeld, a lost spooler
  // kExitFailed.
  switch (w.how) {
    case Waited::kDone:
      break;
    case Waited::kHeld:
      return Fail(jobName + " is held in the queue of \"" + ToUtf8(printer.name) +
                      "\"; it prints when it is resumed (t65 jobs shows it)",
                  kExitHeld);
    case Waited::kPrinterError:
      return Fail(jobName + " is held: " + PrinterErrorSentence(w.printerError) +
                      "\nThe job stays queued and prints once the error is cleared (t65 status, t65 jobs)." +
                      (toEmulator ? "\nThe emulator's error is cleared with: " + ProgramDirectory() +
                                        "/t65-printer --socket " + emulator.socket + " --clear"
                                  : ""),
                  kExitHeld);
    case Waited::kNoPort:
      return Fail(jobName + " cannot reach the printer on port " + printer.port + "; it stays queued. " +
                      (toEmulator ? "Run t65 print again to start the emulator, or cancel the job: t65 jobs cancel " +
                                        std::to_string(job)
                                  : "Check that the printer is connected and switched on, or cancel the job: "
                                    "t65 jobs cancel " +
                                        std::to_string(job)),
                  kExitHeld);
    case Waited::kTimeOut:
      return Fail(jobName + " is still " + JobStateText(w.status) + " after " + std::to_string(seconds) +
                      " s; it stays queued (t65 jobs shows it)",
                  kExitHeld);
    case Waited::kLost:
      return Fail("lost the spooler while waiting for " + jobName + ": " + SpoolerTrouble(GetLastError()));
  }
  // Printed only when the printer said so.
  JobEntry ended;
  // When the finished job cannot be read, its status becomes JOB_STATUS_COMPLETE, which holds
  // neither the deleted nor the printed bit, so it ends in the not-confirmed failure below.
  if (!GetJob(printer.name, job, ended)) ended.status = JOB_STATUS_COMPLETE;
  if (ended.status & JOB_STATUS_DELETED) return Fail(jobName + " was cancelled");
  // Only the printed bit counts as success; a job that left the queue without it exits with
  // kExitFailed.
  if (!(ended.status & JOB_STATUS_PRINTED))
    return Fail(jobName + " was sent to \"" + ToUtf8(printer.name) +
                "\", but the printer never reported its cards done; look at the cards (t65 status)");
  std::cout << "printed " << jobName << " on \"" << ToUtf8(printer.name) << "\" (" << printer.port << ")\n";
  if (!toEmulator) return kExitOk;
  // The emulator writes a card's pictures as it takes the card; the job may
  // leave the queue just before.
  const auto deadline = Clock::now() + kPictureWait;
  // Polls every 200 ms, for at most 10 s, until a picture set was seen for every card; afterwards
  // whatever has arrived is reported.
  while (cardsSeen < cards && Clock::now() < deadline) {
    std::this_thread::sleep_for(kProgressEvery);
    watchCards();
  }
  // Jobs print one after another, and the emulator numbers the cards as they
  // come: this job's cards are the last ones when it has left the queue.
  std::vector<CardPictures> pictures = NewCardPictures(emulator.pictures, before);
  // With 5 new picture sets and 2 cards, the first 3 are taken as other jobs' cards and dropped.
  if (pictures.size() > cards) pictures.erase(pictures.begin(), pictures.end() - cards);
  ReportPictures(pictures, emulator.pictures);
  ReportTracks(printer, layout);
  return kExitOk;
}

}  // namespace

int PrintVerb(int argc, char** argv) {
  Args args;
  std::string error;
  // Options are parsed from argv[2], after "t65 print"; each listed option but --help takes a
  // value.
  if (!ParseArgs(argc, argv, 2,
                 {{"--data", true},
                  {"--printer", true},
                  {"--copies", true},
                  {"--ribbon", true},
                  {"--duplex", true},
                  {"--settings", true},
                  {"--timeout", true},
                  {"--help", false}},
                 args, error))
    return UsageError(error, kUsage);
  if (args.Has("--help")) return Help(kUsage);
  if (args.positional.size() != 1) return UsageError("print needs one layout file", kUsage);
  DataRows data;
  // The CSV is read before the layout, whose cards are repeated once for each of its rows.
  if (args.Has("--data") && !ReadCsv(args.Get("--data"), data, error)) return Fail(error, kExitUsage);
  Layout layout;
  // Override runs only after the layout was read, so the command line's settings replace the
  // layout's.
  if (!ReadLayout(args.positional[0], layout, error, args.Has("--data") ? &data : nullptr) ||
      !Override(args, layout, error))
    return Fail(error, kExitUsage);
  return Print(args, layout);
}

}  // namespace t65::tool
