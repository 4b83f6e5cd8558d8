// Message boxes: a modal dialog with the text and the buttons of the flags.
// Nobody sits in front of a headless box, so the window observer answers it
// (without one, the default button does) and is told the answer.
#include <algorithm>
#include <cstring>
#include <set>

#include "internal.h"
#include "t65/dlgtemplate.h"

namespace t65::user {

namespace {

const WORD kTextId = 0xFFFF;
// Control id of the text label; it is not among the button ids, so HasButton never takes it as an
// answer.
const UINT kDecide = WM_APP + 0x3A5;  // private: ask the observer for the answer

struct Button {
  int id;
  const char16_t* text;
};

// Button order here is left-to-right order on the box; MB_OK and any type value not listed get a
// single OK button.
std::vector<Button> ButtonsOf(UINT type) {
  switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL:
      return {{IDOK, u"OK"}, {IDCANCEL, u"Cancel"}};
    case MB_ABORTRETRYIGNORE:
      return {{IDABORT, u"&Abort"}, {IDRETRY, u"&Retry"}, {IDIGNORE, u"&Ignore"}};
    case MB_YESNOCANCEL:
      return {{IDYES, u"&Yes"}, {IDNO, u"&No"}, {IDCANCEL, u"Cancel"}};
    case MB_YESNO:
      return {{IDYES, u"&Yes"}, {IDNO, u"&No"}};
    case MB_RETRYCANCEL:
      return {{IDRETRY, u"&Retry"}, {IDCANCEL, u"Cancel"}};
  }
  return {{IDOK, u"OK"}};
}

// Lives on MessageBoxW's stack for the whole modal loop; BoxProc reaches it through DWLP_USER, and
// hwnd is filled in at WM_INITDIALOG so MessageBoxW can still name the box after the dialog ends.
struct Box {
  UINT type;
  std::vector<Button> buttons;
  int defaultId;
  HWND hwnd = nullptr;
};

// Guards g_boxes, since IsMessageBox may be called from threads other than the one running the
// box.
std::mutex g_boxesLock;
std::set<HWND> g_boxes;

bool HasButton(const Box* box, int id) {
  return std::any_of(box->buttons.begin(), box->buttons.end(), [&](const Button& b) { return b.id == id; });
}

INT_PTR CALLBACK BoxProc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam) {
  auto* box = reinterpret_cast<Box*>(GetWindowLongPtrW(h, DWLP_USER));
  switch (msg) {
    case WM_INITDIALOG: {
      SetWindowLongPtrW(h, DWLP_USER, lParam);
      box = reinterpret_cast<Box*>(lParam);
      box->hwnd = h;
      {
        std::lock_guard guard(g_boxesLock);
        g_boxes.insert(h);
      }
      // Posted rather than sent, so the observer is asked only once the modal loop is pumping
      // messages.
      PostMessageW(h, kDecide, 0, 0);  // after the box is shown
      SetFocus(GetDlgItem(h, box->defaultId));
      // FALSE keeps the focus on the default button instead of letting the dialog manager choose a
      // control.
      return FALSE;
    }
    case kDecide: {
      int answer = AnswerMessageBox(h, box->type, box->defaultId);
      // An answer of 0, or an id without a button here (IDYES for an MB_OKCANCEL box), leaves the
      // box open and the observer is not asked again.
      if (answer && HasButton(box, answer)) EndDialog(h, answer);
      return TRUE;
    }
    case WM_COMMAND: {
      int id = LOWORD(wParam);
      if (HasButton(box, id))
        EndDialog(h, id);
      else if (id == IDCANCEL && (box->type & MB_TYPEMASK) == MB_OK)
        EndDialog(h, IDOK);  // closing a box that only has OK means OK
      return TRUE;
    }
    case WM_DESTROY: {
      std::lock_guard guard(g_boxesLock);
      // Removed on destroy so IsMessageBox turns false as soon as the window is gone.
      g_boxes.erase(h);
      return FALSE;
    }
  }
  return FALSE;
}

