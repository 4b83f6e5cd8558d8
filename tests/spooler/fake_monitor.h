// A language monitor for the service's tests (t65fakemon.so in drivers/):
// it records how the service calls it, holds job data back as a printer in
// error makes a monitor do, and answers a few printer-data names.
//
// Its WritePort first returns TRUE with nothing written `zeroWrites` times,
// then takes at most `takeAtMost` bytes a call. Value names: "Serial" answers
// "FAKE1" (with its NUL), "Huge" an answer of kHugeAnswer bytes, "MoveTo/<n>"
// "ok"; any other name fails with ERROR_INVALID_PARAMETER.
#pragma once
#include <mutex>
#include <string>
#include <vector>

#include "win/types.h"

inline constexpr DWORD kHugeAnswer = 100000;

struct FakeMonitorState {
  std::mutex lock;
  // set by the test
  int zeroWrites = 0;
  DWORD takeAtMost = 0xFFFFFFFF;
  // recorded by the monitor
  int inits = 0, opens = 0, closes = 0, shutdowns = 0, queries = 0;
  std::u16string portName, printerName;
  std::vector<DWORD> jobs;  // StartDocPort's JobId, in order
  std::vector<std::u16string> documents;
  DWORD level = 0;
  int ends = 0;
  int writeCalls = 0;
  int movedBuffers = 0;  // a buffer presented again that was not the same
  std::vector<BYTE> taken;
  DWORD smallestQueryBuffer = 0xFFFFFFFF;
  DWORD sentResult = 0;  // SetJobW(JOB_CONTROL_SENT_TO_PRINTER) from EndDocPort: TRUE or the error

  void Reset() {
    std::lock_guard guard(lock);
    zeroWrites = 0;
    takeAtMost = 0xFFFFFFFF;
    inits = opens = closes = shutdowns = queries = ends = writeCalls = movedBuffers = 0;
    portName.clear();
    printerName.clear();
    jobs.clear();
    documents.clear();
    level = 0;
    taken.clear();
    smallestQueryBuffer = 0xFFFFFFFF;
    sentResult = 0;
  }
};

// Exported by the monitor: its state, shared with whoever loads it.
typedef FakeMonitorState* (*PFN_FakeMonitorState)();
