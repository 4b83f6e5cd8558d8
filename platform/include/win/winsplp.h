// Print monitor interface: the table a port or language monitor hands to the
// spooler, the bidirectional request and response containers, and the router
// services ("spoolss.dll") that monitors call back into.
#pragma once
#include <cstddef>

#include "win/types.h"

// Access mask that pfnXcvOpenPort receives as GrantedAccess, a plain DWORD of rights bits.
typedef DWORD ACCESS_MASK;

typedef struct _COMMTIMEOUTS {
  DWORD ReadIntervalTimeout;
  DWORD ReadTotalTimeoutMultiplier;
  DWORD ReadTotalTimeoutConstant;
  DWORD WriteTotalTimeoutMultiplier;
  DWORD WriteTotalTimeoutConstant;
} COMMTIMEOUTS, *LPCOMMTIMEOUTS;

// ---- Bidirectional requests -------------------------------------------------
typedef enum {
  BIDI_NULL = 0,
  BIDI_INT = 1,
  BIDI_FLOAT = 2,
  BIDI_BOOL = 3,
  BIDI_STRING = 4,
  BIDI_TEXT = 5,
  BIDI_ENUM = 6,
  BIDI_BLOB = 7
} BIDI_TYPE;

typedef struct _BINARY_CONTAINER {
  DWORD cbBuf;
  LPBYTE pData;
} BINARY_CONTAINER, *PBINARY_CONTAINER;

// dwBidiType holds a BIDI_TYPE value telling which member of u is meaningful; the members share
// one storage, so only that one holds a value.
typedef struct _BIDI_DATA {
  DWORD dwBidiType;
  union {
    BOOL bData;
    LONG iData;
    LPWSTR sData;
    FLOAT fData;
    // A blob is cbBuf bytes at pData; the union holds only the length and the pointer, not the
    // bytes.
    BINARY_CONTAINER biData;
  } u;
} BIDI_DATA, *PBIDI_DATA, *LPBIDI_DATA;

typedef struct _BIDI_REQUEST_DATA {
  DWORD dwReqNumber;
  LPWSTR pSchema;
  BIDI_DATA data;
} BIDI_REQUEST_DATA, *PBIDI_REQUEST_DATA, *LPBIDI_REQUEST_DATA;

// Variable length: Count entries in aData.
typedef struct _BIDI_REQUEST_CONTAINER {
  // aData is declared with one entry, so a container of Count entries takes
  // sizeof(BIDI_REQUEST_CONTAINER) plus Count - 1 further entries: Count 3 needs the header and
  // two more BIDI_REQUEST_DATA.
  DWORD Version;
  DWORD Flags;
  DWORD Count;
  BIDI_REQUEST_DATA aData[1];
} BIDI_REQUEST_CONTAINER, *PBIDI_REQUEST_CONTAINER, *LPBIDI_REQUEST_CONTAINER;

// Laid out like a request entry, with dwResult added for the outcome of that one entry.
typedef struct _BIDI_RESPONSE_DATA {
  DWORD dwResult;
  DWORD dwReqNumber;
  LPWSTR pSchema;
  BIDI_DATA data;
} BIDI_RESPONSE_DATA, *PBIDI_RESPONSE_DATA, *LPBIDI_RESPONSE_DATA;

// Same one-entry tail as the request container; RouterAllocBidiResponseContainer(Count) builds one
// sized for Count entries.
typedef struct _BIDI_RESPONSE_CONTAINER {
  DWORD Version;
  DWORD Flags;
  DWORD Count;
  BIDI_RESPONSE_DATA aData[1];
} BIDI_RESPONSE_CONTAINER, *PBIDI_RESPONSE_CONTAINER, *LPBIDI_RESPONSE_CONTAINER;

// A UTF-16 literal, given as the pAction argument of pfnSendRecvBidiDataFromPort.
#define BIDI_ACTION_GET u"Get"

// ---- Monitor table ----------------------------------------------------------
typedef HANDLE HKEYMONITOR;
// Declared only; MONITORINIT keeps just a pointer to it, so its layout is never needed here.
struct _MONITORREG;

typedef struct _MONITORINIT {
  DWORD cbSize;
  HANDLE hSpooler;
  HKEYMONITOR hckRegistryRoot;
  struct _MONITORREG* pMonitorReg;
  BOOL bLocal;
  LPCWSTR pszServerName;
} MONITORINIT, *PMONITORINIT;

