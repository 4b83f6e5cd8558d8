#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "monitor.h"
#include "data.h"
#include "job_queue.h"
#include "port.h"
#include "print_job.h"
#include "status.h"
#include "win/winspool.h"

namespace {

const WCHAR kPassthroughSchema[] = u"\\Printer.Velto.Passthrough";
const WCHAR kPassthroughApduSchema[] = u"\\Printer.Velto.Passthrough:APDU";

// A number as the printer data the status monitor reads: ANSI decimal text
// with its NUL. Failures are of no consequence to the job.
void StoreNumber(HANDLE printer, const char16_t* name, int value) {
  char text[16];
  int length = std::snprintf(text, sizeof text, "%d", value);
  std::u16string valueName(name);
  SetPrinterDataW(printer, valueName.data(), REG_BINARY, reinterpret_cast<LPBYTE>(text),
                  static_cast<DWORD>(length + 1));
}

// The job record changes on the job's thread while queries ask, under the
// transaction mutex, whether the stream is at a quiet point: the record is
// changed under the same mutex.
class CJobRecordLock {
 public:
  explicit CJobRecordLock(HANDLE mutex) : m_hMutex(mutex) {
    DWORD wait = WaitForSingleObject(mutex, TRANSACTION_MUTEX_TIMEOUT);
    m_bHeld = wait == WAIT_OBJECT_0 || wait == WAIT_ABANDONED;
    if (!m_bHeld) SetLastError(ERROR_DEVICE_NOT_AVAILABLE);
  }
  ~CJobRecordLock() {
    if (m_bHeld) ReleaseMutex(m_hMutex);
  }
  CJobRecordLock(const CJobRecordLock&) = delete;
  CJobRecordLock& operator=(const CJobRecordLock&) = delete;
  bool Held() const { return m_bHeld; }

 private:
  HANDLE m_hMutex;
  bool m_bHeld;
};

// Milliseconds between status polls while the printer holds the job or
// finishes it.
DWORD PollPause(CPrintMonitorCard* cache) { return cache->SlowPoll() ? 1000 : 100; }

}  // namespace

CMonitor::CMonitor()
    : m_pCache(new (std::nothrow) CPrintMonitorCard),
      m_hTransaction(CreateMutexW(nullptr, FALSE, nullptr)),
      m_hQuery(CreateMutexW(nullptr, FALSE, nullptr)) {}

CMonitor::~CMonitor() {
  if (m_hTransaction) CloseHandle(m_hTransaction);
  if (m_hQuery) CloseHandle(m_hQuery);
  delete m_pCache;
}

BOOL CMonitor::BeginJob(PortRecord* port) {
  m_pJob = nullptr;
  m_bSkipped = m_bConfirmed = false;
  {
    CJobRecordLock lock(m_hTransaction);
    if (!lock.Held() || !m_pCache->ResetJob()) return FALSE;
  }
  ResumeJob(port);
  return TRUE;
}

void CMonitor::ResumeJob(PortRecord* port) {
  m_cSent = m_cDone = m_cDoubtful = 0;
  m_iCounter = -1;
  HANDLE printer = PrinterHandle(port);
  if (!printer || !m_pCache->JobRecord()) return;
  char text[64] = {};
  DWORD type = 0, needed = 0;
  std::u16string name(JOB_PROGRESS_VALUE);
  unsigned long job = 0, sent = 0, done = 0, doubtful = 0;
  long counter = -1;
  if (GetPrinterDataW(printer, name.data(), &type, reinterpret_cast<LPBYTE>(text), sizeof text - 1, &needed) !=
          ERROR_SUCCESS ||
      std::sscanf(text, "%lu,%lu,%lu,%ld,%lu", &job, &sent, &done, &counter, &doubtful) != 5 ||
      job != port->pJob->JobId || done > sent) {
    // A new job: recorded at once, so that a restart knows the printer may
    // hold a part of its first card.
    m_cSent = ~0u;
    NoteProgress(port, 0, -1);
    return;
  }
  // The printer has the cards up to `done`; of those sent whole since, a
  // printer still at work holds one unfinished, which the cancel ejects and
  // which is printed again. A printer at rest has finished every card it got
  // whole, or it started afresh and lost what it had: they are not sent
  // again, as a card printed twice is worse than one lost, and only its card
  // counter can tell that they came out. A printer that does not answer is
  // taken to be at rest. The cancel also drops a card the printer got in part.
  bool ready = true;
  auto* status = static_cast<CDataStatus*>(PollStatus(port, &ready));
  int now = -1;
  if (!status || !status->GetCount(&now)) now = -1;
  const bool atWork = status && (status->IsBusy() || status->IsPrinting());
  const DWORD resume = atWork ? done : sent;
  const bool counted = counter >= 0 && now >= counter && static_cast<unsigned long>(now - counter) == sent - done;
  if (!atWork && !counted) doubtful += sent - done;
  SendCancel(port);
  {
    CJobRecordLock lock(m_hTransaction);
    if (lock.Held()) m_pCache->JobRecord()->SkipCards(resume);
  }
  m_cDoubtful = doubtful;
  m_cSent = ~0u;  // recorded anew
  NoteProgress(port, resume, now);
}

