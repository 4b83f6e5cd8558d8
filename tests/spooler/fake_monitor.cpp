/*
 * Implements a print monitor for the service's tests, exported through InitializePrintMonitor2,
 * which hands back a table of port functions. Each function records what it was called with in one
 * FakeMonitorState, guarded by its lock, and tests read that state through FakeMonitorStateOf.
 * WritePort can be set to accept nothing (zeroWrites) or only part of a buffer (takeAtMost), and
 * it counts when a refused buffer comes back moved or altered. StartDocPort remembers the job and
 * printer that EndDocPort later reports back to the service through SetJobW, and
 * GetPrinterDataFromPort answers a few fixed value names.
 */
#include "fake_monitor.h"

#include <algorithm>
#include <cstring>

#include "win/kernel.h"
#include "win/winsplp.h"
#include "win/winspool.h"

#define EXPORT extern "C" __attribute__((visibility("default")))

namespace {

FakeMonitorState gState;
// Only its address is used, as the port handle.
int gPortTag;  // the port handle handed out
DWORD gJob = 0;
std::u16string gJobPrinter;
// The last buffer that was handed back untaken, to see it presented again.
const BYTE* gPending = nullptr;
// A copy of the refused buffer's bytes, so a changed buffer at the same address is still noticed.
std::vector<BYTE> gPendingBytes;

BOOL WINAPI OpenPortEx(HANDLE, HANDLE, LPWSTR pPortName, LPWSTR pPrinterName, PHANDLE pHandle, LPMONITOR2 lower) {
  std::lock_guard guard(gState.lock);
  // The port is opened only over a lower monitor that can open and write, and only with somewhere
  // to store the handle.
  if (!lower || !lower->pfnOpenPort || !lower->pfnWritePort || !pHandle) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  ++gState.opens;
  gState.portName = pPortName;
  gState.printerName = pPrinterName;
  *pHandle = &gPortTag;
  return TRUE;
}

BOOL WINAPI StartDocPort(HANDLE, LPWSTR pPrinterName, DWORD JobId, DWORD Level, LPBYTE pDocInfo) {
  std::lock_guard guard(gState.lock);
  gState.jobs.push_back(JobId);
  gState.level = Level;
  auto* doc = reinterpret_cast<DOC_INFO_1W*>(pDocInfo);
  // A missing DOC_INFO_1W or a null document name is recorded as an empty string.
  gState.documents.push_back(doc && doc->pDocName ? doc->pDocName : u"");
  gJob = JobId;
  gJobPrinter = pPrinterName ? pPrinterName : u"";
  // A new job never compares its first write against a buffer refused in an earlier job.
  gPending = nullptr;
  return TRUE;
}

BOOL WINAPI WritePort(HANDLE, LPBYTE pBuffer, DWORD cbBuf, LPDWORD pcbWritten) {
  std::lock_guard guard(gState.lock);
  ++gState.writeCalls;
  *pcbWritten = 0;
  // A refused buffer counts as moved if it comes back at a different address, shorter, or with
  // different leading bytes.
  if (gPending && (pBuffer != gPending || cbBuf < gPendingBytes.size() ||
                   !std::equal(gPendingBytes.begin(), gPendingBytes.end(), pBuffer)))
    ++gState.movedBuffers;
  // While zeroWrites lasts, each write reports 0 bytes taken and keeps the buffer for the
  // comparison above.
  if (gState.zeroWrites > 0) {
    --gState.zeroWrites;
    gPending = pBuffer;
    gPendingBytes.assign(pBuffer, pBuffer + cbBuf);
    return TRUE;
  }
  gPending = nullptr;
  // For example, with cbBuf 100 and takeAtMost 30, only the first 30 bytes are appended and
  // reported.
  DWORD take = std::min(cbBuf, gState.takeAtMost);
  gState.taken.insert(gState.taken.end(), pBuffer, pBuffer + take);
  *pcbWritten = take;
  return TRUE;
}

BOOL WINAPI ReadPort(HANDLE, LPBYTE, DWORD, LPDWORD pcbRead) {
  *pcbRead = 0;
  return TRUE;
}

BOOL WINAPI EndDocPort(HANDLE) {
  DWORD job;
  std::u16string printer;
  {
    std::lock_guard guard(gState.lock);
    ++gState.ends;
    job = gJob;
    printer = gJobPrinter;
  }
  // As a language monitor reports a job done: back into the service, from
  // inside this call.
  PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ACCESS_ADMINISTER};
  HANDLE h = nullptr;
  DWORD result = ERROR_INVALID_HANDLE;
  if (OpenPrinterW(printer.data(), &h, &defaults)) {
    // result holds TRUE on success or the SetJobW error; ERROR_INVALID_HANDLE stays if the printer
    // couldn't be opened.
    result = SetJobW(h, job, 0, nullptr, JOB_CONTROL_SENT_TO_PRINTER) ? TRUE : GetLastError();
    ClosePrinter(h);
  }
  std::lock_guard guard(gState.lock);
  gState.sentResult = result;
  return TRUE;
}

