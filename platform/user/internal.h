// Shared state of the window manager: the window table, classes and the
// per-thread message queues; the common controls and the automation, built
// on the window manager, use it too.
#pragma once
#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "win/kernel.h"
#include "win/user.h"

namespace t65::user {

struct WndClass {
  std::u16string name;
  WNDCLASSW wc{};
  bool system = false;
};

// Per-dialog state kept beside the window.
struct DialogState {
  int baseX = 6;   // pixels per 4 horizontal dialog units
  int baseY = 13;  // pixels per 8 vertical dialog units
  bool modal = false;
  std::atomic<bool> ended = false;  // read by automation on other threads
  INT_PTR result = 0;
  HFONT font = nullptr;
  HFONT ownFont = nullptr;  // made from the template; goes with the dialog
  HWND lastFocus = nullptr;
  ~DialogState();
};

struct Window {
  HWND hwnd = nullptr;
  std::shared_ptr<WndClass> cls;
  WNDPROC proc = nullptr;
  HWND parent = nullptr;       // child windows only
  HWND owner = nullptr;        // top-level windows only
  std::vector<HWND> children;  // in tab/creation order
  UINT_PTR id = 0;
  std::atomic<DWORD> style = 0;  // read by automation on other threads
  DWORD exStyle = 0;
  std::u16string text;
  RECT rect{};  // in the parent's client area, or the screen for top-level windows
  DWORD thread = 0;
  HINSTANCE instance = nullptr;
  LONG_PTR userData = 0;
  std::vector<BYTE> extra;
  HFONT font = nullptr;
  HICON icons[2] = {nullptr, nullptr};
  RECT update{};       // the update region's bounds, client coordinates
  bool erase = false;  // the background is due too
  bool destroying = false;
  std::unique_ptr<DialogState> dialog;
};

// A call to run on a queue's thread: a message sent from another thread, or
// an automation action. The sender waits for `done` unless it is detached.
struct Task {
  std::function<LRESULT()> fn;
  LRESULT result = 0;
  bool done = false;       // guarded by the waiter's queue lock
  bool abandoned = false;  // the waiter gave up
  DWORD waiter = 0;        // thread waiting for the result
  bool untilIdle = false;  // release the waiter once the owner waits for input
};

struct Timer {
  HWND hwnd;
  UINT_PTR id;
  UINT elapse;
  TIMERPROC proc;
  DWORD due;
};

struct ThreadQueue {
  DWORD thread = 0;
  std::mutex lock;
  std::condition_variable wake;
  std::deque<MSG> posted;
  std::deque<std::shared_ptr<Task>> tasks;
  std::vector<Timer> timers;
  bool quit = false;
  int quitCode = 0;
  int inSend = 0;                              // depth of cross-thread sends being handled
  std::vector<std::shared_ptr<Task>> running;  // tasks being run, innermost last
  bool alive = true;
  // Input state of the thread.
  HWND focus = nullptr;
  HWND capture = nullptr;
};

// The process-wide lock of the window table. Window procedures are never
// called while it is held.
std::recursive_mutex& TableLock();
std::shared_ptr<Window> Find(HWND hwnd);
std::shared_ptr<Window> FindOrFail(HWND hwnd);  // sets ERROR_INVALID_WINDOW_HANDLE
std::vector<HWND> Children(HWND hwnd);
std::vector<HWND> TopLevelWindows();  // most recently activated first

std::shared_ptr<WndClass> FindClass(LPCWSTR name);
void EnsureSystemClasses();
void RegisterSystemClass(LPCWSTR name, WNDPROC proc, int cbWndExtra);

std::shared_ptr<ThreadQueue> QueueOf(DWORD thread);  // created on demand
std::shared_ptr<ThreadQueue> CurrentQueue();
// Runs fn on the thread that owns hwnd and waits for it (a cross-thread
// SendMessage); runs it directly on the owner thread. Returns false when the
// window is gone or the wait exceeded timeoutMs. With untilIdle the wait also
// ends, with result TRUE, when fn waits for input in a message loop of its
// own (a click that opens a modal dialog), as a user's click would.
bool RunOnWindowThread(HWND hwnd, const std::function<LRESULT()>& fn, LRESULT* result, DWORD timeoutMs = INFINITE,
                       bool untilIdle = false);
// Handles the tasks waiting on the current thread; true if any ran.
bool RunPendingTasks(ThreadQueue& q);

HWND CreateWindowInternal(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x, int y, int cx,
                          int cy, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param,
                          const std::function<void(Window&)>& prepare);
LRESULT CallProc(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

// Pointer input at a point of the screen over `root`'s windows, on their
// thread (pointer.cpp).
enum class PointerAction { Press, Move, Release, Wheel };
bool DeliverPointer(HWND root, PointerAction action, POINT screen, int wheelDelta = 0);
void RemoveTimersOf(HWND hwnd);
void ActivateTopLevel(HWND hwnd, bool active);
// Told to the window observer, if there is one.
void NoteWindowShown(HWND hwnd);
void NoteWindowGone(HWND hwnd);
int AnswerMessageBox(HWND box, UINT flags, int defaultId);
void NoteMessageBoxAnswered(HWND box, UINT flags, int answer);
bool IsMessageBox(HWND hwnd);  // shown by MessageBoxW
bool Attended();
void NoteDialogAnsweredUnattended(HWND dialog, INT_PTR result);

// Nobody at the screen: a modal dialog that no one can answer takes its
// default answer after a bounded wait.
void StartUnattendedWait(HWND dialog);
// True, after answering the dialog, when `msg` is the end of its wait.
bool EndOfUnattendedWait(HWND dialog, const MSG& msg);

// Painting.
// A WM_PAINT due for a visible window of the current thread that passes the
// filter (parents before children); false when none is due.
bool PaintDue(HWND filter, MSG* msg);
// The update region before WM_PAINT is dispatched, and after: a window that
// left it as it was is taken as painted, so that the queue never stalls on it.
RECT UpdateOf(HWND hwnd);
void PaintDispatched(HWND hwnd, const RECT& before);
// Invalidates the area a child window covers in its parent (it moved, hid or went).
void InvalidateUnder(HWND hwnd);
// Messages after which a control looks different.
void NoteControlMessage(HWND hwnd, UINT msg);
// The brush WM_ERASEBKGND fills with: the class's, the button face for dialogs.
HBRUSH BackgroundBrush(const Window& w);
// The backing store of a top-level window goes with it.
void DropBackingStore(HWND hwnd);
// Paints the window and every visible child now, whatever was due; a hidden
// top-level window is painted as if shown.
void RepaintTree(HWND root);
// The backing store's bitmap (client area of the top-level window); null when none.
HBITMAP BackingStore(HWND root);

// Control helpers.
void NotifyCommand(HWND ctl, WORD code);     // WM_COMMAND to the parent
LRESULT NotifyParent(HWND ctl, NMHDR* hdr);  // WM_NOTIFY to the parent
template <class T>
T* ControlData(HWND hwnd) {
  return reinterpret_cast<T*>(GetWindowLongPtrW(hwnd, 0));
}
// A control's state lives in its first extra bytes from WM_NCCREATE to
// WM_NCDESTROY. Returns it, or null when the message is answered already
// (those two, or any message without state) with the answer in *result.
template <class T>
T* StateFor(HWND h, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  if (msg == WM_NCCREATE) {
    SetWindowLongPtrW(h, 0, reinterpret_cast<LONG_PTR>(new T));
    *result = DefWindowProcW(h, msg, wParam, lParam);
    return nullptr;
  }
  T* s = ControlData<T>(h);
  if (msg == WM_NCDESTROY) {
    delete s;
    SetWindowLongPtrW(h, 0, 0);
    *result = 0;
    return nullptr;
  }
  if (!s) *result = DefWindowProcW(h, msg, wParam, lParam);
  return s;
}
std::u16string WindowText(HWND hwnd);
int CompareNoCase(std::u16string_view a, std::u16string_view b);
bool StartsWithNoCase(std::u16string_view text, std::u16string_view prefix);
int CopyText(std::u16string_view text, LPWSTR buffer, int cchMax);  // WM_GETTEXT rules

LRESULT CALLBACK ButtonProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK StaticProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK EditProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK ComboBoxProc(HWND, UINT, WPARAM, LPARAM);

}  // namespace t65::user
