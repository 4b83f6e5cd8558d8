/*
 * Builds a dialog description holding one control of each kind, turns any description into
 * DWORD-aligned template memory, and supplies a dialog procedure that logs selected messages into
 * a Recorder. A test points Creating() at its Recorder before creating a dialog, so messages that
 * arrive before WM_INITDIALOG (such as WM_MEASUREITEM) are still logged. Proc treats
 * WM_INITDIALOG's lParam as the Recorder, stores it in DWLP_USER and reads it back on every later
 * message. After logging, Proc passes every message to the Recorder's handler when one is set.
 */
#include "test_dialog.h"

#include <cstring>

namespace test {

namespace {

// Adds WS_VISIBLE to whatever style is given, so every control built here starts shown.
t65::DialogItem Item(const char16_t* cls, WORD id, const char16_t* text, DWORD style, short x, short y, short cx,
                     short cy) {
  t65::DialogItem i;
  i.className = cls;
  i.id = id;
  i.text = text;
  i.style = style | WS_VISIBLE;
  i.x = x;
  i.y = y;
  i.cx = cx;
  i.cy = cy;
  return i;
}

}  // namespace

// WS_GROUP on kRadioOther starts a new group, so Front, Back and Both form one radio group of
// three. The spin control follows kNumber with UDS_AUTOBUDDY, so it pairs with that edit.
t65::DialogDescription EveryControl(std::u16string caption) {
  t65::DialogDescription d;
  d.style = DS_SETFONT | DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU;
  d.cx = 300;
  d.cy = 220;
  d.caption = std::move(caption);
  d.pointSize = 8;
  d.face = u"MS Shell Dlg";
  d.items = {
      Item(u"Button", IDOK, u"OK", BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP, 180, 200, 50, 14),
      Item(u"Button", IDCANCEL, u"Cancel", BS_PUSHBUTTON | WS_TABSTOP, 240, 200, 50, 14),
      Item(u"Button", kCheck, u"Laminate", BS_AUTOCHECKBOX | WS_TABSTOP | WS_GROUP, 10, 10, 80, 10),
      Item(u"Button", kRadioA, u"Front", BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP, 10, 24, 60, 10),
      Item(u"Button", kRadioB, u"Back", BS_AUTORADIOBUTTON, 10, 36, 60, 10),
      Item(u"Button", kRadioC, u"Both", BS_AUTORADIOBUTTON, 10, 48, 60, 10),
      Item(u"Button", kRadioOther, u"Rotate", BS_AUTORADIOBUTTON | WS_GROUP, 10, 60, 60, 10),
      Item(u"Button", kGroup, u"Sides", BS_GROUPBOX, 5, 20, 80, 55),
      Item(u"Static", kLabel, u"Name:", SS_LEFT, 100, 10, 40, 8),
      Item(u"Edit", kName, u"", ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 140, 10, 80, 12),
      Item(u"Edit", kPassword, u"", ES_PASSWORD | ES_AUTOHSCROLL | WS_TABSTOP, 140, 26, 80, 12),
      Item(u"Edit", kReadOnly, u"fixed", ES_READONLY, 140, 42, 80, 12),
      Item(u"ComboBox", kList, u"", CBS_DROPDOWNLIST | WS_TABSTOP, 100, 60, 100, 60),
      Item(u"ComboBox", kDrawnList, u"", CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | CBS_HASSTRINGS | WS_TABSTOP, 100, 76,
           100, 60),
      Item(u"Edit", kNumber, u"0", ES_NUMBER | WS_TABSTOP, 100, 92, 40, 12),
      Item(UPDOWN_CLASSW, kSpin, u"", UDS_AUTOBUDDY | UDS_SETBUDDYINT | UDS_ALIGNRIGHT, 140, 92, 10, 12),
      Item(TRACKBAR_CLASSW, kSlider, u"", TBS_HORZ | WS_TABSTOP, 10, 110, 150, 16),
      Item(PROGRESS_CLASSW, kProgress, u"", 0, 10, 130, 150, 8),
      Item(WC_LISTVIEWW, kTable, u"", LVS_REPORT | LVS_OWNERDRAWFIXED | WS_TABSTOP, 10, 142, 280, 50),
  };
  return d;
}

Template::Template(const t65::DialogDescription& d) {
  std::vector<BYTE> bytes = t65::BuildDialogTemplate(d);
  // Rounds up to whole words, e.g. 37 bytes gives 10 words (40 bytes); resize zeroes the 3 spare
  // bytes.
  words.resize((bytes.size() + 3) / 4);
  // Copying into a DWORD vector gives the template DWORD-aligned storage, which a raw byte vector
  // does not promise.
  std::memcpy(words.data(), bytes.data(), bytes.size());
}

// Thread-local, so dialogs created on different threads use separate pending recorders. It returns
// a reference so callers can assign it, and it stays set until a caller resets it.
Recorder*& Creating() {
  static thread_local Recorder* creating = nullptr;
  return creating;
}

// Keeps the recorded order.
std::vector<Event> Recorder::Of(UINT msg) const {
  std::vector<Event> out;
  for (const Event& e : events)
    if (e.msg == msg) out.push_back(e);
  return out;
}

// Gives the notification codes of WM_COMMAND from control `id`, oldest first.
std::vector<int> Recorder::CommandCodes(int id) const {
  std::vector<int> out;
  for (const Event& e : events)
    if (e.msg == WM_COMMAND && e.id == id) out.push_back(e.code);
  return out;
}

INT_PTR CALLBACK Recorder::Proc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam) {
  // Null until WM_INITDIALOG stores the recorder below.
  auto* self = reinterpret_cast<Recorder*>(GetWindowLongPtrW(h, DWLP_USER));
  if (msg == WM_INITDIALOG) {
    self = reinterpret_cast<Recorder*>(lParam);
    SetWindowLongPtrW(h, DWLP_USER, lParam);
  }
  // Messages before WM_INITDIALOG (WM_MEASUREITEM) go to the recorder the
  // creating thread named.
  if (!self) self = Creating();
  if (!self) return FALSE;
  // code and id stay 0 except for the three message kinds filled in below.
  Event e{msg, wParam, 0, 0};
  if (msg == WM_COMMAND) {
    e.code = HIWORD(wParam);
    e.id = LOWORD(wParam);
  } else if (msg == WM_NOTIFY) {
    auto* hdr = reinterpret_cast<NMHDR*>(lParam);
    e.code = static_cast<int>(hdr->code);
    e.id = static_cast<int>(hdr->idFrom);
  } else if (msg == WM_MEASUREITEM) {
    e.id = static_cast<int>(reinterpret_cast<MEASUREITEMSTRUCT*>(lParam)->CtlID);
  }
  // Only these messages are logged; all others still reach the handler.
  switch (msg) {
    case WM_INITDIALOG:
    case WM_COMMAND:
    case WM_NOTIFY:
    case WM_MEASUREITEM:
    case WM_TIMER:
    case WM_HSCROLL:
    case WM_VSCROLL:
      self->events.push_back(e);
  }
  // With no handler, FALSE reports the message as unhandled so default dialog processing applies.
  return self->handler ? self->handler(h, msg, wParam, lParam) : FALSE;
}

}  // namespace test
