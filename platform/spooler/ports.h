// The printers' ports: the port monitor below, and the language monitor a
// printer's driver names, stacked on it. A port is opened once, on first use,
// and stays open while a printer uses it.
#pragma once
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "t65/spooler_records.h"
#include "win/winsplp.h"

namespace t65::spooler {

// A language monitor library, loaded once for the service's life.
struct LanguageMonitor {
  HMODULE module = nullptr;
  MONITORINIT init{};
  LPMONITOR2 table = nullptr;
  HANDLE handle = nullptr;
  ~LanguageMonitor();
};

// An open port; closed when the last user lets go of it.
class Port {
 public:
  Port(LPMONITOR2 table, HANDLE handle, std::shared_ptr<LanguageMonitor> monitor)
      : table_(table), handle_(handle), monitor_(std::move(monitor)) {}
  ~Port();
  Port(const Port&) = delete;
  Port& operator=(const Port&) = delete;

  // The table whose calls take this port's handle.
  const MONITOR2& Table() const { return *table_; }
  HANDLE Handle() const { return handle_; }
  // Only a language monitor answers named printer-data values.
  bool HasLanguageMonitor() const { return monitor_ != nullptr; }
  // GetPrinterDataFromPort for a named value, with a buffer large enough for
  // any answer so that the printer is asked once.
  DWORD Query(const std::u16string& valueName, std::vector<BYTE>& value);

 private:
  LPMONITOR2 table_;
  HANDLE handle_;
  std::shared_ptr<LanguageMonitor> monitor_;
};

class Ports {
 public:
  // Ports name channels in `portDirectory` (see t65/portmon.h).
  explicit Ports(const std::string& portDirectory);
  ~Ports();
  Ports(const Ports&) = delete;
  Ports& operator=(const Ports&) = delete;

  // The printer's port, opened with the driver's language monitor when it
  // names one. The monitor's calls back into the service must not wait for
  // any lock of the caller.
  DWORD Get(const PrinterRecord& printer, const DriverRecord& driver, std::shared_ptr<Port>& port);
  // The port is no longer used: it closes once its last user lets go.
  void Forget(const std::u16string& portName);
  // Closes every port and shuts the monitors down.
  void CloseAll();

 private:
  DWORD LoadMonitor(const DriverRecord& driver, std::shared_ptr<LanguageMonitor>& monitor);

  std::mutex lock_;
  LPMONITOR2 lower_ = nullptr;
  HANDLE lowerHandle_ = nullptr;
  std::map<std::u16string, std::shared_ptr<LanguageMonitor>> monitors_;  // by upper-cased file
  std::map<std::u16string, std::shared_ptr<Port>> ports_;                // by upper-cased name
};

}  // namespace t65::spooler
