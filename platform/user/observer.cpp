// The window manager's observer (see t65/window_observer.h).
#include "t65/window_observer.h"

#include <atomic>

#include "desktop.h"
#include "internal.h"

namespace t65::user {
namespace {

// Not owned here; each reader loads it once into a local so one call sees a single observer even
// if another thread swaps it.
std::atomic<WindowObserver*> g_observer = nullptr;

}  // namespace

void SetWindowObserver(WindowObserver* observer) { g_observer = observer; }

void NoteWindowShown(HWND hwnd) {
  DesktopWindowShown(hwnd);
  if (WindowObserver* o = g_observer) o->WindowShown(hwnd);
}

void NoteWindowGone(HWND hwnd) {
  DesktopWindowGone(hwnd);
  if (WindowObserver* o = g_observer) o->WindowGone(hwnd);
}

int AnswerMessageBox(HWND box, UINT flags, int defaultId) {
  WindowObserver* o = g_observer;
  // With no observer the default button is the answer, so a box ends on its own once kDecide
  // arrives.
  return o ? o->AnswerMessageBox(box, flags, defaultId) : defaultId;
}

void NoteMessageBoxAnswered(HWND box, UINT flags, int answer) {
  if (WindowObserver* o = g_observer) o->MessageBoxAnswered(box, flags, answer);
}

bool Attended() {
  WindowObserver* o = g_observer;
  // With no observer, attendance depends only on whether the desktop is shown.
  return (o && o->Attended()) || DesktopShown();
}

void NoteDialogAnsweredUnattended(HWND dialog, INT_PTR result) {
  if (WindowObserver* o = g_observer) o->DialogAnsweredUnattended(dialog, result);
}

}  // namespace t65::user
