// The drop-down list of a combo box: a pop-up window below the combo box that
// shows up to ten of its items, draws them itself or, for an owner-drawn box,
// through the box's parent, and tells the box which one was chosen.
#include "droplist.h"

#include <algorithm>
#include <mutex>

#include "internal.h"
#include "look.h"

namespace t65::user {
namespace {

// More items than this scroll inside the list.
constexpr int kVisibleItems = 10;
// Registered once, by OpenDropList.
constexpr LPCWSTR kClass = u"ComboLBox";

// combo is cleared by End so the combo hears the result once; hot and top are item indexes with -1
// meaning nothing is lit; itemHeight is pixels per row.
struct ListState {
  HWND combo = nullptr;
  int count = 0;
  int hot = -1;
  int top = 0;
  UINT itemHeight = 16;
};

// Number of rows drawn: the item count, at most kVisibleItems.
int Rows(const ListState* s) { return std::min(s->count, kVisibleItems); }

// Maps a client point to an item; row 0 begins at y = 1, below the one-pixel frame.
int ItemAt(const ListState* s, LPARAM where) {
  auto y = static_cast<SHORT>(HIWORD(where));
  if (y < 1) return -1;
  // With 16-pixel rows, y = 40 gives (40 - 1) / 16 = row 2, item top + 2.
  int row = (y - 1) / static_cast<int>(s->itemHeight);
  // Below the last drawn row, or past the last item, there is no item.
  return row < Rows(s) && s->top + row < s->count ? s->top + row : -1;
}

bool Inside(HWND h, LPARAM where) {
  RECT client;
  GetClientRect(h, &client);
  // Coordinates are cast to SHORT because with the mouse captured a point left of or above the
  // list arrives negative.
  POINT p{static_cast<SHORT>(LOWORD(where)), static_cast<SHORT>(HIWORD(where))};
  return PtInRect(&client, p) != FALSE;
}

void Light(HWND h, ListState* s, int item) {
  // Out-of-range indexes, including -1 from kDropListMove, leave the lit item unchanged.
  if (item < 0 || item >= s->count || item == s->hot) return;
  s->hot = item;
  if (item < s->top) s->top = item;
  // Scrolls just enough to show the item: with top 0 and 10 rows, lighting item 12 makes top 3.
  if (item >= s->top + Rows(s)) s->top = item - Rows(s) + 1;
  InvalidateRect(h, nullptr, TRUE);
}

void End(HWND h, ListState* s, int chosen) {
  HWND combo = s->combo;
  // Cleared before sending so that a WM_CAPTURECHANGED arriving while the combo handles the
  // result, or while the list is destroyed, does not end it twice.
  s->combo = nullptr;  // told once
  if (combo && IsWindow(combo)) SendMessageW(combo, kDropListEnded, static_cast<WPARAM>(chosen), 0);
  if (IsWindow(h)) DestroyWindow(h);
}

void Paint(HWND h, ListState* s) {
  Painter p(h);
  if (!p.dc) return;
  Fill(p.dc, p.client, COLOR_WINDOW);
  Frame(p.dc, p.client, GetSysColor(COLOR_WINDOWTEXT));
  // The combo's style is read on every paint, so a switch to owner drawing takes effect at the
  // next repaint.
  LONG style = GetWindowLongW(s->combo, GWL_STYLE);
  bool ownerDrawn = style & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE);
  for (int row = 0; row < Rows(s); ++row) {
    int item = s->top + row;
    auto height = static_cast<LONG>(s->itemHeight);
    // Rows sit inside the one-pixel frame, offset by 1 on every side.
    RECT r{p.client.left + 1, 1 + row * height, p.client.right - 1, 1 + (row + 1) * height};
    bool lit = item == s->hot;
    if (ownerDrawn) {
      // For owner-drawn combos the combo's parent draws each row, with the combo's control id and
      // the item's data, in this list's DC.
      DRAWITEMSTRUCT dis{ODT_COMBOBOX,
                         static_cast<UINT>(GetDlgCtrlID(s->combo)),
                         static_cast<UINT>(item),
                         ODA_DRAWENTIRE,
                         lit ? static_cast<UINT>(ODS_SELECTED) : 0u,
                         s->combo,
                         p.dc,
                         r,
                         static_cast<ULONG_PTR>(SendMessageW(s->combo, CB_GETITEMDATA, item, 0))};
      if (HWND parent = GetParent(s->combo))
        SendMessageW(parent, WM_DRAWITEM, dis.CtlID, reinterpret_cast<LPARAM>(&dis));
      continue;
    }
    if (lit) Fill(p.dc, r, COLOR_HIGHLIGHT);
    // A negative length (an error) gives an empty string and no text request.
    std::u16string text(static_cast<size_t>(std::max<LRESULT>(SendMessageW(s->combo, CB_GETLBTEXTLEN, item, 0), 0)), 0);
    if (!text.empty()) SendMessageW(s->combo, CB_GETLBTEXT, item, reinterpret_cast<LPARAM>(text.data()));
    RECT t = r;
    InflateRect(&t, -2, 0);
    Text(p.dc, text, t, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX, lit ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT);
  }
}

LRESULT CALLBACK DropListProc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam) {
  LRESULT answered;
  auto* s = StateFor<ListState>(h, msg, wParam, lParam, &answered);
  // A null state means the message was already answered, with its result in answered.
  if (!s) return answered;
  switch (msg) {
    case WM_CREATE: {
      auto* cs = reinterpret_cast<const CREATESTRUCTW*>(lParam);
      // OpenDropList passes the combo as the creation parameter.
      s->combo = static_cast<HWND>(cs->lpCreateParams);
      s->count = static_cast<int>(SendMessageW(s->combo, CB_GETCOUNT, 0, 0));
      // At least 1, so ItemAt never divides by zero.
      s->itemHeight = std::max<UINT>(static_cast<UINT>(SendMessageW(s->combo, CB_GETITEMHEIGHT, 0, 0)), 1);
      return 0;
    }
    case kDropListMove:
      Light(h, s, static_cast<int>(wParam));
      return 0;
    case kDropListHot:
      return s->hot;
    case WM_MOUSEMOVE:
      if (Inside(h, lParam)) Light(h, s, ItemAt(s, lParam));
      return 0;
    case WM_LBUTTONDOWN:
      // A press outside ends the list with no choice; a press inside waits for the release.
      if (!Inside(h, lParam)) End(h, s, -1);
      return 0;
    case WM_LBUTTONUP: {
      int item = Inside(h, lParam) ? ItemAt(s, lParam) : -1;
      // Releasing outside, or inside below the items, keeps the list open.
      if (item >= 0) End(h, s, item);
      return 0;
    }
    case WM_MOUSEWHEEL: {
      // One notch is WHEEL_DELTA; turning away from the user (positive) scrolls up, and a partial
      // delta below one notch scrolls nothing.
      int notches = static_cast<SHORT>(HIWORD(wParam)) / WHEEL_DELTA;
      // Keeps the last page full: with 25 items and 10 rows, top stays within 0 to 15.
      s->top = std::clamp(s->top - notches, 0, std::max(s->count - Rows(s), 0));
      InvalidateRect(h, nullptr, TRUE);
      return 0;
    }
    case WM_CAPTURECHANGED:
      // Losing the mouse to another window ends the list.
      if (reinterpret_cast<HWND>(lParam) != h && s->combo) End(h, s, -1);
      return 0;
  }
  // Everything else, painting included, goes to the shared control handler with Paint as the
  // drawing step.
  return PaintedControlDefault(h, msg, wParam, lParam, [&] { Paint(h, s); });
}

}  // namespace

