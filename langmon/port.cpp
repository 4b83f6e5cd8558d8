// The port entry points of the monitor table and the port list.
#include <new>
#include <string>

#include "port.h"
#include "monitor.h"
#include "win/winspool.h"

// Job control may be missing from an older spooler client; a job then cannot
// be reported as sent.
BOOL SetJobW(HANDLE hPrinter, DWORD JobId, DWORD Level, LPBYTE pJob, DWORD Command) __attribute__((weak));

// Guards g_pPortList and, per the rule in port.h, every record's flags; the code here also reads
// and changes users and pJob only while holding it.
CRITICAL_SECTION g_PortListLock;
PortRecord* g_pPortList;

namespace {

// Milliseconds a document waits for the port to become free.
constexpr DWORD kChannelWait = 100;
// A job document waits up to 5000 ms for the free event, fifty times the channel wait. After
// either timeout StartDocOnPort fails with ERROR_OPEN_FAILED.
constexpr DWORD kJobWait = 5000;
// How long the end of a job waits for a query that shares its port.
constexpr DWORD kQueryOnJobWait = 30000;
// EndDocOnPort rechecks PORT_QUERY_ON_JOB every 50 ms, so the 30000 ms limit comes to about 600
// polls at most.
constexpr DWORD kQueryOnJobPoll = 50;

// A scoped holder of g_PortListLock. Copying is deleted so that each object enters and leaves the
// lock exactly once.
class CPortListLock {
 public:
  CPortListLock() { EnterCriticalSection(&g_PortListLock); }
  ~CPortListLock() { LeaveCriticalSection(&g_PortListLock); }
  CPortListLock(const CPortListLock&) = delete;
  CPortListLock& operator=(const CPortListLock&) = delete;
};

// A linear search by address, and the caller must hold the list lock. ClosePort uses it to reject
// a record that still passes ValidPort but was already unlinked by an earlier close.
bool Listed(PortRecord* port) {
  for (PortRecord* p = g_pPortList; p; p = p->pNext)
    if (p == port) return true;
  return false;
}

// Walks the links by pointer-to-link, so the head needs no special case. It returns false when the
// record is not listed, which makes a second unlink harmless. The caller holds the list lock.
bool Unlink(PortRecord* port) {
  for (PortRecord** link = &g_pPortList; *link; link = &(*link)->pNext) {
    if (*link == port) {
      *link = port->pNext;
      port->pNext = nullptr;
      return true;
    }
  }
  return false;
}

// Zeroes both signatures before GlobalFree, so this block no longer passes the checks in
// ValidPort. It never closes the lower port; callers that opened one close it first.
void FreePort(PortRecord* port) {
  if (port->hFreeEvent) CloseHandle(port->hFreeEvent);
  delete port->pMonitor;
  port->signature = port->signature2 = 0;
  GlobalFree(port);
}

// Clears PORT_BUSY; the free event lets one waiting document in.
void SetFree(PortRecord* port) {
  // Like every flag change, this runs with the list lock held.
  port->flags &= ~PORT_BUSY;
  if (port->hFreeEvent) SetEvent(port->hFreeEvent);
}

// A null string counts as empty, so a missing document field is stored as an empty string.
size_t Length(LPCWSTR s) { return s ? static_cast<size_t>(lstrlenW(s)) : 0; }

// Writes s and its terminator at into and moves into past them. Example: "ab" writes three WCHARs
// and advances into by 3. The caller must size the buffer for every string plus one terminator
// each.
LPWSTR CopyString(LPWSTR& into, LPCWSTR s) {
  LPWSTR start = into;
  size_t n = Length(s);
  for (size_t i = 0; i < n; ++i) *into++ = s[i];
  *into++ = 0;
  return start;
}

// The record and its four strings sit in one zeroed GPTR block, so FreeJob releases them with one
// GlobalFree, and hPrinter starts null.
PortJobRecord* NewJob(LPCWSTR printerName, DWORD jobId, DWORD level, LPBYTE docInfo) {
  LPCWSTR docName = nullptr, outputFile = nullptr, datatype = nullptr;
  // With any other level or a null docInfo, the three document strings stay empty.
  if (docInfo && (level == 1 || level == 2)) {
    auto* info = reinterpret_cast<DOC_INFO_1W*>(docInfo);  // level 2 begins the same way
    docName = info->pDocName;
    outputFile = info->pOutputFile;
    datatype = info->pDatatype;
  }
  // The +4 is one terminator per string. Example: printer "P1" (2), document "Card" (4), no output
  // file and datatype "RAW" (3) give 13 WCHARs.
  size_t chars = Length(printerName) + Length(docName) + Length(outputFile) + Length(datatype) + 4;
  auto* job = static_cast<PortJobRecord*>(GlobalAlloc(GPTR, sizeof(PortJobRecord) + chars * sizeof(WCHAR)));
  if (!job) return nullptr;
  job->signature = job->signature2 = JOB_SIGNATURE;
  job->JobId = jobId;
  // The strings start right after the struct, where port.h places them.
  LPWSTR text = reinterpret_cast<LPWSTR>(job + 1);
  job->pPrinterName = CopyString(text, printerName);
  job->pDocName = CopyString(text, docName);
  job->pOutputFile = CopyString(text, outputFile);
  job->pDatatype = CopyString(text, datatype);
  return job;
}

// Closes the printer handle only if one was opened. StartDocOnPort nulls it after a failed open,
// so nothing is closed that never opened.
void FreeJob(PortJobRecord* job) {
  if (job->hPrinter) ClosePrinter(job->hPrinter);
  job->signature = job->signature2 = 0;
  GlobalFree(job);
}

}  // namespace

