// The card preview of the area pages: fitting the card, drawing it with its
// grid, areas and labels, and dragging the current area with the mouse.
#include "ui/pages/area_editor.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "ui/resources/ids.h"
#include "win/commctrl.h"
#include "win/kernel.h"

namespace t65::ui {

namespace {

using settings::AreaRect;

// CreateAreaEditor writes these bytes into every editor, and IsValidEditor compares them together
// with the size. ReleaseAreaEditor wipes them, so a released record no longer passes the check.
constexpr char kTag[4] = {'D', 'G', 'R', 'D'};
constexpr int kHandleBox = 6;                    // corner and centre handles: 6 by 6 pixels
constexpr int kEdge = 3;                         // edge handles: 3 pixels inside the area
// Both grid steps are in inches because DrawGrid multiplies them by dots per inch and then by
// pixels per dot.
constexpr double kGridMillimetres = 0.19685039;  // 5 mm in inches
constexpr double kGridInches = 0.2;

// Halves round toward positive infinity, negatives included: 2.5 gives 3 and -2.5 gives -2. Every
// conversion between dots and pixels goes through this.
LONG RoundHalfUp(double v) { return static_cast<LONG>(std::floor(v + 0.5)); }

// An all-zero rectangle marks an unused slot. AreaMouseDown skips such slots, so they can never be
// hit.
bool IsEmptyArea(const AreaRect& a) { return a.left == 0 && a.top == 0 && a.right == 0 && a.bottom == 0; }

// The test is half-open: the left and top edges are inside, the right and bottom edges outside. A
// rectangle with right <= left therefore contains no point.
bool Contains(LONG left, LONG top, LONG right, LONG bottom, POINT p) {
  return p.x >= left && p.x < right && p.y >= top && p.y < bottom;
}

// The box is 6 by 6 pixels centred on (cx, cy), running from cx-3 to cx+2 and cy-3 to cy+2. When
// the centre is an area's corner, half the box lies outside the area.
bool InBox(LONG cx, LONG cy, POINT p) {
  return Contains(cx - kHandleBox / 2, cy - kHandleBox / 2, cx + kHandleBox / 2, cy + kHandleBox / 2, p);
}

// Square root by Newton's iteration, to half a pixel.
double NewtonRoot(double v) {
  // Zero and negative inputs give 0, which also keeps the division below from ever seeing zero.
  if (v <= 0) return 0;
  // The iteration starts at x = v and stops once a step changes x by less than 0.5. Example v =
  // 100: x runs 100, 50.5, 26.2, 15.0, 10.8, 10.03, 10.00, and it stops after the last step of
  // about 0.03.
  double x = v, previous;
  do {
    previous = x;
    x = (x + v / x) / 2;
  } while (std::fabs(previous - x) >= 0.5);
  return x;
}

// How far a line at distance `fromEdge` inside the card's edge is shortened
// by a rounded corner of radius r.
double CornerInset(double fromEdge, double r) {
  // A line at or beyond the radius meets the straight part of the edge and is not shortened.
  if (fromEdge >= r) return 0;
  double d = r - fromEdge;
  // The corner's circle has its centre r inside both edges. A line at depth fromEdge passes d = r
  // - fromEdge from that centre, so the arc lies sqrt(r*r - d*d) from the centre and r minus that
  // from the edge. Example r = 10, fromEdge = 4: d = 6, root 8, inset 2.
  return r - NewtonRoot(r * r - d * d);
}

// The editor's mouse position in the picture control's frame.
POINT InPicture(const AreaEditor* e, int x, int y) { return POINT{x + e->rect.left, y + e->rect.top}; }

HCURSOR HandleCursor(int handle) {
  // The table is indexed by AreaHandle: diagonal arrows for corners, vertical or horizontal ones
  // for edges, the four-way arrow for a move, and the plain arrow for none and for the centre. Any
  // value outside 0..kHandleCentre also gets the plain arrow.
  static const LPCWSTR kCursors[] = {IDC_ARROW,  IDC_SIZENWSE, IDC_SIZENS, IDC_SIZENESW, IDC_SIZEWE, IDC_SIZENWSE,
                                     IDC_SIZENS, IDC_SIZENESW, IDC_SIZEWE, IDC_SIZEALL,  IDC_ARROW};
  return LoadCursorW(nullptr, kCursors[handle >= 0 && handle <= kHandleCentre ? handle : 0]);
}

// The cursor's freedom for a drag: the area stays on the card.
RECT AllowedRect(const RECT& c, const RECT& a, int handle, POINT m) {
  switch (handle) {
    // A move keeps the area's offset from the cursor, so each limit is a card edge shifted by that
    // offset. Example: card left 10, area left 50, cursor 70 gives a limit of 30, the point where
    // the area's left edge reaches 10.
    case kHandleMove:
      return RECT{c.left + (m.x - a.left), c.top + (m.y - a.top), c.right - (a.right - m.x),
                  c.bottom - (a.bottom - m.y)};
    // A corner handle may travel from the card's edge up to the opposite corner of the area. Edge
    // handles and every other handle get the whole card.
    case kHandleTopLeft:
      return RECT{c.left, c.top, a.right, a.bottom};
    case kHandleTopRight:
      return RECT{a.left, c.top, c.right, a.bottom};
    case kHandleBottomRight:
      return RECT{a.left, a.top, c.right, c.bottom};
    case kHandleBottomLeft:
      return RECT{c.left, a.top, a.right, c.bottom};
    default:
      return c;
  }
}

// Moves the edges a handle stands for to `m`; false (and the opposite handle
// in `handle`) when the area would become empty or inverted.
bool ApplyHandle(RECT* a, int* handle, POINT m, POINT last) {
  // The handle is applied to a copy, so a rejected result leaves *a untouched.
  RECT r = *a;
  switch (*handle) {
    case kHandleTopLeft:
      r.left = m.x, r.top = m.y;
      break;
    case kHandleTop:
      r.top = m.y;
      break;
    case kHandleTopRight:
      r.right = m.x, r.top = m.y;
      break;
    case kHandleRight:
      r.right = m.x;
      break;
    case kHandleBottomRight:
      r.right = m.x, r.bottom = m.y;
      break;
    case kHandleBottom:
      r.bottom = m.y;
      break;
    case kHandleBottomLeft:
      r.left = m.x, r.bottom = m.y;
      break;
    case kHandleLeft:
      r.left = m.x;
      break;
    case kHandleMove:
      // A move shifts the area by the change since the previous message. Its size never changes,
      // so it can never become inverted.
      OffsetRect(&r, m.x - last.x, m.y - last.y);
      break;
    default:
      return false;
  }
  if (r.left >= r.right || r.top >= r.bottom) {
    // On inversion the handle becomes the opposite one, so the next message of the same drag pulls
    // the other side. For example, dragging the left edge (8) past the right edge turns it into
    // the right-edge handle (4).
    if (*handle <= kHandleLeft) *handle = (*handle + 3) % 8 + 1;  // 1<->5, 2<->6, 3<->7, 4<->8
    return false;
  }
  *a = r;
  return true;
}

// The labels "X", "Y " and "(0,0) " around the card; false when a font could
// not be made.
bool DrawLabels(HDC dc, const RECT& card) {
  bool ok = true;
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, RGB(0, 0, 0));
  // Label sizes are in points and become negative logical heights, which request that character
  // height. Example: 12 points at 96 pixels per inch gives -16.
  const int logPixels = GetDeviceCaps(dc, LOGPIXELSY);
  struct Label {
    int points;
    const WCHAR* text;
    UINT align;
    int x, y;
  } const labels[] = {
      {12, u"X", TA_CENTER | TA_TOP, (card.left + card.right) / 2, card.bottom},
      {12, u"Y ", TA_RIGHT | TA_BASELINE, card.left, (card.top + card.bottom) / 2},
      {8, u"(0,0) ", TA_RIGHT | TA_BASELINE, card.left, card.bottom},
  };
  // "X" hangs centred below the card, "Y " ends at the card's left edge with its baseline at
  // mid-height, and "(0,0) " sits at the bottom-left corner. The trailing spaces keep the text off
  // the edge. A font that fails skips only its own label.
  for (const Label& l : labels) {
    HFONT font =
        CreateFontW(-(l.points * logPixels / 72), 0, 0, 0, FW_BOLD, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, u"Arial");
    if (!font) {
      ok = false;
      continue;
    }
    HGDIOBJ previous = SelectObject(dc, font);
    SetTextAlign(dc, l.align);
    TextOutW(dc, l.x, l.y, l.text, lstrlenW(l.text));
    // The previous font goes back into the DC before DeleteObject, so the font is no longer
    // selected when it is deleted.
    SelectObject(dc, previous);
    DeleteObject(font);
  }
  return ok;
}

void DrawGrid(HDC dc, const AreaEditor* e, const CardFit& fit, double r) {
  HGDIOBJ pen;
  // Black lines go on the white card of defined areas and on the full card. White lines go on the
  // black card of undefined areas. With none of these modes, no grid is drawn.
  if (e->fullCard || e->definedAreas)
    pen = GetStockObject(BLACK_PEN);
  else if (e->undefinedAreas)
    pen = GetStockObject(WHITE_PEN);
  else
    return;
  SelectObject(dc, pen);
  const double inch = e->millimetres ? kGridMillimetres : kGridInches;
  // Dots per inch across and down the picture.
  const double across = e->portrait ? e->xResolution : e->yResolution;
  const double down = e->portrait ? e->yResolution : e->xResolution;
  const RECT& c = fit.card;
  // A step in pixels is inches times dots per inch times pixels per dot. Example: 0.2 inch at 300
  // dpi with sy 0.5 gives 30 pixels. A step below one pixel draws no lines in that direction.
  const double stepY = inch * down * fit.sy;
  const double stepX = inch * across * fit.sx;
  if (stepY >= 1) {
    // Horizontal lines are counted up from the bottom edge and vertical ones from the left edge,
    // matching the origin the "(0,0)" label marks. Lines on the card's own edges are left out.
    for (double y = c.bottom - stepY; y > c.top; y -= stepY) {
      // Both ends of each line are shortened by the rounded corner, using the line's distance from
      // the nearer edge.
      double inset = CornerInset(std::min(y - c.top, c.bottom - y), r);
      LONG yy = RoundHalfUp(y);
      MoveToEx(dc, RoundHalfUp(c.left + inset), yy, nullptr);
      LineTo(dc, RoundHalfUp(c.right - inset), yy);
    }
  }
  if (stepX >= 1) {
    for (double x = c.left + stepX; x < c.right; x += stepX) {
      double inset = CornerInset(std::min(x - c.left, c.right - x), r);
      LONG xx = RoundHalfUp(x);
      MoveToEx(dc, xx, RoundHalfUp(c.top + inset), nullptr);
      LineTo(dc, xx, RoundHalfUp(c.bottom - inset));
    }
  }
}

}  // namespace

