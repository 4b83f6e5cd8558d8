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

// Printer data in which the monitor keeps how far the job printing has got,
// as ANSI text "job,sent,done,counter,doubtful": the job id, the cards whose
// end went to the printer, the cards the printer has reported done, its card
// counter when it did (-1 when it gave none), and the cards a printer that
// lost its port may not have finished. It is written at card boundaries, so
// that a job started again after the port was lost or the service stopped
// goes on at the first card the printer did not finish.
#define JOB_PROGRESS_VALUE u"JobProgress"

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

  // Whether the printer reported every card of the last job done, none in
  // doubt.
  bool JobConfirmed() const { return m_bConfirmed; }

  // Whether the constructor got everything it needs.
  bool Valid() const { return m_pCache && m_hTransaction && m_hQuery; }
  CPrintMonitorCard* Cache() const { return m_pCache; }
  HANDLE TransactionMutex() const { return m_hTransaction; }
  HANDLE QueryMutex() const { return m_hQuery; }

 private:
  // A job that printed before: cancels what the printer holds of its card
  // and skips the cards it has; a new one is recorded.
  void ResumeJob(PortRecord* port);
  // Records the cards sent and done, and the printer's card counter then,
  // when they changed.
  void NoteProgress(PortRecord* port, DWORD done, int counter);

  CPrintMonitorCard* m_pCache;

  CDataPrintJob* m_pJob = nullptr;  // the job record while a unit is on its way
  bool m_bSkipped = false;          // the last unit went to the printer in an earlier run
  DWORD m_cSent = 0, m_cDone = 0;   // as last recorded
  int m_iCounter = -1;
  DWORD m_cDoubtful = 0;
  bool m_bConfirmed = false;
  CBidiRespContainer m_Bidi;
  HANDLE m_hTransaction;
  HANDLE m_hQuery;
};
