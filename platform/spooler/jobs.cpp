/*
 * Holds every job in a map keyed by id and guarded by one mutex. Each accepted job has a row in
 * the store and a spool file named after its id. Client handlers drive Create, then Append, then
 * Finish or Drop. Despooler threads loop through NextToPrint, MayGoOn and Pause while sending,
 * then Done or Unfinished. Control and ForgetPrinter mark a job that is in use as deleting, and
 * the side holding it removes it when it lets go. Every change raises a per-printer counter and
 * wakes the single condition variable shared by despoolers and change waiters; removed jobs stay
 * briefly in ended_.
 */
#include "jobs.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <set>

#include "win/winspool.h"

namespace t65::spooler {

namespace {

// The status bits kept in the store; the others describe this run only.
constexpr DWORD kStoredStatus = JOB_STATUS_SPOOLING | JOB_STATUS_PAUSED | JOB_STATUS_DELETING;

// Load deletes any file with this suffix in the spool directory that does not belong to a kept
// job. Files with other names are left alone.
constexpr const char* kSpoolSuffix = ".spl";

// How many jobs that left the queue can still be asked how they ended.
constexpr size_t kEndedJobs = 256;

bool Deleting(DWORD status) { return (status & JOB_STATUS_DELETING) != 0; }

}  // namespace

// A failure to create the directory is not reported here. It shows up later as Create failing to
// open its file with ERROR_WRITE_FAULT.
JobQueue::JobQueue(Store& store, std::string spoolDirectory) : store_(store), spoolDir_(std::move(spoolDirectory)) {
  std::error_code ec;
  std::filesystem::create_directories(spoolDir_, ec);
}

// Only documents still spooling have open files. Their rows stay in the store with spooling
// status, which Load discards on the next run.
JobQueue::~JobQueue() {
  for (auto& [id, job] : jobs_)
    if (job.fd >= 0) ::close(job.fd);
}

// Id 7 gives "<spoolDir>/7.spl".
std::string JobQueue::SpoolFile(DWORD id) const { return spoolDir_ + "/" + std::to_string(id) + kSpoolSuffix; }

std::vector<PrinterId> JobQueue::Load() {
  std::vector<JobRow> rows;
  std::set<PrinterId> waiting;
  std::set<std::string> kept;
  std::lock_guard guard(lock_);
  if (store_.ListJobs(rows) != ERROR_SUCCESS) return {};
  for (auto& row : rows) {
    std::string file = SpoolFile(row.id);
    std::error_code ec;
    // A job is kept only if it is not spooling, not being deleted, and its file size equals the
    // recorded size. A row of 1000 bytes whose file holds 800 is dropped, and so is one whose file
    // cannot be sized.
    bool complete = !(row.status & JOB_STATUS_SPOOLING) && !Deleting(row.status) &&
                    std::filesystem::file_size(file, ec) == row.size && !ec;
    if (!complete) {
      // Never accepted, or deleted by its owner: nothing to keep.
      store_.DeleteJob(row.id);
      std::filesystem::remove(file, ec);
      continue;
    }
    kept.insert(std::filesystem::path(file).filename().string());
    waiting.insert(row.printer);
    Job job;
    job.row = std::move(row);
    // Loaded jobs have fd -1 and are not printing, so NextToPrint can take them straight away.
    jobs_.emplace(job.row.id, std::move(job));
  }
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(spoolDir_, ec)) {
    std::string name = entry.path().filename().string();
    if (name.ends_with(kSpoolSuffix) && !kept.count(name)) std::filesystem::remove(entry.path(), ec);
  }
  return {waiting.begin(), waiting.end()};
}

// The row is added first because the store assigns the id that names the file. If the file cannot
// be opened, the row is deleted again. The lock is taken only after this I/O.
DWORD JobQueue::Create(JobRow& row) {
  row.status = JOB_STATUS_SPOOLING;
  row.size = 0;
  DWORD error = store_.AddJob(row);
  if (error != ERROR_SUCCESS) return error;
  std::string file = SpoolFile(row.id);
  // O_TRUNC empties any leftover file with the same id.
  int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) {
    store_.DeleteJob(row.id);
    return ERROR_WRITE_FAULT;
  }
  std::lock_guard guard(lock_);
  Job job;
  job.row = row;
  job.fd = fd;
  jobs_.emplace(row.id, std::move(job));
  // Waiters wake, but despoolers skip this job while its fd is open.
  Changed(row.printer, PRINTER_CHANGE_ADD_JOB);
  return ERROR_SUCCESS;
}