bool IsValidEditor(const AreaEditor* editor) {
  // Both the size and all four tag bytes must match; a null pointer fails the check.
  return editor && editor->size == sizeof(AreaEditor) && std::memcmp(editor->tag, kTag, sizeof kTag) == 0;
}

AreaEditor* CreateAreaEditor() {
  // GHND gives moveable, zero-filled memory, so every field starts at zero: no DC, no areas, not
  // dragging, handle kHandleNone, current 0.
  HGLOBAL memory = GlobalAlloc(GHND, sizeof(AreaEditor));
  if (!memory) return nullptr;
  // The block stays locked for the editor's whole life. Its handle is kept in the record so
  // ReleaseAreaEditor can unlock and free it.
  auto* e = static_cast<AreaEditor*>(GlobalLock(memory));
  if (!e) {
    GlobalFree(memory);
    return nullptr;
  }
  e->size = sizeof(AreaEditor);
  std::memcpy(e->tag, kTag, sizeof kTag);
  e->memory = memory;
  return e;
}

void ReleaseAreaEditor(AreaEditor* editor) {
  if (!IsValidEditor(editor)) return;
  HGLOBAL memory = editor->memory;
  // The record is wiped before unlocking, so its size and tag stop matching. A record that already
  // fails the check is left alone.
  std::memset(editor, 0, sizeof *editor);
  GlobalUnlock(memory);
  GlobalFree(memory);
}