// The spooler reads the members by position, so their order is the interface; the two asserts
// after the table pin its size and the place of its last entry.
typedef struct _MONITOR2 {
  DWORD cbSize;
  BOOL(WINAPI* pfnEnumPorts)
  (HANDLE hMonitor, LPWSTR pName, DWORD Level, LPBYTE pPorts, DWORD cbBuf, LPDWORD pcbNeeded, LPDWORD pcReturned);
  BOOL(WINAPI* pfnOpenPort)(HANDLE hMonitor, LPWSTR pName, PHANDLE pHandle);
  BOOL(WINAPI* pfnOpenPortEx)
  (HANDLE hMonitor, HANDLE hMonitorPort, LPWSTR pPortName, LPWSTR pPrinterName, PHANDLE pHandle,
   struct _MONITOR2* pMonitor2);
  // For one job a port is opened, then StartDocPort, any WritePort and ReadPort calls, EndDocPort,
  // and finally ClosePort.
  BOOL(WINAPI* pfnStartDocPort)(HANDLE hPort, LPWSTR pPrinterName, DWORD JobId, DWORD Level, LPBYTE pDocInfo);
  BOOL(WINAPI* pfnWritePort)(HANDLE hPort, LPBYTE pBuffer, DWORD cbBuf, LPDWORD pcbWritten);
  BOOL(WINAPI* pfnReadPort)(HANDLE hPort, LPBYTE pBuffer, DWORD cbBuffer, LPDWORD pcbRead);
  BOOL(WINAPI* pfnEndDocPort)(HANDLE hPort);
  BOOL(WINAPI* pfnClosePort)(HANDLE hPort);
  BOOL(WINAPI* pfnAddPort)(HANDLE hMonitor, LPWSTR pName, HWND hWnd, LPWSTR pMonitorName);
  BOOL(WINAPI* pfnAddPortEx)(HANDLE hMonitor, LPWSTR pName, DWORD Level, LPBYTE lpBuffer, LPWSTR lpMonitorName);
  BOOL(WINAPI* pfnConfigurePort)(HANDLE hMonitor, LPWSTR pName, HWND hWnd, LPWSTR pPortName);
  BOOL(WINAPI* pfnDeletePort)(HANDLE hMonitor, LPWSTR pName, HWND hWnd, LPWSTR pPortName);
  BOOL(WINAPI* pfnGetPrinterDataFromPort)
  (HANDLE hPort, DWORD ControlID, LPWSTR pValueName, LPWSTR lpInBuffer, DWORD cbInBuffer, LPWSTR lpOutBuffer,
   DWORD cbOutBuffer, LPDWORD lpcbReturned);
  BOOL(WINAPI* pfnSetPortTimeOuts)(HANDLE hPort, LPCOMMTIMEOUTS lpCTO, DWORD reserved);
  BOOL(WINAPI* pfnXcvOpenPort)(HANDLE hMonitor, LPCWSTR pszObject, ACCESS_MASK GrantedAccess, PHANDLE phXcv);
  DWORD(WINAPI* pfnXcvDataPort)
  (HANDLE hXcv, LPCWSTR pszDataName, PBYTE pInputData, DWORD cbInputData, PBYTE pOutputData, DWORD cbOutputData,
   PDWORD pcbOutputNeeded);
  BOOL(WINAPI* pfnXcvClosePort)(HANDLE hXcv);
  VOID(WINAPI* pfnShutdown)(HANDLE hMonitor);
  // On success *ppResData receives a container the monitor allocated through the router, which the
  // spooler later frees with RouterFreeBidiResponseContainer.
  DWORD(WINAPI* pfnSendRecvBidiDataFromPort)
  (HANDLE hPort, DWORD dwAccessBit, LPCWSTR pAction, PBIDI_REQUEST_CONTAINER pReqData,
   PBIDI_RESPONSE_CONTAINER* ppResData);
} MONITOR2, *PMONITOR2, *LPMONITOR2;
// cbSize takes a whole pointer slot because the pointer after it is aligned: on 64 bits 8 + 19 × 8
// = 160 bytes, on 32 bits 4 + 19 × 4 = 80.
static_assert(sizeof(MONITOR2) == 20 * sizeof(void*), "cbSize and 19 function pointers");
// Nineteen slots precede the last entry, cbSize's and 18 functions', which puts it at offset 152
// on 64 bits.
static_assert(offsetof(MONITOR2, pfnSendRecvBidiDataFromPort) == 19 * sizeof(void*));

// The export a language monitor library offers.
typedef LPMONITOR2(WINAPI* PFN_INITIALIZEPRINTMONITOR2)(PMONITORINIT pMonitorInit, PHANDLE phMonitor);

// ---- Port I/O controls ------------------------------------------------------
#define FILE_DEVICE_PARALLEL_PORT 0x00000016
#define METHOD_BUFFERED 0
#define FILE_ANY_ACCESS 0
// Device type goes from bit 16 up, access in bits 14-15, function in bits 2-13 and method in bits
// 0-1.
#define CTL_CODE(DeviceType, Function, Method, Access) \
  (((DeviceType) << 16) | ((Access) << 14) | ((Function) << 2) | (Method))
// The printer's IEEE 1284 device ID, as NUL-terminated 8-bit text.
#define IOCTL_PAR_QUERY_DEVICE_ID CTL_CODE(FILE_DEVICE_PARALLEL_PORT, 12, METHOD_BUFFERED, FILE_ANY_ACCESS)
// 0x16 << 16 gives 0x160000 and function 12 << 2 gives 0x30, while method and access add 0, so the
// code is 0x160030.
static_assert(IOCTL_PAR_QUERY_DEVICE_ID == 0x160030);

// ---- Router services of "spoolss.dll" ---------------------------------------
// Monitors find these at run time (GetModuleHandleW + GetProcAddress); the
// spooler frees what a monitor hands out with the matching free functions.
PBIDI_RESPONSE_CONTAINER WINAPI RouterAllocBidiResponseContainer(DWORD Count);
// Strings and blobs inside response entries are allocated here and go back through
// RouterFreeBidiMem.
LPVOID WINAPI RouterAllocBidiMem(size_t NumBytes);
DWORD WINAPI RouterFreeBidiResponseContainer(PBIDI_RESPONSE_CONTAINER pData);
VOID WINAPI RouterFreeBidiMem(LPVOID pMemPointer);
// RevertToPrinterSelf returns the client's token, which ImpersonatePrinterClient takes back to
// restore the client's identity.
BOOL WINAPI ImpersonatePrinterClient(HANDLE hToken);
HANDLE WINAPI RevertToPrinterSelf();

// Types for casting the GetProcAddress results; each must match its declaration above, calling
// convention included, because the cast hides any mismatch from the compiler.
typedef PBIDI_RESPONSE_CONTAINER(WINAPI* PFN_ROUTERALLOCBIDIRESPONSECONTAINER)(DWORD Count);
typedef LPVOID(WINAPI* PFN_ROUTERALLOCBIDIMEM)(size_t NumBytes);