void CMonitor::NoteProgress(PortRecord* port, DWORD done, int counter) {
  const DWORD sent = std::max(done, m_pCache->JobRecord() ? m_pCache->JobRecord()->CardsSent() : 0);
  HANDLE printer = PrinterHandle(port);
  if ((sent == m_cSent && done == m_cDone && counter == m_iCounter) || !printer) return;
  m_cSent = sent;
  m_cDone = done;
  m_iCounter = counter;
  char text[64];
  int length = std::snprintf(text, sizeof text, "%lu,%lu,%lu,%d,%lu", static_cast<unsigned long>(port->pJob->JobId),
                             static_cast<unsigned long>(sent), static_cast<unsigned long>(done), counter,
                             static_cast<unsigned long>(m_cDoubtful));
  std::u16string name(JOB_PROGRESS_VALUE);
  SetPrinterDataW(printer, name.data(), REG_BINARY, reinterpret_cast<LPBYTE>(text), static_cast<DWORD>(length + 1));
}

// Each spooler buffer goes in three calls: one stages a unit, one sends it,
// one reports the bytes taken. Reporting nothing makes the spooler present the
// same bytes again, which is how the job waits while the printer is in error.
BOOL CMonitor::WriteJobData(PortRecord* port, LPBYTE bytes, DWORD count, LPDWORD written) {
  *written = 0;
  if (!m_pJob) {
    CData* record;
    {
      CJobRecordLock lock(m_hTransaction);
      if (!lock.Held()) return FALSE;
      record = m_pCache->FeedJobData(bytes, count);
    }
    // No job record: the bytes go through as they come.
    if (!record) return PortWrite(port, bytes, count, written);
    m_pJob = static_cast<CDataPrintJob*>(record);
    return TRUE;
  }
  if (m_pJob->Pending()) {
    m_bSkipped = m_pJob->Skipping();
    if (m_bSkipped) {
      CJobRecordLock lock(m_hTransaction);
      if (!lock.Held()) return FALSE;
      m_pJob->SkipUnit();
      return TRUE;
    }
    if (!Transact(port, m_pJob, true)) return FALSE;
    NoteProgress(port, m_cDone, m_iCounter);
    return TRUE;
  }
  if (m_pJob->BytesSent() == 0) {
    // The bytes went to the hold buffer: nothing went to the printer, so
    // there is nothing to wait for. The next call stages the next unit; the
    // held bytes stay with the job record until a unit or the job's end
    // takes them.
    *written = m_pJob->TakeConsumed();
    m_pJob = nullptr;
    return TRUE;
  }
  if (!m_bSkipped && m_pJob->CardDataSeen() && m_pCache->AtQuietPoint()) {
    bool ready = true;
    if (CData* status = PollStatus(port, &ready)) {
      if (!ready) {
        Sleep(PollPause(m_pCache));
        return TRUE;
      }
      // Nothing at work in the printer: every card it got whole is done.
      int counter = -1;
      if (!status->GetCount(&counter)) counter = -1;
      NoteProgress(port, m_pJob->CardsSent(), counter);
    }
  }
  *written = m_pJob->TakeConsumed();
  m_pJob = nullptr;
  return TRUE;
}

BOOL CMonitor::FinishJob(PortRecord* port) {
  m_pJob = nullptr;
  bool delivered = true;
  if (CDataPrintJob* job = m_pCache->JobRecord()) {
    {
      CJobRecordLock lock(m_hTransaction);
      if (lock.Held()) job->Flush();
    }
    // The held bytes were reported taken: they go, for as long as the
    // printer takes any of them.
    while (job->Pending() && !job->Skipping() && Transact(port, job, true) && job->BytesSent()) {
    }
    delivered = !job->Pending() || job->Skipping();
    if (delivered) NoteProgress(port, m_cDone, m_iCounter);
  }
  HANDLE printer = PrinterHandle(port);
  CPrintJob queue(printer);
  // The job is printed once the printer, having had all of it, reports
  // nothing at work.
  for (;;) {
    if (queue.FirstJobDeleting()) {
      SendCancel(port);
      break;
    }
    if (m_pCache->SlowPoll() && queue.MoreThanOneJob()) {
      m_bConfirmed = delivered && m_cDone == m_cSent && m_cDoubtful == 0;
      break;
    }
    bool ready = true;
    auto* status = static_cast<CDataStatus*>(PollStatus(port, &ready));
    if (!status) break;
    if (!status->IsPrinting()) {
      m_bConfirmed = delivered && m_cDoubtful == 0;
      break;
    }
    Sleep(PollPause(m_pCache));
  }
  if (printer) StoreNumber(printer, u"PrinterError", PRINTER_ERROR_NONE);
  // Between jobs nothing holds queries back.
  CJobRecordLock lock(m_hTransaction);
  if (lock.Held()) m_pCache->ResetJob();
  return TRUE;
}

