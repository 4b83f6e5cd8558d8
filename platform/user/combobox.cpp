// Combo box: a list of items with texts and item data, one of them selected.
// Owner-drawn boxes measure their items with the parent while they are being
// created; without CBS_HASSTRINGS their items are data only.
#include <algorithm>

#include "desktop.h"
#include "droplist.h"
#include "internal.h"
#include "look.h"

namespace t65::user {
namespace {

struct Item {
  std::u16string text;
  ULONG_PTR data = 0;
};

// selected is CB_ERR or an index into items. itemHeight applies to list items and fieldHeight to
// the selection field. dropped can be true without a list window, after CB_SHOWDROPDOWN.
struct ComboState {
  std::vector<Item> items;
  int selected = CB_ERR;
  UINT itemHeight = 16;
  UINT fieldHeight = 16;
  bool dropped = false;
  HWND list = nullptr;  // the list a user opened
};

DWORD Style(HWND h) { return static_cast<DWORD>(GetWindowLongW(h, GWL_STYLE)); }

// True unless the box is owner-drawn without CBS_HASSTRINGS. Decides whether lParam of add, insert
// and find is text or item data.
bool HasStrings(HWND h) {
  DWORD style = Style(h);
  return !(style & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE)) || (style & CBS_HASSTRINGS);
}

// The low two style bits hold the box type; CBS_DROPDOWNLIST is 3.
bool IsList(HWND h) { return (Style(h) & 0x3) == CBS_DROPDOWNLIST; }

void Measure(HWND h, ComboState* s) {
  // The selection field (-1) is measured first, then the list items.
  for (UINT item : {static_cast<UINT>(-1), 0u}) {
    MEASUREITEMSTRUCT mis{
        ODT_COMBOBOX, static_cast<UINT>(GetDlgCtrlID(h)), item, 0, item == 0 ? s->itemHeight : s->fieldHeight, 0};
    HWND parent = GetParent(h);
    if (parent) SendMessageW(parent, WM_MEASUREITEM, mis.CtlID, reinterpret_cast<LPARAM>(&mis));
    (item == 0 ? s->itemHeight : s->fieldHeight) = mis.itemHeight;
  }
}

void SyncText(HWND h, ComboState* s) {
  // A drop-down list shows the selected item as its text.
  if (!IsList(h)) return;
  auto w = Find(h);
  if (!w) return;
  // The window text is written under the window table's lock.
  std::lock_guard guard(TableLock());
  w->text = (s->selected >= 0 && HasStrings(h)) ? s->items[static_cast<size_t>(s->selected)].text : u"";
}

int Insert(HWND h, ComboState* s, int index, LPARAM lParam) {
  Item item;
  if (HasStrings(h)) {
    auto text = reinterpret_cast<LPCWSTR>(lParam);
    item.text = text ? text : u"";
  } else {
    item.data = static_cast<ULONG_PTR>(lParam);
  }
  // Sorting applies only to CB_ADDSTRING, the only caller passing a negative index. The new item
  // goes before the first case-folded greater text, so equal texts land after existing ones.
  // Example: ["apple", "Cherry"] plus "banana" gives index 1.
  if (index < 0 && (Style(h) & CBS_SORT) && HasStrings(h)) {
    auto it = std::find_if(s->items.begin(), s->items.end(),
                           [&](const Item& i) { return CompareNoCase(i.text, item.text) > 0; });
    index = static_cast<int>(it - s->items.begin());
  } else if (index < 0 || index > static_cast<int>(s->items.size())) {
    // An index past the end fails; a negative one appends.
    if (index > static_cast<int>(s->items.size())) return CB_ERR;
    index = static_cast<int>(s->items.size());
  }
  s->items.insert(s->items.begin() + index, std::move(item));
  // Keeps the same item selected. Example: selected 2 with an insert at 1 becomes 3.
  if (s->selected >= index) ++s->selected;
  return index;
}

// Items whose text starts with (or equals) the given text, case folded,
// searched after `start` and around the end; item data when there are no
// strings.
int FindItem(HWND h, ComboState* s, int start, LPARAM lParam, bool exact) {
  int n = static_cast<int>(s->items.size());
  if (n == 0) return CB_ERR;
  // An out-of-range start searches from item 0. Example: n = 4 and start = 2 visit 3, 0, 1, then
  // 2; the start item is checked last.
  if (start < -1 || start >= n) start = -1;
  for (int step = 1; step <= n; ++step) {
    int k = (start + step) % n;
    const Item& item = s->items[static_cast<size_t>(k)];
    if (!HasStrings(h)) {
      // Without strings only item data is compared, and exact makes no difference.
      if (item.data == static_cast<ULONG_PTR>(lParam)) return k;
      continue;
    }
    auto text = reinterpret_cast<LPCWSTR>(lParam);
    // A null text becomes empty, which prefix-matches every item, so the first item after start is
    // found.
    std::u16string_view want = text ? text : u"";
    if (exact ? CompareNoCase(item.text, want) == 0 : StartsWithNoCase(item.text, want)) return k;
  }
  return CB_ERR;
}

// The unsigned cast also rejects negative indexes such as -1.
bool Valid(ComboState* s, WPARAM index) { return static_cast<size_t>(index) < s->items.size(); }

// The selection field: the top of the window, which reaches down over the
// space of the list.
RECT Field(HWND h, const ComboState* s) {
  RECT r{};
  GetClientRect(h, &r);
  // The field is fieldHeight + 6 high but never taller than the client. Example: 16 gives 22.
  r.bottom = std::min<LONG>(r.bottom, static_cast<LONG>(s->fieldHeight) + 6);
  return r;
}

// The selection field with the drop-down button at its right. An owner-drawn
// box has its parent draw the field (ODS_COMBOBOXEDIT; itemID -1 when
// nothing is chosen). The list a user opens is a window of its own.
void Paint(HWND h, ComboState* s) {
  Painter p(h);
  if (!p.dc) return;
  RECT r = Field(h, s);
  Fill(p.dc, r, p.enabled ? COLOR_WINDOW : COLOR_BTNFACE);
  Edge(p.dc, r, false);
  // The drop-down button is 17 pixels wide, or half the field when the field is narrower than 34.
  LONG button = std::min<LONG>(17, (r.right - r.left) / 2);
  RECT arrow{r.right - 1 - button, r.top + 1, r.right - 1, r.bottom - 1};
  ButtonFace(p.dc, arrow, s->dropped, false);
  DrawArrow(p.dc, arrow, Arrow::Down, p.enabled);
  RECT field{r.left + 3, r.top + 3, arrow.left - 1, r.bottom - 3};
  bool hasItem = s->selected >= 0 && static_cast<size_t>(s->selected) < s->items.size();
  if (Style(h) & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE)) {
    // A focused owner-drawn field is reported as both selected and focused.
    UINT state = ODS_COMBOBOXEDIT | (p.enabled ? 0 : ODS_DISABLED) | (p.focused ? ODS_SELECTED | ODS_FOCUS : 0);
    DRAWITEMSTRUCT dis{ODT_COMBOBOX,
                       static_cast<UINT>(GetDlgCtrlID(h)),
                       hasItem ? static_cast<UINT>(s->selected) : static_cast<UINT>(-1),
                       ODA_DRAWENTIRE,
                       state,
                       h,
                       p.dc,
                       field,
                       hasItem ? s->items[static_cast<size_t>(s->selected)].data : 0};
    if (HWND parent = GetParent(h)) SendMessageW(parent, WM_DRAWITEM, dis.CtlID, reinterpret_cast<LPARAM>(&dis));
    return;
  }
  // A drop-down list shows its selected item's text; the other types show the window text.
  std::u16string text = IsList(h) ? (hasItem ? s->items[static_cast<size_t>(s->selected)].text : u"") : WindowText(h);
  int colour = p.enabled ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT;
  if (p.focused && IsList(h)) {
    Fill(p.dc, field, COLOR_HIGHLIGHT);
    colour = COLOR_HIGHLIGHTTEXT;
  }
  RECT textRect = field;
  InflateRect(&textRect, -1, 0);
  Text(p.dc, text, textRect, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX, colour);
}