HWND OpenDropList(HWND combo, int hot, UINT itemHeight) {
  static std::once_flag registered;
  // call_once makes registration happen once even if several threads open lists together.
  std::call_once(registered, [] { RegisterSystemClass(kClass, DropListProc, sizeof(void*)); });
  RECT box;
  GetWindowRect(combo, &box);
  auto count = static_cast<int>(SendMessageW(combo, CB_GETCOUNT, 0, 0));
  // Two extra pixels for the frame; 3 items of 16 pixels give 50, and an empty combo still gets
  // one row.
  int height = std::min(std::max(count, 1), kVisibleItems) * static_cast<int>(itemHeight) + 2;
  LONG field = ComboFieldRect(combo).bottom;
  // Placed at the combo's left edge just below its field, as wide as the combo, owned by its
  // top-level window; the combo travels as the creation parameter.
  HWND list = CreateWindowExW(0, kClass, u"", WS_POPUP | WS_BORDER, box.left, box.top + field, box.right - box.left,
                              height, GetAncestor(combo, GA_ROOT), nullptr, nullptr, combo);
  if (!list) return nullptr;
  // The combo's font, so item text is measured and drawn the same way in both.
  SendMessageW(list, WM_SETFONT, SendMessageW(combo, WM_GETFONT, 0, 0), FALSE);
  // Goes through kDropListMove so the same range check and scrolling apply to the starting item.
  SendMessageW(list, kDropListMove, static_cast<WPARAM>(hot), 0);
  // Shown without activation, so the combo keeps the focus.
  ShowWindow(list, SW_SHOWNA);
  // Capture routes clicks outside the list here, where they end it.
  SetCapture(list);
  return list;
}

}  // namespace t65::user