DWORD JobQueue::Append(DWORD id, const BYTE* data, size_t size, size_t& written) {
  written = 0;
  std::lock_guard guard(lock_);
  auto it = jobs_.find(id);
  // A finished or loaded job has fd -1, so it refuses further bytes.
  if (it == jobs_.end() || it->second.fd < 0) return ERROR_SPL_NO_STARTDOC;
  Job& job = it->second;
  // A job cancelled while spooling stays in the map until Finish or Drop removes it.
  if (Deleting(job.row.status)) return ERROR_PRINT_CANCELLED;
  while (written < size) {
    ssize_t n = ::write(job.fd, data + written, size - written);
    // EINTR is retried. A zero-byte or failing write ends the loop with a short count.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    written += static_cast<size_t>(n);
  }
  // The size is updated only in memory; the store gets it at Finish.
  job.row.size += written;
  if (written) Changed(job.row.printer, PRINTER_CHANGE_WRITE_JOB);
  return written == size ? ERROR_SUCCESS : ERROR_WRITE_FAULT;
}

DWORD JobQueue::Finish(DWORD id) {
  std::unique_lock guard(lock_);
  auto it = jobs_.find(id);
  if (it == jobs_.end() || it->second.fd < 0) return ERROR_SPL_NO_STARTDOC;
  Job& job = it->second;
  // On disk before it is reported accepted.
  bool synced = ::fsync(job.fd) == 0;
  ::close(job.fd);
  job.fd = -1;
  // A job cancelled during spooling is removed here, and success is still reported.
  if (Deleting(job.row.status)) {
    Remove(it);
    return ERROR_SUCCESS;
  }
  // With spooling cleared and fd at -1, the job becomes eligible for NextToPrint.
  DWORD status = job.row.status & ~JOB_STATUS_SPOOLING;
  DWORD error = synced ? store_.UpdateJob(id, status, job.row.size) : ERROR_WRITE_FAULT;
  if (error != ERROR_SUCCESS) {
    Remove(it);
    return error;
  }
  job.row.status = status;
  Changed(job.row.printer, PRINTER_CHANGE_SET_JOB);
  return ERROR_SUCCESS;
}

void JobQueue::Drop(DWORD id) {
  std::lock_guard guard(lock_);
  auto it = jobs_.find(id);
  // A job marked printing is not removed here.
  if (it != jobs_.end() && !it->second.printing) Remove(it);
}

void JobQueue::Remove(std::map<DWORD, Job>::iterator it) {
  Job& job = it->second;
  // Ended status: deleting gives DELETED; otherwise a printed report gives PRINTED, a sent report
  // gives COMPLETE, and anything else gives DELETED. Done on a job reported sent but not printed
  // therefore records COMPLETE.
  JobRow& ended = ended_[it->first] = job.row;
  ended.status = Deleting(job.row.status) ? JOB_STATUS_DELETED
                 : job.printed            ? JOB_STATUS_PRINTED
                 : job.sent               ? JOB_STATUS_COMPLETE
                                          : JOB_STATUS_DELETED;
  // ended_ is ordered by id, so going over 256 drops the lowest id, which is not necessarily the
  // job that ended first.
  if (ended_.size() > kEndedJobs) ended_.erase(ended_.begin());
  if (it->second.fd >= 0) ::close(it->second.fd);
  store_.DeleteJob(it->first);
  std::error_code ec;
  std::filesystem::remove(SpoolFile(it->first), ec);
  // The printer id is copied because `job` refers into the node that erase frees.
  const PrinterId printer = job.row.printer;
  jobs_.erase(it);
  Changed(printer, PRINTER_CHANGE_DELETE_JOB);
}

// Adds the in-memory run flags to the stored status. These flags are never written to the store.
DWORD JobQueue::ReportedStatus(const Job& job) const {
  DWORD status = job.row.status;
  if (job.printing) status |= JOB_STATUS_PRINTING;
  if (job.error) status |= JOB_STATUS_ERROR;
  if (job.sent) status |= JOB_STATUS_COMPLETE;
  if (job.printed) status |= JOB_STATUS_PRINTED;
  return status;
}