BOOL CMonitor::SendCancel(PortRecord* port) {
  CData* record = m_pCache->GetRecord(QUERY_CANCEL_PRINT);
  if (!record || !m_pCache->Transport()) return FALSE;
  return Transact(port, record, true);
}

CData* CMonitor::PollStatus(PortRecord* port, bool* ready) {
  *ready = true;
  CDataStatus* status = m_pCache->StatusRecord();
  if (!status || !Transact(port, status, false)) return nullptr;
  int printerError = PRINTER_ERROR_NONE, deviceError = 0, printerStatus = -1;
  if (!status->Evaluate(&printerError, &deviceError, &printerStatus)) *ready = false;
  HANDLE printer = PrinterHandle(port);
  if (printer) {
    StoreNumber(printer, u"PrinterStatus", printerStatus);
    StoreNumber(printer, u"PrinterError", printerError);
    StoreNumber(printer, u"DeviceError", deviceError);
    int cards = 0;
    if (status->GetCount(&cards)) StoreNumber(printer, u"CardCount", cards);
  }
  return status;
}

BOOL CMonitor::QueryValue(PortRecord* port, LPCWSTR valueName, LPBYTE out, DWORD outSize, LPDWORD returned) {
  *returned = 0;
  CData* record = m_pCache->RecordForValueName(valueName);
  if (!record) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (!LockQuery(port)) return FALSE;
  BOOL result = FALSE;
  SetLastError(ERROR_SUCCESS);
  if (TransactRetry(port, record)) {
    size_t total = 0;
    for (CData* r = record; r; r = r->Chained()) total += r->TextLength();
    if (total) {
      *returned = static_cast<DWORD>(total + 1);
      result = TRUE;
      if (outSize >= *returned && outSize > 0) {
        char* text = reinterpret_cast<char*>(out);
        text[0] = 0;
        for (CData* r = record; r; r = r->Chained()) {
          std::memcpy(text, r->Text(), r->TextLength());
          text += r->TextLength();
        }
        *text = 0;
      }
    } else if (GetLastError() != ERROR_NOT_SUPPORTED) {
      // Command records answer nothing: say so rather than leave whatever
      // error an earlier call set. A port that cannot read keeps its reason.
      SetLastError(ERROR_FILE_NOT_FOUND);
    }
  }
  DWORD error = GetLastError();
  UnlockQuery(port);
  SetLastError(error);
  return result;
}

DWORD CMonitor::BidiRequest(PortRecord* port, LPCWSTR, PBIDI_REQUEST_CONTAINER requests,
                            PBIDI_RESPONSE_CONTAINER* response) {
  if (!response) return ERROR_INVALID_PARAMETER;
  if (!LockQuery(port)) return ERROR_DEVICE_NOT_AVAILABLE;
  const DWORD count = requests ? requests->Count : 0;
  DWORD error = ERROR_SUCCESS;
  if (!m_Bidi.Allocate(count)) {
    error = ERROR_OUTOFMEMORY;
  } else {
    for (DWORD i = 0; i < count; ++i) {
      LPCWSTR schema = requests->aData[i].pSchema;
      DWORD id = 0;
      if (schema && lstrcmpW(schema, kPassthroughSchema) == 0)
        id = QUERY_PASSTHROUGH;
      else if (schema && lstrcmpW(schema, kPassthroughApduSchema) == 0)
        id = QUERY_PASSTHROUGH_APDU;
      if (!id) {
        error = ERROR_NOT_SUPPORTED;
        break;
      }
      // This printer has no passthrough record: the request cannot be carried.
      if (!error && !m_pCache->GetRecord(id)) error = ERROR_NOT_SUPPORTED;
    }
    if (!error)
      *response = m_Bidi.Take();
    else
      m_Bidi.Release();
  }
  UnlockQuery(port);
  return error;
}