// Worked example: text "Hello\nWorld!" gives 2 lines, longest 6; with two buttons width is
// max(6*4+20, 2*56+10) = 122, height 16+44 = 60, buttons at x 10 and 66, y 36.
DialogDescription Layout(std::u16string_view text, std::u16string_view caption, const Box& box) {
  // Sizes in dialog units: about 4 units per character, lines of 8.
  int lines = 1, longest = 0, current = 0;
  for (char16_t c : text) {
    if (c == u'\n') {
      ++lines;
      current = 0;
    } else {
      longest = std::max(longest, ++current);
    }
  }
  auto buttons = static_cast<int>(box.buttons.size());
  int width = std::clamp(std::max(longest * 4 + 20, buttons * 56 + 10), 120, 400);
  int textHeight = lines * 8;
  DialogDescription d;
  d.style = DS_SETFONT | DS_MODALFRAME | DS_CENTER | WS_POPUP | WS_CAPTION | WS_SYSMENU;
  d.cx = static_cast<short>(width);
  // 44 is the 20 units from text bottom to button top, the 14-unit button and a 10-unit bottom
  // margin.
  d.cy = static_cast<short>(textHeight + 44);
  d.caption = caption;
  d.pointSize = 8;
  d.face = u"MS Shell Dlg";
  DialogItem label;
  label.className = u"Static";
  label.id = kTextId;
  label.text = text;
  label.style = WS_VISIBLE | SS_LEFT | SS_NOPREFIX;
  label.x = 10;
  label.y = 10;
  label.cx = static_cast<short>(width - 20);
  label.cy = static_cast<short>(textHeight);
  d.items.push_back(label);
  // Buttons are right-aligned: each takes 56 units (50 wide plus a 6-unit gap), so the last ends 6
  // units before the right edge.
  int x = width - buttons * 56;
  for (const Button& b : box.buttons) {
    DialogItem item;
    item.className = u"Button";
    item.id = static_cast<WORD>(b.id);
    item.text = b.text;
    item.style = WS_VISIBLE | WS_TABSTOP | (b.id == box.defaultId ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON);
    item.x = static_cast<short>(x);
    item.y = static_cast<short>(textHeight + 20);
    item.cx = 50;
    item.cy = 14;
    d.items.push_back(item);
    x += 56;
  }
  return d;
}

}  // namespace

bool IsMessageBox(HWND h) {
  std::lock_guard guard(g_boxesLock);
  return g_boxes.count(h) != 0;
}

}  // namespace t65::user

using namespace t65::user;

int MessageBoxW(HWND hWnd, LPCWSTR lpText, LPCWSTR lpCaption, UINT uType) {
  try {
    Box box{uType, ButtonsOf(uType), 0};
    // Turns MB_DEFBUTTON1..4 into an index 0..3; an index past the last button falls back to the
    // first, e.g. MB_OK|MB_DEFBUTTON3 gives OK.
    size_t def = (uType & MB_DEFMASK) >> 8;
    box.defaultId = box.buttons[def < box.buttons.size() ? def : 0].id;
    std::vector<BYTE> tmpl = BuildDialogTemplate(Layout(lpText ? lpText : u"", lpCaption ? lpCaption : u"Error", box));
    // Copying into DWORDs gives the template 4-byte alignment; the size rounds up, e.g. 37 bytes
    // into 10 DWORDs.
    std::vector<DWORD> aligned((tmpl.size() + 3) / 4);
    std::memcpy(aligned.data(), tmpl.data(), tmpl.size());
    INT_PTR answer = DialogBoxIndirectParamW(nullptr, reinterpret_cast<LPCDLGTEMPLATEW>(aligned.data()), hWnd, BoxProc,
                                             reinterpret_cast<LPARAM>(&box));
    // Failure (-1) and a zero result both return 0, and the observer is not told.
    if (answer <= 0) return 0;
    NoteMessageBoxAnswered(box.hwnd, uType, static_cast<int>(answer));
    return static_cast<int>(answer);
  } catch (...) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return 0;
  }
}

BOOL MessageBeep(UINT) { return TRUE; }
