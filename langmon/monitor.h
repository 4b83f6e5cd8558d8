// The language monitor's object for one port: its record cache, the job in
// progress and the two mutexes that order access to the printer.
#pragma once
#include <string>

#include "bidi.h"
#include "print_monitor.h"
#include "win/winsplp.h"

struct PortRecord;
class CData;
class CDataPrintJob;

// Milliseconds to wait for the query and the transaction mutex.
#define QUERY_MUTEX_TIMEOUT 5000
#define TRANSACTION_MUTEX_TIMEOUT 30000

class CMonitor {
 public:
  CMonitor();
  CMonitor(const CMonitor&) = delete;
  CMonitor& operator=(const CMonitor&) = delete;

  virtual ~CMonitor();
  virtual BOOL FinishJob(PortRecord* port);
  virtual BOOL QueryValue(PortRecord* port, LPCWSTR valueName, LPBYTE out, DWORD outSize, LPDWORD returned);
  virtual BOOL BeginJob(PortRecord* port);
  virtual DWORD BidiRequest(PortRecord* port, LPCWSTR action, PBIDI_REQUEST_CONTAINER requests,
                            PBIDI_RESPONSE_CONTAINER* response);
  virtual BOOL WriteJobData(PortRecord* port, LPBYTE bytes, DWORD count, LPDWORD written);
  virtual BOOL SendCancel(PortRecord* port);
  // The status record after a poll, or null when the poll failed.
  virtual CData* PollStatus(PortRecord* port, bool* ready);

  // Whether the constructor got everything it needs.
  bool Valid() const { return m_pCache && m_hTransaction && m_hQuery; }
  CPrintMonitorCard* Cache() const { return m_pCache; }
  HANDLE TransactionMutex() const { return m_hTransaction; }
  HANDLE QueryMutex() const { return m_hQuery; }

 private:
  CPrintMonitorCard* m_pCache;
  CDataPrintJob* m_pJob = nullptr;  // the job record while a unit is on its way
  CBidiRespContainer m_Bidi;
  HANDLE m_hTransaction;
  HANDLE m_hQuery;
};
