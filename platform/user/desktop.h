// The seam between the window manager and a desktop display: what the window
// manager tells the display, and the input the display hands back. Without a
// display (headless) every note does nothing.
#pragma once
#include <string>

#include "win/user.h"

namespace t65::user {

// The display is chosen once, at the first call: a desktop when DISPLAY or
// WAYLAND_DISPLAY is set, unless T65_DISPLAY=none; headless otherwise, and
// when the desktop cannot be opened.
bool DesktopShown();
void DesktopWindowShown(HWND root);
void DesktopWindowHidden(HWND root);
// Moved by the program (SetWindowPos); a resize comes with its next frame.
void DesktopWindowMoved(HWND root);
void DesktopWindowGone(HWND root);
// The root's backing store changed: it goes to the desktop once its thread
// waits for input (DesktopIdle), so that a half-painted tree never shows.
void DesktopPainted(HWND root);
void DesktopIdle();

// Input from the desktop, in the terms of the window manager.
struct DesktopInput {
  enum Kind { kButton, kMove, kWheel, kKey, kText, kActivate, kDeactivate, kClose, kMoved };
  Kind kind = kMove;
  HWND root = nullptr;
  POINT pt{};      // the root's client coordinates (kMoved: its new screen position)
  int button = 0;  // 0 left, 1 right, 2 middle
  bool down = false;
  int clicks = 1;
  int wheel = 0;  // notches away from the user
  UINT vk = 0;
  UINT scan = 0;
  bool repeat = false;
  bool shift = false, ctrl = false, alt = false;
  std::u16string text;
};
// Called on the display's thread: the input becomes window messages on the
// thread of the root window, in the order the desktop gave it.
void DeliverInput(const DesktopInput& in);

}  // namespace t65::user
