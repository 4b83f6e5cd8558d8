/*
 * Implements the scripted printer. FakeCalls supplies static MONITOR2 entry points that cast the
 * handle back to the FakePrinter, which serves as both monitor and port handle. Each entry point
 * holds the printer's mutex. A write equal to a scripted command appends its answer to pending
 * bytes that ReadPort hands out, and ReadPort waits on the condition variable while the gate is
 * closed until OpenGate releases it.
 */
#include "fake_port.h"

#include <algorithm>
#include <cstring>

#include "win/kernel.h"

namespace langmon_test {

struct FakeCalls {
  static FakePrinter* Of(HANDLE h) { return static_cast<FakePrinter*>(h); }

  // The port handle is the monitor handle itself, so every later call reaches the same
  // FakePrinter.
  static BOOL WINAPI OpenPort(HANDLE hMonitor, LPWSTR, PHANDLE pHandle) {
    std::lock_guard guard(Of(hMonitor)->lock);
    Of(hMonitor)->calls_.push_back("OpenPort");
    *pHandle = hMonitor;
    return TRUE;
  }
  static BOOL WINAPI ClosePort(HANDLE h) {
    std::lock_guard guard(Of(h)->lock);
    Of(h)->calls_.push_back("ClosePort");
    return TRUE;
  }
  static BOOL WINAPI StartDocPort(HANDLE h, LPWSTR, DWORD, DWORD, LPBYTE) {
    std::lock_guard guard(Of(h)->lock);
    Of(h)->calls_.push_back("StartDocPort");
    return TRUE;
  }
  static BOOL WINAPI EndDocPort(HANDLE h) {
    FakePrinter* p = Of(h);
    std::lock_guard guard(p->lock);
    p->calls_.push_back("EndDocPort");
    if (p->endDocFailures > 0) {
      --p->endDocFailures;
      SetLastError(ERROR_GEN_FAILURE);
      return FALSE;
    }
    return TRUE;
  }
  // A zero budget fails the write as unplugged; otherwise writeLimit caps the size first, then the
  // budget. With a budget of 5 and an 8-byte write, 5 bytes are taken, the budget drops to 0, and
  // the next write fails. Answers match only a whole write, so a command split over two writes
  // gets none.
  static BOOL WINAPI WritePort(HANDLE h, LPBYTE buffer, DWORD size, LPDWORD written) {
    FakePrinter* p = Of(h);
    std::lock_guard guard(p->lock);
    *written = 0;
    if (p->writeBudget == 0) {
      SetLastError(ERROR_GEN_FAILURE);
      return FALSE;
    }
    if (p->writeLimit) size = std::min(size, p->writeLimit);
    if (p->writeBudget > 0 && size > p->writeBudget) size = static_cast<DWORD>(p->writeBudget);
    if (p->writeBudget > 0) p->writeBudget -= size;
    std::string bytes(reinterpret_cast<const char*>(buffer), size);
    p->written_ += bytes;
    if (!p->deaf) {
      auto it = p->answers_.find(bytes);
      if (it != p->answers_.end()) p->pending_ += it->second;
    }
    *written = size;
    return TRUE;
  }
  static BOOL WINAPI ReadPort(HANDLE h, LPBYTE buffer, DWORD size, LPDWORD read) {
    FakePrinter* p = Of(h);
    std::unique_lock guard(p->lock);
    *read = 0;
    if (p->cannotRead) {
      SetLastError(ERROR_NOT_SUPPORTED);
      return FALSE;
    }
    // readWaiting is set and announced before waiting, so a test waiting on changed sees a read
    // held at the closed gate.
    p->readWaiting = !p->gateOpen;
    p->changed.notify_all();
    p->changed.wait(guard, [p] { return p->gateOpen; });
    p->readWaiting = false;
    // With nothing pending, the read succeeds with zero bytes instead of waiting for data.
    DWORD n = static_cast<DWORD>(std::min<size_t>(size, p->pending_.size()));
    std::memcpy(buffer, p->pending_.data(), n);
    p->pending_.erase(0, n);
    *read = n;
    return TRUE;
  }
  // Only the device-ID query with a non-empty deviceId succeeds; a longer ID is cut to outSize
  // without an error, and returned counts only the bytes copied.
  static BOOL WINAPI GetPrinterDataFromPort(HANDLE h, DWORD control, LPWSTR, LPWSTR, DWORD, LPWSTR out, DWORD outSize,
                                            LPDWORD returned) {
    FakePrinter* p = Of(h);
    std::lock_guard guard(p->lock);
    p->calls_.push_back("GetPrinterDataFromPort " + std::to_string(control));
    if (control != IOCTL_PAR_QUERY_DEVICE_ID || p->deviceId.empty()) {
      SetLastError(ERROR_NOT_SUPPORTED);
      return FALSE;
    }
    size_t n = std::min<size_t>(outSize, p->deviceId.size());
    std::memcpy(out, p->deviceId.data(), n);
    *returned = static_cast<DWORD>(n);
    return TRUE;
  }
};

// Zero-initializing the table leaves each entry point not set here null.
FakePrinter::FakePrinter() : table_{} {
  table_.cbSize = sizeof(MONITOR2);
  table_.pfnOpenPort = FakeCalls::OpenPort;
  table_.pfnClosePort = FakeCalls::ClosePort;
  table_.pfnStartDocPort = FakeCalls::StartDocPort;
  table_.pfnEndDocPort = FakeCalls::EndDocPort;
  table_.pfnWritePort = FakeCalls::WritePort;
  table_.pfnReadPort = FakeCalls::ReadPort;
  table_.pfnGetPrinterDataFromPort = FakeCalls::GetPrinterDataFromPort;
}

// A later answer for the same command replaces the earlier one.
void FakePrinter::Answer(const std::string& command, const std::string& answer) {
  std::lock_guard guard(lock);
  answers_[command] = answer;
}

std::string FakePrinter::Written() {
  std::lock_guard guard(lock);
  return written_;
}

std::vector<std::string> FakePrinter::Calls() {
  std::lock_guard guard(lock);
  return calls_;
}

void FakePrinter::ClearLog() {
  std::lock_guard guard(lock);
  written_.clear();
  calls_.clear();
}

void FakePrinter::OpenGate() {
  std::lock_guard guard(lock);
  gateOpen = true;
  changed.notify_all();
}

// The length 3 is given explicitly because the prefix holds a NUL byte, where a C-string
// constructor would stop.
std::string Cmd(const char* letters) { return std::string("\x1B\x00\x02", 3) + letters; }

}  // namespace langmon_test
