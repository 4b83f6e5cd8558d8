/*
 * Runs a printer engine on its own thread over state shared under one mutex. Accept queues decoded
 * jobs, and Run takes the front job and prints each card through PrintCard, which takes a ribbon
 * panel set per side and calls Step once for the feed and once per panel. Every pause goes through
 * a wait on the single condition variable, so Update, Clear, Cancel and Stop only need to notify
 * it. A cancel is detected by comparing the generation captured when a job started with the
 * current one. After a job's last card is out, its pictures are written with the lock released and
 * their paths recorded.
 */
#include "printer.h"

#include <algorithm>
#include <filesystem>

#include "panel_png.h"
#include "printer_errors.h"

namespace t65emu {

namespace {

// Takes the card by value and empties every panel's dot lines, so the stored copy keeps everything
// else while its size stays small.
Card WithoutPixels(Card card) {
  for (Side& side : card.sides)
    for (Panel& panel : side.panels) panel.lines = {};
  return card;
}

}  // namespace

// The engine thread starts in the initialiser; engine_ is declared last, so every other member
// exists before Run first locks the mutex.
Printer::Printer(PrinterState initial) : state_(std::move(initial)), engine_([this] { Run(); }) {}

// The engine thread uses the members, so it must be joined before they are destroyed.
Printer::~Printer() { Stop(); }

PrinterState Printer::State() const {
  std::lock_guard lock(mutex_);
  return state_;
}

// Only zero values are replaced: a busy or print value set through Update stays as set while cards
// are out.
PrinterState Printer::Reported() const {
  std::lock_guard lock(mutex_);
  PrinterState st = state_;
  // A card is out once its pictures are.
  if (!queue_.empty() || finishing_) {
    if (st.busy == 0) st.busy = 1;
    if (st.print == 0) st.print = kPrintPrinting;
  }
  return st;
}

void Printer::Update(const std::function<void(PrinterState&)>& change) {
  std::lock_guard lock(mutex_);
  change(state_);
  changed_.notify_all();
}

// Zero is refused like an unknown name, since 0 is what Clear stores for no error. "card-jam"
// stores 15.
std::string Printer::Raise(const std::string& nameOrNumber) {
  const auto number = FindErrorNumber(nameOrNumber);
  if (!number || *number == 0) return "unknown printer error " + nameOrNumber;
  Update([&](PrinterState& st) { st.error = *number; });
  return {};
}

void Printer::Clear() {
  Update([](PrinterState& st) {
    Supply& r = st.ribbon;
    // With ribbon-out standing and nothing left, a full ribbon goes in: 250 sets gives 250 left
    // and 100 percent.
    if (st.error == kErrorRibbonOut && (r.panelSetsLeft <= 0 || r.percentRemaining <= 0)) {
      r.panelSetsLeft = r.panelSets;
      r.percentRemaining = 100;
    }
    st.error = 0;
    if (st.print == kPrintCoverOpen) st.print = 0;
  });
}

// File names are scanned before the lock is taken; "job7-card1-side1.png" makes the next accepted
// job number 8. An unreadable directory is ignored through ec and leaves the count as it was.
void Printer::SetPictureDir(std::string dir) {
  int last = 0;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
    const std::string name = entry.path().filename().string();
    int number = 0;
    if (std::sscanf(name.c_str(), "job%d-", &number) == 1) last = std::max(last, number);
  }
  std::lock_guard lock(mutex_);
  pictureDir_ = std::move(dir);
  jobs_ = std::max(jobs_, last);
}

void Printer::SetLog(std::FILE* log) {
  std::lock_guard lock(mutex_);
  log_ = log;
}

// Writes and flushes at once, so each fault shows in the log as soon as it is found.
void Printer::Log(const DecodeError& fault) {
  if (!log_) return;
  std::fprintf(log_, "t65-printer: offset %zu: %s\n", fault.offset, fault.message.c_str());
  std::fflush(log_);
}

void Printer::Accept(DecodedStream job) {
  std::lock_guard lock(mutex_);
  // The number is taken even for a job without cards, which keeps its errors but is never queued.
  ++jobs_;
  for (const DecodeError& e : job.errors) Log(e);
  errors_.insert(errors_.end(), job.errors.begin(), job.errors.end());
  if (!job.cards.empty()) queue_.push_back({std::move(job), jobs_});
  changed_.notify_all();
}

void Printer::Fault(std::size_t offset, std::string message) {
  std::lock_guard lock(mutex_);
  errors_.push_back({offset, std::move(message)});
  Log(errors_.back());
  changed_.notify_all();
}

void Printer::Cancel() {
  std::lock_guard lock(mutex_);
  // Clearing the queue also drops the front job that the engine is printing; the raised generation
  // makes the engine give it up.
  queue_.clear();
  ++generation_;
  changed_.notify_all();
}

void Printer::Stop() {
  {
    std::lock_guard lock(mutex_);
    // With stopping_ set, Step skips its delays and WaitWhileStopped no longer waits, so queued
    // cards go out quickly and a card held at an error fails its step.
    stopping_ = true;
    changed_.notify_all();
  }
  if (engine_.joinable()) engine_.join();
}

void Printer::KeepCardPixels(bool keep) {
  std::lock_guard lock(mutex_);
  keepPixels_ = keep;
}

std::vector<Card> Printer::Cards() const {
  std::lock_guard lock(mutex_);
  return cards_;
}

std::vector<DecodeError> Printer::Errors() const {
  std::lock_guard lock(mutex_);
  return errors_;
}

std::vector<std::string> Printer::Pictures() const {
  std::lock_guard lock(mutex_);
  return pictures_;
}

