// The property sheet frame: a modal dialog holding a tab control, the pages
// and the OK, Cancel, Apply and Help buttons. Pages are made when first
// shown; OK and Apply ask every page made so far, in order.
#include <algorithm>

#include "platform/user/internal.h"
#include "sheetpage.h"
#include "win/commctrl.h"

namespace t65::user {
namespace {

// Dialog units around the pages.
const short kMargin = 4, kTabHeader = 14, kButtonW = 50, kButtonH = 14, kGap = 6;
// Fallback page size in dialog units. PageSize leaves its output alone when a template cannot be
// read, so such a page counts as this size when Frame takes the largest width and height.
const SIZE kDefaultPage{212, 188};

// One entry per page handle, in the caller's order. hwnd stays null until Enter first makes the
// page's dialog, and Notify uses that to skip pages never shown. changed is set by PSM_CHANGED and
// cleared by a successful Apply.
struct SheetPage {
  HPROPSHEETPAGE page = nullptr;
  HWND hwnd = nullptr;
  bool changed = false;
};

// Lives on PropertySheetW's stack for the whole modal loop. Its address is the dialog's init
// parameter and is kept in DWLP_USER for SheetProc. cur is -1 until a page has been entered.
struct Sheet {
  std::vector<SheetPage> pages;
  int cur = -1;
  int creating = -1;  // the page whose dialog is being made
  // Requested start index; Init clamps it to the last page.
  UINT start = 0;
  HWND hwnd = nullptr;
  HWND tab = nullptr;
  RECT pageRect{};          // pixels, in the sheet's client area
  bool applied = false;     // an Apply went through
  bool helpButton = false;  // the frame has one
};

// Null for messages that come before WM_INITDIALOG stores the pointer; SheetProc then declines
// them.
Sheet* SheetOf(HWND h) { return reinterpret_cast<Sheet*>(GetWindowLongPtrW(h, DWLP_USER)); }

// A dialog procedure returns its real result through DWLP_MSGRESULT. TRUE tells the dialog manager
// the message was handled, so that value is used.
INT_PTR Answer(HWND h, LRESULT value) {
  SetWindowLongPtrW(h, DWLP_MSGRESULT, value);
  return TRUE;
}

// The header names the sheet as sender. An index out of range or a page not yet made gives 0,
// which Leave and Apply read as no objection.
LRESULT Notify(Sheet& s, size_t i, UINT code, LPARAM lParam = 0) {
  if (i >= s.pages.size() || !s.pages[i].hwnd) return 0;
  PSHNOTIFY n{};
  n.hdr.hwndFrom = s.hwnd;
  n.hdr.code = code;
  n.lParam = lParam;
  return SendMessageW(s.pages[i].hwnd, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&n));
}

// The caller must pass a valid index; the flag comes from the page's stored record.
bool HasHelp(const Sheet& s, size_t i) { return s.pages[i].page->psp()->dwFlags & PSP_HASHELP; }

// Asks the page in front whether it may be left.
bool Leave(Sheet& s) { return s.cur < 0 || !Notify(s, static_cast<size_t>(s.cur), PSN_KILLACTIVE); }

// Brings page i to the front, making it first if needed.
bool Enter(Sheet& s, int i) {
  // A bad index changes nothing. PSM_SETCURSEL and TCN_SELCHANGE both rely on this false result.
  if (i < 0 || static_cast<size_t>(i) >= s.pages.size()) return false;
  SheetPage& p = s.pages[static_cast<size_t>(i)];
  if (!p.hwnd) {
    // While the dialog is being made, creating lets IndexOf match a PSM_CHANGED sent from the
    // page's WM_INITDIALOG, before p.hwnd is assigned.
    s.creating = i;
    p.hwnd = CreatePageWindow(p.page, s.hwnd);
    s.creating = -1;
    if (!p.hwnd) {
      // The tab has already moved on TCN_SELCHANGE, so its selection is put back on the page still
      // in front.
      SendMessageW(s.tab, TCM_SETCURSEL, static_cast<WPARAM>(s.cur), 0);
      return false;
    }
    // The new page is placed in pageRect without repainting. It is shown only after PSN_SETACTIVE.
    MoveWindow(p.hwnd, s.pageRect.left, s.pageRect.top, s.pageRect.right - s.pageRect.left,
               s.pageRect.bottom - s.pageRect.top, FALSE);
  }
  // The old page is hidden, not destroyed, so it still receives PSN_APPLY and PSN_RESET later.
  if (s.cur >= 0 && s.cur != i && s.pages[static_cast<size_t>(s.cur)].hwnd)
    ShowWindow(s.pages[static_cast<size_t>(s.cur)].hwnd, SW_HIDE);
  s.cur = i;
  // TCM_SETCURSEL sends no notification, so this cannot re-enter Enter through TCN_SELCHANGE.
  SendMessageW(s.tab, TCM_SETCURSEL, static_cast<WPARAM>(i), 0);
  if (s.helpButton) EnableWindow(GetDlgItem(s.hwnd, IDHELP), HasHelp(s, static_cast<size_t>(i)));
  Notify(s, static_cast<size_t>(i), PSN_SETACTIVE);
  // Checked again because the page's own handler ran during PSN_SETACTIVE.
  if (IsWindow(p.hwnd)) ShowWindow(p.hwnd, SW_SHOW);
  return true;
}

// PSN_APPLY to every page made so far; a page that finds its values invalid
// keeps the sheet open, in front (PSNRET_INVALID) or behind the current one.
bool Apply(Sheet& s, bool ok) {
  // A refusal from the page in front stops the step before any page is asked to apply.
  if (!Leave(s)) return false;
  for (size_t i = 0; i < s.pages.size(); ++i) {
    // lParam is 1 for OK and 0 for Apply Now. Pages are asked in index order, so pages before a
    // refusing one have already applied.
    LRESULT r = Notify(s, i, PSN_APPLY, ok);
    if (r == PSNRET_INVALID) {
      // Enter is called without Leave, so the page that was in front is not asked again.
      if (static_cast<int>(i) != s.cur) Enter(s, static_cast<int>(i));
      return false;
    }
    if (r == PSNRET_INVALID_NOCHANGEPAGE) return false;
  }
  // Reached only when every page made so far has accepted.
  for (SheetPage& p : s.pages) p.changed = false;
  EnableWindow(GetDlgItem(s.hwnd, IDC_PS_APPLYNOW), FALSE);
  // Makes a later Cancel end the dialog with 1 instead of 0.
  s.applied = true;
  return true;
}

void Cancel(Sheet& s) {
  // A nonzero PSN_QUERYCANCEL answer from the page in front keeps the sheet open, and no page is
  // reset.
  if (s.cur >= 0 && Notify(s, static_cast<size_t>(s.cur), PSN_QUERYCANCEL)) return;
  // Notify skips pages never made, so only shown pages get PSN_RESET.
  for (size_t i = 0; i < s.pages.size(); ++i) Notify(s, i, PSN_RESET);
  EndDialog(s.hwnd, s.applied ? 1 : 0);
}

// The hwnd check stops a null wParam from matching a page not yet made.
int IndexOf(const Sheet& s, HWND page) {
  for (size_t i = 0; i < s.pages.size(); ++i)
    if (s.pages[i].hwnd && s.pages[i].hwnd == page) return static_cast<int>(i);
  // A page may report a change from its WM_INITDIALOG, before it is recorded.
  return s.creating >= 0 && page && GetParent(page) == s.hwnd ? s.creating : -1;
}

// Runs from WM_INITDIALOG after s.hwnd is set.
void Init(Sheet& s) {
  s.tab = GetDlgItem(s.hwnd, IDC_PS_TABCONTROL);
  for (size_t i = 0; i < s.pages.size(); ++i) {
    // Tabs are inserted in page order, so a tab index equals a page index. TCN_SELCHANGE relies on
    // this.
    std::u16string title = PageTitle(s.pages[i].page);
    TCITEMW item{};
    item.mask = TCIF_TEXT;
    item.pszText = title.data();
    SendMessageW(s.tab, TCM_INSERTITEMW, i, reinterpret_cast<LPARAM>(&item));
  }
  // pageRect is the tab control's rectangle in the sheet's client coordinates, moved in by the
  // mapped kMargin at the sides and by kTabHeader at the top. For example, a margin of 6 px, a
  // header of 23 px and a tab at (6,6) sized 400 wide give left 12, top 29, right 400.
  RECT r;
  GetWindowRect(s.tab, &r);
  POINT corner{r.left, r.top};
  ScreenToClient(s.hwnd, &corner);
  RECT header{0, 0, kMargin, kTabHeader};
  MapDialogRect(s.hwnd, &header);
  s.pageRect = RECT{corner.x + header.right, corner.y + header.bottom, corner.x + (r.right - r.left) - header.right,
                    corner.y + (r.bottom - r.top) - header.right};
  // The start page, or the first other one that can be made.
  int start = static_cast<int>(std::min<size_t>(s.start, s.pages.size() - 1));
  // The start clamp above needs at least one page, which PropertySheetW checks. If the start page
  // fails, every other page is tried in order.
  if (Enter(s, start)) return;
  for (int i = 0; i < static_cast<int>(s.pages.size()); ++i)
    if (i != start && Enter(s, i)) return;
  // No page could be made, so the modal call returns -1.
  EndDialog(s.hwnd, -1);
}

INT_PTR CALLBACK SheetProc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_INITDIALOG) {
    auto* s = reinterpret_cast<Sheet*>(lParam);
    // Stored before Init because pages made during Init send PSM_CHANGED back to this procedure
    // from their WM_INITDIALOG.
    SetWindowLongPtrW(h, DWLP_USER, lParam);
    s->hwnd = h;
    Init(*s);
    return TRUE;
  }
  Sheet* s = SheetOf(h);
  if (!s) return FALSE;
  switch (msg) {
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDOK:
          // OK closes with 1 only when every page accepted; otherwise the sheet stays open.
          if (Apply(*s, true)) EndDialog(h, 1);
          return TRUE;
        case IDCANCEL:
          Cancel(*s);
          return TRUE;
        case IDC_PS_APPLYNOW:
          // Apply Now keeps the sheet open whatever the outcome.
          Apply(*s, false);
          return TRUE;
        case IDHELP:
          // Help goes only to a front page with PSP_HASHELP.
          if (s->cur >= 0 && HasHelp(*s, static_cast<size_t>(s->cur)))
            Notify(*s, static_cast<size_t>(s->cur), PSN_HELP);
          return TRUE;
      }
      return FALSE;
    case WM_NOTIFY: {
      auto* hdr = reinterpret_cast<const NMHDR*>(lParam);
      // Only the tab control's notifications are handled here.
      if (!hdr || hdr->hwndFrom != s->tab) return FALSE;
      // TRUE in DWLP_MSGRESULT refuses the tab change when the page in front will not be left.
      if (hdr->code == TCN_SELCHANGING) return Answer(h, Leave(*s) ? FALSE : TRUE);
      // The tab's new selection is taken as the page index.
      if (hdr->code == TCN_SELCHANGE) Enter(*s, static_cast<int>(SendMessageW(s->tab, TCM_GETCURSEL, 0, 0)));
      return Answer(h, 0);
    }
    case PSM_SETCURSEL: {
      int i = -1;
      // A page handle in lParam takes priority over the index in wParam. If the handle appears
      // twice, the last match wins.
      if (lParam) {
        for (size_t k = 0; k < s->pages.size(); ++k)
          if (s->pages[k].page == reinterpret_cast<HPROPSHEETPAGE>(lParam)) i = static_cast<int>(k);
      } else {
        i = static_cast<int>(wParam);
      }
      if (i < 0 || static_cast<size_t>(i) >= s->pages.size()) return Answer(h, FALSE);
      // Selecting the page already in front succeeds without asking it.
      if (i == s->cur) return Answer(h, TRUE);
      // Short-circuit: Enter is not tried when Leave is refused.
      return Answer(h, Leave(*s) && Enter(*s, i));
    }
    case PSM_CHANGED:
    case PSM_UNCHANGED: {
      // wParam is the page window; unknown windows are ignored.
      int i = IndexOf(*s, reinterpret_cast<HWND>(wParam));
      if (i < 0) return Answer(h, 0);
      s->pages[static_cast<size_t>(i)].changed = msg == PSM_CHANGED;
      // Apply stays enabled while any page has pending changes. For example, if page 0 is changed
      // and page 1 is not, Apply is on; a PSM_UNCHANGED from page 0 then turns it off.
      bool any = std::any_of(s->pages.begin(), s->pages.end(), [](const SheetPage& p) { return p.changed; });
      EnableWindow(GetDlgItem(h, IDC_PS_APPLYNOW), any);
      return Answer(h, 0);
    }
    case PSM_GETTABCONTROL:
      return Answer(h, reinterpret_cast<LRESULT>(s->tab));
    case PSM_GETCURRENTPAGEHWND:
      // Null when no page is in front.
      return Answer(h, reinterpret_cast<LRESULT>(s->cur >= 0 ? s->pages[static_cast<size_t>(s->cur)].hwnd : nullptr));
  }
  return FALSE;
}

