// Print jobs kept in memory (see jobcapture.h).
#include "tests/support/jobcapture.h"

#include <dlfcn.h>

#include <mutex>

#include "win/kernel.h"
#include "win/winspool.h"

namespace t65::test::jobcapture {

namespace {

// Shared by all the interposed calls under one lock; nextJob and inDoc outlive Reset, so job ids
// keep rising and an open document stays open.
struct State {
  std::mutex lock;
  bool capturing = false;
  std::vector<BYTE> bytes;
  std::vector<std::string> calls;
  DWORD failWrites = 0;
  DWORD nextJob = 1;
  bool inDoc = false;
};

State& S() {
  // Never deleted, so calls arriving while static objects are destroyed still find it.
  static auto* s = new State;
  return *s;
}

bool Capturing() {
  std::lock_guard guard(S().lock);
  return S().capturing;
}

// The definition after ours in the process's search order: the spooler
// client's. Found through our own symbol name, so C++ names need no spelling here.
template <class F>
F Next(F self) {
  Dl_info info{};
  // dladdr turns our own function's address into its exported symbol name, mangled or not, and
  // RTLD_NEXT finds the next definition of that name after this object; nullptr when either step
  // fails.
  if (!dladdr(reinterpret_cast<void*>(self), &info) || !info.dli_sname) return nullptr;
  return reinterpret_cast<F>(dlsym(RTLD_NEXT, info.dli_sname));
}

// Hands a call on while capture is off; Self is our own definition.
template <auto Self, class R, class... A>
R Forward(R failure, A... args) {
  // Looked up once for each interposed function, on its first forwarded call.
  static const auto next = Next(Self);
  if (!next) {
    SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
    return failure;
  }
  return next(args...);
}

BOOL Record(HANDLE hPrinter, const char* name, bool needsDoc) {
  State& s = S();
  std::lock_guard guard(s.lock);
  // A null handle fails with ERROR_INVALID_HANDLE, and a page or write call outside a document
  // with ERROR_INVALID_PARAMETER; only calls that pass are listed.
  if (!hPrinter || (needsDoc && !s.inDoc)) {
    SetLastError(hPrinter ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
    return FALSE;
  }
  s.calls.push_back(name);
  return TRUE;
}

}  // namespace

bool Start() {
  // Our WritePrinter must be the one every module of the process binds to.
  Dl_info info{};
  // Capture starts only when the global lookup of WritePrinter's name resolves to this definition;
  // otherwise writes from other modules would bypass it.
  if (!dladdr(reinterpret_cast<void*>(&WritePrinter), &info) || !info.dli_sname ||
      dlsym(RTLD_DEFAULT, info.dli_sname) != reinterpret_cast<void*>(&WritePrinter))
    return false;
  std::lock_guard guard(S().lock);
  S().capturing = true;
  return true;
}

void Stop() {
  std::lock_guard guard(S().lock);
  S().capturing = false;
}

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

}  // namespace t65::test::jobcapture

using namespace t65::test::jobcapture;

DWORD StartDocPrinterW(HANDLE hPrinter, DWORD Level, LPBYTE pDocInfo) {
  // Level 1 with a document info is the only form accepted, and the info is never read; job ids
  // come from nextJob, starting at 1.
  if (!Capturing()) return Forward<&StartDocPrinterW>(DWORD{0}, hPrinter, Level, pDocInfo);
  if (Level != 1 || !pDocInfo) {
    SetLastError(ERROR_INVALID_LEVEL);
    return 0;
  }
  if (!Record(hPrinter, "StartDocPrinter", false)) return 0;
  std::lock_guard guard(S().lock);
  S().inDoc = true;
  return S().nextJob++;
}

BOOL StartPagePrinter(HANDLE hPrinter) {
  if (!Capturing()) return Forward<&StartPagePrinter>(FALSE, hPrinter);
  return Record(hPrinter, "StartPagePrinter", true);
}

BOOL EndPagePrinter(HANDLE hPrinter) {
  if (!Capturing()) return Forward<&EndPagePrinter>(FALSE, hPrinter);
  return Record(hPrinter, "EndPagePrinter", true);
}

BOOL WritePrinter(HANDLE hPrinter, LPVOID pBuf, DWORD cbBuf, LPDWORD pcWritten) {
  if (!Capturing()) return Forward<&WritePrinter>(FALSE, hPrinter, pBuf, cbBuf, pcWritten);
  // *pcWritten is cleared first, so each failure reports zero bytes written.
  if (pcWritten) *pcWritten = 0;
  if (!pcWritten || (cbBuf && !pBuf)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (!Record(hPrinter, "WritePrinter", true)) return FALSE;
  State& s = S();
  std::lock_guard guard(s.lock);
  // The write is already listed in Calls before an injected failure, so tests still see the
  // attempt.
  if (s.failWrites) {
    SetLastError(s.failWrites);
    return FALSE;
  }
  const BYTE* p = static_cast<const BYTE*>(pBuf);
  s.bytes.insert(s.bytes.end(), p, p + cbBuf);
  *pcWritten = cbBuf;
  return TRUE;
}

BOOL EndDocPrinter(HANDLE hPrinter) {
  if (!Capturing()) return Forward<&EndDocPrinter>(FALSE, hPrinter);
  if (!Record(hPrinter, "EndDocPrinter", true)) return FALSE;
  std::lock_guard guard(S().lock);
  S().inDoc = false;
  return TRUE;
}

BOOL AbortPrinter(HANDLE hPrinter) {
  if (!Capturing()) return Forward<&AbortPrinter>(FALSE, hPrinter);
  // Needs an open document just as EndDocPrinter does and closes it the same way; the bytes
  // already kept stay.
  if (!Record(hPrinter, "AbortPrinter", true)) return FALSE;
  std::lock_guard guard(S().lock);
  S().inDoc = false;
  return TRUE;
}