std::size_t Printer::CardsWaiting() const {
  std::lock_guard lock(mutex_);
  std::size_t n = 0;
  // The front job's cards already out are subtracted, so a job three cards long with one out
  // counts two.
  for (const Job& job : queue_) n += job.stream.cards.size() - job.printed;
  return n;
}

bool Printer::WaitForCards(std::size_t n, std::chrono::milliseconds timeout) const {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, timeout, [&] { return cards_.size() >= n; });
}

bool Printer::WaitIdle(std::chrono::milliseconds timeout) const {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, timeout, [&] { return queue_.empty() && !finishing_; });
}

bool Printer::WaitHeld(std::chrono::milliseconds timeout) const {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, timeout, [&] { return waitingAtError_; });
}

// Reads state_ without locking; the engine calls it with the lock held.
bool Printer::Stopped() const { return StopsPrinting(state_.error, state_.print); }

// The job being printed stays at the front of the queue, so that it counts
// as waiting; a cancel clears the queue and raises the generation, which
// tells the engine to let go of it.
void Printer::Run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    changed_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
    // Reached only when stopping with nothing queued; while work is queued, stopping still prints
    // it.
    if (queue_.empty()) return;
    // Captured before printing so that any cancel during this job is seen by PrintCard and at the
    // check below.
    const std::uint64_t generation = generation_;
    Job* job = &queue_.front();
    while (job->printed < job->stream.cards.size()) {
      if (!PrintCard(lock, job->stream.cards[job->printed], generation)) break;
      const Card& card = job->stream.cards[job->printed];
      // The card is stored and counted before the notify, so WaitForCards and CardsWaiting see it
      // at the same moment.
      cards_.push_back(keepPixels_ ? card : WithoutPixels(card));
      ++job->printed;
      changed_.notify_all();
    }
    if (generation != generation_) continue;              // cancelled: the queue is gone
    if (job->printed < job->stream.cards.size()) return;  // stopping at an error
    // The job leaves the queue before its pictures are written; finishing_ keeps Reported busy and
    // WaitIdle waiting until they exist.
    Job done = std::move(*job);
    queue_.pop_front();
    finishing_ = true;
    WritePictures(done, lock);
    finishing_ = false;
    changed_.notify_all();
  }
}

void Printer::WritePictures(const Job& job, std::unique_lock<std::mutex>& lock) {
  if (pictureDir_.empty()) return;
  const std::string dir = pictureDir_, prefix = "job" + std::to_string(job.number) + "-";
  std::string error;
  std::vector<std::string> written;
  // Files are written without the lock so that status queries and new jobs are not held up; dir
  // and prefix were copied first because pictureDir_ may change meanwhile.
  lock.unlock();
  // Card previews are still written when the panel pictures fail; error keeps the message set last
  // and is recorded once at offset 0.
  for (auto* write : {&WritePanelPngs, &WriteCardPreviews}) {
    auto paths = write(job.stream, dir, prefix, &error);
    written.insert(written.end(), paths.begin(), paths.end());
  }
  lock.lock();
  pictures_.insert(pictures_.end(), written.begin(), written.end());
  if (!error.empty()) errors_.push_back({0, error});
}

bool Printer::PrintCard(std::unique_lock<std::mutex>& lock, const Card& card, std::uint64_t generation) {
  if (!Step(lock, generation)) return false;  // the card feed
  for (const Side& side : card.sides) {
    // A side without panels takes no ribbon and no steps.
    if (side.panels.empty()) continue;
    // An error that came up during the last step holds the card before
    // its ribbon moves on.
    if (!WaitWhileStopped(lock, generation)) return false;
    // Loops because an Update can clear the error without putting in ribbon; Clear refills it, so
    // UsePanelSet then succeeds.
    while (!UsePanelSet(state_.ribbon)) {
      state_.error = kErrorRibbonOut;
      changed_.notify_all();
      if (!WaitWhileStopped(lock, generation)) return false;
    }
    for (std::size_t i = 0; i < side.panels.size(); ++i)
      if (!Step(lock, generation)) return false;
  }
  // The counter and the magnetic tracks change only after every step has completed, so an
  // unfinished card leaves them as they were.
  ++state_.cardCount;
  if (!card.tracks.empty()) {
    // A card with tracks replaces all three; track '2' goes to magTracks[1], and a track without
    // text is left empty.
    state_.magTracks = {};
    for (const MagTrack& t : card.tracks)
      if (t.text) state_.magTracks[t.track - '1'] = *t.text;
  }
  return true;
}

bool Printer::WaitWhileStopped(std::unique_lock<std::mutex>& lock, std::uint64_t generation) {
  if (Stopped() && !stopping_) {
    // waitingAtError_ is what WaitHeld waits for.
    waitingAtError_ = true;
    changed_.notify_all();
    changed_.wait(lock, [&] { return stopping_ || generation != generation_ || !Stopped(); });
    waitingAtError_ = false;
  }
  // False when cancelled, or when stopping woke the wait while the error still stands.
  return generation == generation_ && !Stopped();
}

bool Printer::Step(std::unique_lock<std::mutex>& lock, std::uint64_t generation) {
  if (!WaitWhileStopped(lock, generation)) return false;
  // The delay is read again after every change, so that a test can speed
  // up a printer that is in the middle of a slow step.
  const auto start = std::chrono::steady_clock::now();
  while (!stopping_ && generation == generation_) {
    // The end is computed again from slowMs on each pass: with slowMs 1000 lowered to 200 after
    // 300 ms, the end has already passed and the step ends.
    const auto end = start + std::chrono::milliseconds(state_.slowMs);
    if (std::chrono::steady_clock::now() >= end) break;
    changed_.wait_until(lock, end);
  }
  return generation == generation_;
}

}  // namespace t65emu
