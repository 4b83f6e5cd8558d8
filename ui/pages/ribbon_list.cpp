// The ribbon list's items: panel letters in their panel colours, one
// character cell each, then the rest of the ribbon's name.
#include "ui/pages/ribbon_list.h"

#include <string>

#include "ui/resources/ids.h"
#include "win/wingdi.h"

namespace t65::ui {

namespace {

// Colours of one panel letter: its cell is filled with `background` and the letter is drawn in
// `text`.
struct PanelColour {
  WCHAR letter;
  COLORREF background;
  COLORREF text;
};

constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr PanelColour kPanels[] = {
    {u'Y', RGB(255, 255, 0), kBlack},
    {u'M', RGB(255, 0, 255), kBlack},
    {u'C', RGB(0, 255, 255), kBlack},
    {u'K', kBlack, kWhite},
    {u'B', kBlack, kWhite},
    {u'O', RGB(128, 128, 128), kBlack},
    {u'H', RGB(128, 128, 128), kBlack},
    {u'F', RGB(196, 255, 255), kBlack},
};

// Linear search of kPanels; null for any letter that is not in the table.
const PanelColour* PanelOf(WCHAR letter) {
  for (const PanelColour& p : kPanels)
    if (p.letter == letter) return &p;
  return nullptr;
}

}  // namespace

BOOL MeasureRibbonItem(HWND page, MEASUREITEMSTRUCT* item) {
  // Returns FALSE for any other control so the page can handle the message itself.
  if (!item || item->CtlID != IDC_OPTIONS_RIBBON) return FALSE;
  HDC dc = GetDC(page);
  // The page's font is selected so that the height matches the font the list draws with.
  HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(page, WM_GETFONT, 0, 0)));
  TEXTMETRICW metrics{};
  GetTextMetricsW(dc, &metrics);
  SelectObject(dc, old);
  ReleaseDC(page, dc);
  // The selection field is two pixels taller than the items.
  item->itemHeight = static_cast<UINT>(metrics.tmHeight + (item->itemID == static_cast<UINT>(-1) ? 2 : 0));
  return TRUE;
}

BOOL DrawRibbonItem(const DRAWITEMSTRUCT* item) {
  // An itemID of -1 is an empty list or selection, which has nothing to draw.
  if (!item || item->CtlID != IDC_OPTIONS_RIBBON || item->itemID == static_cast<UINT>(-1)) return FALSE;
  HWND list = item->hwndItem;
  LRESULT length = SendMessageW(list, CB_GETLBTEXTLEN, item->itemID, 0);
  if (length == CB_ERR) return FALSE;
  // One extra character holds the terminator that CB_GETLBTEXT writes, and it is cut off again
  // below.
  std::u16string text(static_cast<size_t>(length) + 1, u'\0');
  SendMessageW(list, CB_GETLBTEXT, item->itemID, reinterpret_cast<LPARAM>(text.data()));
  text.resize(static_cast<size_t>(length));

  const bool selected = item->itemState & ODS_SELECTED;
  const bool disabled = item->itemState & ODS_DISABLED;
  // Selection comes before disabled: a selected item uses the highlight colours even when the list
  // is disabled.
  const int background = selected ? COLOR_HIGHLIGHT : disabled ? COLOR_BTNFACE : COLOR_WINDOW;
  const int foreground = selected ? COLOR_HIGHLIGHTTEXT : disabled ? COLOR_GRAYTEXT : COLOR_WINDOWTEXT;
  HDC dc = item->hDC;
  RECT r = item->rcItem;
  FillRect(dc, &r, GetSysColorBrush(background));

  // The panel letters run up to the first blank or hyphen; any other
  // character there means the name has no panel letters.
  size_t split = text.find_first_of(u" -");
  if (split == std::u16string::npos) split = text.size();
  bool letters = split > 0;
  // "YMCKO Ribbon" splits at 5 and Y, M, C, K and O are all panels, so five coloured cells come
  // first; in "Black Resin" the 'l' is not a panel, so the whole name is drawn plainly.
  for (size_t i = 0; i < split && letters; ++i) letters = PanelOf(text[i]) != nullptr;
  const bool inField = item->itemState & ODS_COMBOBOXEDIT;
  int x = r.left + (inField ? 1 : 2);
  int y = r.top + (inField ? 1 : 0);
  size_t rest = 0;
  if (letters) {
    for (size_t i = 0; i < split; ++i) {
      // Cannot be null here, because the loop above checked every letter before the split.
      const PanelColour& p = *PanelOf(text[i]);
      SIZE cell{};
      GetTextExtentPoint32W(dc, &text[i], 1, &cell);
      // The cell runs the full height of the item, so the panel colour fills it from top to
      // bottom.
      RECT box{x, r.top, x + cell.cx, r.bottom};
      SetBkColor(dc, p.background);
      SetTextColor(dc, p.text);
      // ETO_OPAQUE fills the cell with the background colour set above before the letter is drawn.
      ExtTextOutW(dc, x, y, ETO_OPAQUE, &box, &text[i], 1, nullptr);
      x += cell.cx;
    }
    rest = split;
  }
  SetBkColor(dc, GetSysColor(background));
  SetTextColor(dc, GetSysColor(foreground));
  // `rest` is 0 when there are no panel letters, so the whole name is drawn in the normal colours.
  TextOutW(dc, x, y, text.c_str() + rest, static_cast<int>(text.size() - rest));
  if (selected) DrawFocusRect(dc, &r);
  return TRUE;
}

}  // namespace t65::ui