bool FitCard(const AreaEditor* e, HDC dc, CardFit* fit) {
  *fit = CardFit{};
  const LONG w = e->rect.right - e->rect.left, h = e->rect.bottom - e->rect.top;
  const LONG dotsAcross = e->portrait ? e->cardWidth : e->cardLength;
  const LONG dotsDown = e->portrait ? e->cardLength : e->cardWidth;
  const LONG resAcross = e->portrait ? e->xResolution : e->yResolution;
  const LONG resDown = e->portrait ? e->yResolution : e->xResolution;
  const int horzSize = GetDeviceCaps(dc, HORZSIZE), vertSize = GetDeviceCaps(dc, VERTSIZE);
  if (w <= 0 || h <= 0 || dotsAcross <= 0 || dotsDown <= 0 || resAcross <= 0 || resDown <= 0 || horzSize <= 0 ||
      vertSize <= 0)
    return false;
  // A tenth of the width is kept free on the left for "Y ", and a tenth of the height at the
  // bottom for "X" and "(0,0) ".
  const LONG leftMargin = w / 10, bottomMargin = h / 10;
  const double inchesAcross = static_cast<double>(dotsAcross) / resAcross;
  const double inchesDown = static_cast<double>(dotsDown) / resDown;
  // These are the screen's pixels per millimetre, across and down. Scaling the card's inches by
  // them keeps its physical shape on pixels that are not square.
  const double pixelsPerMmX = static_cast<double>(GetDeviceCaps(dc, HORZRES)) / horzSize;
  const double pixelsPerMmY = static_cast<double>(GetDeviceCaps(dc, VERTRES)) / vertSize;
  // k is the largest scale at which the card fits both the width and the height left after the
  // margins. Whichever direction is tighter decides it.
  const double k =
      std::min((w - leftMargin) / (inchesAcross * pixelsPerMmX), (h - bottomMargin) / (inchesDown * pixelsPerMmY));
  const LONG cw = RoundHalfUp(k * inchesAcross * pixelsPerMmX);
  const LONG ch = RoundHalfUp(k * inchesDown * pixelsPerMmY);
  if (cw <= 0 || ch <= 0) return false;
  // sx and sy come from the rounded pixel sizes, so the card's dots span exactly cw by ch pixels.
  fit->sx = static_cast<double>(cw) / dotsAcross;
  fit->sy = static_cast<double>(ch) / dotsDown;
  const LONG slack = h - ch;
  // The card is centred vertically, but gap (the space below it) is at least the bottom margin.
  // Then top = slack - gap puts the bottom at h - gap. Example h = 200, ch = 150, margin 20: slack
  // 50, gap 25, top 25, bottom 175. Horizontally the card is centred but at least leftMargin from
  // the left.
  const LONG gap = std::max<LONG>(bottomMargin, RoundHalfUp(slack / 2.0));
  fit->card.left = std::max<LONG>(leftMargin, RoundHalfUp((w - cw) / 2.0));
  fit->card.top = slack - gap;
  fit->card.right = fit->card.left + cw;
  fit->card.bottom = fit->card.top + ch;
  return true;
}