// A user's choice of an item: the parent hears of the change.
void Choose(HWND h, ComboState* s, int item) {
  // Out-of-range indexes, including -1 from a failed search, and the current selection are
  // ignored, so no CBN_SELCHANGE is sent for them.
  if (item < 0 || item >= static_cast<int>(s->items.size()) || item == s->selected) return;
  s->selected = item;
  SyncText(h, s);
  NotifyCommand(h, CBN_SELCHANGE);
}

// The next item after `from` whose text starts with c, around the end.
int ItemStartingWith(HWND h, ComboState* s, int from, char16_t c) {
  if (!HasStrings(h)) return -1;
  int n = static_cast<int>(s->items.size());
  for (int step = 1; step <= n; ++step) {
    // A negative from starts at item 0. Example: n = 3 and from 1 visit 2, 0, then 1. With no
    // items the loop never runs.
    int k = ((from < 0 ? -1 : from) + step) % n;
    if (StartsWithNoCase(s->items[static_cast<size_t>(k)].text, std::u16string_view(&c, 1))) return k;
  }
  return -1;
}

void OpenList(HWND h, ComboState* s) {
  // Only one list at a time, and never for a disabled box.
  if (s->list || !IsWindowEnabled(h)) return;
  s->dropped = true;
  // CBN_DROPDOWN goes out before the list exists. If OpenDropList fails, dropped is cleared again
  // without a CBN_CLOSEUP.
  NotifyCommand(h, CBN_DROPDOWN);
  s->list = OpenDropList(h, s->selected, s->itemHeight);
  if (!s->list) s->dropped = false;
}

