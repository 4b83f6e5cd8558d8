/*
 * These tests check the emulated Win32 synchronisation primitives: per-thread last error,
 * recursive critical sections, mutex ownership and abandonment, auto- and manual-reset events,
 * handle validation, the scaled clock, thread and process ids, and named mutexes shared between
 * processes. Several tests start a waiter thread and use WaitUntilBlocked to confirm it sleeps in
 * the kernel before the object is freed. That ensures the release meets a thread that is really
 * waiting. The named-mutex test forks children to ask whether a name is still live for another
 * process.
 */
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <string>
#include <thread>

#include "t65/platform.h"
#include "tests/support/temp_dir.h"
#include "win/kernel.h"

namespace {

TEST(LastError, IsPerThread) {
  SetLastError(ERROR_ACCESS_DENIED);
  DWORD seenByOther = 1234;
  // A new thread starts with ERROR_SUCCESS instead of the main thread's value, and its own
  // SetLastError does not leak back.
  std::thread([&] {
    seenByOther = GetLastError();
    SetLastError(ERROR_BUSY);
  }).join();
  EXPECT_EQ(seenByOther, static_cast<DWORD>(ERROR_SUCCESS));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
}

TEST(CriticalSection, IsRecursiveAndExcludesOtherThreads) {
  CRITICAL_SECTION cs;
  InitializeCriticalSection(&cs);
  EnterCriticalSection(&cs);
  EnterCriticalSection(&cs);  // the owner may enter again
  // The value -1 marks "not yet tried"; each thread overwrites it with the TRUE or FALSE result.
  std::atomic<int> otherTry{-1};
  std::thread([&] { otherTry = TryEnterCriticalSection(&cs); }).join();
  EXPECT_EQ(otherTry, FALSE);
  // After one leave for two enters, the section is still held, so another thread's try fails; only
  // the second leave frees it.
  LeaveCriticalSection(&cs);
  std::thread([&] { otherTry = TryEnterCriticalSection(&cs); }).join();
  EXPECT_EQ(otherTry, FALSE) << "still held once";
  LeaveCriticalSection(&cs);
  std::thread([&] {
    otherTry = TryEnterCriticalSection(&cs);
    // The other thread leaves again after succeeding, so the section is free when it is deleted.
    if (otherTry) LeaveCriticalSection(&cs);
  }).join();
  EXPECT_EQ(otherTry, TRUE);
  DeleteCriticalSection(&cs);
}

TEST(Mutex, OwnerReentersOthersTimeOut) {
  // The mutex is created already owned, so the owner's zero-timeout wait succeeds at once as a
  // second acquisition.
  HANDLE m = CreateMutexW(nullptr, TRUE, nullptr);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(WaitForSingleObject(m, 0), WAIT_OBJECT_0);  // recursive for the owner
  DWORD other = 0;
  std::thread([&] { other = WaitForSingleObject(m, 20); }).join();
  EXPECT_EQ(other, static_cast<DWORD>(WAIT_TIMEOUT));

  std::thread([&] {
    SetLastError(0);
    // A release from a thread that does not own the mutex fails with ERROR_NOT_OWNER.
    other = ReleaseMutex(m);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_OWNER));
  }).join();
  EXPECT_EQ(other, static_cast<DWORD>(FALSE));

  EXPECT_TRUE(ReleaseMutex(m));
  std::thread([&] { other = WaitForSingleObject(m, 0); }).join();
  EXPECT_EQ(other, static_cast<DWORD>(WAIT_TIMEOUT)) << "one release of two acquisitions keeps it owned";
  EXPECT_TRUE(ReleaseMutex(m));
  // The creation and the wait were both released, so a third release has nothing left to give up.
  EXPECT_FALSE(ReleaseMutex(m));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_OWNER));
  EXPECT_TRUE(CloseHandle(m));
}

// True once the thread `tid` of this process sleeps in the kernel, as a
// blocked wait does; polled for at most 10 seconds.
bool WaitUntilBlocked(DWORD tid) {
  // This path works only if GetCurrentThreadId returns the kernel thread id of the calling thread.
  const std::string stat = "/proc/self/task/" + std::to_string(tid) + "/stat";
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (std::chrono::steady_clock::now() < deadline) {
    std::ifstream in(stat);
    std::string line;
    std::getline(in, line);
    // "tid (name) S ...": the state follows the name.
    size_t close = line.rfind(')');
    // The bound check covers an empty or short line, which is what is read once the thread's file
    // has gone.
    if (close != std::string::npos && close + 2 < line.size() && line[close + 2] == 'S') return true;
    std::this_thread::yield();
  }
  return false;
}