// Must run before any entry point, since every path below takes g_PortListLock.
void InitializePortList() {
  InitializeCriticalSection(&g_PortListLock);
  g_pPortList = nullptr;
}

// Both signatures must match. The handle is read as a record without any check beyond null, so it
// must point at readable memory.
PortRecord* ValidPort(HANDLE hPort) {
  auto* port = static_cast<PortRecord*>(hPort);
  if (port && port->signature == PORT_SIGNATURE && port->signature2 == PORT_SIGNATURE) return port;
  SetLastError(ERROR_INVALID_PARAMETER);
  return nullptr;
}

// Unlike ValidPort, it sets no error. A channel document leaves pJob null, so EndDocOnPort skips
// all job work for it.
bool ValidJob(const PortJobRecord* job) {
  return job && job->signature == JOB_SIGNATURE && job->signature2 == JOB_SIGNATURE;
}

// An invalid handle leaves m_pPort null with ERROR_INVALID_PARAMETER already set. Counting users
// lets ClosePort see that an entry point is still inside.
CPortUse::CPortUse(HANDLE hPort) : m_pPort(ValidPort(hPort)) {
  if (!m_pPort) return;
  CPortListLock lock;
  ++m_pPort->users;
}

// Saves the last error and restores it after the lock calls and any release, so the entry point's
// own error survives.
CPortUse::~CPortUse() {
  if (!m_pPort) return;
  DWORD error = GetLastError();
  bool release = false;
  {
    CPortListLock lock;
    // Releases only when this is the last user, ClosePort has already marked the port closed, and
    // no document is open. A port closed during a document is freed by the CPortUse of the
    // EndDocPort that clears PORT_BUSY.
    release = --m_pPort->users == 0 && (m_pPort->flags & PORT_CLOSED) && !(m_pPort->flags & PORT_BUSY);
  }
  if (release) {
    m_pPort->lower.pfnClosePort(m_pPort->hLowerPort);
    FreePort(m_pPort);
  }
  SetLastError(error);
}