RECT AreaToPicture(const AreaEditor* e, const CardFit& fit, const AreaRect& area) {
  // Each coordinate passes through LONG first, so a DWORD above the LONG range becomes negative
  // rather than huge.
  const double l = static_cast<LONG>(area.left), t = static_cast<LONG>(area.top);
  const double r = static_cast<LONG>(area.right), b = static_cast<LONG>(area.bottom);
  RECT out;
  if (e->portrait) {
    out = RECT{RoundHalfUp(l * fit.sx), RoundHalfUp(t * fit.sy), RoundHalfUp(r * fit.sx), RoundHalfUp(b * fit.sy)};
  } else {
    // In landscape the picture's x runs along the card's length (area top and bottom), and its y
    // runs along the width reversed, so area left 0 lands at the card's bottom. Example W = 600,
    // left 100, right 200: picture y runs from 400*sy to 500*sy before the offset.
    const double w = e->cardWidth;
    out = RECT{RoundHalfUp(t * fit.sx), RoundHalfUp((w - r) * fit.sy), RoundHalfUp(b * fit.sx),
               RoundHalfUp((w - l) * fit.sy)};
  }
  // Picture rectangles carry the card's offset within the control; PictureToArea subtracts it
  // again.
  OffsetRect(&out, fit.card.left, fit.card.top);
  return out;
}

AreaRect PictureToArea(const AreaEditor* e, const CardFit& fit, const RECT& picture) {
  // This undoes AreaToPicture: pixels relative to the card are divided by pixels per dot and
  // rounded. In landscape the picture's y gives W minus the area's right and left.
  const LONG x1 = RoundHalfUp((picture.left - fit.card.left) / fit.sx);
  const LONG x2 = RoundHalfUp((picture.right - fit.card.left) / fit.sx);
  const LONG y1 = RoundHalfUp((picture.top - fit.card.top) / fit.sy);
  const LONG y2 = RoundHalfUp((picture.bottom - fit.card.top) / fit.sy);
  if (e->portrait)
    return AreaRect{static_cast<DWORD>(x1), static_cast<DWORD>(y1), static_cast<DWORD>(x2), static_cast<DWORD>(y2)};
  return AreaRect{static_cast<DWORD>(e->cardWidth - y2), static_cast<DWORD>(x1), static_cast<DWORD>(e->cardWidth - y1),
                  static_cast<DWORD>(x2)};
}