std::u16string Caption(const PROPSHEETHEADERW& h) {
  std::u16string text;
  // The caption is either a string resource id or a string. A null id or a failed load gives empty
  // text.
  if (IS_INTRESOURCE(h.pszCaption)) {
    WCHAR buf[256];
    // LoadStringW returns the character count, at most 255 plus the terminator.
    int n = h.pszCaption
                ? LoadStringW(h.hInstance, static_cast<UINT>(reinterpret_cast<ULONG_PTR>(h.pszCaption)), buf, 256)
                : 0;
    text.assign(buf, static_cast<size_t>(n > 0 ? n : 0));
  } else {
    text = h.pszCaption;
  }
  // PSH_PROPTITLE appends a fixed suffix to whichever text was found.
  if (h.dwFlags & PSH_PROPTITLE) text += u" Properties";
  return text;
}

// Builds the frame template in dialog units, sized to the largest page.
t65::DialogDescription Frame(const PROPSHEETHEADERW& h, const Sheet& s) {
  SIZE page{0, 0};
  for (const SheetPage& p : s.pages) {
    SIZE one = kDefaultPage;
    PageSize(p.page, &one);
    page.cx = std::max(page.cx, one.cx);
    page.cy = std::max(page.cy, one.cy);
  }
  t65::DialogDescription d;
  d.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT | DS_CENTER;
  d.pointSize = 8;
  d.face = u"MS Shell Dlg";
  d.caption = Caption(h);
  // Pages of 212x188 give a tab of 220x206 (212+8, 188+14+4). The sheet is then 228 wide and
  // 4+206+6+14+4 = 234 high.
  short tabW = static_cast<short>(page.cx + 2 * kMargin), tabH = static_cast<short>(page.cy + kTabHeader + kMargin);
  d.cx = static_cast<short>(tabW + 2 * kMargin);
  d.cy = static_cast<short>(kMargin + tabH + kGap + kButtonH + kMargin);
  auto add = [&](WORD id, std::u16string cls, std::u16string text, DWORD style, short x, short y, short cx, short cy) {
    t65::DialogItem item;
    item.id = id;
    item.className = std::move(cls);
    item.text = std::move(text);
    item.style = WS_CHILD | style;
    item.x = x, item.y = y, item.cx = cx, item.cy = cy;
    d.items.push_back(std::move(item));
  };
  add(IDC_PS_TABCONTROL, WC_TABCONTROLW, u"", WS_VISIBLE | WS_TABSTOP, kMargin, kMargin, tabW, tabH);
  // Buttons from the right edge: Help, Apply, Cancel, OK.
  std::vector<std::pair<WORD, std::u16string>> buttons{{IDOK, u"OK"}, {IDCANCEL, u"Cancel"}};
  if (!(h.dwFlags & PSH_NOAPPLYNOW)) buttons.push_back({IDC_PS_APPLYNOW, u"&Apply"});
  if (s.helpButton) buttons.push_back({IDHELP, u"Help"});
  // Buttons are right-aligned. With four buttons, x = 228-4-4*54+4 = 12, and each later button
  // starts 54 further on, so the last ends at 224, the margin from the edge. Placed in push order,
  // Help is rightmost.
  short x = static_cast<short>(d.cx - kMargin - static_cast<short>(buttons.size()) * (kButtonW + kMargin) + kMargin);
  short y = static_cast<short>(kMargin + tabH + kGap);
  for (auto& [id, text] : buttons) {
    // OK is the default button.
    DWORD style = WS_VISIBLE | WS_TABSTOP | (id == IDOK ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON);
    if (id == IDC_PS_APPLYNOW) style |= WS_DISABLED;  // until a page reports a change
    add(id, WC_BUTTONW, text, style, x, y, kButtonW, kButtonH);
    x = static_cast<short>(x + kButtonW + kMargin);
  }
  return d;
}

