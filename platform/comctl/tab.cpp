// Tab control: a row of labelled tabs, one of them selected. Code selects
// without notifications; a user's choice asks the parent first
// (TCN_SELCHANGING may refuse) and then tells it (TCN_SELCHANGE).
#include <algorithm>
#include <vector>

#include "platform/comctl/comctl.h"
#include "platform/user/internal.h"
#include "platform/user/look.h"
#include "win/commctrl.h"

namespace t65::user {
namespace {

struct TabItem {
  std::u16string text;
  LPARAM param = 0;
};

struct TabState {
  std::vector<TabItem> items;
  int cur = -1;
};

bool InRange(const TabState* s, WPARAM index) { return index < s->items.size(); }

void Fill(const TabItem& item, TCITEMW* out) {
  if (out->mask & TCIF_TEXT) CopyText(item.text, out->pszText, out->cchTextMax);
  if (out->mask & TCIF_PARAM) out->lParam = item.param;
}

void Take(const TCITEMW* in, TabItem* item) {
  if ((in->mask & TCIF_TEXT) && in->pszText) item->text = in->pszText;
  if (in->mask & TCIF_PARAM) item->param = in->lParam;
}

// The height of the strip of tabs, with the control's font selected.
LONG StripHeight(HDC dc) {
  SIZE extent{};
  GetTextExtentPoint32W(dc, u"X", 1, &extent);
  return extent.cy + 8;
}

// Tabs along the top, the chosen one raised and joined to the frame of the
// display area below. The display area is left alone: the page lies there.
void Paint(HWND h, TabState* s) {
  Painter p(h);
  if (!p.dc) return;
  LONG tabHeight = StripHeight(p.dc);
  t65::user::Fill(p.dc, RECT{p.client.left, p.client.top, p.client.right, p.client.top + tabHeight}, COLOR_BTNFACE);
  RECT frame{p.client.left, p.client.top + tabHeight, p.client.right, p.client.bottom};
  Edge(p.dc, frame, true);
  std::vector<LONG> widths;
  for (const TabItem& item : s->items) {
    RECT measure{0, 0, 0, 0};
    DrawTextW(p.dc, item.text.data(), static_cast<int>(item.text.size()), &measure, DT_CALCRECT | DT_SINGLELINE);
    widths.push_back(measure.right + 12);
  }
  // When the row is wider than the control, it scrolls so that the chosen
  // tab is seen.
  size_t first = 0;
  if (s->cur >= 0) {
    LONG upToChosen = 2;
    for (int i = 0; i <= s->cur; ++i) upToChosen += widths[static_cast<size_t>(i)];
    while (static_cast<int>(first) < s->cur && upToChosen > p.client.right) upToChosen -= widths[first++];
  }
  LONG x = 2;
  for (size_t i = first; i < s->items.size(); ++i) {
    const std::u16string& text = s->items[i].text;
    bool chosen = static_cast<int>(i) == s->cur;
    RECT tab{x, p.client.top + (chosen ? 0 : 2), x + widths[i], frame.top + (chosen ? 1 : 0)};
    t65::user::Fill(p.dc, tab, COLOR_BTNFACE);
    RECT top{tab.left, tab.top, tab.right, tab.top + 1}, left{tab.left, tab.top, tab.left + 1, tab.bottom};
    RECT right{tab.right - 1, tab.top, tab.right, tab.bottom};
    t65::user::Fill(p.dc, top, COLOR_BTNHIGHLIGHT);
    t65::user::Fill(p.dc, left, COLOR_BTNHIGHLIGHT);
    t65::user::Fill(p.dc, right, COLOR_BTNSHADOW);
    Text(p.dc, text, tab, DT_SINGLELINE | DT_CENTER | DT_VCENTER, p.enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT);
    if (chosen && p.focused) {
      RECT focus = tab;
      InflateRect(&focus, -3, -3);
      DrawFocusRect(p.dc, &focus);
    }
    x = tab.right;
  }
}

}  // namespace

// A user's click on a tab; false when it was refused or changed nothing.
bool TabUserSelect(HWND h, int index) {
  auto* s = ControlData<TabState>(h);
  if (!s || index < 0 || !InRange(s, static_cast<WPARAM>(index)) || index == s->cur) return false;
  NMHDR hdr{};
  hdr.code = TCN_SELCHANGING;
  if (NotifyParent(h, &hdr)) return false;
  s = ControlData<TabState>(h);  // the parent may have destroyed the control
  if (!s || !InRange(s, static_cast<WPARAM>(index))) return false;
  s->cur = index;
  hdr = NMHDR{};
  hdr.code = TCN_SELCHANGE;
  NotifyParent(h, &hdr);
  return true;
}

LRESULT CALLBACK TabProc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam) {
  LRESULT answered;
  auto* s = StateFor<TabState>(h, msg, wParam, lParam, &answered);
  if (!s) return answered;
  switch (msg) {
    case TCM_GETITEMCOUNT:
      return static_cast<LRESULT>(s->items.size());
    case TCM_INSERTITEMW: {
      auto* in = reinterpret_cast<const TCITEMW*>(lParam);
      if (!in) return -1;
      TabItem item;
      Take(in, &item);
      size_t at = std::min<size_t>(wParam, s->items.size());
      s->items.insert(s->items.begin() + static_cast<std::ptrdiff_t>(at), std::move(item));
      if (s->cur < 0)
        s->cur = 0;  // the first tab comes selected
      else if (static_cast<int>(at) <= s->cur)
        ++s->cur;
      return static_cast<LRESULT>(at);
    }
    case TCM_SETITEMW:
    case TCM_GETITEMW: {
      auto* io = reinterpret_cast<TCITEMW*>(lParam);
      if (!io || !InRange(s, wParam)) return FALSE;
      if (msg == TCM_SETITEMW)
        Take(io, &s->items[wParam]);
      else
        Fill(s->items[wParam], io);
      return TRUE;
    }
    case TCM_DELETEITEM:
      if (!InRange(s, wParam)) return FALSE;
      s->items.erase(s->items.begin() + static_cast<std::ptrdiff_t>(wParam));
      if (s->cur == static_cast<int>(wParam))
        s->cur = -1;
      else if (s->cur > static_cast<int>(wParam))
        --s->cur;
      return TRUE;
    case TCM_DELETEALLITEMS:
      s->items.clear();
      s->cur = -1;
      return TRUE;
    case WM_NCHITTEST: {
      // The display area belongs to the page that lies on it.
      POINT at{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
      ScreenToClient(h, &at);
      HDC dc = GetDC(h);
      HGDIOBJ old = SelectObject(dc, ControlFont(h));
      const LONG strip = StripHeight(dc);
      SelectObject(dc, old);
      ReleaseDC(h, dc);
      return at.y >= strip ? HTTRANSPARENT : HTCLIENT;
    }
    case TCM_GETCURSEL:
      return s->cur;
    case TCM_SETCURSEL: {
      if (!InRange(s, wParam)) return -1;
      int old = s->cur;
      s->cur = static_cast<int>(wParam);
      return old;
    }
  }
  return PaintedControlDefault(h, msg, wParam, lParam, [&] { Paint(h, s); });
}

}  // namespace t65::user