int HitTestArea(const RECT& a, POINT p) {
  // The tests run in enum order and the first hit wins, so corner boxes take corner pixels away
  // from the edge strips. Edges are 3-pixel strips inside the area, and the rest of the inside is
  // the move handle. The centre box is reached only where that inside strip is empty, as when the
  // area is at most 6 pixels wide or high.
  const LONG cx = (a.left + a.right) / 2, cy = (a.top + a.bottom) / 2;
  if (InBox(a.left, a.top, p)) return kHandleTopLeft;
  if (Contains(a.left + kEdge, a.top, a.right - kEdge, a.top + kEdge, p)) return kHandleTop;
  if (InBox(a.right, a.top, p)) return kHandleTopRight;
  if (Contains(a.right - kEdge, a.top + kEdge, a.right, a.bottom - kEdge, p)) return kHandleRight;
  if (InBox(a.right, a.bottom, p)) return kHandleBottomRight;
  if (Contains(a.left + kEdge, a.bottom - kEdge, a.right - kEdge, a.bottom, p)) return kHandleBottom;
  if (InBox(a.left, a.bottom, p)) return kHandleBottomLeft;
  if (Contains(a.left, a.top + kEdge, a.left + kEdge, a.bottom - kEdge, p)) return kHandleLeft;
  if (Contains(a.left + kEdge, a.top + kEdge, a.right - kEdge, a.bottom - kEdge, p)) return kHandleMove;
  if (InBox(cx, cy, p)) return kHandleCentre;
  return kHandleNone;
}

BOOL DrawAreaEditor(AreaEditor* e) {
  if (!IsValidEditor(e) || !e->dc) return FALSE;
  HDC dc = e->dc;
  // RestoreDC undoes the stock pen and brushes selected while drawing, leaving the buffer's DC as
  // it was.
  const int saved = SaveDC(dc);
  RECT whole{0, 0, e->rect.right - e->rect.left, e->rect.bottom - e->rect.top};
  // The whole control is cleared first, so a card that cannot be fitted leaves only the
  // background.
  FillRect(dc, &whole, GetSysColorBrush(COLOR_BTNFACE));
  CardFit fit;
  BOOL ok = FALSE;
  if (FitCard(e, dc, &fit)) {
    const RECT& c = fit.card;
    // The corner radius is a tenth of the card's shorter side. RoundRect takes the ellipse's size,
    // hence 2 * r. Example: a card of 200 by 120 pixels gives r = 12.
    const LONG r = std::min(c.right - c.left, c.bottom - c.top) / 10;
    SelectObject(dc, GetStockObject(BLACK_PEN));
    // The card is black for the full card and for undefined areas, and white for defined areas.
    SelectObject(dc, GetStockObject(e->fullCard || e->undefinedAreas ? BLACK_BRUSH : WHITE_BRUSH));
    RoundRect(dc, c.left, c.top, c.right, c.bottom, 2 * r, 2 * r);
    DrawGrid(dc, e, fit, r);

    int brush = -1;  // none
    // Areas are filled only when the full card is not chosen: black on the white card when
    // defined, white on the black card when undefined.
    if (!e->fullCard && e->definedAreas)
      brush = BLACK_BRUSH;
    else if (!e->fullCard && e->undefinedAreas)
      brush = WHITE_BRUSH;
    const bool areasShown = e->definedAreas || e->undefinedAreas;
    // At most five areas are read, whatever areaCount says, and none when areas is null.
    for (int i = 0; e->areas && i < std::min(e->areaCount, kAreasPerSide); ++i) {
      RECT shown, a = AreaToPicture(e, fit, e->areas[i]);
      // Only the part on the card is drawn. An area wholly off the card, or an empty one, gives no
      // intersection and is skipped.
      if (!IntersectRect(&shown, &a, &c)) continue;
      if (brush >= 0) FillRect(dc, &shown, static_cast<HBRUSH>(GetStockObject(brush)));
      if (areasShown && i == e->current) DrawFocusRect(dc, &shown);
    }
    // The result depends only on the labels; a card that cannot be fitted leaves ok at FALSE.
    ok = DrawLabels(dc, c) ? TRUE : FALSE;
  }
  RestoreDC(dc, saved);
  return ok;
}

