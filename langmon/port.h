// The per-port record the spooler holds as the port handle, the record of the
// job printing on it, the process-wide port list, and the operations the
// query and job code use to reach the printer.
#pragma once
#include "win/kernel.h"
#include "win/winsplp.h"

class CMonitor;
class CData;

#define PORT_SIGNATURE 0x4C353654u  // "T65L"
#define JOB_SIGNATURE 0x4A353654u   // "T65J"

// Port flags, changed only under the port-list lock.
#define PORT_BUSY 0x00000001          // a document (job or channel) is open on the lower port
#define PORT_USB 0x00000002           // the port name begins with USB
#define PORT_QUERY_ON_JOB 0x00000004  // a query uses the port while a job holds it
#define PORT_OWN_CHANNEL 0x00000008   // a query opened its own channel document
#define PORT_CLOSED 0x00000010        // closed while busy: freed when the document ends

struct PortJobRecord {
  DWORD signature;
  DWORD JobId;
  DWORD reserved;
  LPWSTR pPrinterName;
  LPWSTR pDocName;
  LPWSTR pOutputFile;
  LPWSTR pDatatype;
  HANDLE hPrinter;
  DWORD signature2;
  // the four strings follow
};

struct PortRecord {
  DWORD signature;
  LPWSTR pPortName;
  MONITOR2 lower;
  HANDLE hMonitor;
  HANDLE hLowerPort;
  DWORD flags;
  CMonitor* pMonitor;
  HANDLE hFreeEvent;
  PortJobRecord* pJob;
  PortRecord* pNext;
  LONG users;  // entry points running on the record
  DWORD signature2;
  // the port name follows
};

// Process-wide state, set up by the library entry.
extern CRITICAL_SECTION g_PortListLock;
extern PortRecord* g_pPortList;
void InitializePortList();

// The record behind a handle, or null with ERROR_INVALID_PARAMETER.
PortRecord* ValidPort(HANDLE hPort);

// Holds a record for the length of an entry point, so that a port closed
// meanwhile is released only once its last caller has left.
class CPortUse {
 public:
  explicit CPortUse(HANDLE hPort);
  ~CPortUse();
  CPortUse(const CPortUse&) = delete;
  CPortUse& operator=(const CPortUse&) = delete;
  PortRecord* Port() const { return m_pPort; }

 private:
  PortRecord* m_pPort;
};
bool ValidJob(const PortJobRecord* job);

// The monitor's entry points (the MONITOR2 table).
BOOL WINAPI OpenPortEx(HANDLE hMonitor, HANDLE hMonitorPort, LPWSTR pszPortName, LPWSTR pszPrinterName, PHANDLE pHandle,
                       LPMONITOR2 pMonitor);
BOOL WINAPI ClosePort(HANDLE hPort);
BOOL WINAPI StartDocPort(HANDLE hPort, LPWSTR pPrinterName, DWORD JobId, DWORD Level, LPBYTE pDocInfo);
BOOL WINAPI WritePort(HANDLE hPort, LPBYTE pBuffer, DWORD cbBuf, LPDWORD pcbWritten);
BOOL WINAPI ReadPort(HANDLE hPort, LPBYTE pBuffer, DWORD cbBuffer, LPDWORD pcbRead);
BOOL WINAPI EndDocPort(HANDLE hPort);
BOOL WINAPI GetPrinterDataFromPort(HANDLE hPort, DWORD ControlID, LPWSTR pValueName, LPWSTR lpInBuffer,
                                   DWORD cbInBuffer, LPWSTR lpOutBuffer, DWORD cbOutBuffer, LPDWORD lpcbReturned);
VOID WINAPI Shutdown(HANDLE hMonitor);
DWORD WINAPI SendRecvBidiDataFromPort(HANDLE hPort, DWORD dwAccessBit, LPCWSTR pAction,
                                      PBIDI_REQUEST_CONTAINER pReqData, PBIDI_RESPONSE_CONTAINER* ppResData);

// Document calls that the channel code makes on a record it already holds.
BOOL StartDocOnPort(PortRecord* port, LPWSTR pPrinterName, DWORD JobId, DWORD Level, LPBYTE pDocInfo);
BOOL EndDocOnPort(PortRecord* port);

// Queries reach the printer through a channel document of their own, or
// share the job's open port.
BOOL OpenChannel(PortRecord* port);
void CloseChannel(PortRecord* port);
BOOL LockQuery(PortRecord* port);
void UnlockQuery(PortRecord* port);

// One exchange of a record chain with the printer.
BOOL Transact(PortRecord* port, CData* record, bool force);
BOOL TransactRetry(PortRecord* port, CData* record);

// The lower port monitor's I/O.
BOOL PortWrite(PortRecord* port, const BYTE* bytes, DWORD count, LPDWORD written);
BOOL PortRead(PortRecord* port, LPBYTE buffer, DWORD size, LPDWORD read);
BOOL PortDeviceId(PortRecord* port, LPBYTE buffer, DWORD size, LPDWORD returned);
HANDLE PrinterHandle(PortRecord* port);
