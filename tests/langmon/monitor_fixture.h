// The language monitor library loaded as the spooler loads it, and helpers to
// stack it on a lower port monitor and ask it for printer data.
#pragma once
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "t65/platform.h"
#include "tests/support/wide.h"
#include "win/kernel.h"
#include "win/winsplp.h"

namespace langmon_test {

using t65::test::W;

class MonitorLibrary {
 public:
  MonitorLibrary() {
    module_ = LoadLibraryW(t65::FromUtf8(T65_NTL).c_str());
    if (!module_) return;
    auto init = reinterpret_cast<PFN_INITIALIZEPRINTMONITOR2>(
        reinterpret_cast<void (*)()>(GetProcAddress(module_, "InitializePrintMonitor2")));
    if (init) table_ = init(&init_, &handle_);
  }
  ~MonitorLibrary() {
    if (module_) FreeLibrary(module_);
  }
  MonitorLibrary(const MonitorLibrary&) = delete;
  MonitorLibrary& operator=(const MonitorLibrary&) = delete;

  LPMONITOR2 Table() const { return table_; }
  HANDLE Handle() const { return handle_; }
  PMONITORINIT Init() { return &init_; }

 private:
  HMODULE module_ = nullptr;
  MONITORINIT init_{};
  LPMONITOR2 table_ = nullptr;
  HANDLE handle_ = nullptr;
};

// The outcome of one printer-data query through GetPrinterDataFromPort.
struct Answer {
  BOOL ok;
  DWORD error;     // last error when not ok
  DWORD returned;  // the reported size
  std::string text;
};

inline Answer QueryPort(LPMONITOR2 table, HANDLE port, const char16_t* valueName, DWORD outSize = 4096) {
  std::string buffer(outSize, '\x7F');
  Answer a{};
  SetLastError(ERROR_SUCCESS);
  a.ok = table->pfnGetPrinterDataFromPort(port, 0, W(valueName), nullptr, 0, reinterpret_cast<LPWSTR>(buffer.data()),
                                          outSize, &a.returned);
  a.error = a.ok ? ERROR_SUCCESS : GetLastError();
  if (a.ok && a.returned && a.returned <= outSize) a.text.assign(buffer.c_str());
  return a;
}

// Runs the platform clock faster so that command delays and read limits pass
// quickly; every limit still scales with it.
struct FastClock {
  FastClock() { t65::SetClockScale(0.2); }
  ~FastClock() { t65::SetClockScale(1.0); }
};

}  // namespace langmon_test
