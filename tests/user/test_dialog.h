// A dialog with every kind of control, and a dialog procedure that records
// what it is told.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "t65/dlgtemplate.h"
#include "win/commctrl.h"

namespace test {

enum : WORD {
  kCheck = 101,
  kRadioA = 102,
  kRadioB = 103,
  kRadioC = 104,
  kRadioOther = 105,
  kGroup = 106,
  kLabel = 107,
  kName = 108,
  kPassword = 109,
  kReadOnly = 110,
  kList = 111,
  kDrawnList = 112,
  kNumber = 113,
  kSpin = 114,
  kSlider = 115,
  kProgress = 116,
  kTable = 117,
};

t65::DialogDescription EveryControl(std::u16string caption = u"Every control");

// 4-byte aligned template bytes.
struct Template {
  explicit Template(const t65::DialogDescription& d);
  LPCDLGTEMPLATEW get() const { return reinterpret_cast<LPCDLGTEMPLATEW>(words.data()); }
  std::vector<DWORD> words;
};

struct Event {
  UINT msg;
  WPARAM wParam;
  int code;  // WM_COMMAND notification or WM_NOTIFY code
  int id;    // control id of WM_COMMAND / WM_NOTIFY / WM_MEASUREITEM
  bool operator==(const Event&) const = default;
};

// Records the messages a dialog procedure gets; `handler` may answer them.
struct Recorder {
  std::vector<Event> events;
  std::function<INT_PTR(HWND, UINT, WPARAM, LPARAM)> handler;
  std::vector<Event> Of(UINT msg) const;
  std::vector<int> CommandCodes(int id) const;
  static INT_PTR CALLBACK Proc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam);
};

// The recorder of dialogs created next on this thread, for the messages
// that arrive before WM_INITDIALOG.
Recorder*& Creating();

}  // namespace test
