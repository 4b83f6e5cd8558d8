// Acting on windows as a user would: find the dialog or message box on
// screen, click, type, choose, spin, read controls, and a log of every window
// shown with its texts. Actions run on the thread that owns the window, so a
// test may drive a modal dialog from another thread; they fail (false) on a
// control the user could not reach (missing, hidden or disabled).
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "win/user.h"

namespace t65::automation {

struct ControlInfo {
  HWND hwnd = nullptr;
  int id = 0;
  std::u16string className;
  std::u16string text;  // password edits show '*' per character
  DWORD style = 0;
  bool visible = false;
  bool enabled = false;
  int check = 0;  // buttons: BST_*
};

struct WindowInfo {
  HWND hwnd = nullptr;
  std::u16string caption;
  std::u16string className;
  bool messageBox = false;
  std::vector<ControlInfo> controls;
};

// The log of windows shown and message boxes answered, in order.
struct LogEntry {
  enum Kind { Shown, MessageBoxAnswered, DialogAnsweredUnattended } kind = Shown;
  WindowInfo window;
  UINT flags = 0;  // message boxes: MB_* flags
  int answer = 0;  // message boxes: the button id; dialogs: their result
};
std::vector<LogEntry> Log();
void ClearLog();
// One line per entry, UTF-8, for people and for log files.
std::string Describe(const LogEntry& entry);

// Snapshot of a top-level window and its controls.
WindowInfo Inspect(HWND window);

// The visible top-level window that was activated last (the modal dialog or
// message box in front); nullptr if none.
HWND ActiveWindow();
// Waits for a visible top-level window with this caption (any caption when
// empty) that was not in `ignore`; nullptr after timeoutMs.
HWND WaitForWindow(std::u16string_view caption, DWORD timeoutMs = 10000, const std::vector<HWND>& ignore = {});
// Waits until the window is destroyed (a modal dialog: its loop is over and
// its owner enabled again).
bool WaitUntilGone(HWND window, DWORD timeoutMs = 10000);

bool Click(HWND dialog, int id);                             // buttons, statics with SS_NOTIFY
bool Type(HWND dialog, int id, std::u16string_view text);    // replaces an edit's text, key by key
bool Choose(HWND dialog, int id, int index);                 // combo box item
bool Choose(HWND dialog, int id, std::u16string_view text);  // combo box item by its exact text
bool Spin(HWND dialog, int id, int steps);                   // up-down arrows: > 0 up, < 0 down
bool Slide(HWND dialog, int id, int code, int pos = 0);      // trackbar: a TB_* code, pos for the thumb
bool ClickCell(HWND dialog, int id, int item, int subItem);  // list view cell
bool ChooseTab(HWND dialog, int id, int index);              // tab control: a click on a tab
// Where a control is on the screen, for input from outside (a desktop): the
// whole control with item -1, else a tab of a tab control or an item of a
// combo box's open list.
bool Place(HWND dialog, int id, int item, RECT* screen);
bool Focus(HWND dialog, int id);
bool Close(HWND window);  // the close box
std::u16string Text(HWND dialog, int id);
int CheckState(HWND dialog, int id);  // -1 when the control is missing

// The pointer at a point of the window's client area, as a person moves it:
// the left button pressed, the pointer moved, the button released, the wheel
// turned (delta in WHEEL_DELTA units of 120). The window under the point, or
// the window that captured the mouse, gets the messages; the cursor stays
// within ClipCursor's rectangle.
bool Press(HWND window, int x, int y);
bool MoveTo(HWND window, int x, int y);
bool Release(HWND window, int x, int y);
bool Wheel(HWND window, int x, int y, int delta);

// Property sheets: the frame's buttons are its controls IDOK, IDCANCEL,
// IDC_PS_APPLYNOW and IDHELP (Click), its tabs the tab control
// IDC_PS_TABCONTROL (ChooseTab); the page's controls are the page's own.
bool ChoosePage(HWND sheet, int index);
// The page in front and its position; nullptr and -1 when there is none.
HWND CurrentPage(HWND sheet, int* index = nullptr);

// Message boxes are answered at once with their default button unless the
// answerer returns 0, in which case the box waits for a click. The default
// answerer answers everything.
using MessageBoxAnswerer = std::function<int(const WindowInfo& box, UINT flags)>;
void SetMessageBoxAnswerer(MessageBoxAnswerer answerer);
// Message boxes wait for a click (from another thread).
void WaitForMessageBoxClicks();
// Restores the default answerer.
void AnswerMessageBoxesWithDefault();

// ---- Pictures of windows ----------------------------------------------------
// A window drawn as it looks now: a top-level window with its frame and
// caption around the client area, a child window alone. Every visible window
// of the tree paints itself first (a hidden dialog as if it were shown).
struct Picture {
  int width = 0;
  int height = 0;
  POINT client{};                // where the window's client area starts in the picture
  std::vector<COLORREF> pixels;  // rows top-down
  COLORREF At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};
bool Draw(HWND window, Picture* picture);
std::vector<unsigned char> EncodePng(const Picture& picture);
bool SavePng(const Picture& picture, const std::string& path, std::string* error = nullptr);

// ---- Other processes ---------------------------------------------------------
// A process answers automation requests once it asks to (Listen), on the Unix
// socket "windows/<pid>.sock" of the per-user state directory; only processes
// of the same user are served. A request is one line of tab-separated fields:
//   windows                         -> hwnd, caption, 1 if a message box
//   inspect <hwnd>                  -> id, class, text, visible, enabled, check, hwnd
//                                      (a control's hwnd names it for the
//                                      controls it holds: an in-place edit)
//   wait <caption> <ms>             -> hwnd
//   click|focus|text|check <hwnd> <id>
//   type|choose <hwnd> <id> <text>
//   spin <hwnd> <id> <steps>   slide <hwnd> <id> <code> <pos>
//   cell <hwnd> <id> <item> <sub>   close <hwnd>   log
//   press|move|release <hwnd> <x> <y>   wheel <hwnd> <x> <y> <delta>
//   tab <hwnd> <id> <index>         page <hwnd>  -> index, hwnd of the sheet's page
//   draw <hwnd>                     -> width, height, the picture as PNG in base64
// The answer is "ok" or "error <reason>", result lines, then a line ".".
// Tabs, line ends and backslashes inside fields are written \t, \n, \\.
std::string SocketPath(DWORD processId);
// Opens this process's socket and serves it from now on (once; later calls
// answer whether it is open); false when it cannot be opened.
bool Listen();
// Whether this process serves its socket (a client may answer its windows).
bool Listening();
// Listen() when the environment asks for it with T65_AUTOMATION=1; programs
// that may be driven from outside call it as they start. True when not asked.
bool ListenIfAsked();
// Processes with a live automation socket.
std::vector<DWORD> Processes();
// Sends one request; false when the process cannot be reached or refused it.
bool Request(DWORD processId, const std::vector<std::string>& fields, std::vector<std::vector<std::string>>* rows,
             std::string* error = nullptr);
// A window of another process drawn there, as PNG bytes.
bool RequestPicture(DWORD processId, HWND window, std::vector<unsigned char>* png, std::string* error = nullptr);

}  // namespace t65::automation