// Ends the list a user opened: with an item chosen, or cancelled (-1).
void CloseList(HWND h, ComboState* s, int chosen) {
  if (!s->list) return;
  HWND list = s->list;
  // s->list is cleared before DestroyWindow, so any nested CloseList call returns at once.
  s->list = nullptr;
  s->dropped = false;
  if (IsWindow(list)) DestroyWindow(list);
  // An out-of-range choice still sends CBN_SELENDOK but changes nothing.
  bool changed = chosen >= 0 && chosen != s->selected && chosen < static_cast<int>(s->items.size());
  // Order to the parent: CBN_SELENDOK or CBN_SELENDCANCEL, then the new selection is stored, then
  // CBN_CLOSEUP, then CBN_SELCHANGE only if it changed.
  NotifyCommand(h, static_cast<WORD>(chosen >= 0 ? CBN_SELENDOK : CBN_SELENDCANCEL));
  if (changed) {
    s->selected = chosen;
    SyncText(h, s);
  }
  NotifyCommand(h, CBN_CLOSEUP);
  if (changed) NotifyCommand(h, CBN_SELCHANGE);
}

// Keys of a user: with the list open they move its light and Enter chooses;
// closed, the arrows, Home and End choose at once; F4 and Alt+arrow open or
// close the list.
void Key(HWND h, ComboState* s, UINT vk, bool alt) {
  int n = static_cast<int>(s->items.size());
  if (vk == VK_F4 || (alt && (vk == VK_DOWN || vk == VK_UP))) {
    // Closing from the keyboard chooses the item the list currently highlights.
    if (s->list)
      CloseList(h, s, static_cast<int>(SendMessageW(s->list, kDropListHot, 0, 0)));
    else
      OpenList(h, s);
    return;
  }
  // With the list open, keys move from its highlighted item; closed, from the selection.
  int from = s->list ? static_cast<int>(SendMessageW(s->list, kDropListHot, 0, 0)) : s->selected;
  int to = -1;
  switch (vk) {
    case VK_UP:
    case VK_LEFT:
      // From no selection (-1), Up gives 0. With no items, Down and End give -1, which Choose
      // ignores.
      to = std::max(from - 1, 0);
      break;
    case VK_DOWN:
    case VK_RIGHT:
      to = std::min(from + 1, n - 1);
      break;
    case VK_HOME:
      to = 0;
      break;
    case VK_END:
      to = n - 1;
      break;
    case VK_RETURN:
    case VK_TAB:
      // With the list closed, CloseList returns at once, so Enter and Tab do nothing.
      CloseList(h, s, from);
      return;
    case VK_ESCAPE:
      CloseList(h, s, -1);
      return;
    default:
      return;
  }
  // An open list only moves its highlight; the choice waits for Enter or a close.
  if (s->list)
    SendMessageW(s->list, kDropListMove, static_cast<WPARAM>(to), 0);
  else
    Choose(h, s, to);
}

}  // namespace