// Checks the arguments, then opens the lower port and links the record under the lock, then
// creates the monitor outside it. Each failure undoes the earlier steps.
BOOL WINAPI OpenPortEx(HANDLE hMonitor, HANDLE hMonitorPort, LPWSTR pszPortName, LPWSTR pszPrinterName, PHANDLE pHandle,
                       LPMONITOR2 pMonitor) {
  try {
    if (pHandle) *pHandle = nullptr;
    // Every lower entry point this file calls unconditionally must be present.
    // GetPrinterDataFromPort and SendRecvBidiDataFromPort are optional and are checked where they
    // are used.
    if (!pszPortName || !*pszPortName || !pszPrinterName || !*pszPrinterName || !pHandle || !pMonitor ||
        !pMonitor->pfnOpenPort || !pMonitor->pfnClosePort || !pMonitor->pfnStartDocPort || !pMonitor->pfnEndDocPort ||
        !pMonitor->pfnReadPort || !pMonitor->pfnWritePort) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return FALSE;
    }
    PortRecord* port;
    {
      CPortListLock lock;
      // Names compare case-insensitively, so after "USB001" is open, opening "usb001" fails with
      // ERROR_BUSY.
      for (PortRecord* p = g_pPortList; p; p = p->pNext) {
        if (lstrcmpiW(p->pPortName, pszPortName) == 0) {
          SetLastError(ERROR_BUSY);
          return FALSE;
        }
      }
      const size_t chars = Length(pszPortName) + 1;
      // GPTR zeroes the block, so flags, users, pJob, pMonitor and pNext all start at zero.
      port = static_cast<PortRecord*>(GlobalAlloc(GPTR, sizeof(PortRecord) + chars * sizeof(WCHAR)));
      if (!port) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return FALSE;
      }
      port->signature = port->signature2 = PORT_SIGNATURE;
      LPWSTR text = reinterpret_cast<LPWSTR>(port + 1);
      port->pPortName = CopyString(text, pszPortName);
      port->lower = *pMonitor;
      port->hMonitor = hMonitor;
      // OR-ing 0x20 lowercases ASCII letters, and chars - 1 > 2 requires at least three
      // characters. Example: "USB001" sets PORT_USB, while "LPT1" does not.
      if (chars - 1 > 2 && (pszPortName[0] | 0x20) == u'u' && (pszPortName[1] | 0x20) == u's' &&
          (pszPortName[2] | 0x20) == u'b')
        port->flags |= PORT_USB;
      // Without the event the port still works, only without the waits.
      port->hFreeEvent = CreateEventW(nullptr, FALSE, TRUE, nullptr);
      // The lower open happens under the list lock, so no second open of the same name can pass
      // the name check before this record is linked.
      if (!port->lower.pfnOpenPort(hMonitorPort, pszPortName, &port->hLowerPort)) {
        DWORD error = GetLastError();
        // No pfnClosePort here, since the lower port never opened.
        FreePort(port);
        SetLastError(error);
        return FALSE;
      }
      port->pNext = g_pPortList;
      g_pPortList = port;
    }
    auto* monitor = new (std::nothrow) CMonitor;
    // A monitor that reports itself not valid is handled like a failed allocation: the record is
    // unlinked, the lower port closed and the record freed.
    if (!monitor || !monitor->Valid()) {
      delete monitor;
      {
        CPortListLock lock;
        Unlink(port);
      }
      port->lower.pfnClosePort(port->hLowerPort);
      FreePort(port);
      SetLastError(ERROR_NOT_ENOUGH_MEMORY);
      return FALSE;
    }
    port->pMonitor = monitor;
    *pHandle = port;
    return TRUE;
  } catch (...) {
    // Any exception thrown inside is reported as ERROR_NOT_ENOUGH_MEMORY, as in the entry points
    // below.
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return FALSE;
  }
}

// Unlinks at once, so the name can be opened again. While a document is open or an entry point is
// inside, closing the lower port and freeing the record are left to the last CPortUse.
BOOL WINAPI ClosePort(HANDLE hPort) {
  PortRecord* port = ValidPort(hPort);
  if (!port) return FALSE;
  {
    CPortListLock lock;
    // A record already unlinked by an earlier close fails here, so a second close frees nothing.
    if (!Listed(port)) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return FALSE;
    }
    if ((port->flags & PORT_BUSY) || port->users) {
      // The open document still needs the lower port and the port object;
      // the last caller to leave the port closes and frees them.
      Unlink(port);
      port->flags |= PORT_CLOSED;
      return TRUE;
    }
    // If the lower close fails, the record stays listed and open.
    if (!port->lower.pfnClosePort(port->hLowerPort)) return FALSE;
    Unlink(port);
  }
  FreePort(port);
  return TRUE;
}