INT_PTR Run(const PROPSHEETHEADERW& h, Sheet& s) {
  for (UINT i = 0; i < h.nPages; ++i) {
    // s.pages has nPages entries. Any null handle, from a failed CreatePropertySheetPageW, a break
    // in the record loop or no phpage, fails before the dialog is made.
    if (!s.pages[i].page) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return -1;
    }
  }
  // The Help button exists if the header or any page asks for it.
  s.helpButton = (h.dwFlags & PSH_HASHELP) || std::any_of(s.pages.begin(), s.pages.end(), [](const SheetPage& p) {
                   return p.page->psp()->dwFlags & PSP_HASHELP;
                 });
  // The template vector lives until the modal call returns, so it outlives the dialog's creation.
  std::vector<DWORD> aligned = AlignedTemplate(Frame(h, s));
  return DialogBoxIndirectParamW(h.hInstance, reinterpret_cast<LPCDLGTEMPLATEW>(aligned.data()), h.hwndParent,
                                 SheetProc, reinterpret_cast<LPARAM>(&s));
}

}  // namespace
}  // namespace t65::user

using namespace t65::user;

INT_PTR PropertySheetW(LPCPROPSHEETHEADERW lppsph) {
  // Headers smaller than PROPSHEETHEADERW, zero pages and PSH_USEPSTARTPAGE are refused.
  if (!lppsph || lppsph->dwSize < sizeof(PROPSHEETHEADERW) || !lppsph->nPages ||
      (lppsph->dwFlags & PSH_USEPSTARTPAGE)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return -1;
  }
  const PROPSHEETHEADERW& h = *lppsph;
  Sheet s;
  INT_PTR result = -1;
  try {
    s.start = h.nStartPage;
    // Entries are sized up front. A break leaves later entries null, and Run reports that.
    s.pages.resize(h.nPages);
    const BYTE* record = reinterpret_cast<const BYTE*>(h.ppsp);
    for (UINT i = 0; i < h.nPages; ++i) {
      // With PSH_PROPSHEETPAGE, ppsp holds back-to-back records of varying size. Each step
      // advances by that record's own dwSize.
      if (h.dwFlags & PSH_PROPSHEETPAGE) {
        auto* psp = reinterpret_cast<LPCPROPSHEETPAGEW>(record);
        s.pages[i].page = CreatePropertySheetPageW(psp);
        if (!s.pages[i].page) break;
        record += psp->dwSize;
      } else {
        s.pages[i].page = h.phpage ? h.phpage[i] : nullptr;
      }
    }
    result = Run(h, s);
  } catch (const std::bad_alloc&) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
  }
  // Every page handle is destroyed once the dialog ends or fails, whether it was made here or
  // passed in.
  for (SheetPage& p : s.pages)
    if (p.page) DestroyPropertySheetPage(p.page);
  return result;
}
