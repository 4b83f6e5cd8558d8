// The spooler service as a C++ object, for the service program and for tests
// and tools that run the service on a thread of their own process.
//
//   t65::spooler::EmbeddedService svc(stateDir);   // serves <stateDir>/spoold.sock
//   ASSERT_TRUE(svc.Ok()) << svc.Error();
//   OpenPrinterW(...);                             // this process now talks to svc
//
// Without an embedded service, the winspool client talks to the service of
// t65::StateDirectory() and starts bin/t65-spoold when nothing answers.
#pragma once
#include <sys/types.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "win/types.h"

namespace t65::spooler {

struct ServiceOptions {
  // Users that may administer printers. Unset: root and the owner of the
  // state directory. An empty list makes every caller an ordinary user.
  std::optional<std::vector<uid_t>> admins;
  // The machine the jobs of this service's callers come from, as EnumJobsW
  // reports it. Unset: this machine (GetComputerNameW).
  std::optional<std::u16string> machineName;
  // Asked for a printer-data value that is not in the store (the port's
  // language monitor answers here). Returns ERROR_SUCCESS with the value, which
  // is then kept in the store as REG_BINARY (unless it names a printer
  // command), or an error code that the reader gets. Called with no lock held.
  // Unset: the port's language monitor is asked (GetPrinterDataFromPort); a
  // printer without one has no such value (ERROR_FILE_NOT_FOUND).
  std::function<DWORD(const std::u16string& printer, const std::u16string& port, const std::u16string& valueName,
                      std::vector<BYTE>& value)>
      queryPort;
  // Takes each job in place of the printer's port, with the printer's name,
  // the document's name and the job's bytes, on the printer's job thread;
  // the job is then done: the one way a program keeps a job's bytes as the
  // driver wrote them (`t65 render`, the benchmarks, tests). Unset: jobs go
  // to the port (through the driver's language monitor when it names one).
  std::function<void(const std::u16string& printer, const std::u16string& document, const std::vector<BYTE>& bytes)>
      jobSink;
  // Told how many bytes each WritePrinter added to a document, before the
  // writer's call returns: how far a driver has got while it still draws.
  std::function<void(size_t bytes)> jobWritten;
};

// The jobs a service takes through its sink, for a program that waits for
// what it printed: options.jobSink = kept.Sink(), the object outliving the service.
class KeptJobs {
 public:
  std::function<void(const std::u16string&, const std::u16string&, const std::vector<BYTE>&)> Sink() {
    return [this](const std::u16string&, const std::u16string&, const std::vector<BYTE>& bytes) {
      std::lock_guard guard(lock_);
      jobs_.push_back(bytes);
      arrived_.notify_all();
    };
  }
  // For options.jobWritten: counts every byte written to any document.
  std::function<void(size_t)> Counter() {
    return [this](size_t bytes) { written_ += bytes; };
  }
  // The bytes written so far, by every writer of this service.
  size_t Written() const { return written_; }
  // The bytes of the oldest job not taken yet, waiting for one; nothing after the time-out.
  std::optional<std::vector<BYTE>> Next(std::chrono::milliseconds timeout) {
    std::unique_lock lock(lock_);
    if (!arrived_.wait_for(lock, timeout, [&] { return !jobs_.empty(); })) return std::nullopt;
    std::vector<BYTE> bytes = std::move(jobs_.front());
    jobs_.pop_front();
    return bytes;
  }

 private:
  std::mutex lock_;
  std::condition_variable arrived_;
  std::deque<std::vector<BYTE>> jobs_;
  std::atomic<size_t> written_{0};
};

class Service;
// Stops accepting, ends every connection, waits for their threads.
struct ServiceDeleter {
  void operator()(Service* service) const;
};
using ServicePtr = std::unique_ptr<Service, ServiceDeleter>;

// Starts the service of a state directory; nullptr and a message when it
// cannot (another service holds the directory, the store cannot be opened).
ServicePtr StartService(const std::string& stateDir, ServiceOptions options, std::string& error);

// Runs the service on a thread and points this process's winspool client at
// it (at its directory, without starting a service, even when it could not
// start); stops it and restores the client in the destructor.
class EmbeddedService {
 public:
  explicit EmbeddedService(const std::string& stateDir, ServiceOptions options = {});
  ~EmbeddedService();
  EmbeddedService(const EmbeddedService&) = delete;
  EmbeddedService& operator=(const EmbeddedService&) = delete;

  bool Ok() const { return service_ != nullptr; }
  const std::string& Error() const { return error_; }
  const std::string& StateDirectory() const { return stateDir_; }

 private:
  std::string stateDir_;
  std::string error_;
  ServicePtr service_;
};

// The state directory whose service this process's winspool calls reach, and
// whether the client may start t65-spoold there; empty = t65::StateDirectory().
void SetClientStateDirectory(const std::string& stateDir, bool autoStart);

}  // namespace t65::spooler