RECT ComboFieldRect(HWND combo) {
  auto* s = ControlData<ComboState>(combo);
  // A window without combo state gives an empty rectangle.
  return s ? Field(combo, s) : RECT{};
}

LRESULT CALLBACK ComboBoxProc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam) {
  LRESULT answered;
  auto* s = StateFor<ComboState>(h, msg, wParam, lParam, &answered);
  if (!s) return answered;
  switch (msg) {
    case WM_CREATE:
      // Owner-drawn heights are asked for only once, at creation.
      if (Style(h) & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE)) Measure(h, s);
      return 0;
    case CB_ADDSTRING:
      return Insert(h, s, -1, lParam);
    case CB_INSERTSTRING:
      // A negative position appends without sorting, even with CBS_SORT.
      return Insert(h, s, static_cast<int>(wParam) < 0 ? static_cast<int>(s->items.size()) : static_cast<int>(wParam),
                    lParam);
    case CB_DELETESTRING: {
      if (!Valid(s, wParam)) return CB_ERR;
      int index = static_cast<int>(wParam);
      s->items.erase(s->items.begin() + index);
      // Deleting the selected item clears the selection; deleting an earlier one shifts it down by
      // one. The remaining count is returned.
      if (s->selected == index)
        s->selected = CB_ERR;
      else if (s->selected > index)
        --s->selected;
      SyncText(h, s);
      return static_cast<LRESULT>(s->items.size());
    }
    case CB_RESETCONTENT:
      s->items.clear();
      s->selected = CB_ERR;
      SyncText(h, s);
      return CB_OKAY;
    case CB_GETCOUNT:
      return static_cast<LRESULT>(s->items.size());
    case CB_GETCURSEL:
      return s->selected;
    case CB_SETCURSEL:
      // An invalid index, including -1, clears the selection and returns CB_ERR. Neither path
      // notifies the parent.
      if (!Valid(s, wParam)) {
        s->selected = CB_ERR;
        SyncText(h, s);
        return CB_ERR;
      }
      s->selected = static_cast<int>(wParam);
      SyncText(h, s);
      return s->selected;
    case CB_GETLBTEXT: {
      if (!Valid(s, wParam)) return CB_ERR;
      const Item& item = s->items[wParam];
      // Data-only items copy their data into the ULONG_PTR at lParam and report that size.
      if (!HasStrings(h)) {
        if (lParam) *reinterpret_cast<ULONG_PTR*>(lParam) = item.data;
        return sizeof(ULONG_PTR);
      }
      if (!lParam) return CB_ERR;
      auto* out = reinterpret_cast<LPWSTR>(lParam);
      std::copy(item.text.begin(), item.text.end(), out);
      out[item.text.size()] = 0;
      // The text is copied with a terminator, and its length without the terminator is returned.
      return static_cast<LRESULT>(item.text.size());
    }
    case CB_GETLBTEXTLEN:
      if (!Valid(s, wParam)) return CB_ERR;
      return HasStrings(h) ? static_cast<LRESULT>(s->items[wParam].text.size()) : sizeof(ULONG_PTR);
    case CB_FINDSTRING:
      return FindItem(h, s, static_cast<int>(wParam), lParam, false);
    case CB_FINDSTRINGEXACT:
      return FindItem(h, s, static_cast<int>(wParam), lParam, true);
    case CB_SELECTSTRING: {
      int k = FindItem(h, s, static_cast<int>(wParam), lParam, false);
      if (k != CB_ERR) {
        // Selecting by text notifies nobody.
        s->selected = k;
        SyncText(h, s);
      }
      return k;
    }
    case CB_GETITEMDATA:
      if (!Valid(s, wParam)) return CB_ERR;
      return static_cast<LRESULT>(s->items[wParam].data);
    case CB_SETITEMDATA:
      if (!Valid(s, wParam)) return CB_ERR;
      s->items[wParam].data = static_cast<ULONG_PTR>(lParam);
      return CB_OKAY;
    case CB_GETITEMHEIGHT:
      return static_cast<int>(wParam) == -1 ? s->fieldHeight : s->itemHeight;
    case CB_SETITEMHEIGHT:
      (static_cast<int>(wParam) == -1 ? s->fieldHeight : s->itemHeight) = static_cast<UINT>(lParam);
      return CB_OKAY;
    case CB_SHOWDROPDOWN:
      // Hiding with a list open closes it as cancelled. Otherwise only the flag flips and the
      // matching notification goes out; no list window opens.
      if (!wParam && s->list) {
        CloseList(h, s, -1);
        return TRUE;
      }
      if (s->dropped != (wParam != 0)) {
        s->dropped = wParam != 0;
        NotifyCommand(h, s->dropped ? CBN_DROPDOWN : CBN_CLOSEUP);
      }
      return TRUE;
    case CB_GETDROPPEDSTATE:
      return s->dropped;
    case CB_GETDROPPEDCONTROLRECT:
      if (!lParam) return CB_ERR;
      // Without an open list, or if its rectangle cannot be read, the box's own window rectangle
      // is given.
      if (!s->list || !GetWindowRect(s->list, reinterpret_cast<RECT*>(lParam)))
        GetWindowRect(h, reinterpret_cast<RECT*>(lParam));
      return TRUE;
    case WM_LBUTTONDOWN:
      SetFocus(h);
      // The list opens where a person can see it; headless a click only focuses.
      if (GetFocus() == h && !s->list && DesktopShown()) OpenList(h, s);
      return 0;
    case WM_DESTROY:
      if (s->list && IsWindow(s->list)) DestroyWindow(s->list);
      s->list = nullptr;
      return 0;
    // The list reports its end with the chosen item in wParam, -1 for cancelled.
    case kDropListEnded:
      CloseList(h, s, static_cast<int>(wParam));
      return 0;
    case WM_NCHITTEST: {
      // Below the field lies whatever the closed list leaves uncovered.
      POINT pt{static_cast<SHORT>(LOWORD(lParam)), static_cast<SHORT>(HIWORD(lParam))};
      ScreenToClient(h, &pt);
      RECT field = Field(h, s);
      return PtInRect(&field, pt) ? HTCLIENT : HTTRANSPARENT;
    }
    case WM_GETDLGCODE:
      // While the list is open all keys are wanted, so Enter, Escape and Tab reach Key instead of
      // the dialog.
      return DLGC_WANTARROWS | DLGC_WANTCHARS | (s->list ? DLGC_WANTALLKEYS : 0);
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
      Key(h, s, static_cast<UINT>(wParam), msg == WM_SYSKEYDOWN);
      // System keys also go on to DefWindowProcW.
      return msg == WM_KEYDOWN ? 0 : DefWindowProcW(h, msg, wParam, lParam);
    case WM_CHAR: {
      auto c = static_cast<char16_t>(wParam);
      // Control characters do not search.
      if (c < 0x20) return 0;
      int from = s->list ? static_cast<int>(SendMessageW(s->list, kDropListHot, 0, 0)) : s->selected;
      // A typed character jumps to the next item starting with it. When none matches, -1 is passed
      // on, and Choose ignores it.
      int to = ItemStartingWith(h, s, from, c);
      if (s->list)
        SendMessageW(s->list, kDropListMove, static_cast<WPARAM>(to), 0);
      else
        Choose(h, s, to);
      return 0;
    }
    case WM_SETFOCUS:
      NotifyCommand(h, CBN_SETFOCUS);
      return 0;
    case WM_KILLFOCUS:
      // Losing focus closes an open list as cancelled, through CB_SHOWDROPDOWN.
      if (s->dropped) SendMessageW(h, CB_SHOWDROPDOWN, FALSE, 0);
      NotifyCommand(h, CBN_KILLFOCUS);
      return 0;
    case WM_SETTEXT:
      if (IsList(h)) return CB_ERR;  // the text of a list is its selection
      break;
  }
  // Remaining messages, WM_PAINT among them, go to PaintedControlDefault, which is given Paint to
  // call.
  return PaintedControlDefault(h, msg, wParam, lParam, [&] { Paint(h, s); });
}

}  // namespace t65::user
