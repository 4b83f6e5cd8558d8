// Sleep, GetTickCount and thread/process ids, over a clock whose rate tests
// can raise so that waits of many seconds pass quickly.
#include <sys/types.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <mutex>
#include <thread>

#include "internal.h"
#include "t65/platform.h"

namespace {

using Clock = std::chrono::steady_clock;

struct VirtualClock {
  std::mutex lock;
  double scale = 1.0;          // real ms per platform ms
  Clock::time_point realBase;  // real time of the last rebase
  double virtualBase = 0;      // platform ms at realBase

  VirtualClock() {
    realBase = Clock::now();
    virtualBase = std::chrono::duration<double, std::milli>(realBase.time_since_epoch()).count();
    if (const char* env = std::getenv("T65_CLOCK_SCALE")) {
      double s = std::strtod(env, nullptr);
      if (s > 0 && std::isfinite(s)) scale = s;
    }
  }
  double NowLocked() const {
    return virtualBase + std::chrono::duration<double, std::milli>(Clock::now() - realBase).count() / scale;
  }
};

VirtualClock& TheClock() {
  static VirtualClock clock;
  return clock;
}

}  // namespace

namespace t65 {

void SetClockScale(double realPerVirtual) {
  if (!(realPerVirtual > 0) || !std::isfinite(realPerVirtual)) return;
  VirtualClock& c = TheClock();
  std::lock_guard guard(c.lock);
  c.virtualBase = c.NowLocked();
  c.realBase = Clock::now();
  c.scale = realPerVirtual;
}

namespace detail {
Clock::duration RealDuration(DWORD milliseconds) {
  VirtualClock& c = TheClock();
  double scale;
  {
    std::lock_guard guard(c.lock);
    scale = c.scale;
  }
  return std::chrono::duration_cast<Clock::duration>(
      std::chrono::duration<double, std::milli>(static_cast<double>(milliseconds) * scale));
}
}  // namespace detail

}  // namespace t65

void Sleep(DWORD dwMilliseconds) {
  if (dwMilliseconds == 0) {
    std::this_thread::yield();
    return;
  }
  std::this_thread::sleep_for(t65::detail::RealDuration(dwMilliseconds));
}

DWORD GetTickCount() {
  VirtualClock& c = TheClock();
  std::lock_guard guard(c.lock);
  return static_cast<DWORD>(static_cast<ULONGLONG>(c.NowLocked()));
}

DWORD GetCurrentThreadId() { return static_cast<DWORD>(gettid()); }

DWORD GetCurrentProcessId() { return static_cast<DWORD>(getpid()); }
