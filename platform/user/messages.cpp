// Message queues: one per thread, holding posted messages, timers and calls
// sent from other threads. SendMessageW on the window's own thread calls the
// procedure directly and may nest; from another thread it waits while the
// owner handles it, handling calls sent to the waiting thread meanwhile.
#include <algorithm>
#include <chrono>
#include <map>

#include "desktop.h"
#include "internal.h"

namespace t65::user {
namespace {

// Guards the map from thread id to queue; each ThreadQueue has its own lock for its contents.
std::mutex& QueuesLock() {
  static std::mutex lock;
  return lock;
}
std::map<DWORD, std::shared_ptr<ThreadQueue>>& Queues() {
  static std::map<DWORD, std::shared_ptr<ThreadQueue>> queues;
  return queues;
}

// Takes the waiter's lock, which guards done. A task abandoned on timeout or already finished (an
// untilIdle task released with TRUE) keeps its first outcome; a waiter whose thread has ended is
// skipped.
void Finish(const std::shared_ptr<Task>& task, LRESULT result) {
  auto waiter = QueueOf(task->waiter);
  if (!waiter) return;
  std::lock_guard guard(waiter->lock);
  if (task->abandoned || task->done) return;
  task->result = result;
  task->done = true;
  waiter->wake.notify_all();
}

// Ends the queue of a thread that exits: its windows disappear without
// messages (their procedures cannot run any more) and pending callers are
// released.
struct QueueOwner {
  std::shared_ptr<ThreadQueue> queue;
  // Runs when the thread-local below is destroyed at thread exit. alive is cleared under the queue
  // lock, and RunOnWindowThread tests it under the same lock, so nothing is queued after the
  // pending tasks are taken.
  ~QueueOwner() {
    if (!queue) return;
    std::deque<std::shared_ptr<Task>> pending;
    {
      std::lock_guard guard(queue->lock);
      queue->alive = false;
      pending.swap(queue->tasks);
    }
    // Every caller still waiting is released with result 0.
    for (auto& t : pending) Finish(t, 0);
    {
      std::lock_guard guard(QueuesLock());
      // From here QueueOf answers null, so posts to this thread's windows fail.
      Queues().erase(queue->thread);
    }
    std::vector<HWND> mine;
    {
      std::lock_guard guard(TableLock());
      for (HWND top : TopLevelWindows()) {
        auto w = Find(top);
        if (w && w->thread == queue->thread) mine.push_back(top);
      }
    }
    // Handles are gathered under the table lock and reported after it is released.
    for (HWND h : mine) NoteWindowGone(h);
  }
};

thread_local QueueOwner t_queue;

DWORD Now() { return GetTickCount(); }

// A filter of -1 matches only messages without a window, null matches every window; a 0, 0 range
// matches every message.
bool Matches(const MSG& m, HWND filter, UINT min, UINT max) {
  if (filter && filter != reinterpret_cast<HWND>(-1) && m.hwnd != filter) return false;
  if (filter == reinterpret_cast<HWND>(-1) && m.hwnd) return false;
  if (min == 0 && max == 0) return true;
  return m.message >= min && m.message <= max;
}

bool Peek(ThreadQueue& q, MSG* out, HWND filter, UINT min, UINT max, bool remove) {
  // Calls sent from other threads run before any posted message is looked at.
  RunPendingTasks(q);
  std::lock_guard guard(q.lock);
  // Posted messages come out in arrival order; the first match wins, so a filter can pass over
  // earlier ones.
  for (auto it = q.posted.begin(); it != q.posted.end(); ++it) {
    if (!Matches(*it, filter, min, max)) continue;
    *out = *it;
    if (remove) q.posted.erase(it);
    return true;
  }
  // WM_QUIT is a flag, not a queued entry, so it comes only after every matching posted message
  // and carries the last code set.
  if (q.quit && (min == 0 && max == 0 ? true : WM_QUIT >= min && WM_QUIT <= max)) {
    *out = MSG{nullptr, WM_QUIT, static_cast<WPARAM>(q.quitCode), 0, Now(), {0, 0}};
    if (remove) q.quit = false;
    return true;
  }
  // Painting comes after posted messages and before timers.
  bool paintAsked = (min == 0 && max == 0) || (WM_PAINT >= min && WM_PAINT <= max);
  if (paintAsked && filter != reinterpret_cast<HWND>(-1) && PaintDue(filter, out)) return true;
  DWORD now = Now();
  for (auto& t : q.timers) {
    // The signed difference survives tick wrap: due 0xFFFFFFF0 and now 0x10 give 0x20, so the
    // timer is due.
    if (static_cast<LONG>(now - t.due) < 0) continue;
    if (filter && filter != t.hwnd) continue;
    if (!(min == 0 && max == 0) && !(WM_TIMER >= min && WM_TIMER <= max)) continue;
    *out = MSG{t.hwnd, WM_TIMER, t.id, reinterpret_cast<LPARAM>(t.proc), now, {0, 0}};
    // The next due time counts from now, so ticks missed while busy yield one WM_TIMER, not a
    // burst; lParam carries the timer procedure for DispatchMessageW.
    if (remove) t.due = now + t.elapse;
    return true;
  }
  return false;
}

// Waits until something arrives for the queue or the next timer is due.
void WaitForNews(ThreadQueue& q, size_t seenPosted, size_t seenTasks) {
  // seenPosted and seenTasks are counts from before the last Peek, so anything that arrived since
  // ends the wait at once instead of being missed.
  std::unique_lock lock(q.lock);
  auto limit = std::chrono::milliseconds(200);
  if (!q.timers.empty()) {
    DWORD now = Now();
    LONG next = 200;
    // A timer due in 3 ms gives a 3 ms wait; an overdue one gives a negative value and a wait of
    // 0.
    for (auto& t : q.timers) next = std::min<LONG>(next, static_cast<LONG>(t.due - now));
    // The platform clock may run faster than real time: never sleep long.
    limit = std::chrono::milliseconds(std::clamp<LONG>(next, 0, 10));
  }
  // Without timers the wait still ends after 200 ms, so the caller's loop looks again at least
  // that often.
  q.wake.wait_for(lock, limit, [&] { return q.posted.size() != seenPosted || q.tasks.size() != seenTasks || q.quit; });
}

}  // namespace

std::shared_ptr<ThreadQueue> QueueOf(DWORD thread) {
  std::lock_guard guard(QueuesLock());
  auto it = Queues().find(thread);
  return it == Queues().end() ? nullptr : it->second;
}

std::shared_ptr<ThreadQueue> CurrentQueue() {
  // A queue is made on a thread's first call and held by t_queue, whose destructor tears it down
  // when the thread ends.
  if (!t_queue.queue) {
    auto q = std::make_shared<ThreadQueue>();
    q->thread = GetCurrentThreadId();
    std::lock_guard guard(QueuesLock());
    Queues()[q->thread] = q;
    t_queue.queue = q;
  }
  return t_queue.queue;
}

// Tasks are taken one at a time under the lock and run outside it, so fn may post or send; tasks
// added while one runs are run in this same call.
bool RunPendingTasks(ThreadQueue& q) {
  bool ran = false;
  for (;;) {
    std::shared_ptr<Task> task;
    {
      std::lock_guard guard(q.lock);
      if (q.tasks.empty()) return ran;
      task = q.tasks.front();
      q.tasks.pop_front();
    }
    // inSend feeds InSendMessage; running lets a nested GetMessageW release untilIdle tasks.
    ++q.inSend;
    q.running.push_back(task);
    LRESULT r = 0;
    try {
      r = task->fn();
    } catch (...) {
      // An exception from the task becomes result 0 instead of leaving this loop.
      r = 0;
    }
    q.running.pop_back();
    --q.inSend;
    Finish(task, r);
    ran = true;
  }
}

bool RunOnWindowThread(HWND hwnd, const std::function<LRESULT()>& fn, LRESULT* result, DWORD timeoutMs,
                       bool untilIdle) {
  auto w = FindOrFail(hwnd);
  if (!w) return false;
  DWORD me = GetCurrentThreadId();
  // On the owner thread fn runs directly, with no timeout and untilIdle ignored.
  if (w->thread == me) {
    LRESULT r = fn();
    if (result) *result = r;
    return true;
  }
  auto target = QueueOf(w->thread);
  auto self = CurrentQueue();
  if (!target) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return false;
  }
  auto task = std::make_shared<Task>();
  task->fn = fn;
  task->waiter = self->thread;
  task->untilIdle = untilIdle;
  {
    std::lock_guard guard(target->lock);
    // Tested under the same lock QueueOwner clears it under, so a task never lands in a queue that
    // will not be drained.
    if (!target->alive) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return false;
    }
    target->tasks.push_back(task);
    target->wake.notify_all();
  }
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  std::unique_lock lock(self->lock);
  while (!task->done) {
    // While waiting, calls sent to this thread still run, so an owner that sends back to its
    // waiter does not deadlock.
    if (!self->tasks.empty()) {
      lock.unlock();
      RunPendingTasks(*self);
      lock.lock();
      continue;
    }
    // With INFINITE the deadline is unused; only Finish or a task sent to this thread wakes the
    // loop.
    if (timeoutMs == INFINITE) {
      self->wake.wait(lock);
    } else if (self->wake.wait_until(lock, deadline) == std::cv_status::timeout && !task->done) {
      // The owner keeps the task; its result is dropped.
      task->abandoned = true;
      // abandoned was set under the waiter's lock, which Finish also takes, so a late result is
      // dropped rather than written.
      SetLastError(ERROR_TIMEOUT);
      return false;
    }
  }
  if (result) *result = task->result;
  return true;
}

