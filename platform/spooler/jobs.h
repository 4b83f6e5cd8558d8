// The job queue: every job of every printer, its spool file and its row in
// the store. A job becomes ready when its document ends; from then on it is
// in the store and its spool file is on disk, so that a restart prints it.
#pragma once
#include <sys/types.h>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "store.h"

namespace t65::spooler {

class JobQueue {
 public:
  JobQueue(Store& store, std::string spoolDirectory);
  ~JobQueue();
  JobQueue(const JobQueue&) = delete;
  JobQueue& operator=(const JobQueue&) = delete;

  // Takes up the jobs of a previous run: ready ones stay queued; documents
  // that never ended and jobs being deleted go, as do stray spool files.
  // Returns the printers that have jobs waiting.
  std::vector<PrinterId> Load();

  // A new document: the spool file and the row, status spooling.
  DWORD Create(JobRow& job);
  // Appends to a spooling job's file; `written` says how far it got.
  DWORD Append(DWORD id, const BYTE* data, size_t size, size_t& written);
  // The document ended: on disk, then ready to print.
  DWORD Finish(DWORD id);
  // The document is dropped with its bytes.
  void Drop(DWORD id);

  // The jobs of a printer in queue order (the one printing first), from
  // 0-based position `first`, at most `count`.
  std::vector<JobRow> List(PrinterId printer, DWORD first, DWORD count, std::vector<DWORD>& positions);
  // A job of the queue with its reported status and position, or one that
  // left it lately with how it ended (position 0); false for neither.
  bool Get(PrinterId printer, DWORD id, JobRow& job, DWORD& position);
  // JOB_CONTROL_* by a caller who may control the job (`mayControl` gets the
  // job's owner uid).
  DWORD Control(PrinterId printer, DWORD id, DWORD command, const std::function<bool(int64_t owner)>& mayControl);
  // A printer is gone: its jobs go with it (a job printing is marked deleting).
  void ForgetPrinter(PrinterId printer);

  // ---- the despooler's side ----
  // Waits for the next job of the printer that may print, marks it printing
  // and returns true; false once `stop` is set.
  bool NextToPrint(PrinterId printer, const std::atomic<bool>& stop, JobRow& job);
  // While a job prints: false once it is being deleted or `stop` is set;
  // waits meanwhile while it is paused.
  bool MayGoOn(DWORD id, const std::atomic<bool>& stop);
  // Waits up to `ms` milliseconds or until `stop` is set or the job is deleted.
  void Pause(DWORD id, const std::atomic<bool>& stop, unsigned ms);
  void SetError(DWORD id, bool error);
  // The job printed (or was deleted while printing): it goes.
  void Done(DWORD id);
  // Printing stopped before the end (the service stops): the job stays
  // queued for the next run.
  void Unfinished(DWORD id);
  // Wakes every waiting despooler (to see a stop flag).
  void WakeAll();

  // ---- change notifications ----
  // The printer's job changes so far: `count` raised by every one, and the
  // PRINTER_CHANGE_*_JOB kinds seen since `seen` (a count of an earlier call).
  // Waits up to `ms` milliseconds for a change after `seen`, or until `stop`.
  struct ChangesSince {
    uint64_t count = 0;
    DWORD kinds = 0;
  };
  ChangesSince WaitForChange(PrinterId printer, uint64_t seen, unsigned ms, const std::atomic<bool>& stop);

  std::string SpoolFile(DWORD id) const;

 private:
  struct Job {
    JobRow row;
    int fd = -1;  // open while spooling
    bool printing = false;
    bool error = false;
    bool sent = false;
    bool printed = false;  // the printer reported it printed
  };
  DWORD ReportedStatus(const Job& job) const;
  // A job of the printer changed (PRINTER_CHANGE_*_JOB): waiters wake. With
  // the lock held.
  void Changed(PrinterId printer, DWORD kind);
  void Remove(std::map<DWORD, Job>::iterator it);

  Store& store_;
  std::string spoolDir_;
  std::mutex lock_;
  std::condition_variable changed_;
  std::map<DWORD, Job> jobs_;      // by id, which is submission order
  std::map<DWORD, JobRow> ended_;  // the last jobs that left the queue, status how they ended
  struct Changes {
    uint64_t count = 0;
    uint64_t last[4] = {};  // the count at the last change of each kind: add, set, delete, write
  };
  std::map<PrinterId, Changes> changes_;
};

}  // namespace t65::spooler
