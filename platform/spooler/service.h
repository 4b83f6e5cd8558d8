// The spooler service: a socket in the state directory, a thread per
// connection, requests answered from the store.
#pragma once
#include <sys/types.h>

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "jobs.h"
#include "ports.h"
#include "store.h"
#include "t65/spooler.h"

namespace t65::spooler {

// What one connection has opened. Handles die with their connection.
struct Session {
  uid_t uid = static_cast<uid_t>(-1);
  bool admin = false;
  struct Printer {
    PrinterId id;
    bool admin;     // opened with PRINTER_ACCESS_ADMINISTER
    DWORD job = 0;  // the document open on the handle
  };
  std::map<uint32_t, Printer> handles;
  uint32_t nextHandle = 1;
};

constexpr size_t kMaxName = 1024;   // printer, driver, port and value names
constexpr size_t kMaxText = 32767;  // paths, comments and other texts

inline bool ValidText(const OptString& s, size_t maxUnits) {
  return !s || (s->size() <= maxUnits && s->find(u'\0') == std::u16string::npos);
}

inline Session::Printer* FindHandle(Session& s, uint32_t handle) {
  auto it = s.handles.find(handle);
  return it == s.handles.end() ? nullptr : &it->second;
}

class Despooler;

class Service {
 public:
  Service(const std::string& stateDir, ServiceOptions options, std::unique_ptr<Store> store, std::vector<uid_t> admins,
          int lockFd, int listenFd);
  ~Service();
  void Stop();

  // Answers one request body with a reply body; never throws.
  std::vector<BYTE> Dispatch(Session& session, const std::vector<BYTE>& request);
  bool IsAdmin(uid_t uid) const;

 private:
  struct Connection {
    int fd;
    std::thread thread;
    std::atomic<bool> done{false};
  };
  void AcceptLoop();
  void Serve(Connection& connection);
  void ReapConnections(bool all);
  // Documents left open by a connection that ended are dropped.
  void EndSession(Session& session);

  // One job thread per printer, started when the printer first has a job.
  void EnsureDespooler(PrinterId printer);
  void StopDespooler(PrinterId printer);
  void StopDespoolers();
  // Whether a job of the printer is being sent to its port (the language
  // monitor polls the printer's status meanwhile).
  bool JobOnPort(PrinterId printer);
  // A printer-data value asked of the printer's port: ERROR_FILE_NOT_FOUND
  // when no language monitor is there to know it.
  DWORD AskPort(PrinterId printer, const std::u16string& valueName, std::vector<BYTE>& value);

  DWORD OnOpenPrinter(Session& s, wire::Reader& in, wire::Writer& out);
  DWORD OnClosePrinter(Session& s, wire::Reader& in, wire::Writer& out);
  DWORD OnAddPrinterDriver(Session& s, wire::Reader& in, wire::Writer& out);
  DWORD OnAddPrinter(Session& s, wire::Reader& in, wire::Writer& out);
  DWORD OnDeletePrinter(Session& s, wire::Reader& in, wire::Writer& out);
  DWORD OnGetPrinter(Session& s, wire::Reader& in, wire::Writer& out);
  DWORD OnSetPrinter(Session& s, wire::Reader& in, wire::Writer& out);
  DWORD OnEnumPrinters(Session& s, wire::Reader& in, wire::Writer& out);
  DWORD OnGetPrinterDriver(Session& s, wire::Reader& in, wire::Writer& out);
  DWORD OnEnumForms(Session& s, wire::Reader& in, wire::Writer& out);
  DWORD OnGetPrinterData(Session& s, wire::Reader& in, wire::Writer& out);
  DWORD OnSetPrinterData(Session& s, wire::Reader& in, wire::Writer& out);
  DWORD OnDeletePrinterData(Session& s, wire::Reader& in, wire::Writer& out);
  DWORD OnStartDocPrinter(Session& s, wire::Reader& in, wire::Writer& out);
  DWORD OnPagePrinter(Session& s, wire::Reader& in, wire::Writer& out);  // StartPage and EndPage
  DWORD OnWritePrinter(Session& s, wire::Reader& in, wire::Writer& out);
  DWORD OnEndDocPrinter(Session& s, wire::Reader& in, wire::Writer& out);
  DWORD OnAbortPrinter(Session& s, wire::Reader& in, wire::Writer& out);
  DWORD OnEnumJobs(Session& s, wire::Reader& in, wire::Writer& out);
  DWORD OnSetJob(Session& s, wire::Reader& in, wire::Writer& out);
  DWORD OnGetJob(Session& s, wire::Reader& in, wire::Writer& out);
  DWORD OnWaitForPrinterChange(Session& s, wire::Reader& in, wire::Writer& out);

  ServiceOptions options_;
  std::unique_ptr<Store> store_;
  std::vector<uid_t> admins_;
  int lockFd_;
  int listenFd_;
  int wakeFds_[2] = {-1, -1};
  std::atomic<bool> stopping_{false};
  std::thread acceptThread_;
  std::mutex connectionsLock_;
  std::vector<std::unique_ptr<Connection>> connections_;
  std::u16string machineName_;  // reported as every job's machine
  Ports ports_;
  JobQueue jobs_;
  std::mutex despoolersLock_;
  bool despoolersStopped_ = false;
  std::map<PrinterId, std::unique_ptr<Despooler>> despoolers_;
};

// Loads the driver's configuration library and lets it set the new printer
// up: DrvPrinterEvent(PRINTER_EVENT_INITIALIZE), then, when `devMode` is
// empty, the driver's default DEVMODE from DrvConvertDevMode. Called with no
// lock held: the driver calls back into the service.
DWORD InitializePrinter(const std::u16string& printerName, const DriverRecord& driver,
                        std::optional<std::vector<BYTE>>& devMode);

}  // namespace t65::spooler
