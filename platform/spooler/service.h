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

#include "store.h"
#include "t65/spooler.h"

namespace t65::spooler {

// What one connection has opened. Handles die with their connection.
struct Session {
  uid_t uid = static_cast<uid_t>(-1);
  bool admin = false;
  struct Printer {
    PrinterId id;
    bool admin;  // opened with PRINTER_ACCESS_ADMINISTER
  };
  std::map<uint32_t, Printer> handles;
  uint32_t nextHandle = 1;
};

class Service {
 public:
  Service(ServiceOptions options, std::unique_ptr<Store> store, std::vector<uid_t> admins, int lockFd,
          int listenFd);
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
};

// Loads the driver's configuration library and lets it set the new printer
// up: DrvPrinterEvent(PRINTER_EVENT_INITIALIZE), then, when `devMode` is
// empty, the driver's default DEVMODE from DrvConvertDevMode. Called with no
// lock held: the driver calls back into the service.
DWORD InitializePrinter(const std::u16string& printerName, const DriverRecord& driver,
                        std::optional<std::vector<BYTE>>& devMode);

}  // namespace t65::spooler
