// Critical sections, mutexes and events.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <new>
#include <vector>

#include "internal.h"
#include "t65/handles.h"
#include "t65/platform.h"

namespace {

// ---- Critical sections: a recursive mutex placed in the caller's storage.
static_assert(sizeof(std::recursive_mutex) <= sizeof(CRITICAL_SECTION));
static_assert(alignof(std::recursive_mutex) <= alignof(CRITICAL_SECTION));

std::recursive_mutex* MutexIn(LPCRITICAL_SECTION cs) {
  return std::launder(reinterpret_cast<std::recursive_mutex*>(cs->opaque));
}

// Waits on a condition with a platform time-out; false on time-out.
template <class Pred>
bool WaitFor(std::condition_variable& cv, std::unique_lock<std::mutex>& lock, DWORD ms, Pred pred) {
  if (ms == INFINITE) {
    cv.wait(lock, pred);
    return true;
  }
  return cv.wait_until(lock, std::chrono::steady_clock::now() + t65::detail::RealDuration(ms), pred);
}

// A thread waiting on a mutex or an event, in the object's line.
struct Waiter {
  DWORD thread = 0;
  bool released = false;
};

// The threads waiting on an object, in the order they came. Guarded by the
// object's lock.
class WaitLine {
 public:
  // Waits in line until released; false on time-out, having left the line.
  bool Wait(Waiter& waiter, std::condition_variable& cv, std::unique_lock<std::mutex>& lock, DWORD ms) {
    line_.push_back(&waiter);
    if (WaitFor(cv, lock, ms, [&] { return waiter.released; })) return true;
    line_.erase(std::find(line_.begin(), line_.end(), &waiter));
    return false;
  }
  // Releases the first waiter and returns it; null when nobody waits.
  Waiter* Next() {
    if (line_.empty()) return nullptr;
    Waiter* first = line_.front();
    line_.pop_front();
    first->released = true;
    return first;
  }
  bool empty() const { return line_.empty(); }

 private:
  std::deque<Waiter*> line_;
};

class Mutex;

// Mutexes held by the current thread; at thread end they become abandoned.
struct OwnedMutexes {
  std::vector<std::weak_ptr<Mutex>> held;
  ~OwnedMutexes();
};
thread_local OwnedMutexes t_owned;

class Mutex : public t65::KernelObject, public std::enable_shared_from_this<Mutex> {
 public:
  ~Mutex() override {
    if (existenceFd >= 0) ::close(existenceFd);
  }
  // Named mutexes: a shared lock on a file of the state directory marks the
  // name as in use by this process; it goes when the process ends.
  int existenceFd = -1;

  DWORD Wait(DWORD ms) override {
    DWORD me = GetCurrentThreadId();
    std::unique_lock lock(m_);
    if (owner_ == me) {
      ++count_;
      return WAIT_OBJECT_0;
    }
    if (owner_ != 0 || !waiters_.empty()) {
      // Released only by the thread that makes this one the owner.
      Waiter waiter;
      waiter.thread = me;
      if (!waiters_.Wait(waiter, cv_, lock, ms)) return WAIT_TIMEOUT;
    }
    TakeLocked(me);
    bool abandoned = abandoned_;
    abandoned_ = false;
    return abandoned ? WAIT_ABANDONED : WAIT_OBJECT_0;
  }

  void TakeInitially() {
    std::lock_guard lock(m_);
    TakeLocked(GetCurrentThreadId());
  }

  BOOL Release() {
    std::lock_guard lock(m_);
    if (owner_ != GetCurrentThreadId()) {
      SetLastError(ERROR_NOT_OWNER);
      return FALSE;
    }
    if (--count_ == 0) {
      Forget();
      PassOn();
    }
    return TRUE;
  }

  void Abandon() {
    std::lock_guard lock(m_);
    if (owner_ != GetCurrentThreadId()) return;
    count_ = 0;
    abandoned_ = true;
    PassOn();
  }

 private:
  // A freed mutex goes to the thread that has waited longest, as the
  // kernel hands it on; with nobody waiting it is free.
  void PassOn() {
    owner_ = 0;
    if (Waiter* next = waiters_.Next()) owner_ = next->thread;
    cv_.notify_all();
  }
  void TakeLocked(DWORD me) {
    owner_ = me;
    count_ = 1;
    t_owned.held.push_back(weak_from_this());
  }
  void Forget() {
    auto& held = t_owned.held;
    held.erase(std::remove_if(held.begin(), held.end(),
                              [this](const std::weak_ptr<Mutex>& w) {
                                auto p = w.lock();
                                return !p || p.get() == this;
                              }),
               held.end());
  }

  std::mutex m_;
  std::condition_variable cv_;
  WaitLine waiters_;
  DWORD owner_ = 0;
  DWORD count_ = 0;
  bool abandoned_ = false;
};

OwnedMutexes::~OwnedMutexes() {
  std::vector<std::weak_ptr<Mutex>> held;
  held.swap(this->held);
  for (auto& w : held)
    if (auto p = w.lock()) p->Abandon();
}

class Event : public t65::KernelObject {
 public:
  Event(bool manual, bool signalled) : manual_(manual), signalled_(signalled) {}

  DWORD Wait(DWORD ms) override {
    std::unique_lock lock(m_);
    // An auto-reset event is never left signalled while threads wait on it.
    if (signalled_) {
      if (!manual_) signalled_ = false;
      return WAIT_OBJECT_0;
    }
    Waiter waiter;
    return waiters_.Wait(waiter, cv_, lock, ms) ? WAIT_OBJECT_0 : WAIT_TIMEOUT;
  }
  // Setting releases every waiting thread of a manual-reset event; an
  // auto-reset event releases the thread that has waited longest and stays
  // reset, so that a thread that comes to wait later cannot take it first.
  void Set(bool signalled) {
    std::lock_guard lock(m_);
    if (!signalled) {
      signalled_ = false;
      return;
    }
    if (manual_) {
      signalled_ = true;
      while (waiters_.Next()) {
      }
    } else if (!waiters_.Next()) {
      signalled_ = true;
    }
    cv_.notify_all();
  }

