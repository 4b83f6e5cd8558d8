// Critical sections, mutexes and events.
#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <new>
#include <vector>

#include "internal.h"
#include "t65/handles.h"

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

class Mutex;

// Mutexes held by the current thread; at thread end they become abandoned.
struct OwnedMutexes {
  std::vector<std::weak_ptr<Mutex>> held;
  ~OwnedMutexes();
};
thread_local OwnedMutexes t_owned;

class Mutex : public t65::KernelObject, public std::enable_shared_from_this<Mutex> {
 public:
  DWORD Wait(DWORD ms) override {
    DWORD me = GetCurrentThreadId();
    std::unique_lock lock(m_);
    if (owner_ == me) {
      ++count_;
      return WAIT_OBJECT_0;
    }
    if (!WaitFor(cv_, lock, ms, [&] { return owner_ == 0; })) return WAIT_TIMEOUT;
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
      owner_ = 0;
      Forget();
      cv_.notify_all();
    }
    return TRUE;
  }

  void Abandon() {
    std::lock_guard lock(m_);
    if (owner_ != GetCurrentThreadId()) return;
    owner_ = 0;
    count_ = 0;
    abandoned_ = true;
    cv_.notify_all();
  }

 private:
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
    if (!WaitFor(cv_, lock, ms, [&] { return signalled_; })) return WAIT_TIMEOUT;
    if (!manual_) signalled_ = false;
    return WAIT_OBJECT_0;
  }
  void Set(bool signalled) {
    std::lock_guard lock(m_);
    signalled_ = signalled;
    if (signalled) cv_.notify_all();
  }

 private:
  std::mutex m_;
  std::condition_variable cv_;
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

void DeleteCriticalSection(LPCRITICAL_SECTION lpCriticalSection) {
  MutexIn(lpCriticalSection)->~recursive_mutex();
}

HANDLE CreateMutexW(LPSECURITY_ATTRIBUTES, BOOL bInitialOwner, LPCWSTR lpName) {
  if (lpName) {
    // Named (cross-process) mutexes are not offered yet.
    SetLastError(ERROR_NOT_SUPPORTED);
    return nullptr;
  }
  auto mutex = std::make_shared<Mutex>();
  if (bInitialOwner) mutex->TakeInitially();
  SetLastError(ERROR_SUCCESS);
  return t65::InsertHandle(std::move(mutex));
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
