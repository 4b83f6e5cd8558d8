// Printer change notifications: a waitable handle signalled when a job of the
// printer changes. It has a printer handle, and so a connection, of its own,
// which waits in the service for the next change.
#include <mutex>
#include <vector>

#include "client.h"
#include "t65/handles.h"

using namespace t65::spooler;
using namespace t65::spooler::client;

namespace {

class PrinterChange : public t65::KernelObject {
 public:
  PrinterChange(HANDLE printer, DWORD filter) : printer_(printer), filter_(filter) {}
  ~PrinterChange() override { ClosePrinter(printer_); }

  // Learns where the printer's changes stand, so that only later ones count.
  DWORD Start() {
    std::lock_guard guard(lock_);
    return Ask(0);
  }

  DWORD Wait(DWORD milliseconds) override {
    std::lock_guard guard(lock_);
    const DWORD start = GetTickCount();
    for (;;) {
      if (pending_ & filter_) return WAIT_OBJECT_0;
      const DWORD waited = GetTickCount() - start;
      if (milliseconds != INFINITE && waited >= milliseconds) return WAIT_TIMEOUT;
      if (DWORD error = Ask(milliseconds == INFINITE ? wire::kMaxChangeWaitMs : milliseconds - waited);
          error != ERROR_SUCCESS) {
        SetLastError(error);
        return WAIT_FAILED;
      }
    }
  }

  // What changed since the last call; the handle waits anew.
  DWORD Next() {
    std::lock_guard guard(lock_);
    if (!(pending_ & filter_) && Ask(0) != ERROR_SUCCESS) return 0;
    DWORD changed = pending_ & filter_;
    pending_ = 0;
    return changed;
  }

 private:
  // One wait in the service, of at most `ms` milliseconds, for a change after
  // the last one seen.
  DWORD Ask(DWORD ms) {
    std::vector<BYTE> body;
    wire::Reader in;
    DWORD error = CallOnHandle(
        printer_, wire::Request::WaitForPrinterChange,
        [&](wire::Writer& w) { w.U32(static_cast<uint32_t>(seen_)).U32(static_cast<uint32_t>(seen_ >> 32)).U32(ms); },
        body, in);
    if (error != ERROR_SUCCESS) return error;
    uint64_t count = in.U32();
    count |= uint64_t{in.U32()} << 32;
    DWORD kinds = in.U32();
    if (!in.Done()) return ERROR_INVALID_DATA;
    if (started_) pending_ |= kinds;
    started_ = true;
    seen_ = count;
    return ERROR_SUCCESS;
  }

  std::mutex lock_;
  HANDLE printer_;
  DWORD filter_;
  bool started_ = false;
  uint64_t seen_ = 0;
  DWORD pending_ = 0;  // changes not yet taken by Next
};

}  // namespace

HANDLE FindFirstPrinterChangeNotification(HANDLE hPrinter, DWORD fdwFilter, DWORD fdwOptions,
                                          LPVOID pPrinterNotifyOptions) {
  return Guarded<HANDLE>(INVALID_HANDLE_VALUE, [&]() -> HANDLE {
    if (!(fdwFilter & PRINTER_CHANGE_JOB) || (fdwFilter & ~PRINTER_CHANGE_JOB) || fdwOptions || pPrinterNotifyOptions)
      return Result(ERROR_INVALID_PARAMETER), INVALID_HANDLE_VALUE;
    if (!FindHandle(hPrinter)) return Result(ERROR_INVALID_HANDLE), INVALID_HANDLE_VALUE;
    // The printer again, on a connection that may wait without holding up
    // the caller's handle.
    DWORD needed = 0;
    GetPrinterW(hPrinter, 2, nullptr, 0, &needed);
    if (GetLastError() != ERROR_INSUFFICIENT_BUFFER) return INVALID_HANDLE_VALUE;
    std::vector<BYTE> info(needed);
    if (!GetPrinterW(hPrinter, 2, info.data(), needed, &needed)) return INVALID_HANDLE_VALUE;
    HANDLE own = nullptr;
    if (!OpenPrinterW(reinterpret_cast<PRINTER_INFO_2W*>(info.data())->pPrinterName, &own, nullptr))
      return INVALID_HANDLE_VALUE;
    auto change = std::make_shared<PrinterChange>(own, fdwFilter);
    if (DWORD error = change->Start(); error != ERROR_SUCCESS) return Result(error), INVALID_HANDLE_VALUE;
    Result(ERROR_SUCCESS);
    return t65::InsertHandle(std::move(change));
  });
}

BOOL FindNextPrinterChangeNotification(HANDLE hChange, PDWORD pdwChange, LPVOID, LPVOID* ppPrinterNotifyInfo) {
  return Guarded<BOOL>(FALSE, [&] {
    if (ppPrinterNotifyInfo) *ppPrinterNotifyInfo = nullptr;
    auto change = t65::LookupHandleAs<PrinterChange>(hChange);
    if (!change) return Result(ERROR_INVALID_HANDLE);
    if (pdwChange) *pdwChange = change->Next();
    return Result(ERROR_SUCCESS);
  });
}

BOOL FindClosePrinterChangeNotification(HANDLE hChange) {
  return Guarded<BOOL>(FALSE, [&] {
    if (!t65::LookupHandleAs<PrinterChange>(hChange)) return Result(ERROR_INVALID_HANDLE);
    return CloseHandle(hChange);
  });
}