 private:
  std::mutex m_;
  std::condition_variable cv_;
  WaitLine waiters_;
  const bool manual_;
  bool signalled_;
};

}  // namespace

void InitializeCriticalSection(LPCRITICAL_SECTION lpCriticalSection) {
  new (lpCriticalSection->opaque) std::recursive_mutex;
}

void EnterCriticalSection(LPCRITICAL_SECTION lpCriticalSection) { MutexIn(lpCriticalSection)->lock(); }

BOOL TryEnterCriticalSection(LPCRITICAL_SECTION lpCriticalSection) {
  return MutexIn(lpCriticalSection)->try_lock() ? TRUE : FALSE;
}

void LeaveCriticalSection(LPCRITICAL_SECTION lpCriticalSection) { MutexIn(lpCriticalSection)->unlock(); }

void DeleteCriticalSection(LPCRITICAL_SECTION lpCriticalSection) { MutexIn(lpCriticalSection)->~recursive_mutex(); }

namespace {

std::mutex g_namesLock;
std::map<std::u16string, std::weak_ptr<Mutex>>& NamedMutexes() {
  static auto* names = new std::map<std::u16string, std::weak_ptr<Mutex>>;
  return *names;
}

// The lock file of a name: a stable hash, as names may hold any character;
// empty when its folder is refused.
std::string LockFileOf(const std::u16string& name) {
  ULONGLONG hash = 14695981039346656037ULL;
  for (char16_t c : name) {
    hash = (hash ^ (c & 0xFF)) * 1099511628211ULL;
    hash = (hash ^ (c >> 8)) * 1099511628211ULL;
  }
  // Other users must not reach the files through a folder or links of theirs.
  std::string dir = t65::StateDirectory() + "/mutexes", refused;
  if (!t65::PrivateDirectory(dir, false, refused)) return {};
  char file[32];
  std::snprintf(file, sizeof file, "/%016llx", static_cast<unsigned long long>(hash));
  return dir + file;
}

// Marks the name as used by this process; tells whether another process
// already uses it. The guard file makes test-and-mark one step.
bool MarkName(const std::u16string& name, int* fd, bool* existed) {
  std::string path = LockFileOf(name);
  int guard = path.empty() ? -1 : ::open((path + ".guard").c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  *fd = path.empty() ? -1 : ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  bool ok = guard >= 0 && *fd >= 0 && ::flock(guard, LOCK_EX) == 0;
  if (ok) {
    *existed = ::flock(*fd, LOCK_EX | LOCK_NB) != 0;
    ok = ::flock(*fd, LOCK_SH) == 0;
  }
  if (guard >= 0) ::close(guard);
  if (!ok && *fd >= 0) {
    ::close(*fd);
    *fd = -1;
  }
  return ok;
}

HANDLE CreateNamedMutex(const std::u16string& name, BOOL initialOwner) {
  std::lock_guard guard(g_namesLock);
  if (auto existing = NamedMutexes()[name].lock()) {
    SetLastError(ERROR_ALREADY_EXISTS);
    return t65::InsertHandle(std::move(existing));
  }
  auto mutex = std::make_shared<Mutex>();
  bool existed = false;
  if (!MarkName(name, &mutex->existenceFd, &existed)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return nullptr;
  }
  if (initialOwner && !existed) mutex->TakeInitially();
  NamedMutexes()[name] = mutex;
  HANDLE h = t65::InsertHandle(std::move(mutex));
  SetLastError(existed ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
  return h;
}

}  // namespace

// Named mutexes are one object per name inside a process; across processes
// only the name's existence is shared (ownership stays per process).
HANDLE CreateMutexW(LPSECURITY_ATTRIBUTES, BOOL bInitialOwner, LPCWSTR lpName) {
  try {
    if (lpName && *lpName) {
      std::u16string name(lpName);
      if (name.size() > MAX_PATH) {
        SetLastError(ERROR_INVALID_NAME);
        return nullptr;
      }
      return CreateNamedMutex(name, bInitialOwner);
    }
    auto mutex = std::make_shared<Mutex>();
    if (bInitialOwner) mutex->TakeInitially();
    SetLastError(ERROR_SUCCESS);
    return t65::InsertHandle(std::move(mutex));
  } catch (...) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
}

BOOL ReleaseMutex(HANDLE hMutex) {
  auto mutex = t65::LookupHandleAs<Mutex>(hMutex);
  if (!mutex) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  return mutex->Release();
}

HANDLE CreateEventW(LPSECURITY_ATTRIBUTES, BOOL bManualReset, BOOL bInitialState, LPCWSTR lpName) {
  if (lpName) {
    SetLastError(ERROR_NOT_SUPPORTED);
    return nullptr;
  }
  SetLastError(ERROR_SUCCESS);
  return t65::InsertHandle(std::make_shared<Event>(bManualReset, bInitialState));
}

static BOOL SetEventState(HANDLE hEvent, bool signalled) {
  auto event = t65::LookupHandleAs<Event>(hEvent);
  if (!event) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  event->Set(signalled);
  return TRUE;
}

BOOL SetEvent(HANDLE hEvent) { return SetEventState(hEvent, true); }

BOOL ResetEvent(HANDLE hEvent) { return SetEventState(hEvent, false); }
