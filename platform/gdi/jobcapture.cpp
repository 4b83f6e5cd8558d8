// Document calls of the spooler client kept in memory (see t65/jobcapture.h).
#include "t65/jobcapture.h"

#include <mutex>

#include "win/kernel.h"
#include "win/winspool.h"

namespace t65::jobcapture {

namespace {

// One state serves every printer handle: one open-document flag, one byte buffer and one call log.
struct State {
  std::mutex lock;
  std::vector<BYTE> bytes;
  std::vector<std::string> calls;
  // A nonzero error makes each WritePrinter fail with that error until Reset or FailWrites(0).
  DWORD failWrites = 0;
  // Job ids count up from 1. Reset rewinds neither this counter nor inDoc.
  DWORD nextJob = 1;
  bool inDoc = false;
};

State& S() {
  // The state is never deleted, so it stays usable while statics are being destroyed.
  static auto* s = new State;
  return *s;
}

BOOL Call(HANDLE hPrinter, const char* name, bool needsDoc) {
  State& s = S();
  std::lock_guard guard(s.lock);
  // A null handle gives ERROR_INVALID_HANDLE, and a page or write call with no open document gives
  // ERROR_INVALID_PARAMETER. Rejected calls are not logged.
  if (!hPrinter || (needsDoc && !s.inDoc)) {
    SetLastError(hPrinter ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
    return FALSE;
  }
  s.calls.push_back(name);
  return TRUE;
}

}  // namespace

void Reset() {
  State& s = S();
  std::lock_guard guard(s.lock);
  s.bytes.clear();
  s.calls.clear();
  s.failWrites = 0;
}

std::vector<BYTE> Bytes() {
  std::lock_guard guard(S().lock);
  return S().bytes;
}

std::vector<std::string> Calls() {
  std::lock_guard guard(S().lock);
  return S().calls;
}

void Note(const std::string& call) {
  std::lock_guard guard(S().lock);
  S().calls.push_back(call);
}

void FailWrites(DWORD error) {
  std::lock_guard guard(S().lock);
  S().failWrites = error;
}

}  // namespace t65::jobcapture

using namespace t65::jobcapture;

DWORD StartDocPrinterW(HANDLE hPrinter, DWORD Level, LPBYTE pDocInfo) {
  // The level is checked before the handle, so a bad level with a null handle reports
  // ERROR_INVALID_LEVEL.
  if (Level != 1 || !pDocInfo) {
    SetLastError(ERROR_INVALID_LEVEL);
    return 0;
  }
  if (!Call(hPrinter, "StartDocPrinter", false)) return 0;
  std::lock_guard guard(S().lock);
  S().inDoc = true;
  // Each start, even one nested in an open document, takes the next id under the lock, so ids
  // never repeat.
  return S().nextJob++;
}

BOOL StartPagePrinter(HANDLE hPrinter) { return Call(hPrinter, "StartPagePrinter", true); }
BOOL EndPagePrinter(HANDLE hPrinter) { return Call(hPrinter, "EndPagePrinter", true); }

BOOL WritePrinter(HANDLE hPrinter, LPVOID pBuf, DWORD cbBuf, LPDWORD pcWritten) {
  // The count is zeroed first, so every failure reports nothing written.
  if (pcWritten) *pcWritten = 0;
  if (!pcWritten || (cbBuf && !pBuf)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (!Call(hPrinter, "WritePrinter", true)) return FALSE;
  State& s = S();
  std::lock_guard guard(s.lock);
  // This check comes after Call has logged the write, so writes failed on purpose still appear in
  // Calls.
  if (s.failWrites) {
    SetLastError(s.failWrites);
    return FALSE;
  }
  const BYTE* p = static_cast<const BYTE*>(pBuf);
  // A zero-length write with a null buffer passes the checks and adds no bytes.
  s.bytes.insert(s.bytes.end(), p, p + cbBuf);
  *pcWritten = cbBuf;
  return TRUE;
}

BOOL EndDocPrinter(HANDLE hPrinter) {
  if (!Call(hPrinter, "EndDocPrinter", true)) return FALSE;
  std::lock_guard guard(S().lock);
  S().inDoc = false;
  return TRUE;
}

BOOL AbortPrinter(HANDLE hPrinter) {
  if (!Call(hPrinter, "AbortPrinter", true)) return FALSE;
  std::lock_guard guard(S().lock);
  S().inDoc = false;
  return TRUE;
}
