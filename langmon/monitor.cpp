#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "monitor.h"
#include "data.h"
#include "port.h"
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

BOOL CMonitor::BeginJob(PortRecord*) {
  m_pJob = nullptr;
  return m_pCache->ResetJob();
}

BOOL CMonitor::WriteJobData(PortRecord* port, LPBYTE bytes, DWORD count, LPDWORD written) {
  // Without a job record the bytes go through as they come.
  *written = 0;
  return PortWrite(port, bytes, count, written);
}

BOOL CMonitor::FinishJob(PortRecord*) {
  m_pJob = nullptr;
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
