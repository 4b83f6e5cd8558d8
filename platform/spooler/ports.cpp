/*
 * Opens printer ports through the port monitor that InitializePortMonitor returns, and stacks a
 * driver's language monitor on it through that monitor's OpenPortEx when the driver names one.
 * Ports keeps one open Port per upper-cased port name and one loaded LanguageMonitor per
 * upper-cased library path, both guarded by lock_. Get fills these maps, while Forget and CloseAll
 * take entries out of them. Each Port keeps a shared reference to the monitor it was opened
 * through, so that monitor is shut down and its library freed only after its last port closes.
 */
#include "ports.h"

#include <filesystem>

#include "t65/portmon.h"
#include "win/kernel.h"

namespace t65::spooler {

namespace {

// Answers of the printer are short texts; this is room for any of them.
constexpr DWORD kQueryBuffer = 64 * 1024;
// A needed size above this is refused with ERROR_INVALID_DATA rather than allocated.
constexpr DWORD kMaxAnswer = 16 * 1024 * 1024;

// Keys for both maps, so that names differing only in case find the same entry; an empty string is
// returned unchanged.
std::u16string Upper(std::u16string s) {
  if (!s.empty()) CharUpperW(s.data());
  return s;
}

// Monitor calls return FALSE but may set no error; callers clear it before each call so a failure
// is never reported as ERROR_SUCCESS.
DWORD LastErrorOr(DWORD fallback) {
  DWORD error = GetLastError();
  return error != ERROR_SUCCESS ? error : fallback;
}

// The monitor's library: "<driver directory>\<name>.so". The name is a plain
// file name, so that a driver record cannot make the service load a library
// from anywhere else.
bool MonitorFile(const DriverRecord& driver, std::u16string& file) {
  // Precondition: monitorName is set (Get checks it). Example: name "lm" with driver path
  // "/d/x.so" gives "/d/lm.so"; "lm.bin" keeps its own extension.
  const std::u16string& name = *driver.monitorName;
  if (name.empty() || name.size() > 100 || name.find_first_of(u"\\/:") != std::u16string::npos || name[0] == u'.')
    return false;
  if (!driver.driverPath) return false;
  // A driver path with no separator gives no directory to load from, so the monitor is refused.
  size_t slash = driver.driverPath->find_last_of(u"\\/");
  if (slash == std::u16string::npos) return false;
  file = driver.driverPath->substr(0, slash + 1) + name;
  if (name.find(u'.') == std::u16string::npos) file += u".so";
  return true;
}

}  // namespace

// The monitor's own shutdown runs before FreeLibrary unloads its code; table stays null when
// initialization failed, so nothing is shut down then.
LanguageMonitor::~LanguageMonitor() {
  if (table && table->pfnShutdown) table->pfnShutdown(handle);
  if (module) FreeLibrary(module);
}

Port::~Port() {
  // Closed through the same table it was opened with, the language monitor's or the lower one's.
  if (handle_ && table_->pfnClosePort) table_->pfnClosePort(handle_);
}

// Example: a first answer of 100000 bytes against the 65536-byte buffer gives one retry with
// exactly 100000; a second oversized answer ends as ERROR_INVALID_DATA.
DWORD Port::Query(const std::u16string& valueName, std::vector<BYTE>& value) {
  if (!monitor_ || !table_->pfnGetPrinterDataFromPort) return ERROR_FILE_NOT_FOUND;
  std::u16string name = valueName;  // the monitor gets a writable copy
  DWORD size = kQueryBuffer;
  for (int attempt = 0; attempt < 2; ++attempt) {
    value.assign(size, 0);
    DWORD returned = 0;
    SetLastError(ERROR_SUCCESS);
    if (!table_->pfnGetPrinterDataFromPort(handle_, 0, name.data(), nullptr, 0, reinterpret_cast<LPWSTR>(value.data()),
                                           size, &returned))
      return LastErrorOr(ERROR_FILE_NOT_FOUND);
    if (returned <= size) {
      value.resize(returned);
      return ERROR_SUCCESS;
    }
    // TRUE with the needed size: an answer larger than any seen so far.
    if (returned > kMaxAnswer) break;
    size = returned;
  }
  return ERROR_INVALID_DATA;
}

// Failure to create the directory is ignored; if initialization fails, lower_ stays null and Get
// answers ERROR_NOT_ENOUGH_MEMORY.
Ports::Ports(const std::string& portDirectory) {
  std::error_code ec;
  std::filesystem::create_directories(portDirectory, ec);
  lower_ = t65::portmon::InitializePortMonitor(portDirectory, &lowerHandle_);
}

// Every port closes before the lower monitor they were opened on is shut down.
Ports::~Ports() {
  CloseAll();
  if (lower_ && lower_->pfnShutdown) lower_->pfnShutdown(lowerHandle_);
}

// The maps are taken out under the lock, so ports close and monitors shut down without holding
// lock_; a Port a caller still holds stays open past this.
void Ports::CloseAll() {
  std::map<std::u16string, std::shared_ptr<Port>> ports;
  std::map<std::u16string, std::shared_ptr<LanguageMonitor>> monitors;
  {
    std::lock_guard guard(lock_);
    ports.swap(ports_);
    monitors.swap(monitors_);
  }
  ports.clear();  // ports first: their monitors are shut down after them
}

// The port is declared before the guard, so it is destroyed, and possibly closed, after lock_ is
// released.
void Ports::Forget(const std::u16string& portName) {
  std::shared_ptr<Port> port;
  std::lock_guard guard(lock_);
  auto it = ports_.find(Upper(portName));
  if (it == ports_.end()) return;
  port = std::move(it->second);
  ports_.erase(it);
}

// Called only from Get, with lock_ held. On any failure `loaded` is destroyed, which frees the
// library; table is then null, so no shutdown is called.
DWORD Ports::LoadMonitor(const DriverRecord& driver, std::shared_ptr<LanguageMonitor>& monitor) {
  std::u16string file;
  if (!MonitorFile(driver, file)) return ERROR_MOD_NOT_FOUND;
  std::u16string key = Upper(file);
  if (auto it = monitors_.find(key); it != monitors_.end()) {
    monitor = it->second;
    return ERROR_SUCCESS;
  }
  auto loaded = std::make_shared<LanguageMonitor>();
  loaded->module = LoadLibraryW(file.c_str());
  if (!loaded->module) return LastErrorOr(ERROR_MOD_NOT_FOUND);
  auto init = reinterpret_cast<PFN_INITIALIZEPRINTMONITOR2>(
      reinterpret_cast<void (*)()>(GetProcAddress(loaded->module, "InitializePrintMonitor2")));
  if (!init) return ERROR_PROC_NOT_FOUND;
  // The remaining fields of init stay zero from value-initialization.
  loaded->init.cbSize = sizeof loaded->init;
  loaded->init.bLocal = TRUE;
  SetLastError(ERROR_SUCCESS);
  loaded->table = init(&loaded->init, &loaded->handle);
  if (!loaded->table) return LastErrorOr(ERROR_INVALID_FUNCTION);
  if (!loaded->table->pfnOpenPortEx) {
    loaded->table = nullptr;  // nothing to shut down
    return ERROR_INVALID_FUNCTION;
  }
  monitors_[key] = loaded;
  monitor = std::move(loaded);
  return ERROR_SUCCESS;
}

DWORD Ports::Get(const PrinterRecord& printer, const DriverRecord& driver, std::shared_ptr<Port>& port) {
  if (!printer.portName || printer.portName->empty() || !printer.name) return ERROR_UNKNOWN_PORT;
  // Held while the port opens, so that it opens once: loading a monitor and
  // opening a port make no calls back into the service.
  std::lock_guard guard(lock_);
  // Lookup is by port name alone: a second printer on the same port gets the port already open,
  // with the monitor it was first opened through.
  std::u16string key = Upper(*printer.portName);
  if (auto it = ports_.find(key); it != ports_.end()) {
    port = it->second;
    return ERROR_SUCCESS;
  }
  if (!lower_) return ERROR_NOT_ENOUGH_MEMORY;
  // Writable copies, since the monitor calls take non-const pointers.
  std::u16string portName = *printer.portName, printerName = *printer.name;
  HANDLE handle = nullptr;
  std::shared_ptr<LanguageMonitor> monitor;
  if (driver.monitorName && !driver.monitorName->empty()) {
    DWORD error = LoadMonitor(driver, monitor);
    if (error != ERROR_SUCCESS) return error;
    SetLastError(ERROR_SUCCESS);
    // The lower monitor's table and handle are passed so the language monitor sends its data
    // through them.
    if (!monitor->table->pfnOpenPortEx(monitor->handle, lowerHandle_, portName.data(), printerName.data(), &handle,
                                       lower_))
      return LastErrorOr(ERROR_OPEN_FAILED);
    port = std::make_shared<Port>(monitor->table, handle, monitor);
  } else {
    SetLastError(ERROR_SUCCESS);
    if (!lower_->pfnOpenPort(lowerHandle_, portName.data(), &handle)) return LastErrorOr(ERROR_OPEN_FAILED);
    port = std::make_shared<Port>(lower_, handle, nullptr);
  }
  // Only successful opens are kept; a failed open is tried again on the next Get.
  ports_[key] = port;
  return ERROR_SUCCESS;
}

}  // namespace t65::spooler
