// The application base of the companion programs: a program runs once per
// purpose (a guard shared by every process of the machine), and the window
// it shows comes to the front.
#pragma once
#include <string>

#include "win/afxwin.h"

class CVltoUtilApp : public CWinApp {
 public:
  CVltoUtilApp() = default;
  ~CVltoUtilApp() override;

  // True when this process is the first to hold `key`; callers make the key
  // from a text of their own and their arguments, in upper case.
  virtual bool TakeSingleInstance(LPCWSTR key);

 protected:
  HANDLE m_hSingleInstance = nullptr;
};

// The mutex name of a guard key: the character codes of the key, from its
// last character to its first, in decimal, cut to the last MAX_PATH digits.
std::u16string SingleInstanceName(LPCWSTR key);

// Brings the window to the top of the foreground thread's windows; false
// when the input cannot be attached or the window not raised.
bool BringToForeground(HWND window);
