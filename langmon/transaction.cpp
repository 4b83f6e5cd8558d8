// How queries and job data reach the printer: the channel document, the query
// lock, and the transaction that exchanges a record chain.
#include "data.h"
#include "monitor.h"
#include "port.h"
#include "win/winspool.h"

namespace {

constexpr DWORD kChannelCloseDelay = 100;
constexpr DWORD kRetryLimit = 5000;

// Port flags change under the global port list lock so concurrent changes from other threads keep
// each other's bits.
void ChangeFlags(PortRecord* port, DWORD set, DWORD clear) {
  EnterCriticalSection(&g_PortListLock);
  port->flags = (port->flags & ~clear) | set;
  LeaveCriticalSection(&g_PortListLock);
}

// An abandoned mutex still passes to the waiter, so it counts as obtained.
bool Obtained(DWORD wait) { return wait == WAIT_OBJECT_0 || wait == WAIT_ABANDONED; }

}  // namespace

BOOL OpenChannel(PortRecord* port) {
  // PORT_QUERY_ON_JOB is set before the channel is tried; it is cleared when this port's own
  // channel opens or the open fails, and stays only while a job holds the port.
  ChangeFlags(port, PORT_QUERY_ON_JOB, 0);
  DOC_INFO_2W channel{};
  channel.dwMode = DI_CHANNEL;
  if (StartDocOnPort(port, nullptr, 0, 2, reinterpret_cast<LPBYTE>(&channel))) {
    ChangeFlags(port, PORT_OWN_CHANNEL, PORT_QUERY_ON_JOB);
    return TRUE;
  }
  DWORD error = GetLastError();
  // A job holds the port: the query shares it.
  if (error == ERROR_BUSY) return TRUE;
  ChangeFlags(port, 0, PORT_QUERY_ON_JOB);
  SetLastError(error);
  return FALSE;
}

void CloseChannel(PortRecord* port) {
  EnterCriticalSection(&g_PortListLock);
  // The flags are read and cleared in one locked step, so a second close finds nothing left to do.
  const DWORD flags = port->flags;
  port->flags &= ~(PORT_QUERY_ON_JOB | PORT_OWN_CHANNEL);
  LeaveCriticalSection(&g_PortListLock);
  // A query that ran on a job's port waits kChannelCloseDelay ms before returning.
  if (flags & PORT_QUERY_ON_JOB) Sleep(kChannelCloseDelay);
  if (flags & PORT_OWN_CHANNEL) EndDocOnPort(port);
}

BOOL LockQuery(PortRecord* port) {
  if (!Obtained(WaitForSingleObject(port->pMonitor->QueryMutex(), QUERY_MUTEX_TIMEOUT))) {
    SetLastError(ERROR_BUSY);
    return FALSE;
  }
  // The query mutex is held from here until UnlockQuery; a failed channel open releases it at
  // once.
  if (!OpenChannel(port)) {
    UnlockQuery(port);
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  return TRUE;
}

void UnlockQuery(PortRecord* port) {
  // The last error survives the close and release, so the caller still sees the query's own error.
  DWORD error = GetLastError();
  CloseChannel(port);
  ReleaseMutex(port->pMonitor->QueryMutex());
  SetLastError(error);
}

BOOL Transact(PortRecord* port, CData* record, bool force) {
  HANDLE mutex = port->pMonitor->TransactionMutex();
  if (!Obtained(WaitForSingleObject(mutex, TRANSACTION_MUTEX_TIMEOUT))) {
    SetLastError(ERROR_DEVICE_NOT_AVAILABLE);
    return FALSE;
  }
  CPrintMonitorCard* cache = port->pMonitor->Cache();
  CPrinterData* transport = cache->Transport();
  BOOL ok = TRUE;
  // Without force, a job between quiet points fails the call with ERROR_BUSY, which TransactRetry
  // waits out.
  if (!force && !cache->AtQuietPoint()) {
    SetLastError(ERROR_BUSY);
    ok = FALSE;
  } else if (!transport) {
    SetLastError(ERROR_NOT_SUPPORTED);
    ok = FALSE;
  } else {
    // Records in the chain are exchanged in order; the first failure stops the walk.
    for (CData* r = record; r; r = r->Chained()) {
      if (transport->Exchange(port, r)) continue;
      if (GetLastError() == ERROR_NOT_SUPPORTED) {
        // A port that cannot answer ends the exchange quietly; what the
        // records hold from an earlier exchange is no answer to this one.
        for (CData* rest = r; rest; rest = rest->Chained()) rest->ClearText();
      } else {
        SetLastError(ERROR_INVALID_PARAMETER);
        ok = FALSE;
      }
      break;
    }
  }
  // The error is kept across ReleaseMutex so the caller sees the exchange's error.
  DWORD error = GetLastError();
  ReleaseMutex(mutex);
  SetLastError(error);
  return ok;
}

BOOL TransactRetry(PortRecord* port, CData* record) {
  DWORD start = 0;
  // Only ERROR_BUSY is retried, for up to kRetryLimit ms counted from the first failure, with a 1
  // ms pause between tries.
  for (bool first = true;; first = false) {
    if (Transact(port, record, false)) return TRUE;
    if (GetLastError() != ERROR_BUSY) return FALSE;
    if (first)
      start = GetTickCount();
    else if (GetTickCount() - start >= kRetryLimit)
      return FALSE;
    Sleep(1);
  }
}

BOOL PortWrite(PortRecord* port, const BYTE* bytes, DWORD count, LPDWORD written) {
  return port->lower.pfnWritePort(port->hLowerPort, const_cast<LPBYTE>(bytes), count, written);
}

BOOL PortRead(PortRecord* port, LPBYTE buffer, DWORD size, LPDWORD read) {
  return port->lower.pfnReadPort(port->hLowerPort, buffer, size, read);
}

BOOL PortDeviceId(PortRecord* port, LPBYTE buffer, DWORD size, LPDWORD returned) {
  if (!port->lower.pfnGetPrinterDataFromPort) {
    SetLastError(ERROR_NOT_SUPPORTED);
    return FALSE;
  }
  // The buffer goes in cast to the wide-string pointer the call takes; CPrinterData reads what
  // comes back as narrow text.
  return port->lower.pfnGetPrinterDataFromPort(port->hLowerPort, IOCTL_PAR_QUERY_DEVICE_ID, nullptr, nullptr, 0,
                                               reinterpret_cast<LPWSTR>(buffer), size, returned);
}

// Null when the port has no valid job.
HANDLE PrinterHandle(PortRecord* port) { return ValidJob(port->pJob) ? port->pJob->hPrinter : nullptr; }
