// A lower port monitor whose printer is a script: it answers the commands it
// knows, records every call and byte, and can be made deaf, unable to read,
// slow (reads wait for a gate) or failing at the end of a document.
#pragma once
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "win/winsplp.h"

namespace langmon_test {

class FakePrinter {
 public:
  FakePrinter();

  // The answer to one command write (the whole write, prefix included).
  void Answer(const std::string& command, const std::string& answer);
  std::string Written();
  std::vector<std::string> Calls();
  void ClearLog();

  // The port monitor table and the handle to pass as hMonitorPort.
  LPMONITOR2 Table() { return &table_; }
  HANDLE Handle() { return this; }

  std::mutex lock;
  bool deaf = false;        // takes commands, never answers
  bool cannotRead = false;  // ReadPort fails with ERROR_NOT_SUPPORTED
  int endDocFailures = 0;   // that many EndDocPort calls fail
  DWORD writeLimit = 0;     // a write takes at most this many bytes (0: all)
  // Bytes the printer still takes before it is unplugged (negative: no
  // limit); the write that reaches the limit takes what fits, later writes
  // fail until a test plugs it in again.
  long long writeBudget = -1;
  std::string deviceId;  // empty: the device ID is not supported
  // While closed, ReadPort waits (a slow printer); readWaiting tells a test
  // that a read is held there.
  bool gateOpen = true;
  bool readWaiting = false;
  std::condition_variable changed;
  void OpenGate();

 private:
  friend struct FakeCalls;
  std::map<std::string, std::string> answers_;
  std::string written_;
  std::string pending_;
  std::vector<std::string> calls_;
  MONITOR2 table_;
};

// The 1B 00 02 command prefix followed by letters.
std::string Cmd(const char* letters);

}  // namespace langmon_test