void RemoveTimersOf(HWND hwnd) {
  auto q = CurrentQueue();
  std::lock_guard guard(q->lock);
  // Only timers in the calling thread's queue are removed.
  std::erase_if(q->timers, [&](const Timer& t) { return t.hwnd == hwnd; });
}

}  // namespace t65::user

using namespace t65::user;

LRESULT SendMessageW(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
  auto w = FindOrFail(hWnd);
  if (!w) return 0;
  // On the same thread the procedure runs directly and may nest.
  if (w->thread == GetCurrentThreadId()) return CallProc(w->proc, hWnd, Msg, wParam, lParam);
  LRESULT r = 0;
  RunOnWindowThread(
      hWnd,
      [&]() -> LRESULT {
        // Looked up again on the owner thread, since the window may have gone or been subclassed
        // while the call waited; a gone window answers 0.
        auto again = Find(hWnd);
        return again ? CallProc(again->proc, hWnd, Msg, wParam, lParam) : 0;
      },
      &r);
  return r;
}

BOOL PostMessageW(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
  std::shared_ptr<ThreadQueue> q;
  // A null hWnd posts a thread message to the caller's own queue.
  if (!hWnd) {
    q = CurrentQueue();
  } else {
    auto w = FindOrFail(hWnd);
    if (!w) return FALSE;
    // A window whose thread has ended has no queue, so the post fails.
    q = QueueOf(w->thread);
  }
  if (!q) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  std::lock_guard guard(q->lock);
  q->posted.push_back(MSG{hWnd, Msg, wParam, lParam, GetTickCount(), {0, 0}});
  q->wake.notify_all();
  return TRUE;
}