std::vector<JobRow> JobQueue::List(PrinterId printer, DWORD first, DWORD count, std::vector<DWORD>& positions) {
  std::lock_guard guard(lock_);
  std::vector<const Job*> queue;
  for (const auto& [id, job] : jobs_)
    if (job.row.printer == printer) queue.push_back(&job);
  // The stable partition moves printing jobs to the front and keeps id order in both groups. Jobs
  // 3, 5 and 8 with 8 printing give 8, 3, 5 at positions 1, 2, 3.
  std::stable_partition(queue.begin(), queue.end(), [](const Job* j) { return j->printing; });
  std::vector<JobRow> out;
  positions.clear();
  for (size_t i = first; i < queue.size() && out.size() < count; ++i) {
    out.push_back(queue[i]->row);
    out.back().status = ReportedStatus(*queue[i]);
    positions.push_back(static_cast<DWORD>(i + 1));
  }
  return out;
}

bool JobQueue::Get(PrinterId printer, DWORD id, JobRow& row, DWORD& position) {
  std::lock_guard guard(lock_);
  if (auto it = jobs_.find(id); it != jobs_.end()) {
    if (it->second.row.printer != printer) return false;
    row = it->second.row;
    row.status = ReportedStatus(it->second);
    // Queue order: the job printing first, then by id.
    position = 1;
    // Counts the printer's printing jobs, plus lower ids when this job is not printing. With 3, 5
    // and 8 and 8 printing, job 5 is at position 3 and job 8 at position 1, matching List.
    for (const auto& [other, job] : jobs_)
      if (other != id && job.row.printer == printer && (job.printing || (!it->second.printing && other < id)))
        ++position;
    return true;
  }
  auto ended = ended_.find(id);
  if (ended == ended_.end() || ended->second.printer != printer) return false;
  row = ended->second;
  position = 0;
  return true;
}

DWORD JobQueue::Control(PrinterId printer, DWORD id, DWORD command,
                        const std::function<bool(int64_t owner)>& mayControl) {
  std::lock_guard guard(lock_);
  auto it = jobs_.find(id);
  if (it == jobs_.end() || it->second.row.printer != printer) return ERROR_INVALID_PARAMETER;
  Job& job = it->second;
  // Ownership is checked before the command, so an unknown command from a non-owner gets
  // ERROR_ACCESS_DENIED.
  if (!mayControl(job.row.uid)) return ERROR_ACCESS_DENIED;
  DWORD status = job.row.status;
  switch (command) {
    case JOB_CONTROL_PAUSE:
      status |= JOB_STATUS_PAUSED;
      break;
    case JOB_CONTROL_RESUME:
      status &= ~JOB_STATUS_PAUSED;
      break;
    case JOB_CONTROL_CANCEL:
    case JOB_CONTROL_DELETE:
      // A waiting job goes now; a document still spooling or a job printing
      // goes when its writer or its despooler lets go of it.
      if (job.fd < 0 && !job.printing) {
        Remove(it);
        return ERROR_SUCCESS;
      }
      status |= JOB_STATUS_DELETING;
      break;
    case JOB_CONTROL_SENT_TO_PRINTER:
    case JOB_CONTROL_LAST_PAGE_EJECTED:
      // These flags live only in memory. NextToPrint clears them when the job is taken again.
      job.sent = true;
      job.printed = job.printed || command == JOB_CONTROL_LAST_PAGE_EJECTED;
      Changed(printer, PRINTER_CHANGE_SET_JOB);
      return ERROR_SUCCESS;
    default:
      return ERROR_INVALID_PARAMETER;
  }
  // A command that changes nothing, such as pausing a paused job, writes nothing and signals no
  // change.
  if (status != job.row.status) {
    // Only the stored bits reach the store. Memory is updated only after the store succeeds.
    DWORD error = store_.UpdateJob(id, status & kStoredStatus, job.row.size);
    if (error != ERROR_SUCCESS) return error;
    job.row.status = status;
    Changed(printer, PRINTER_CHANGE_SET_JOB);
  }
  return ERROR_SUCCESS;
}

void JobQueue::ForgetPrinter(PrinterId printer) {
  std::lock_guard guard(lock_);
  for (auto it = jobs_.begin(); it != jobs_.end();) {
    // The next iterator is taken before Remove erases the current node.
    auto next = std::next(it);
    Job& job = it->second;
    if (job.row.printer == printer) {
      if (job.printing)
        job.row.status |= JOB_STATUS_DELETING;
      else
        Remove(it);
    }
    it = next;
  }
  Changed(printer, PRINTER_CHANGE_SET_JOB);
}

