// The record cache of a port: value names to query ids, and one record per id
// made on first use and kept for the life of the port.
#pragma once
#include <map>
#include <string>

#include "printer_data.h"
#include "win/kernel.h"

class CData;
class CDataPrintJob;
class CDataStatus;

// Query ids with a value name.
#define QUERY_CANCEL_PRINT 1
#define QUERY_CARD_COUNT 2
#define QUERY_CONFIG_INFO 3
#define QUERY_RIBBON_INFO 8
#define QUERY_PRINTER_ERROR 17
#define QUERY_SERIAL_NUMBER 20
#define QUERY_CURRENT_SETTINGS 21
#define QUERY_DEFAULT_SETTINGS 22
#define QUERY_INITIALIZE_SETTINGS 23
#define QUERY_MOVE_TO 26
#define QUERY_LCD_INFO 28
#define QUERY_BUTTON_PRESS 29
#define QUERY_MAG_DATA 32
#define QUERY_UTILITY_COMMAND 34
#define QUERY_VERSION_INFO 35
// Ids without one: the bidi passthrough records, the poll's status record and
// the job record.
#define QUERY_PASSTHROUGH 9
#define QUERY_PASSTHROUGH_APDU 10
#define QUERY_STATUS 24
#define QUERY_PRINT_JOB 33

class CPrintMonitor {
 public:
  CPrintMonitor();
  CPrintMonitor(const CPrintMonitor&) = delete;
  CPrintMonitor& operator=(const CPrintMonitor&) = delete;

  virtual ~CPrintMonitor();
  virtual void AfterPoll(PortRecord* port);
  // Whether other traffic may go to the printer between the job's bytes.
  virtual bool AtQuietPoint();
  virtual bool CardStartPending();
  virtual CData* GetRecord(DWORD id);
  // The prepared record for a value name ("MoveTo/2"), or null.
  virtual CData* RecordForValueName(LPCWSTR valueName);
  virtual CPrinterData* Transport();
  virtual CDataStatus* StatusRecord();
  // Hands job bytes to the job record; null when there is none.
  virtual CData* FeedJobData(const BYTE* bytes, DWORD count);
  virtual bool ResetJob();
  virtual bool SlowPoll();
  // 0 when the name is not known.
  virtual DWORD IdForValueName(LPCWSTR valueName);

  // The job record once a job has made it, or null.
  CDataPrintJob* JobRecord();

 protected:
  CData* FindRecord(DWORD id);

  // The map is reached from query threads and from the job thread.
  CRITICAL_SECTION m_MapLock;
  std::map<DWORD, CData*> m_Records;
};

class CPrintMonitorCard : public CPrintMonitor {
 public:
  bool AtQuietPoint() override;
  CData* GetRecord(DWORD id) override;
  CPrinterData* Transport() override { return &m_Transport; }
  bool SlowPoll() override { return true; }

 protected:
  // A new record of an id, or null when this printer has none.
  virtual CData* CreateRecord(DWORD id);

 private:
  CPrinterData m_Transport;
};