BOOL PostThreadMessageW(DWORD idThread, UINT Msg, WPARAM wParam, LPARAM lParam) {
  // The thread must already have a queue, made by an earlier call on it that reached CurrentQueue.
  auto q = QueueOf(idThread);
  if (!q) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::lock_guard guard(q->lock);
  q->posted.push_back(MSG{nullptr, Msg, wParam, lParam, GetTickCount(), {0, 0}});
  q->wake.notify_all();
  return TRUE;
}

void PostQuitMessage(int nExitCode) {
  auto q = CurrentQueue();
  std::lock_guard guard(q->lock);
  // A second call before WM_QUIT is read only replaces the code.
  q->quit = true;
  q->quitCode = nExitCode;
  q->wake.notify_all();
}

BOOL PeekMessageW(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax, UINT wRemoveMsg) {
  if (!lpMsg) return FALSE;
  return Peek(*CurrentQueue(), lpMsg, hWnd, wMsgFilterMin, wMsgFilterMax, wRemoveMsg & PM_REMOVE);
}

BOOL GetMessageW(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax) {
  // -1 for a null MSG; FALSE is kept for WM_QUIT.
  if (!lpMsg) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return -1;
  }
  auto q = CurrentQueue();
  for (;;) {
    // Counts are taken before Peek so WaitForNews wakes for anything that arrives after it.
    size_t posted, tasks;
    {
      std::lock_guard guard(q->lock);
      posted = q->posted.size();
      tasks = q->tasks.size();
    }
    if (Peek(*q, lpMsg, hWnd, wMsgFilterMin, wMsgFilterMax, true)) return lpMsg->message != WM_QUIT;
    // About to wait for input inside an action: its caller may go on.
    for (auto& task : q->running)
      if (task->untilIdle) Finish(task, TRUE);
    // DesktopIdle runs before every wait, after untilIdle callers have been released.
    DesktopIdle();
    WaitForNews(*q, posted, tasks);
  }
}