// Waits on the free event outside the lock, then claims PORT_BUSY under it. A job document also
// opens the printer and starts the monitor's job; a channel document does neither.
BOOL StartDocOnPort(PortRecord* port, LPWSTR pPrinterName, DWORD JobId, DWORD Level, LPBYTE pDocInfo) {
  // Only a level-2 DOC_INFO whose dwMode is DI_CHANNEL counts as a channel. It gets the short wait
  // and no job record.
  const bool channel = Level == 2 && pDocInfo && reinterpret_cast<DOC_INFO_2W*>(pDocInfo)->dwMode == DI_CHANNEL;
  DWORD wait =
      port->hFreeEvent ? WaitForSingleObject(port->hFreeEvent, channel ? kChannelWait : kJobWait) : WAIT_OBJECT_0;
  PortJobRecord* job = nullptr;
  {
    CPortListLock lock;
    // Checked even after a signalled wait: without an event there is no wait at all, so this flag
    // is the only guard. A port that is busy reports ERROR_BUSY even when the wait timed out.
    if (port->flags & PORT_BUSY) {
      SetLastError(ERROR_BUSY);
      return FALSE;
    }
    if (wait != WAIT_OBJECT_0) {
      SetLastError(ERROR_OPEN_FAILED);
      return FALSE;
    }
    // Set before the slower steps, so every failure below must call SetFree to clear it and wake
    // the next waiter.
    port->flags |= PORT_BUSY;
    if (!channel) {
      job = NewJob(pPrinterName, JobId, Level, pDocInfo);
      if (!job) {
        SetFree(port);
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return FALSE;
      }
      PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ACCESS_ADMINISTER};
      // Tries administrator access first and falls back to default access. The document fails,
      // with the open's error, only when both attempts fail.
      if (!OpenPrinterW(job->pPrinterName, &job->hPrinter, &defaults) &&
          !OpenPrinterW(job->pPrinterName, &job->hPrinter, nullptr)) {
        DWORD error = GetLastError();
        // Nulled so that FreeJob does not close a handle that never opened.
        job->hPrinter = nullptr;
        FreeJob(job);
        SetFree(port);
        SetLastError(error);
        return FALSE;
      }
    }
    if (!port->lower.pfnStartDocPort(port->hLowerPort, pPrinterName, JobId, Level, pDocInfo)) {
      DWORD error = GetLastError();
      if (job) FreeJob(job);
      SetFree(port);
      SetLastError(error);
      return FALSE;
    }
    // pJob is published only after the lower document has started, so EndDocOnPort never finds a
    // job for a document that did not open.
    port->pJob = job;
  }
  // BeginJob runs without the lock. On failure, teardown runs in reverse order: job record, then
  // lower document, then busy flag.
  if (job && !port->pMonitor->BeginJob(port)) {
    DWORD error = GetLastError();
    CPortListLock lock;
    port->pJob = nullptr;
    FreeJob(job);
    port->lower.pfnEndDocPort(port->hLowerPort);
    SetFree(port);
    SetLastError(error);
    return FALSE;
  }
  return TRUE;
}

BOOL WINAPI StartDocPort(HANDLE hPort, LPWSTR pPrinterName, DWORD JobId, DWORD Level, LPBYTE pDocInfo) {
  try {
    CPortUse use(hPort);
    return use.Port() ? StartDocOnPort(use.Port(), pPrinterName, JobId, Level, pDocInfo) : FALSE;
  } catch (...) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return FALSE;
  }
}

// Runs in a fixed order: finish the monitor's job, report it to the spooler, wait for a sharing
// query, end the lower document, then free the port.
BOOL EndDocOnPort(PortRecord* port) {
  // May last as long as the printer keeps printing: no lock held.
  if (ValidJob(port->pJob)) port->pMonitor->FinishJob(port);
  CPortListLock lock;
  if (PortJobRecord* job = port->pJob; ValidJob(job)) {
    // The job controls go out only while the port is busy, a printer handle exists, and the weak
    // SetJobW resolved to an address.
    if ((port->flags & PORT_BUSY) && job->hPrinter && SetJobW) {
      SetJobW(job->hPrinter, job->JobId, 0, nullptr, JOB_CONTROL_SENT_TO_PRINTER);
      // Only a printer that reported the job's cards done has printed it.
      if (port->pMonitor->JobConfirmed()) SetJobW(job->hPrinter, job->JobId, 0, nullptr, JOB_CONTROL_LAST_PAGE_EJECTED);
    }
    port->pJob = nullptr;
    FreeJob(job);
  }
  // A query sharing the job's port still needs the lower document, so ending it waits up to
  // kQueryOnJobWait. After that the document ends regardless.
  if (port->flags & PORT_QUERY_ON_JOB) {
    // The lock is dropped while polling so the sharing query can take it to clear its flag. It is
    // entered again before the lower end, which keeps the scope's CPortListLock balanced.
    LeaveCriticalSection(&g_PortListLock);
    const DWORD start = GetTickCount();
    for (;;) {
      EnterCriticalSection(&g_PortListLock);
      bool sharing = port->flags & PORT_QUERY_ON_JOB;
      LeaveCriticalSection(&g_PortListLock);
      // Unsigned subtraction keeps the elapsed time correct across the wrap of GetTickCount.
      if (!sharing || GetTickCount() - start >= kQueryOnJobWait) break;
      Sleep(kQueryOnJobPoll);
    }
    EnterCriticalSection(&g_PortListLock);
  }
  BOOL ok = port->lower.pfnEndDocPort(port->hLowerPort);
  // Saved before SetFree, whose SetEvent could overwrite the last error.
  DWORD error = GetLastError();
  // The document is over even when the lower port complains; a port left
  // busy would refuse every later document.
  SetFree(port);
  if (!ok) SetLastError(error);
  return ok;
}