TEST(Mutex, WaiterGetsItWhenReleased) {
  HANDLE m = CreateMutexW(nullptr, TRUE, nullptr);
  DWORD result = 0;
  std::atomic<DWORD> waiterId{0};
  std::thread waiter([&] {
    waiterId = GetCurrentThreadId();
    // The 60-second timeout only guards against a hang; normally the wait returns as soon as the
    // main thread releases the mutex.
    result = WaitForSingleObject(m, 60000);
    ReleaseMutex(m);
  });
  while (!waiterId) std::this_thread::yield();
  EXPECT_TRUE(WaitUntilBlocked(waiterId)) << "the waiter never blocked";
  ReleaseMutex(m);
  waiter.join();
  EXPECT_EQ(result, static_cast<DWORD>(WAIT_OBJECT_0));
  CloseHandle(m);
}

// What a thread that is already waiting gets when the object is freed: the
// object itself, so that a thread asking right after cannot take it first
// (a job waiting for its port would otherwise lose it to every query).
TEST(Waiting, TheWaitingThreadComesBeforeALaterOne) {
  struct Case {
    const char* what;
    HANDLE object;
    void (*free)(HANDLE);
  };
  // The event starts unsignalled and the mutex starts owned by the main thread, so the waiter must
  // block on either one.
  const Case cases[] = {
      {"auto-reset event", CreateEventW(nullptr, FALSE, FALSE, nullptr), [](HANDLE h) { SetEvent(h); }},
      {"mutex", CreateMutexW(nullptr, TRUE, nullptr), [](HANDLE h) { ReleaseMutex(h); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_NE(c.object, nullptr);
    std::atomic<DWORD> waiterId{0};
    DWORD result = WAIT_FAILED;
    std::promise<void> checked;
    // The waiter keeps the object until the main thread has made its late probe. A timeout on that
    // probe therefore means the object went to the waiter at release, not that the waiter took it
    // and gave it back.
    std::thread waiter([&, done = checked.get_future()] {
      waiterId = GetCurrentThreadId();
      result = WaitForSingleObject(c.object, 60000);
      done.wait_for(std::chrono::seconds(60));
      if (result == WAIT_OBJECT_0) ReleaseMutex(c.object);  // fails harmlessly on the event
    });
    while (!waiterId) std::this_thread::yield();
    ASSERT_TRUE(WaitUntilBlocked(waiterId)) << "the waiter never blocked";
    c.free(c.object);
    // The free has already handed the object to the blocked waiter, so an immediate zero-timeout
    // wait must time out. If it succeeds instead, the object is freed again so the waiter is not
    // left hanging.
    const DWORD late = WaitForSingleObject(c.object, 0);
    if (late == WAIT_OBJECT_0) c.free(c.object);  // the waiter goes on all the same
    checked.set_value();
    EXPECT_EQ(late, static_cast<DWORD>(WAIT_TIMEOUT)) << "taken from the waiter";
    waiter.join();
    EXPECT_EQ(result, static_cast<DWORD>(WAIT_OBJECT_0));
    CloseHandle(c.object);
  }
}

TEST(Mutex, AbandonedWhenOwnerThreadEnds) {
  HANDLE m = CreateMutexW(nullptr, FALSE, nullptr);
  // The thread takes the mutex and ends without releasing it; an ASSERT inside the lambda only
  // ends that thread.
  std::thread([&] { ASSERT_EQ(WaitForSingleObject(m, 0), WAIT_OBJECT_0); }).join();
  // The next waiter gets WAIT_ABANDONED and becomes the owner.
  EXPECT_EQ(WaitForSingleObject(m, 1000), static_cast<DWORD>(WAIT_ABANDONED));
  // The new owner holds it normally afterwards.
  EXPECT_TRUE(ReleaseMutex(m));
  EXPECT_EQ(WaitForSingleObject(m, 0), WAIT_OBJECT_0);
  EXPECT_TRUE(ReleaseMutex(m));
  CloseHandle(m);
}

TEST(Event, AutoResetReleasesOneWaiterPerSignal) {
  HANDLE e = CreateEventW(nullptr, FALSE, TRUE, nullptr);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(WaitForSingleObject(e, 0), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(e, 10), static_cast<DWORD>(WAIT_TIMEOUT)) << "reset by the first wait";

  std::atomic<int> released{0};
  // Each waiter adds 1 only when its wait succeeds.
  std::thread a([&] { released += WaitForSingleObject(e, 60000) == WAIT_OBJECT_0; });
  std::thread b([&] { released += WaitForSingleObject(e, 60000) == WAIT_OBJECT_0; });
  SetEvent(e);
  while (released < 1) Sleep(1);
  // Twenty more milliseconds after the first release give a wrongly released second waiter time to
  // show up as a count of 2.
  Sleep(20);
  EXPECT_EQ(released, 1);
  // The second signal frees the remaining waiter, so both joins finish.
  SetEvent(e);
  a.join();
  b.join();
  EXPECT_EQ(released, 2);
  CloseHandle(e);
}

TEST(Event, ManualResetStaysSignalledUntilReset) {
  HANDLE e = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  EXPECT_EQ(WaitForSingleObject(e, 0), static_cast<DWORD>(WAIT_TIMEOUT));
  EXPECT_TRUE(SetEvent(e));
  EXPECT_EQ(WaitForSingleObject(e, 0), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(e, 0), WAIT_OBJECT_0);
  EXPECT_TRUE(ResetEvent(e));
  EXPECT_EQ(WaitForSingleObject(e, 0), static_cast<DWORD>(WAIT_TIMEOUT));
  CloseHandle(e);
}

TEST(Handles, BadHandlesFailWithInvalidHandle) {
  HANDLE e = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  ASSERT_TRUE(CloseHandle(e));
  struct Case {
    const char* what;
    bool failed;
  };
  SetLastError(0);
  // Braced initialisers run in order, so the final error checked below comes from the last call in
  // the list.
  const Case cases[] = {
      {"close twice", CloseHandle(e) == FALSE},
      {"close null", CloseHandle(nullptr) == FALSE},
      {"wait on closed", WaitForSingleObject(e, 0) == WAIT_FAILED},
      {"set closed", SetEvent(e) == FALSE},
      {"release a non-mutex", ReleaseMutex(e) == FALSE},
  };
  for (const Case& c : cases) EXPECT_TRUE(c.failed) << c.what;
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

TEST(Clock, ScaleSpeedsUpSleepTicksAndTimeouts) {
  // At a scale of 0.001, Sleep(5000) takes about 5 real milliseconds while the tick count still
  // advances by about 5000, and the 30000 ms wait times out after about 30 real milliseconds.
  t65::SetClockScale(0.001);  // one real millisecond per platform second
  DWORD start = GetTickCount();
  Sleep(5000);
  EXPECT_GE(GetTickCount() - start, 4990u);
  HANDLE e = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  EXPECT_EQ(WaitForSingleObject(e, 30000), static_cast<DWORD>(WAIT_TIMEOUT));
  CloseHandle(e);
  // Going back to scale 1.0 must not let the tick count fall below the scaled value it has already
  // reached.
  t65::SetClockScale(1.0);
  EXPECT_GE(GetTickCount() - start, 4990u) << "the clock never runs backwards";
}

TEST(Ids, ThreadIdsDifferProcessIdIsShared) {
  DWORD mine = GetCurrentThreadId(), other = 0, pid = 0;
  std::thread([&] {
    other = GetCurrentThreadId();
    pid = GetCurrentProcessId();
  }).join();
  EXPECT_NE(mine, other);
  EXPECT_EQ(pid, GetCurrentProcessId());
}

}  // namespace

namespace {

// Runs CreateMutexW for a name in a child process; true when the child saw
// the name already in use.
bool ExistsForAnotherProcess(const char16_t* name) {
  // The child calls only CreateMutexW and then leaves through _exit, so the test state it
  // inherited from the parent never runs its exit handlers. Exit code 2 means creation failed, 1
  // means the name already existed, and 0 means the name was new.
  pid_t pid = fork();
  if (pid == 0) {
    HANDLE h = CreateMutexW(nullptr, FALSE, name);
    _exit(h == nullptr ? 2 : GetLastError() == ERROR_ALREADY_EXISTS ? 1 : 0);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  // A child that could not create the mutex counts as a failure, not as "not existing".
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) != 2);
  return WIFEXITED(status) && WEXITSTATUS(status) == 1;
}

TEST(NamedMutex, ExistsWhileAnyProcessHoldsIt) {
  t65::test::TempDir home;
  ASSERT_FALSE(home.Path().empty());
  // The forked children inherit this T65_HOME along with the rest of the environment.
  setenv("T65_HOME", home.Path().c_str(), 1);
  const char16_t* name = u"T65TBO-\\\\HOST\\T65 PRINTER";

  EXPECT_FALSE(ExistsForAnotherProcess(name)) << "the child's handle went with the child";
  HANDLE first = CreateMutexW(nullptr, FALSE, name);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
  // A second create of the same name still returns a handle, but reports ERROR_ALREADY_EXISTS and
  // refers to the same object.
  HANDLE second = CreateMutexW(nullptr, TRUE, name);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
  EXPECT_EQ(WaitForSingleObject(first, 0), WAIT_OBJECT_0) << "one object: not owned through the second handle";
  EXPECT_TRUE(ReleaseMutex(second));

  EXPECT_TRUE(ExistsForAnotherProcess(name));
  CloseHandle(first);
  // The name stays live while any handle to it is open, counting across handles.
  EXPECT_TRUE(ExistsForAnotherProcess(name)) << "one handle still open";
  CloseHandle(second);
  EXPECT_FALSE(ExistsForAnotherProcess(name));

  unsetenv("T65_HOME");
}

}  // namespace
