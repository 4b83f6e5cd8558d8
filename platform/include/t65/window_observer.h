// What the window manager tells the one who watches its windows (the
// automation): windows shown and gone, and message boxes to be answered.
// Without an observer, message boxes take their default button at once and
// modal dialogs theirs after the unattended wait (T65_UNATTENDED_SECONDS).
#pragma once
#include "win/user.h"

namespace t65::user {

class WindowObserver {
 public:
  // A top-level window became visible.
  virtual void WindowShown(HWND hwnd) = 0;
  // A window was destroyed, or a thread that owned windows ended.
  virtual void WindowGone(HWND hwnd) = 0;
  // A message box is up, called on its thread: the id of the button that
  // answers it, or 0 to leave it waiting for a click.
  virtual int AnswerMessageBox(HWND box, UINT flags, int defaultId) = 0;
  // The box was answered with this button; the window is gone by now.
  virtual void MessageBoxAnswered(HWND box, UINT flags, int answer) = 0;
  // Whether someone can answer the process's modal dialogs (an automation
  // client is attached); if not, they take their default answer after a while.
  virtual bool Attended() = 0;
  // A modal dialog nobody answered took its default answer, with this
  // result; the window is still there.
  virtual void DialogAnsweredUnattended(HWND dialog, INT_PTR result) = 0;

 protected:
  ~WindowObserver() = default;
};

// Installs the observer of every window of the process (nullptr: none).
void SetWindowObserver(WindowObserver* observer);

}  // namespace t65::user
