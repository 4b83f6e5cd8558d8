// Nobody at the screen: without a desktop display a modal dialog that no
// automation client can answer would wait for ever.
// It takes its default answer after T65_UNATTENDED_SECONDS (30 by default),
// as a person pressing Enter would, and the window log says so.
#include <cstdlib>

#include "internal.h"

namespace t65::user {

namespace {

constexpr UINT_PTR kUnattendedTimer = 0x7E650001;
constexpr long kDefaultSeconds = 30;

UINT WaitMilliseconds() {
  long seconds = kDefaultSeconds;
  if (const char* setting = std::getenv("T65_UNATTENDED_SECONDS"); setting && *setting) {
    char* end = nullptr;
    long value = std::strtol(setting, &end, 10);
    if (*end == '\0' && value >= 0 && value <= 24 * 3600) seconds = value;
  }
  return static_cast<UINT>(seconds * 1000);
}

bool Ended(HWND dialog) {
  auto w = Find(dialog);
  return !w || !w->dialog || w->dialog->ended;
}

BOOL CALLBACK FindDefaultButton(HWND child, LPARAM found) {
  LONG_PTR style = GetWindowLongPtrW(child, GWL_STYLE);
  if ((style & 0x0F) == BS_DEFPUSHBUTTON && IsWindowVisible(child) && IsWindowEnabled(child)) {
    *reinterpret_cast<HWND*>(found) = child;
    return FALSE;
  }
  return TRUE;
}

}  // namespace

void StartUnattendedWait(HWND dialog) {
  if (!Attended()) SetTimer(dialog, kUnattendedTimer, WaitMilliseconds(), nullptr);
}

bool EndOfUnattendedWait(HWND dialog, const MSG& msg) {
  if (msg.message != WM_TIMER || msg.hwnd != dialog || msg.wParam != kUnattendedTimer) return false;
  KillTimer(dialog, kUnattendedTimer);
  // The default button, else the close box; a dialog that refuses both is
  // cancelled.
  HWND button = nullptr;
  EnumChildWindows(dialog, FindDefaultButton, reinterpret_cast<LPARAM>(&button));
  if (button) {
    SendMessageW(dialog, WM_COMMAND, MAKELONG(GetDlgCtrlID(button), BN_CLICKED), reinterpret_cast<LPARAM>(button));
  } else {
    SendMessageW(dialog, WM_CLOSE, 0, 0);
  }
  if (!Ended(dialog)) EndDialog(dialog, IDCANCEL);
  return true;
}

}  // namespace t65::user