LRESULT DispatchMessageW(const MSG* lpMsg) {
  if (!lpMsg) return 0;
  // A timer with a procedure calls it instead of the window procedure, swallowing exceptions; one
  // without goes to the window like any message.
  if (lpMsg->message == WM_TIMER && lpMsg->lParam) {
    auto proc = reinterpret_cast<TIMERPROC>(lpMsg->lParam);
    try {
      proc(lpMsg->hwnd, WM_TIMER, lpMsg->wParam, GetTickCount());
    } catch (...) {
    }
    return 0;
  }
  // Thread messages have no window to go to and stop here.
  if (!lpMsg->hwnd) return 0;
  auto w = FindOrFail(lpMsg->hwnd);
  if (!w) return 0;
  if (lpMsg->message == WM_PAINT) {
    // The update region is noted before the procedure runs so PaintDispatched can tell whether it
    // was validated.
    RECT before = UpdateOf(lpMsg->hwnd);
    LRESULT r = CallProc(w->proc, lpMsg->hwnd, lpMsg->message, lpMsg->wParam, lpMsg->lParam);
    PaintDispatched(lpMsg->hwnd, before);
    return r;
  }
  return CallProc(w->proc, lpMsg->hwnd, lpMsg->message, lpMsg->wParam, lpMsg->lParam);
}

// No keystroke is translated; FALSE is always returned.
BOOL TranslateMessage(const MSG*) { return FALSE; }

LRESULT CallWindowProcW(WNDPROC lpPrevWndFunc, HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
  return CallProc(lpPrevWndFunc, hWnd, Msg, wParam, lParam);
}

BOOL InSendMessage() { return CurrentQueue()->inSend > 0; }

UINT_PTR SetTimer(HWND hWnd, UINT_PTR nIDEvent, UINT uElapse, TIMERPROC lpTimerFunc) {
  std::shared_ptr<ThreadQueue> q;
  if (hWnd) {
    auto w = FindOrFail(hWnd);
    if (!w) return 0;
    // Window timers are only set from the window's own thread, since they live in that thread's
    // queue.
    if (w->thread != GetCurrentThreadId()) {
      SetLastError(ERROR_ACCESS_DENIED);
      return 0;
    }
  }
  q = CurrentQueue();
  // Intervals under 10 ms are raised to 10.
  uElapse = std::max<UINT>(uElapse, 10);
  std::lock_guard guard(q->lock);
  if (!hWnd) {
    // Thread timers get ids of their own unless an existing one is replaced.
    bool existing =
        std::any_of(q->timers.begin(), q->timers.end(), [&](const Timer& t) { return !t.hwnd && t.id == nIDEvent; });
    if (!existing) {
      // The counter starts at 0x7000, so the first new thread timer id is 0x7001; a given id is
      // kept only to replace an existing thread timer.
      static UINT_PTR next = 0x7000;
      nIDEvent = ++next;
    }
  }
  // Setting the same window and id again replaces the timer and restarts its interval.
  std::erase_if(q->timers, [&](const Timer& t) { return t.hwnd == hWnd && t.id == nIDEvent; });
  q->timers.push_back(Timer{hWnd, nIDEvent, uElapse, lpTimerFunc, GetTickCount() + uElapse});
  q->wake.notify_all();
  // A window timer's id 0 is reported as 1, so success never returns 0.
  return hWnd ? (nIDEvent ? nIDEvent : 1) : nIDEvent;
}

BOOL KillTimer(HWND hWnd, UINT_PTR uIDEvent) {
  auto q = CurrentQueue();
  std::lock_guard guard(q->lock);
  // Only the calling thread's timers, matched by window and id; none found is an error.
  size_t n = std::erase_if(q->timers, [&](const Timer& t) { return t.hwnd == hWnd && t.id == uIDEvent; });
  if (!n) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  return TRUE;
}