void AreaMouseDown(HWND page, AreaEditor* e, int x, int y) {
  // The areas and the DC are set by ShowPreview before drawing, so a press before the first
  // drawing is ignored.
  if (!IsValidEditor(e) || !e->areas || !e->dc) return;
  CardFit fit;
  if (!FitCard(e, e->dc, &fit)) return;
  const POINT m = InPicture(e, x, y);
  for (int i = 0; i < std::min(e->areaCount, kAreasPerSide); ++i) {
    // Empty slots cannot be hit. The current empty slot holds the default square only while it is
    // being drawn.
    if (IsEmptyArea(e->areas[i])) continue;
    const RECT a = AreaToPicture(e, fit, e->areas[i]);
    const int handle = HitTestArea(a, m);
    if (handle == kHandleNone) continue;
    if (i != e->current) {
      // Another area becomes the current one; dragging it takes a second press.
      SendDlgItemMessageW(page, IDC_AREA_NUMBER_SPIN, UDM_SETPOS32, 0, i + 1);
      SendMessageW(page, WM_COMMAND, IDC_AREA_PACK, IDC_AREA_NUMBER_SPIN);
      SendMessageW(page, WM_COMMAND, IDC_AREA_FIELDS, 0);
      SendMessageW(page, WM_COMMAND, IDC_AREA_PREVIEW, 0);
      return;
    }
    // Capture keeps moves and the release coming to the page when the cursor leaves it. The old
    // clipping is saved so AreaMouseUp can restore it.
    SetCursor(HandleCursor(handle));
    SetCapture(page);
    e->dragging = TRUE;
    e->handle = handle;
    e->last = m;
    GetClipCursor(&e->savedClip);
    // The cursor is confined to where the dragged handle keeps the area on the card.
    RECT allowed = AllowedRect(fit.card, a, handle, m);
    // From the control's frame to the page's, then to the screen.
    POINT corners[2] = {{allowed.left - e->rect.left, allowed.top - e->rect.top},
                        {allowed.right - e->rect.left, allowed.bottom - e->rect.top}};
    ClientToScreen(page, &corners[0]);
    ClientToScreen(page, &corners[1]);
    RECT screen{corners[0].x, corners[0].y, corners[1].x, corners[1].y};
    // The corners were converted to screen coordinates above because ClipCursor works in screen
    // coordinates.
    ClipCursor(&screen);
    return;
  }
}

BOOL AreaMouseMove(HWND, AreaEditor* e, int x, int y) {
  // Only the current area responds to moves, and the index check keeps it within the five slots.
  if (!IsValidEditor(e) || !e->areas || !e->dc || e->current < 0 || e->current >= kAreasPerSide) return FALSE;
  CardFit fit;
  if (!FitCard(e, e->dc, &fit)) return FALSE;
  const POINT m = InPicture(e, x, y);
  AreaRect& area = e->areas[e->current];
  RECT a = AreaToPicture(e, fit, area);
  if (!e->dragging) {
    // Without a drag, a move only sets the cursor for the handle under it.
    SetCursor(HandleCursor(HitTestArea(a, m)));
    return FALSE;
  }
  const POINT last = e->last;
  // last advances even when the move is then rejected, so a moving area resumes from where the
  // cursor now is.
  e->last = m;
  if (!ApplyHandle(&a, &e->handle, m, last)) return FALSE;
  const AreaRect moved = PictureToArea(e, fit, a);
  // The record is written only when the movement changed the area by at least one dot. Smaller
  // movement returns FALSE, so the page does no redraw.
  if (std::memcmp(&moved, &area, sizeof area) == 0) return FALSE;
  area = moved;
  return TRUE;
}

void AreaMouseUp(HWND, AreaEditor* e, int, int) {
  // Without a running drag nothing happens. Otherwise the clipping saved at the press is restored
  // and capture is released.
  if (!IsValidEditor(e) || !e->dragging) return;
  e->dragging = FALSE;
  e->handle = kHandleNone;
  ClipCursor(&e->savedClip);
  ReleaseCapture();
}

}  // namespace t65::ui
