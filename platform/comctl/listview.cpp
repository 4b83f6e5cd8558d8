// List view in report mode: columns, rows of cell texts with item data and
// state, cell rectangles and hit tests. Rows have a fixed height; an
// owner-drawn list asks its parent for it with WM_MEASUREITEM. The rows
// scroll by whole rows (WM_VSCROLL, the mouse wheel, LVM_ENSUREVISIBLE): the
// top index is the first row shown under the header.
#include <algorithm>

#include "platform/comctl/comctl.h"
#include "platform/user/internal.h"
#include "platform/user/look.h"
#include "win/commctrl.h"

namespace t65::user {
namespace {

// Header height in pixels when the header is shown.
const int kHeaderHeight = 20;
// Row height unless an owner-drawn list's parent answers WM_MEASUREITEM with another.
const int kDefaultRowHeight = 16;

struct Column {
  std::u16string text;
  int width = 0;
  int fmt = LVCFMT_LEFT;
};

// cells is indexed by sub-item and may be shorter than the column list; missing cells read as
// empty. state holds LVIS_ bits.
struct Row {
  std::vector<std::u16string> cells;
  LPARAM data = 0;
  UINT state = 0;
};

struct ListViewState {
  std::vector<Column> columns;
  std::vector<Row> rows;
  int rowHeight = kDefaultRowHeight;
  DWORD exStyle = 0;
  // Kept between 0 and the row count less one page by ScrollTo, except after LVM_DELETEALLITEMS
  // sets it to 0 directly.
  int top = 0;  // the first row shown
};

const int kWheelLines = 3;  // rows per notch of the wheel

ListViewState* State(HWND h) { return ControlData<ListViewState>(h); }

// With LVS_NOCOLUMNHEADER the rows start at the top of the client area.
int HeaderHeight(HWND h) { return (GetWindowLongW(h, GWL_STYLE) & LVS_NOCOLUMNHEADER) ? 0 : kHeaderHeight; }

// WPARAM is unsigned, so an index of -1 becomes huge and fails the check.
bool ValidRow(ListViewState* s, WPARAM i) { return static_cast<size_t>(i) < s->rows.size(); }

// Reaching a cell grows the row to sub + 1 empty cells, so even the getters extend the row.
std::u16string& Cell(Row& row, size_t sub) {
  if (row.cells.size() <= sub) row.cells.resize(sub + 1);
  return row.cells[sub];
}

// The width is the sum of all columns. Rows above top get negative tops. Example: header 20, row
// height 16, top 2, item 5 gives top 20 + 3 * 16 = 68, bottom 84.
RECT RowRect(HWND h, ListViewState* s, int item) {
  int width = 0;
  for (auto& c : s->columns) width += c.width;
  int top = HeaderHeight(h) + (item - s->top) * s->rowHeight;
  return RECT{0, top, width, top + s->rowHeight};
}

// sub must be below the column count; callers check it first.
RECT CellRect(HWND h, ListViewState* s, int item, int sub) {
  RECT r = RowRect(h, s, item);
  int left = 0;
  for (int c = 0; c < sub; ++c) left += s->columns[static_cast<size_t>(c)].width;
  r.left = left;
  r.right = left + s->columns[static_cast<size_t>(sub)].width;
  return r;
}

// Returns the row index and fills info, or returns -1. A point in the header gives LVHT_NOWHERE,
// or LVHT_ABOVE if y is negative; with no header a negative y is caught here as LVHT_ABOVE.
int HitTest(HWND h, ListViewState* s, LVHITTESTINFO* info) {
  info->flags = LVHT_NOWHERE;
  info->iItem = -1;
  info->iSubItem = 0;
  RECT client;
  GetClientRect(h, &client);
  POINT p = info->pt;
  if (p.y < HeaderHeight(h)) {
    info->flags = p.y < 0 ? LVHT_ABOVE : LVHT_NOWHERE;
    return -1;
  }
  if (p.x < 0) {
    info->flags = LVHT_TOLEFT;
    return -1;
  }
  // Example: top 0, header 20, row height 16, y 52 gives row (52 - 20) / 16 = 2.
  int item = s->top + (p.y - HeaderHeight(h)) / s->rowHeight;
  if (item >= static_cast<int>(s->rows.size())) {
    // Past the last row, a point below the client area is LVHT_BELOW, otherwise LVHT_NOWHERE.
    info->flags = p.y >= client.bottom ? LVHT_BELOW : LVHT_NOWHERE;
    return -1;
  }
  int left = 0;
  for (size_t c = 0; c < s->columns.size(); ++c) {
    if (p.x >= left && p.x < left + s->columns[c].width) {
      info->iItem = item;
      info->iSubItem = static_cast<int>(c);
      info->flags = LVHT_ONITEMLABEL;
      return item;
    }
    left += s->columns[c].width;
  }
  // The point lies right of the last column.
  info->flags = LVHT_TORIGHT;
  return -1;
}

// Single selection: only item keeps LVIS_SELECTED and LVIS_FOCUSED, and every other row loses
// both. Each row that changes gets its own LVN_ITEMCHANGED; rows already right send nothing.
void Select(HWND h, ListViewState* s, int item) {
  for (size_t i = 0; i < s->rows.size(); ++i) {
    UINT old = s->rows[i].state;
    UINT now =
        static_cast<int>(i) == item ? (old | LVIS_SELECTED | LVIS_FOCUSED) : (old & ~(LVIS_SELECTED | LVIS_FOCUSED));
    if (now == old) continue;
    s->rows[i].state = now;
    NMITEMACTIVATE nm{};  // NMLISTVIEW has the same leading fields
    nm.hdr.code = LVN_ITEMCHANGED;
    nm.iItem = static_cast<int>(i);
    nm.uNewState = now;
    nm.uOldState = old;
    nm.uChanged = LVIF_STATE;
    nm.lParam = s->rows[i].data;
    NotifyParent(h, &nm.hdr);
  }
}

// Counts only whole rows below the header. Example: client height 100, header 20, row height 16
// gives 5; the partial row is not counted.
int CountPerPage(HWND h, ListViewState* s) {
  RECT client;
  GetClientRect(h, &client);
  return std::max<int>(0, (client.bottom - HeaderHeight(h)) / s->rowHeight);
}

// Moves the top index within the rows; false when it stays.
bool ScrollTo(HWND h, ListViewState* s, int top) {
  // The highest top that still fills the last page: 12 rows and 5 per page allow at most 7.
  int last = std::max(0, static_cast<int>(s->rows.size()) - CountPerPage(h, s));
  top = std::clamp(top, 0, last);
  if (top == s->top) return false;
  s->top = top;
  // The whole control is repainted after any move.
  InvalidateRect(h, nullptr, TRUE);
  return true;
}

void VScroll(HWND h, ListViewState* s, int code, int pos) {
  // A page is at least one row, so paging still moves when no whole row fits.
  int page = std::max(1, CountPerPage(h, s));
  switch (code) {
    case SB_LINEUP:
      ScrollTo(h, s, s->top - 1);
      break;
    case SB_LINEDOWN:
      ScrollTo(h, s, s->top + 1);
      break;
    case SB_PAGEUP:
      ScrollTo(h, s, s->top - page);
      break;
    case SB_PAGEDOWN:
      ScrollTo(h, s, s->top + page);
      break;
    // The thumb position is taken as a row index.
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK:
      ScrollTo(h, s, pos);
      break;
    case SB_TOP:
      ScrollTo(h, s, 0);
      break;
    case SB_BOTTOM:
      // Passes the row count; ScrollTo clamps it to the last valid top.
      ScrollTo(h, s, static_cast<int>(s->rows.size()));
      break;
  }
}

// Nothing is copied when the caller gave no buffer or a non-positive size.
LRESULT CopyCell(const std::u16string& text, LVITEMW* item) {
  if (!item->pszText || item->cchTextMax <= 0) return 0;
  return CopyText(text, item->pszText, item->cchTextMax);
}

// A white sunken list: column headers, then one row per item. Owner-drawn
// lists have their parent draw each row (ODT_LISTVIEW, the row's bounds);
// others show the cell texts, the selected rows highlighted.
void Paint(HWND h, ListViewState* s) {
  Painter p(h);
  if (!p.dc) return;
  Fill(p.dc, p.client, COLOR_WINDOW);
  LONG header = HeaderHeight(h);
  if (header) {
    LONG left = 0;
    for (const Column& c : s->columns) {
      RECT cell{left, 0, left + c.width, header};
      ButtonFace(p.dc, cell, false, false);
      RECT label = cell;
      InflateRect(&label, -4, 0);
      Text(p.dc, c.text, label, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS, COLOR_BTNTEXT);
      left += c.width;
    }
  }
  bool ownerDrawn = (GetWindowLongW(h, GWL_STYLE) & LVS_OWNERDRAWFIXED) != 0;
  UINT id = static_cast<UINT>(GetDlgCtrlID(h));
  // Starts at the top row and stops at the first row starting below the client area, so a partly
  // visible last row is still drawn.
  for (size_t i = static_cast<size_t>(s->top); i < s->rows.size(); ++i) {
    RECT row = RowRect(h, s, static_cast<int>(i));
    if (row.top >= p.client.bottom) break;
    const Row& r = s->rows[i];
    bool selected = (r.state & LVIS_SELECTED) != 0;
    if (ownerDrawn) {
      // ODS_FOCUS needs both the row's LVIS_FOCUSED bit and the control having focus.
      UINT state = (selected ? ODS_SELECTED : 0) | ((r.state & LVIS_FOCUSED) && p.focused ? ODS_FOCUS : 0) |
                   (p.enabled ? 0 : ODS_DISABLED);
      // itemID is the row index and itemData the row's LPARAM.
      DRAWITEMSTRUCT dis{ODT_LISTVIEW, id,  static_cast<UINT>(i),          ODA_DRAWENTIRE, state, h,
                         p.dc,         row, static_cast<ULONG_PTR>(r.data)};
      if (HWND parent = GetParent(h)) SendMessageW(parent, WM_DRAWITEM, id, reinterpret_cast<LPARAM>(&dis));
      continue;
    }
    if (selected) Fill(p.dc, row, COLOR_HIGHLIGHT);
    // Cells beyond the column count are not drawn; columns without a cell stay blank.
    for (size_t c = 0; c < s->columns.size() && c < r.cells.size(); ++c) {
      RECT cell = CellRect(h, s, static_cast<int>(i), static_cast<int>(c));
      InflateRect(&cell, -4, 0);
      // fmt is compared as a whole, so a value with other bits added falls back to left alignment.
      UINT align = s->columns[c].fmt == LVCFMT_RIGHT    ? DT_RIGHT
                   : s->columns[c].fmt == LVCFMT_CENTER ? DT_CENTER
                                                        : DT_LEFT;
      Text(p.dc, r.cells[c], cell, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS | align,
           selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT);
    }
  }
  // The sunken edge is drawn last, over the rows.
  Edge(p.dc, p.client, false);
}

}  // namespace

// A click of the user on a point of the list's client area.
void ListViewClick(HWND h, POINT pt) {
  // Focus moves first, then the row under the point is selected, then NM_CLICK goes out with iItem
  // -1 when no row was hit. The LVN_ITEMCHANGED notices therefore reach the parent before
  // NM_CLICK.
  auto* s = State(h);
  if (!s) return;
  SetFocus(h);
  LVHITTESTINFO info{};
  info.pt = pt;
  int item = HitTest(h, s, &info);
  if (item >= 0) Select(h, s, item);
  NMITEMACTIVATE nm{};
  nm.hdr.code = NM_CLICK;
  nm.iItem = item;
  nm.iSubItem = info.iSubItem;
  nm.ptAction = pt;
  NotifyParent(h, &nm.hdr);
}

LRESULT CALLBACK ListViewProc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam) {
  LRESULT answered;
  // A null state means the message has already been answered, with the result in answered.
  auto* s = StateFor<ListViewState>(h, msg, wParam, lParam, &answered);
  if (!s) return answered;
  switch (msg) {
    case WM_CREATE:
      // The parent is asked once, at creation. itemHeight starts at the current height, so a
      // parent that ignores the message leaves 16. A zero answer becomes 1.
      if (GetWindowLongW(h, GWL_STYLE) & LVS_OWNERDRAWFIXED) {
        MEASUREITEMSTRUCT mis{
            ODT_LISTVIEW, static_cast<UINT>(GetDlgCtrlID(h)), 0, 0, static_cast<UINT>(s->rowHeight), 0};
        if (HWND parent = GetParent(h)) SendMessageW(parent, WM_MEASUREITEM, mis.CtlID, reinterpret_cast<LPARAM>(&mis));
        s->rowHeight = std::max(1, static_cast<int>(mis.itemHeight));
      }
      return 0;
    case LVM_INSERTCOLUMNW: {
      auto* col = reinterpret_cast<const LVCOLUMNW*>(lParam);
      if (!col) return -1;
      Column c;
      if ((col->mask & LVCF_TEXT) && col->pszText) c.text = col->pszText;
      if (col->mask & LVCF_WIDTH) c.width = col->cx;
      if (col->mask & LVCF_FMT) c.fmt = col->fmt;
      // An index past the end appends; the index actually used is returned.
      size_t at = std::min(static_cast<size_t>(wParam), s->columns.size());
      s->columns.insert(s->columns.begin() + static_cast<long>(at), c);
      return static_cast<LRESULT>(at);
    }
    case LVM_DELETECOLUMN:
      if (wParam >= s->columns.size()) return FALSE;
      s->columns.erase(s->columns.begin() + static_cast<long>(wParam));
      return TRUE;
    case LVM_SETCOLUMNWIDTH:
      if (wParam >= s->columns.size()) return FALSE;
      // The width comes from the signed low word of lParam.
      s->columns[wParam].width = static_cast<int>(static_cast<SHORT>(LOWORD(lParam)));
      return TRUE;
    case LVM_GETCOLUMNWIDTH:
      return wParam < s->columns.size() ? s->columns[wParam].width : 0;
    case LVM_GETITEMCOUNT:
      return static_cast<LRESULT>(s->rows.size());
    case LVM_INSERTITEMW: {
      auto* item = reinterpret_cast<const LVITEMW*>(lParam);
      // Rows can only be inserted through sub-item 0; anything else returns -1.
      if (!item || item->iSubItem != 0) return -1;
      Row row;
      if ((item->mask & LVIF_TEXT) && item->pszText) Cell(row, 0) = item->pszText;
      if (item->mask & LVIF_PARAM) row.data = item->lParam;
      if (item->mask & LVIF_STATE) row.state = item->state & item->stateMask;
      // A negative iItem inserts at the front and one past the end appends.
      size_t at = std::min(static_cast<size_t>(std::max(item->iItem, 0)), s->rows.size());
      s->rows.insert(s->rows.begin() + static_cast<long>(at), std::move(row));
      return static_cast<LRESULT>(at);
    }
    case LVM_DELETEITEM:
      if (!ValidRow(s, wParam)) return FALSE;
      s->rows.erase(s->rows.begin() + static_cast<long>(wParam));
      // Clamps top again so a shorter list does not leave blank rows at the bottom.
      ScrollTo(h, s, s->top);
      return TRUE;
    case LVM_DELETEALLITEMS:
      s->rows.clear();
      s->top = 0;
      return TRUE;
    case LVM_SETITEMTEXTW: {
      auto* item = reinterpret_cast<const LVITEMW*>(lParam);
      if (!item || !ValidRow(s, wParam) || item->iSubItem < 0) return FALSE;
      // Null text empties the cell, and the row is extended as needed.
      Cell(s->rows[wParam], static_cast<size_t>(item->iSubItem)) = item->pszText ? item->pszText : u"";
      return TRUE;
    }
    case LVM_GETITEMTEXTW: {
      auto* item = reinterpret_cast<LVITEMW*>(lParam);
      if (!item || !ValidRow(s, wParam) || item->iSubItem < 0) return 0;
      return CopyCell(Cell(s->rows[wParam], static_cast<size_t>(item->iSubItem)), item);
    }
    case LVM_SETITEMW: {
      auto* item = reinterpret_cast<const LVITEMW*>(lParam);
      if (!item || !ValidRow(s, static_cast<WPARAM>(item->iItem)) || item->iSubItem < 0) return FALSE;
      Row& row = s->rows[static_cast<size_t>(item->iItem)];
      if ((item->mask & LVIF_TEXT) && item->pszText) Cell(row, static_cast<size_t>(item->iSubItem)) = item->pszText;
      if (item->mask & LVIF_PARAM) row.data = item->lParam;
      // Only the bits in stateMask change; any others keep their value.
      if (item->mask & LVIF_STATE) row.state = (row.state & ~item->stateMask) | (item->state & item->stateMask);
      return TRUE;
    }
    case LVM_GETITEMW: {
      auto* item = reinterpret_cast<LVITEMW*>(lParam);
      if (!item || !ValidRow(s, static_cast<WPARAM>(item->iItem)) || item->iSubItem < 0) return FALSE;
      Row& row = s->rows[static_cast<size_t>(item->iItem)];
      if (item->mask & LVIF_TEXT) CopyCell(Cell(row, static_cast<size_t>(item->iSubItem)), item);
      if (item->mask & LVIF_PARAM) item->lParam = row.data;
      if (item->mask & LVIF_STATE) item->state = row.state & item->stateMask;
      return TRUE;
    }
    case LVM_SETITEMSTATE: {
      auto* item = reinterpret_cast<const LVITEMW*>(lParam);
      if (!item) return FALSE;
      auto apply = [&](Row& row) { row.state = (row.state & ~item->stateMask) | (item->state & item->stateMask); };
      // A wParam of -1 applies the change to every row. No LVN_ITEMCHANGED is sent for changes
      // made this way.
      if (static_cast<int>(wParam) == -1) {
        for (auto& row : s->rows) apply(row);
        return TRUE;
      }
      if (!ValidRow(s, wParam)) return FALSE;
      apply(s->rows[wParam]);
      return TRUE;
    }
    case LVM_GETITEMSTATE:
      // lParam is the mask of state bits asked for.
      return ValidRow(s, wParam) ? (s->rows[wParam].state & static_cast<UINT>(lParam)) : 0;
    case LVM_GETNEXTITEM: {
      // The search starts after start, so -1 starts at row 0. LVNI_ALL takes the next row;
      // otherwise a row matches if it has any of the selected or focused bits asked for.
      int start = static_cast<int>(wParam);
      for (size_t i = static_cast<size_t>(start + 1); i < s->rows.size(); ++i) {
        UINT flags = static_cast<UINT>(lParam);
        if (flags == LVNI_ALL) return static_cast<LRESULT>(i);
        if ((flags & LVNI_SELECTED) && (s->rows[i].state & LVIS_SELECTED)) return static_cast<LRESULT>(i);
        if ((flags & LVNI_FOCUSED) && (s->rows[i].state & LVIS_FOCUSED)) return static_cast<LRESULT>(i);
      }
      return -1;
    }
    case LVM_GETITEMRECT: {
      auto* r = reinterpret_cast<RECT*>(lParam);
      if (!r || !ValidRow(s, wParam)) return FALSE;
      RECT row = RowRect(h, s, static_cast<int>(wParam));
      // LVIR_LABEL gives the first column's cell when columns exist; any other code gives the
      // whole row.
      if (r->left == LVIR_LABEL && !s->columns.empty()) row = CellRect(h, s, static_cast<int>(wParam), 0);
      *r = row;
      return TRUE;
    }
    case LVM_GETSUBITEMRECT: {
      // Sub-item 0 with LVIR_BOUNDS is the whole row, as callers expect.
      auto* r = reinterpret_cast<RECT*>(lParam);
      if (!r || !ValidRow(s, wParam)) return FALSE;
      // The same RECT carries the input, with top as the sub-item and left as the code, and
      // receives the result.
      int sub = r->top, code = r->left;
      if (sub < 0 || sub >= static_cast<int>(s->columns.size())) return FALSE;
      *r = (sub == 0 && code == LVIR_BOUNDS) ? RowRect(h, s, static_cast<int>(wParam))
                                             : CellRect(h, s, static_cast<int>(wParam), sub);
      return TRUE;
    }
    case LVM_HITTEST:
    case LVM_SUBITEMHITTEST: {
      auto* info = reinterpret_cast<LVHITTESTINFO*>(lParam);
      return info ? HitTest(h, s, info) : -1;
    }
    case LVM_ENSUREVISIBLE: {
      if (!ValidRow(s, wParam)) return FALSE;
      // Scrolls as little as needed: a row above top becomes the top, and a row below the page
      // becomes the last whole row. Example: top 0, page 5, item 7 gives top 3.
      int item = static_cast<int>(wParam), page = std::max(1, CountPerPage(h, s));
      if (item < s->top)
        ScrollTo(h, s, item);
      else if (item >= s->top + page)
        ScrollTo(h, s, item - page + 1);
      return TRUE;
    }
    case LVM_GETTOPINDEX:
      return s->top;
    case LVM_GETCOUNTPERPAGE:
      return CountPerPage(h, s);
    case WM_VSCROLL:
      VScroll(h, s, LOWORD(wParam), static_cast<SHORT>(HIWORD(wParam)));
      return 0;
    case WM_MOUSEWHEEL:
      // One notch up (delta 120) moves top back by 3 rows. Integer division drops small deltas: 39
      // * 3 / 120 is 0.
      ScrollTo(h, s, s->top - static_cast<SHORT>(HIWORD(wParam)) * kWheelLines / WHEEL_DELTA);
      return 0;
    case LVM_SETEXTENDEDLISTVIEWSTYLE: {
      DWORD old = s->exStyle;
      // A wParam of 0 means the mask covers every bit.
      DWORD mask = wParam ? static_cast<DWORD>(wParam) : 0xFFFFFFFF;
      s->exStyle = (s->exStyle & ~mask) | (static_cast<DWORD>(lParam) & mask);
      return old;
    }
    case LVM_GETEXTENDEDLISTVIEWSTYLE:
      return s->exStyle;
    case WM_LBUTTONDOWN:
      // The coordinates are signed words, so points left of or above the control come out
      // negative.
      ListViewClick(h, POINT{static_cast<SHORT>(LOWORD(lParam)), static_cast<SHORT>(HIWORD(lParam))});
      return 0;
  }
  // All other messages, painting among them, go to the shared control handler.
  return PaintedControlDefault(h, msg, wParam, lParam, [&] { Paint(h, s); });
}

}  // namespace t65::user
