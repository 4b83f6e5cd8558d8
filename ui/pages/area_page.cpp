// The area mechanics both area pages share: side, fields and spinners of the
// current area, Defined Area number, packing, Delete and the preview.
#include "ui/pages/area_page.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "settings/fields.h"
#include "ui/core/exports.h"
#include "ui/core/localization.h"
#include "ui/pages/page_controls.h"
#include "ui/pages/page_protocol.h"
#include "ui/pages/preview_buffer.h"
#include "ui/resources/ids.h"

namespace t65::ui {

namespace {

using settings::AreaRect;

constexpr LONG kDefaultSide = 60;  // dots: the default square and the smallest width and height
constexpr int kCaptionChars = 259;
constexpr int kFieldTextChars = 260;

// An area as signed dots.
struct Area {
  // The coordinates are signed so differences such as right - left can go negative and be tested.
  LONG left, top, right, bottom;
};

// DWORD record values are read as LONG, so values beyond LONG's range come out negative.
Area FromRecord(const AreaRect& a) {
  return Area{static_cast<LONG>(a.left), static_cast<LONG>(a.top), static_cast<LONG>(a.right),
              static_cast<LONG>(a.bottom)};
}
AreaRect ToRecord(const Area& a) {
  return AreaRect{static_cast<DWORD>(a.left), static_cast<DWORD>(a.top), static_cast<DWORD>(a.right),
                  static_cast<DWORD>(a.bottom)};
}
// An all-zero area marks an empty slot; the record overload reads it through FromRecord.
bool IsZero(const Area& a) { return a.left == 0 && a.top == 0 && a.right == 0 && a.bottom == 0; }
bool IsZero(const AreaRect& a) { return IsZero(FromRecord(a)); }

// The card in dots and the resolutions, from the record.
struct Card {
  // rx and ry are dots per inch across the short and along the long side; w and l are the card's
  // size in dots on those sides.
  LONG rx, ry, w, l;
  bool portrait, millimetres;
};

Card CardOf(const SheetContext* c) {
  const DEVMODEW& dm = c->record.dm;
  Card card;
  // dmPrintQuality is read as the horizontal resolution; in DEVMODE a positive value there means
  // dots per inch.
  card.rx = dm.dmPrintQuality;
  card.ry = dm.dmYResolution;
  // DEVMODE paper sizes are in tenths of a millimetre, and an inch is 254 of them. Example: 540 at
  // 300 dpi gives 540 * 300 / 254 = 637 dots, since the division truncates.
  card.w = static_cast<LONG>(dm.dmPaperWidth) * card.rx / 254;
  card.l = static_cast<LONG>(dm.dmPaperLength) * card.ry / 254;
  card.portrait = dm.dmOrientation == DMORIENT_PORTRAIT;
  card.millimetres = settings::Get(c->record.priv, settings::CARD_Units);
  return card;
}

// The 60-dot square at the displayed origin.
Area DefaultSquare(const Card& card) {
  // The picture shows the origin at the card's bottom-left. In landscape the record's (0,0)
  // already lies there. In portrait the record's top grows downward, so the square sits from l -
  // 60 to l. A portrait card shorter than 60 dots falls back to (0,0).
  if (!card.portrait) return Area{0, 0, kDefaultSide, kDefaultSide};
  if (card.l < kDefaultSide) return Area{0, 0, kDefaultSide, kDefaultSide};
  return Area{0, card.l - kDefaultSide, kDefaultSide, card.l};
}

// The four fields: edit, spinner.
enum Field { kWidth, kHeight, kX, kY };
// Both arrays are indexed by Field; FieldOfControl maps either control back to its field, and any
// other ID to -1.
constexpr int kFieldEdit[] = {IDC_AREA_WIDTH, IDC_AREA_HEIGHT, IDC_AREA_X, IDC_AREA_Y};
constexpr int kFieldSpin[] = {IDC_AREA_WIDTH_SPIN, IDC_AREA_HEIGHT_SPIN, IDC_AREA_X_SPIN, IDC_AREA_Y_SPIN};

int FieldOfControl(int id) {
  for (int f = kWidth; f <= kY; ++f)
    if (kFieldEdit[f] == id || kFieldSpin[f] == id) return f;
  return -1;
}

// What a field shows of an area: the value, the spinner's position and range
// (`second` is the spinner's upper end) and the resolution of its direction.
struct FieldView {
  // value is the field's size in dots, pos and first..second are the spinner's position and range,
  // and res converts value to units.
  LONG value, pos, first, second, res;
};

// A spinner position is the record edge that ApplySpinner sets. In portrait X is the left edge,
// and Y is l - bottom, the bottom edge's distance from the card's bottom. Height's range runs from
// bottom - 60 down to 0, and Y's from l down to bottom - top, so the up arrow lowers an edge and
// raises the value shown. Every range keeps the area on the card and at least 60 dots wide and
// high.
FieldView View(int f, const Area& a, const Card& k) {
  if (k.portrait) {
    switch (f) {
      case kX:
        return {a.left, a.left, 0, a.left + k.w - a.right, k.rx};
      case kY:
        return {k.l - a.bottom, a.bottom, k.l, a.bottom - a.top, k.ry};
      case kWidth:
        return {a.right - a.left, a.right, a.left + kDefaultSide, k.w, k.rx};
      default:
        return {a.bottom - a.top, a.top, a.bottom - kDefaultSide, 0, k.ry};
    }
  }
  // In landscape X runs along the long side (top and bottom, resolution ry) and Y along the short
  // side (left and right, rx). Width and height swap the same way.
  switch (f) {
    case kX:
      return {a.top, a.top, 0, a.top + k.l - a.bottom, k.ry};
    case kY:
      return {a.left, a.left, 0, a.left + k.w - a.right, k.rx};
    case kWidth:
      return {a.bottom - a.top, a.bottom, a.top + kDefaultSide, k.l, k.ry};
    default:
      return {a.right - a.left, a.right, a.left + kDefaultSide, k.w, k.rx};
  }
}

// The largest value a field may take for the area.
LONG FieldMaximum(int f, const Area& a, const Card& k) {
  // These limits match View's spinner ranges: a width may reach the card's far edge, and a
  // portrait height may reach bottom with top at 0. X or Y may move the area until its far edge
  // meets the card's. Example, portrait Y: the value is l - bottom and top may drop to 0, so Y can
  // reach l - bottom + top.
  switch (f) {
    case kWidth:
      return k.portrait ? k.w - a.left : k.l - a.top;
    case kHeight:
      return k.portrait ? a.bottom : k.w - a.left;
    case kX:
      return k.portrait ? a.left + k.w - a.right : a.top + k.l - a.bottom;
    default:
      return k.portrait ? a.top + k.l - a.bottom : a.left + k.w - a.right;
  }
}

// A spinner's position set as the field's edge.
void ApplySpinner(int f, LONG p, Area* a, const Card& k) {
  // Width and Height set one edge and so resize the area. X and Y move two edges by the same shift
  // and so keep its size.
  LONG shift;
  switch (f) {
    case kWidth:
      if (k.portrait)
        a->right = p;
      else
        a->bottom = p;
      break;
    case kHeight:
      if (k.portrait)
        a->top = p;
      else
        a->right = p;
      break;
    case kX:
      if (k.portrait) {
        shift = p - a->left, a->left = p, a->right += shift;
      } else {
        shift = p - a->top, a->top = p, a->bottom += shift;
      }
      break;
    default:
      if (k.portrait) {
        shift = p - a->bottom, a->bottom = p, a->top += shift;
      } else {
        shift = p - a->left, a->left = p, a->right += shift;
      }
      break;
  }
}

// The spinner position of a field's value: where ApplySpinner puts the
// field's edge.
LONG PositionOf(int f, LONG v, const Area& a, const Card& k) {
  // This is the inverse of View's value. Example, portrait with l = 1000: a Y of 100 dots gives
  // bottom 900, and then a Height of 80 gives top 820.
  switch (f) {
    case kWidth:
      return (k.portrait ? a.left : a.top) + v;
    case kHeight:
      return k.portrait ? a.bottom - v : a.left + v;
    case kX:
      return v;
    default:
      return k.portrait ? k.l - v : v;
  }
}

// Dots shown in the unit of the record: tenths of a millimetre or
// thousandths of an inch, and the text of that.
LONG DisplayUnits(LONG dots, LONG res, bool millimetres) {
  // The result is rounded to nearest by adding half the resolution before dividing. Example: 300
  // dots at 300 dpi gives 254 tenths of a millimetre or 1000 thousandths of an inch. A resolution
  // of 0 or less gives 0 instead of dividing by it.
  if (res <= 0) return 0;
  return millimetres ? (dots * 254 + res / 2) / res : (dots * 1000 + res / 2) / res;
}
std::u16string DisplayText(LONG dots, LONG res, bool millimetres) {
  if (res <= 0) return u"0";
  return millimetres ? DotsToMillimetres(dots, res) : DotsToInches(dots, res);
}

LONG GetSpinPos(HWND page, int id) { return static_cast<LONG>(SendDlgItemMessageW(page, id, UDM_GETPOS32, 0, 0)); }

// 2160: texts (as lParam selects), ranges and positions of the current
// area's fields; clamps a stored area to the card first.
void ShowFields(const AreaPage& kind, HWND page, SheetContext* c, LPARAM which) {
  const Card k = CardOf(c);
  // AreaNumber is always 1..5, so the index stays within the side's five slots.
  AreaRect& stored = ShownAreas(kind, page, c)[AreaNumber(page) - 1];
  Area a = FromRecord(stored);
  if (!IsZero(a)) {
    Area clamped = a;
    // Each upper bound is raised to at least its lower bound, as std::clamp requires, so a card
    // without size or an edge past the far side cannot reverse a range.
    clamped.left = std::clamp<LONG>(clamped.left, 0, std::max<LONG>(k.w, 0));
    clamped.top = std::clamp<LONG>(clamped.top, 0, std::max<LONG>(k.l, 0));
    clamped.right = std::clamp<LONG>(clamped.right, clamped.left, std::max(k.w, clamped.left));
    clamped.bottom = std::clamp<LONG>(clamped.bottom, clamped.top, std::max(k.l, clamped.top));
    // An area that clamping leaves without width or height becomes an empty slot.
    if (clamped.right <= clamped.left || clamped.bottom <= clamped.top) clamped = Area{};
    // The record is rewritten only when clamping actually changed the area.
    if (std::memcmp(&clamped, &a, sizeof a) != 0) stored = ToRecord(a = clamped);
  }
  // An empty slot shows the 60-dot square without storing it.
  if (IsZero(a)) a = DefaultSquare(k);
  for (int f = kWidth; f <= kY; ++f) {
    const FieldView v = View(f, a, k);
    // A which of 0 rewrites every text and an edit's ID rewrites only that field. Any other value,
    // such as the 0xFFFF that FieldChanged sends, rewrites none, so text being typed stays. The
    // spinners are always reset.
    if (which == 0 || which == kFieldEdit[f])
      SetDlgItemTextW(page, kFieldEdit[f], DisplayText(v.value, v.res, k.millimetres).c_str());
    SendDlgItemMessageW(page, kFieldSpin[f], UDM_SETRANGE32, static_cast<WPARAM>(v.first), v.second);
    SendDlgItemMessageW(page, kFieldSpin[f], UDM_SETPOS32, 0, v.pos);
  }
}

// 2167: the side's areas in use first, and the Defined Area number within
// them.
void PackAreas(const AreaPage& kind, HWND page, SheetContext* c, LPARAM cause) {
  AreaRect* areas = ShownAreas(kind, page, c);
  int n = 0;
  // This is a stable compaction: used areas, those with positive width and height, move forward in
  // order, and every other slot is zeroed. Example: A, empty, B, empty, C becomes A, B, C, empty,
  // empty with n = 3. The copy is taken before the slot is cleared because n can equal i.
  for (int i = 0; i < kAreasPerSide; ++i) {
    const Area a = FromRecord(areas[i]);
    const bool used = a.right - a.left > 0 && a.bottom - a.top > 0;
    const AreaRect keep = areas[i];
    areas[i] = AreaRect{};
    if (used) areas[n++] = keep;
  }
  const int a = AreaNumber(page);
  int v = a;
  // After a side change or Delete the number is kept within the n used areas, and at least 1.
  // After the number spinner it may be one past them, the slot for a new area: with n = 3, a spin
  // to 5 gives 4. For any other cause, a number past n + 1 falls back to 1.
  if (cause == IDC_AREA_FRONT || cause == IDC_AREA_BACK || cause == IDC_AREA_DELETE) {
    if (n < v) v = std::max(n, 1);
  } else if (cause == IDC_AREA_NUMBER_SPIN) {
    if (n + 1 < v) v = n + 1;
  } else if (n + 1 < v) {
    v = 1;
  }
  if (v != a) {
    // A page without the spinner gets the number written into its edit directly.
    if (GetDlgItem(page, IDC_AREA_NUMBER_SPIN))
      SendDlgItemMessageW(page, IDC_AREA_NUMBER_SPIN, UDM_SETPOS32, 0, v);
    else
      SetDlgItemInt(page, IDC_AREA_NUMBER, static_cast<UINT>(v), TRUE);
  }
  SendDlgItemMessageW(page, IDC_AREA_NUMBER_SPIN, UDM_SETRANGE32, 1, kAreasPerSide);
}

// 2163: the preview drawn again from the record.
void ShowPreview(const AreaPage& kind, HWND page, SheetContext* c) {
  // A non-null editor means PageEditor found a valid buffer in this page's slot, so the buffer
  // below can be used.
  AreaEditor* e = PageEditor(kind, page, c);
  if (!e) return;
  auto* buffer = static_cast<PreviewBuffer*>(c->slots[PagePosition(c, kind.dialogTemplate)]);
  const Card k = CardOf(c);
  const bool back = BackShown(page);
  const AreaModes modes = kind.modes(c->record.priv, back);
  AreaRect* areas = ShownAreas(kind, page, c);
  const int a = AreaNumber(page);
  // The editor is refilled from the record before every drawing, so side, orientation, units and
  // modes follow the latest settings.
  e->dc = buffer->dc;
  // GetClientRect resets the rectangle to the control's own client area each time, so the mapping
  // below never builds on an earlier one.
  GetClientRect(buffer->control, &e->rect);
  e->portrait = k.portrait;
  e->millimetres = k.millimetres;
  e->fullCard = modes.fullCard;
  e->definedAreas = modes.definedAreas;
  e->undefinedAreas = modes.undefinedAreas;
  e->xResolution = k.rx;
  e->yResolution = k.ry;
  e->cardWidth = k.w;
  e->cardLength = k.l;
  e->areaCount = kAreasPerSide;
  e->areas = areas;
  e->current = a - 1;
  const bool empty = IsZero(areas[a - 1]);
  // An empty current slot holds the default square only while drawing, so it is shown with its
  // focus. Unless the page keeps the square, the slot is emptied again afterwards.
  if (empty) areas[a - 1] = ToRecord(DefaultSquare(k));
  DrawAreaEditor(e);
  if (empty && !kind.keepsDefaultSquare) areas[a - 1] = AreaRect{};
  // The mapping comes after drawing, since DrawAreaEditor uses only the rectangle's size. The
  // mouse handlers need the mapped frame.
  MapWindowPoints(page, buffer->control, reinterpret_cast<POINT*>(&e->rect), 2);
  // Invalidating the page brings WM_PAINT, where PaintPage shows the freshly drawn buffer.
  InvalidateRect(page, nullptr, FALSE);
}

// 2166: the card size and the orientation picture.
void ShowCaption(HWND page, SheetContext* c) {
  WCHAR name[kCaptionChars + 1] = {}, suffix[kCaptionChars + 1] = {};
  // The card size's name is chosen by CARD_Size counted from IDS_CARD_SIZE_FIRST, and the suffix
  // text follows it. The joined caption is cut to kCaptionChars characters.
  LoadUiText(UiModule(), 0, IDS_CARD_SIZE_FIRST + static_cast<int>(c->record.priv.CARD_Size), name, kCaptionChars + 1);
  LoadUiText(UiModule(), 0, IDS_CARD_SIZE_SUFFIX, suffix, kCaptionChars + 1);
  std::u16string caption = std::u16string(name) + suffix;
  if (caption.size() > kCaptionChars) caption.resize(kCaptionChars);
  SetDlgItemTextW(page, IDC_AREA_CARD_SIZE, caption.c_str());
  const int icon = c->record.dm.dmOrientation == DMORIENT_PORTRAIT ? IDI_PORTRAIT : IDI_LANDSCAPE;
  SendDlgItemMessageW(page, IDC_AREA_ORIENTATION_PICTURE, STM_SETICON,
                      reinterpret_cast<WPARAM>(LoadIconW(UiModule(), MAKEINTRESOURCEW(icon))), 0);
}

// EN_CHANGE of a field: a whole value inside the field's bounds is stored at
// once; partial typing is left alone, impossible text is rewritten.
void FieldChanged(const AreaPage& kind, HWND page, SheetContext* c, int f) {
  const Card k = CardOf(c);
  AreaRect& stored = ShownAreas(kind, page, c)[AreaNumber(page) - 1];
  Area a = IsZero(stored) ? DefaultSquare(k) : FromRecord(stored);  // an empty area starts as the square
  const int edit = kFieldEdit[f];
  const int length = GetWindowTextLengthW(GetDlgItem(page, edit));
  // Text too long for the buffer is replaced by the stored value's text.
  if (length >= kFieldTextChars) return SendCommand(page, IDC_AREA_FIELDS, edit);
  WCHAR text[kFieldTextChars] = {};
  GetDlgItemTextW(page, edit, text, kFieldTextChars);
  // An empty field or a lone "." may still be typed on, so it is neither stored nor rewritten.
  if (text[0] == 0 || (text[0] == u'.' && text[1] == 0)) return;
  LONG typed = 0;
  // The text is read as tenths of a millimetre or thousandths of an inch, the same units
  // DisplayUnits produces for the comparison below. Text that cannot be read is rewritten.
  if (!ParseWholeField(text, 5, k.millimetres ? 1 : 3, &typed)) return SendCommand(page, IDC_AREA_FIELDS, edit);
  const FieldView view = View(f, a, k);
  // A value equal to the stored one changes nothing. This also ends the EN_CHANGE raised by
  // ShowFields' own SetDlgItemTextW.
  if (typed == DisplayUnits(view.value, view.res, k.millimetres)) return;
  const LONG dots = k.millimetres ? TenthsMillimetreToDots(typed, view.res) : ThousandthsInchToDots(typed, view.res);
  if (dots < 0) return SendCommand(page, IDC_AREA_FIELDS, edit);
  // A width or height under 60 dots is left as typed, since more digits may follow (a "1" on the
  // way to "150"). A value above the maximum cannot be helped by more digits, so it is rewritten.
  if (dots < (f == kWidth || f == kHeight ? kDefaultSide : 0)) return;
  if (dots > FieldMaximum(f, a, k)) return SendCommand(page, IDC_AREA_FIELDS, edit);
  // The value becomes its edge's spinner position, which ApplySpinner applies. An empty slot is
  // stored from here as the square with that change.
  ApplySpinner(f, PositionOf(f, dots, a, k), &a, k);
  stored = ToRecord(a);
  // 0xFFFF matches no edit, so only the spinners are reset and the text being typed stays.
  SendCommand(page, IDC_AREA_FIELDS, 0xFFFF);
  SendCommand(page, IDC_AREA_PREVIEW);
}

// Delete: the current area emptied and the side packed.
void DeleteArea(const AreaPage& kind, HWND page, SheetContext* c) {
  AreaRect* areas = ShownAreas(kind, page, c);
  const int a = AreaNumber(page);
  areas[a - 1] = AreaRect{};
  // This is checked before packing. Since the side is kept packed, an emptied first slot with an
  // empty second slot means no area is left.
  const bool only = a == 1 && IsZero(areas[1]);
  SendCommand(page, IDC_AREA_PACK, IDC_AREA_DELETE);
  if (only) kind.lastAreaDeleted(page, c, BackShown(page));
  SendCommand(page, IDC_AREA_FIELDS, 0);
  SendCommand(page, IDC_AREA_PREVIEW);
}

void DestroyPreview(const AreaPage& kind, SheetContext* c) {
  const int slot = PagePosition(c, kind.dialogTemplate);
  if (slot < 0) return;
  auto* buffer = static_cast<PreviewBuffer*>(c->slots[slot]);
  if (IsValidBuffer(buffer)) {
    // A running drag is ended first, so cursor clipping and mouse capture are released before the
    // editor is freed. AreaMouseUp makes no use of the window.
    if (IsValidEditor(buffer->editor) && buffer->editor->dragging) AreaMouseUp(nullptr, buffer->editor, 0, 0);
    ReleaseAreaEditor(buffer->editor);
    ReleasePreviewBuffer(buffer);
  }
  // The slot is cleared so later messages find no buffer.
  c->slots[slot] = nullptr;
}

void PaintPage(const AreaPage& kind, HWND page, SheetContext* c) {
  PAINTSTRUCT ps;
  // BeginPaint and EndPaint validate the update region, without which WM_PAINT would keep
  // arriving. The preview is then copied from the buffer.
  BeginPaint(page, &ps);
  EndPaint(page, &ps);
  const int slot = PagePosition(c, kind.dialogTemplate);
  if (slot >= 0) ShowPreviewBuffer(static_cast<PreviewBuffer*>(c->slots[slot]));
}

void Scroll(const AreaPage& kind, HWND page, SheetContext* c, WPARAM wParam, LPARAM lParam) {
  // Only a spinner's final position is acted on; GuardSpinner has already checked the steps before
  // it.
  if (LOWORD(wParam) != SB_THUMBPOSITION) return;
  const int id = GetDlgCtrlID(reinterpret_cast<HWND>(lParam));
  if (id == IDC_AREA_NUMBER_SPIN) {
    SendCommand(page, IDC_AREA_PACK, IDC_AREA_NUMBER_SPIN);
    SendCommand(page, IDC_AREA_FIELDS, 0);
    SendCommand(page, IDC_AREA_PREVIEW);
    return;
  }
  const int f = FieldOfControl(id);
  if (f < 0 || kFieldSpin[f] != id) return;
  const Card k = CardOf(c);
  AreaRect& stored = ShownAreas(kind, page, c)[AreaNumber(page) - 1];
  Area a = FromRecord(stored);
  if (IsZero(a)) {
    // An empty slot gets a 60-dot square at the spinner positions ShowFields gave for the default
    // square. In portrait X is the left edge and Y the bottom; in landscape X is the top and Y the
    // left.
    const LONG x = GetSpinPos(page, IDC_AREA_X_SPIN), y = GetSpinPos(page, IDC_AREA_Y_SPIN);
    a = k.portrait ? Area{x, y - kDefaultSide, x + kDefaultSide, y} : Area{y, x, y + kDefaultSide, x + kDefaultSide};
  }
  ApplySpinner(f, GetSpinPos(page, id), &a, k);
  stored = ToRecord(a);
  // Only this field's text is rewritten, while all spinners are reset from the stored area.
  SendCommand(page, IDC_AREA_FIELDS, kFieldEdit[f]);
  SendCommand(page, IDC_AREA_PREVIEW);
}

INT_PTR GuardSpinner(HWND page, const NMUPDOWN* change) {
  const int id = static_cast<int>(change->hdr.idFrom);
  // The number spinner may always move. A field spinner may move only to a position within its
  // range, taken low to high because some ranges run backwards. Any other spinner is refused.
  bool allowed = id == IDC_AREA_NUMBER_SPIN;
  const int f = FieldOfControl(id);
  if (f >= 0 && kFieldSpin[f] == id) {
    int lower = 0, upper = 0;
    SendDlgItemMessageW(page, id, UDM_GETRANGE32, reinterpret_cast<WPARAM>(&lower), reinterpret_cast<LPARAM>(&upper));
    const int next = change->iPos + change->iDelta;
    allowed = next >= std::min(lower, upper) && next <= std::max(lower, upper);
  }
  return SpinnerGuard(page, allowed);
}

}  // namespace

bool BackShown(HWND page) {
  // The back side counts as shown only when the page has a Back button, Back is checked and Front
  // is not.
  return GetDlgItem(page, IDC_AREA_BACK) && IsDlgButtonChecked(page, IDC_AREA_BACK) == BST_CHECKED &&
         IsDlgButtonChecked(page, IDC_AREA_FRONT) != BST_CHECKED;
}

int AreaNumber(HWND page) {
  BOOL ok = FALSE;
  const int n = static_cast<int>(GetDlgItemInt(page, IDC_AREA_NUMBER, &ok, TRUE));
  // Unreadable text or a number outside 1..5 gives 1, so callers can always index the areas with
  // AreaNumber - 1.
  return ok && n >= 1 && n <= kAreasPerSide ? n : 1;
}

AreaRect* ShownAreas(const AreaPage& kind, HWND page, SheetContext* c) {
  // kind.areas picks the record's front or back array.
  return kind.areas(c->record.priv, BackShown(page));
}

void InitAreaPage(const AreaPage& kind, HWND page, SheetContext* c) {
  CheckDlgButton(page, IDC_AREA_FRONT, BST_CHECKED);
  HWND spin = GetDlgItem(page, IDC_AREA_NUMBER_SPIN);
  SendMessageW(spin, UDM_SETRANGE32, 1, 10);
  // The number edit becomes the spinner's buddy, so the spinner's position appears in it and
  // AreaNumber reads it back.
  SendMessageW(spin, UDM_SETBUDDY, reinterpret_cast<WPARAM>(GetDlgItem(page, IDC_AREA_NUMBER)), 0);
  SendMessageW(spin, UDM_SETPOS32, 0, 1);
  // Without a slot for this page, or when the buffer or editor cannot be made, the page runs
  // without a preview. PageEditor then finds nothing, and drawing and dragging are skipped.
  const int slot = PagePosition(c, kind.dialogTemplate);
  if (slot < 0) return;
  PreviewBuffer* buffer = CreatePreviewBuffer(page, IDC_AREA_PICTURE);
  if (!buffer) return;
  buffer->editor = CreateAreaEditor();
  // A buffer without an editor is released rather than stored.
  if (!buffer->editor) {
    ReleasePreviewBuffer(buffer);
    return;
  }
  c->slots[slot] = buffer;
}

AreaEditor* PageEditor(const AreaPage& kind, HWND, SheetContext* c) {
  const int slot = PagePosition(c, kind.dialogTemplate);
  if (slot < 0) return nullptr;
  auto* buffer = static_cast<PreviewBuffer*>(c->slots[slot]);
  return IsValidBuffer(buffer) && IsValidEditor(buffer->editor) ? buffer->editor : nullptr;
}

void EnableChildren(HWND page, bool on) {
  // The lambda captures nothing, so it converts to the callback pointer. on travels as the LPARAM,
  // and EnumChildWindows also visits nested children, so every descendant is switched.
  EnumChildWindows(
      page,
      [](HWND child, LPARAM enable) -> BOOL {
        EnableWindow(child, static_cast<BOOL>(enable));
        return TRUE;
      },
      on);
}

void ShowSideRadios(HWND page, const SheetContext* c) {
  // With duplex both sides can be chosen and the current check stays.
  if (c->record.dm.dmDuplex != DMDUP_SIMPLEX) {
    EnableWindow(GetDlgItem(page, IDC_AREA_FRONT), TRUE);
    EnableWindow(GetDlgItem(page, IDC_AREA_BACK), TRUE);
    return;
  }
  // With simplex only the side named by DEVICE_BacksideOnly is enabled, and it is checked.
  const bool backOnly = settings::Get(c->record.priv, settings::DEVICE_BacksideOnly);
  EnableWindow(GetDlgItem(page, IDC_AREA_FRONT), !backOnly);
  EnableWindow(GetDlgItem(page, IDC_AREA_BACK), backOnly);
  CheckRadioButton(page, IDC_AREA_FRONT, IDC_AREA_BACK, backOnly ? IDC_AREA_BACK : IDC_AREA_FRONT);
}

bool AreaPageCommand(const AreaPage& kind, HWND page, SheetContext* c, WPARAM wParam, LPARAM lParam) {
  // Control notifications carry the ID in the low word and the code in the high word. Internal
  // commands such as IDC_AREA_FIELDS and IDC_AREA_PACK take their argument in lParam.
  const int id = LOWORD(wParam), code = HIWORD(wParam);
  // Returning true for each listed ID keeps it from reaching the page's own handler.
  switch (id) {
    case IDC_AREA_FRONT:
    case IDC_AREA_BACK:
      if (code == BN_CLICKED) SendCommand(page, IDC_PAGE_REFRESH, id);
      return true;
    case IDC_AREA_INCHES:
    case IDC_AREA_MILLIMETRES:
      if (code != BN_CLICKED) return true;
      // CARD_Units true means millimetres; the fields and the preview are then shown again in the
      // new unit.
      settings::Set(c->record.priv, settings::CARD_Units, id == IDC_AREA_MILLIMETRES);
      SendCommand(page, IDC_AREA_FIELDS, 0);
      SendCommand(page, IDC_AREA_PREVIEW);
      return true;
    case IDC_AREA_UNITS:
      CheckRadioButton(page, IDC_AREA_INCHES, IDC_AREA_MILLIMETRES,
                       settings::Get(c->record.priv, settings::CARD_Units) ? IDC_AREA_MILLIMETRES : IDC_AREA_INCHES);
      return true;
    case IDC_AREA_FIELDS:
      ShowFields(kind, page, c, lParam);
      return true;
    case IDC_AREA_PREVIEW:
      ShowPreview(kind, page, c);
      return true;
    case IDC_AREA_CAPTION:
      ShowCaption(page, c);
      return true;
    case IDC_AREA_PACK:
      PackAreas(kind, page, c, lParam);
      return true;
    case IDC_AREA_DELETE:
      if (code == BN_CLICKED) DeleteArea(kind, page, c);
      return true;
    case IDC_AREA_WIDTH:
    case IDC_AREA_HEIGHT:
    case IDC_AREA_X:
    case IDC_AREA_Y:
      // EN_KILLFOCUS rewrites the field from the stored area, discarding partial or out-of-range
      // text that FieldChanged left alone.
      if (code == EN_CHANGE)
        FieldChanged(kind, page, c, FieldOfControl(id));
      else if (code == EN_KILLFOCUS)
        SendCommand(page, IDC_AREA_FIELDS, id);
      return true;
  }
  return false;
}

namespace {

// The signed position a mouse message carries.
int MouseX(LPARAM lParam) { return static_cast<short>(LOWORD(lParam)); }
// Positions are cast to short because they can be negative while the mouse is captured outside the
// page.
int MouseY(LPARAM lParam) { return static_cast<short>(HIWORD(lParam)); }

// The mouse goes to the editor; a move that changed the area shows it in the
// fields and the picture.
void Mouse(const AreaPage& kind, HWND page, SheetContext* c, UINT msg, LPARAM lParam) {
  AreaEditor* e = PageEditor(kind, page, c);
  if (!e) return;
  if (msg == WM_LBUTTONDOWN) {
    AreaMouseDown(page, e, MouseX(lParam), MouseY(lParam));
  } else if (msg == WM_LBUTTONUP) {
    AreaMouseUp(page, e, MouseX(lParam), MouseY(lParam));
  } else if (AreaMouseMove(page, e, MouseX(lParam), MouseY(lParam))) {
    SendCommand(page, IDC_AREA_FIELDS, 0);
    SendCommand(page, IDC_AREA_PREVIEW);
  }
}

}  // namespace

bool AreaPageMessage(const AreaPage& kind, HWND page, SheetContext* c, UINT msg, WPARAM wParam, LPARAM lParam,
                     INT_PTR* result) {
  switch (msg) {
    case WM_DESTROY:
      DestroyPreview(kind, c);
      *result = FALSE;
      return true;
    case WM_PAINT:
      PaintPage(kind, page, c);
      *result = TRUE;
      return true;
    case WM_NOTIFY:
      // Only up-down position changes are taken; other notifications go to the page's own handler.
      if (reinterpret_cast<const NMHDR*>(lParam)->code != UDN_DELTAPOS) return false;
      *result = GuardSpinner(page, reinterpret_cast<const NMUPDOWN*>(lParam));
      return true;
    case WM_VSCROLL:
      Scroll(kind, page, c, wParam, lParam);
      *result = TRUE;
      return true;
    case WM_LBUTTONDOWN:
    case WM_MOUSEMOVE:
    case WM_LBUTTONUP:
      // Pages that do not drag areas receive their mouse messages in their own handler.
      if (!kind.dragsAreas) return false;
      Mouse(kind, page, c, msg, lParam);
      *result = TRUE;
      return true;
  }
  return false;
}

INT_PTR AreaPageProcedure(const AreaPage& kind, PageHandler own, HWND page, UINT msg, WPARAM wParam, LPARAM lParam) {
  // The shared area handling runs first, and the page's own handler gets the message only when
  // AreaPageMessage does not take it.
  return PageFrame(kind.dialogTemplate, page, msg, wParam, lParam, [&](SheetContext* c) {
    INT_PTR result = FALSE;
    if (AreaPageMessage(kind, page, c, msg, wParam, lParam, &result)) return result;
    return own(page, c, msg, wParam, lParam);
  });
}

}  // namespace t65::ui