BOOL WINAPI EndDocPort(HANDLE hPort) {
  try {
    CPortUse use(hPort);
    return use.Port() ? EndDocOnPort(use.Port()) : FALSE;
  } catch (...) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return FALSE;
  }
}

// The spooler's bytes go to the monitor's job handling, not straight to the lower port, and
// pcbWritten is required.
BOOL WINAPI WritePort(HANDLE hPort, LPBYTE pBuffer, DWORD cbBuf, LPDWORD pcbWritten) {
  try {
    CPortUse use(hPort);
    if (!use.Port()) return FALSE;
    if (!pcbWritten) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return FALSE;
    }
    return use.Port()->pMonitor->WriteJobData(use.Port(), pBuffer, cbBuf, pcbWritten);
  } catch (...) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return FALSE;
  }
}

// Reads go straight to the lower port without passing through the monitor.
BOOL WINAPI ReadPort(HANDLE hPort, LPBYTE pBuffer, DWORD cbBuffer, LPDWORD pcbRead) {
  CPortUse use(hPort);
  if (!use.Port()) return FALSE;
  return use.Port()->lower.pfnReadPort(use.Port()->hLowerPort, pBuffer, cbBuffer, pcbRead);
}

// Named queries (ControlID 0 with a value name) go to the monitor. Everything else, such as IOCTL
// codes, passes to the lower port.
BOOL WINAPI GetPrinterDataFromPort(HANDLE hPort, DWORD ControlID, LPWSTR pValueName, LPWSTR lpInBuffer,
                                   DWORD cbInBuffer, LPWSTR lpOutBuffer, DWORD cbOutBuffer, LPDWORD lpcbReturned) {
  try {
    CPortUse use(hPort);
    PortRecord* port = use.Port();
    if (!port) return FALSE;
    // Named queries also need this lower entry point, so a lower monitor without it supports no
    // queries here.
    if (!port->lower.pfnGetPrinterDataFromPort) {
      SetLastError(ERROR_NOT_SUPPORTED);
      return FALSE;
    }
    if (ControlID == 0 && pValueName) {
      // A null output buffer is accepted only with size 0, the form that asks only for the needed
      // size in lpcbReturned.
      if (!lpcbReturned || (!lpOutBuffer && cbOutBuffer)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
      }
      return port->pMonitor->QueryValue(port, pValueName, reinterpret_cast<LPBYTE>(lpOutBuffer), cbOutBuffer,
                                        lpcbReturned);
    }
    return port->lower.pfnGetPrinterDataFromPort(port->hLowerPort, ControlID, pValueName, lpInBuffer, cbInBuffer,
                                                 lpOutBuffer, cbOutBuffer, lpcbReturned);
  } catch (...) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return FALSE;
  }
}

// Nothing to release here: ports are freed by ClosePort or by their last CPortUse.
VOID WINAPI Shutdown(HANDLE) {}

DWORD WINAPI SendRecvBidiDataFromPort(HANDLE hPort, DWORD dwAccessBit, LPCWSTR pAction,
                                      PBIDI_REQUEST_CONTAINER pReqData, PBIDI_RESPONSE_CONTAINER* ppResData) {
  try {
    CPortUse use(hPort);
    PortRecord* port = use.Port();
    // Reports failure as a returned code rather than through the last error, since this entry
    // point returns a DWORD status.
    if (!port) return ERROR_INVALID_PARAMETER;
    if (port->lower.pfnSendRecvBidiDataFromPort &&
        port->lower.pfnSendRecvBidiDataFromPort(port->hLowerPort, dwAccessBit, pAction, pReqData, ppResData) ==
            ERROR_SUCCESS)
      return ERROR_SUCCESS;
    // Reached when the lower monitor has no bidi entry point or returns anything but
    // ERROR_SUCCESS.
    return port->pMonitor->BidiRequest(port, pAction, pReqData, ppResData);
  } catch (...) {
    return ERROR_NOT_ENOUGH_MEMORY;
  }
}