BOOL WINAPI ClosePort(HANDLE) {
  std::lock_guard guard(gState.lock);
  ++gState.closes;
  return TRUE;
}

BOOL WINAPI GetPrinterDataFromPort(HANDLE, DWORD ControlID, LPWSTR pValueName, LPWSTR, DWORD, LPWSTR lpOutBuffer,
                                   DWORD cbOutBuffer, LPDWORD lpcbReturned) {
  {
    std::lock_guard guard(gState.lock);
    ++gState.queries;
    // Keeps the smallest buffer any caller offered, so tests can see whether a size query came
    // first.
    gState.smallestQueryBuffer = std::min(gState.smallestQueryBuffer, cbOutBuffer);
  }
  std::u16string name = pValueName ? pValueName : u"";
  std::string answer;
  // Any nonzero ControlID, or an unknown name, leaves the answer empty and fails with
  // ERROR_INVALID_PARAMETER. The fixed answers include their terminating zero byte: 6 bytes for
  // "FAKE1" and 3 for "ok".
  if (ControlID != 0)
    answer.clear();
  else if (name == u"Serial")
    answer = std::string("FAKE1", 6);
  else if (name == u"Huge")
    answer.assign(kHugeAnswer, 'h');
  else if (name.starts_with(u"MoveTo/"))
    answer = std::string("ok", 3);
  if (answer.empty()) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  *lpcbReturned = static_cast<DWORD>(answer.size());
  // Too small a buffer: TRUE with the size it takes and no data.
  if (cbOutBuffer >= answer.size()) std::memcpy(lpOutBuffer, answer.data(), answer.size());
  return TRUE;
}

VOID WINAPI Shutdown(HANDLE) {
  std::lock_guard guard(gState.lock);
  ++gState.shutdowns;
}

// Built once at load. Functions not set stay null from the value-initialisation.
MONITOR2 gTable = [] {
  MONITOR2 t{};
  t.cbSize = sizeof t;
  t.pfnOpenPortEx = OpenPortEx;
  t.pfnStartDocPort = StartDocPort;
  t.pfnWritePort = WritePort;
  t.pfnReadPort = ReadPort;
  t.pfnEndDocPort = EndDocPort;
  t.pfnClosePort = ClosePort;
  t.pfnGetPrinterDataFromPort = GetPrinterDataFromPort;
  t.pfnShutdown = Shutdown;
  return t;
}();

}  // namespace

// The init pointer is handed back as the monitor handle, and each call is counted.
EXPORT LPMONITOR2 WINAPI InitializePrintMonitor2(PMONITORINIT pMonitorInit, PHANDLE phMonitor) {
  std::lock_guard guard(gState.lock);
  ++gState.inits;
  *phMonitor = pMonitorInit;
  return &gTable;
}

EXPORT FakeMonitorState* FakeMonitorStateOf() { return &gState; }