// Returns the lowest-id job of the printer that is not spooling, printing, paused or being
// deleted.
bool JobQueue::NextToPrint(PrinterId printer, const std::atomic<bool>& stop, JobRow& row) {
  std::unique_lock guard(lock_);
  for (;;) {
    if (stop) return false;
    for (auto& [id, job] : jobs_) {
      if (job.row.printer != printer || job.fd >= 0 || job.printing) continue;
      if (job.row.status & (JOB_STATUS_PAUSED | JOB_STATUS_DELETING)) continue;
      job.printing = true;
      // Clears any sent or printed report from an earlier attempt.
      job.sent = job.printed = false;
      row = job.row;
      Changed(printer, PRINTER_CHANGE_SET_JOB);
      return true;
    }
    // Any Changed call or WakeAll re-runs the scan, and `stop` is tested each pass. A stopping
    // despooler therefore needs WakeAll to notice.
    changed_.wait(guard);
  }
}

bool JobQueue::MayGoOn(DWORD id, const std::atomic<bool>& stop) {
  std::unique_lock guard(lock_);
  for (;;) {
    auto it = jobs_.find(id);
    // A job that is no longer in the map also ends the print.
    if (stop || it == jobs_.end() || Deleting(it->second.row.status)) return false;
    if (!(it->second.row.status & JOB_STATUS_PAUSED)) return true;
    changed_.wait(guard);
  }
}

void JobQueue::Pause(DWORD id, const std::atomic<bool>& stop, unsigned ms) {
  std::unique_lock guard(lock_);
  // Resuming does not end the wait early; only stop, deletion, removal or the timeout does.
  changed_.wait_for(guard, std::chrono::milliseconds(ms), [&] {
    auto it = jobs_.find(id);
    return stop || it == jobs_.end() || Deleting(it->second.row.status);
  });
}

void JobQueue::SetError(DWORD id, bool error) {
  std::lock_guard guard(lock_);
  auto it = jobs_.find(id);
  // Only a real change of the flag is counted and signalled.
  if (it == jobs_.end() || it->second.error == error) return;
  it->second.error = error;
  Changed(it->second.row.printer, PRINTER_CHANGE_SET_JOB);
}

void JobQueue::Done(DWORD id) {
  std::lock_guard guard(lock_);
  // Removes the job whether or not it is deleting. Remove then records how it ended from its
  // flags.
  if (auto it = jobs_.find(id); it != jobs_.end()) Remove(it);
}

void JobQueue::Unfinished(DWORD id) {
  std::lock_guard guard(lock_);
  auto it = jobs_.find(id);
  if (it == jobs_.end()) return;
  if (Deleting(it->second.row.status)) {
    Remove(it);
    return;
  }
  // Clearing printing makes the job eligible for NextToPrint again. Any sent or printed report
  // stays until it is taken.
  it->second.printing = false;
  Changed(it->second.row.printer, PRINTER_CHANGE_SET_JOB);
}

void JobQueue::WakeAll() {
  // Notifying under the lock means no waiter is between its check of `stop` and its wait, so the
  // wakeup cannot be lost.
  std::lock_guard guard(lock_);
  changed_.notify_all();
}

void JobQueue::Changed(PrinterId printer, DWORD kind) {
  Changes& c = changes_[printer];
  ++c.count;
  // The four kinds are taken as consecutive bits starting at PRINTER_CHANGE_ADD_JOB: add, set,
  // delete, write. A write that moves the count from 6 to 7 sets last[3] to 7.
  for (int i = 0; i < 4; ++i)
    if (kind & (PRINTER_CHANGE_ADD_JOB << i)) c.last[i] = c.count;
  changed_.notify_all();
}

JobQueue::ChangesSince JobQueue::WaitForChange(PrinterId printer, uint64_t seen, unsigned ms,
                                               const std::atomic<bool>& stop) {
  std::unique_lock guard(lock_);
  // A printer with no changes gets an entry at count 0, so passing seen 0 waits the full time. A
  // `seen` from a count the printer never reached returns at once.
  changed_.wait_for(guard, std::chrono::milliseconds(ms), [&] { return stop || changes_[printer].count != seen; });
  const Changes& c = changes_[printer];
  ChangesSince since{c.count, 0};
  for (int i = 0; i < 4; ++i)
    if (c.last[i] > seen) since.kinds |= PRINTER_CHANGE_ADD_JOB << i;
  return since;
}

}  // namespace t65::spooler
