// The build's programs and the services they leave running (the spooler
// service, the printer emulator), which write their process ids into files
// of their state directory: finding them, waiting for them, ending them.
#pragma once
#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace t65::test {

// A program of this build's bin directory (T65_BUILD_DIR, set by CTest);
// empty when the variable is not set.
std::filesystem::path BuildProgram(const std::string& name);

// Polls until `done` holds; false after `limit`, a generous time by default.
template <class F>
bool WaitFor(F done, std::chrono::milliseconds limit = std::chrono::seconds(60)) {
  auto deadline = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

// The process id a program wrote into `file` (the spooler service into its
// lock, spoold.lock; the emulator into t65-printer.pid); 0 when there is none.
pid_t ProcessIdIn(const std::string& file);

// Whether a process holds the lock on `file` (the spooler service holds
// spoold.lock of its state directory while it runs).
bool Locked(const std::string& file);

// The running processes of `program` (a file of the build) that work in the
// state directory `home` (their T65_HOME): the companion programs a driver
// started for a test's jobs.
std::vector<pid_t> ProgramProcesses(const std::filesystem::path& program, const std::string& home);

// Sends SIGTERM to the process whose id is in `pidFile` and waits until it is
// gone; true when there was none or it ended in time.
bool StopProcessIn(const std::string& pidFile, std::chrono::milliseconds limit = std::chrono::seconds(60));

}  // namespace t65::test
