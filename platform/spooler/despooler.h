// A printer's job thread: takes its jobs in queue order and feeds each spool
// file to the printer's port.
#pragma once
#include <atomic>
#include <thread>

#include "jobs.h"
#include "ports.h"
#include "t65/spooler.h"

namespace t65::spooler {

class Despooler {
 public:
  Despooler(PrinterId printer, Store& store, JobQueue& jobs, Ports& ports, const ServiceOptions& options);
  // Stops and waits for the thread; a job cut short prints again next run.
  ~Despooler();
  Despooler(const Despooler&) = delete;
  Despooler& operator=(const Despooler&) = delete;

  // Asks the thread to stop without waiting for it.
  void RequestStop();

 private:
  enum class Sent { kAll, kStopped, kPortLost };

  void Run();
  void Print(const JobRow& job);
  // Every byte of the spool file through WritePort; kStopped when the job was
  // deleted or the service stops first, kPortLost when the port failed under
  // a language monitor, which can start the job again where the printer lost it.
  Sent Send(const JobRow& job, const Port& port);
  // The port cannot take the job now: it waits, longer after each failure in
  // a row up to a bound, and tries the job again.
  void Retry(const JobRow& job);

  PrinterId printer_;
  Store& store_;
  JobQueue& jobs_;
  Ports& ports_;
  const ServiceOptions& options_;
  std::atomic<bool> stop_{false};
  unsigned failures_ = 0;  // port failures in a row
  std::thread thread_;
};

}  // namespace t65::spooler
