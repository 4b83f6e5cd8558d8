// The Overlay / Print Area page: per side, where the protective overlay goes
// (full card, inside or outside areas, everywhere but a chip, stripe or
// signature preset), whether the image is printed, overlaid or both there,
// the front's visual-security marker, and the check on Apply that a ribbon
// whose dye image needs UV protection gets it.
#include <algorithm>

#include "settings/fields.h"
#include "settings/panels.h"
#include "ui/core/exports.h"
#include "ui/core/localization.h"
#include "ui/pages/area_page.h"
#include "ui/pages/page_controls.h"
#include "ui/pages/page_protocol.h"
#include "ui/pages/pages.h"
#include "ui/resources/ids.h"

namespace t65::ui {

namespace {

using namespace t65::settings;

constexpr int kPage = IDD_OVERLAY_PRINT_AREA;

// The side's overlay bits of DEVICE.JobFlags, by their offset from the
// side's first bit.
enum OverlayBit { kFull, kDefined, kUndefined, kOmitChip, kOmitStripe, kOmitSignature, kPrint, kOverlay };
// Front bits are 14..21 and back bits are 22..29 of DEVICE_JobFlags; the back kPrint bit (offset
// 6), for example, is bit 28.
DWORD Bit(bool back, int offset) { return 1u << ((back ? 22 : 14) + offset); }
bool Has(const PrivateDevmode& p, bool back, int offset) { return (p.DEVICE_JobFlags & Bit(back, offset)) != 0; }
// An inclusive range of offsets: Bits(false, kPrint, kOverlay) gives front bits 20 and 21.
DWORD Bits(bool back, int first, int last) {
  DWORD bits = 0;
  for (int i = first; i <= last; ++i) bits |= Bit(back, i);
  return bits;
}

FlagBits OverlayOn(bool back) { return back ? DEVICE_OverlayBack : DEVICE_OverlayFront; }
FlagBits Shield(bool back) { return back ? OVERLAY_Back_FullOverlay : OVERLAY_Front_FullOverlay; }

// The front's visual-security marker: position 1..4 (0 none) and type.
constexpr DWORD kPrismel = 1u << 4;
constexpr DWORD kOpticlad = 1u << 5;
// Positions 1..4 each have one bit, bits 6..9 of DEVICE_ExtFlags.
constexpr int kMarkerShift = 6;
constexpr DWORD kMarkerPositions = 0xFu << kMarkerShift;

// The lowest set bit wins: with bits 8 and 9 both set, the position is 3.
int MarkerPosition(const PrivateDevmode& p) {
  for (int i = 0; i < 4; ++i)
    if (p.DEVICE_ExtFlags & (1u << (kMarkerShift + i))) return i + 1;
  return 0;
}

AreaRect* Areas(PrivateDevmode& p, bool back) { return back ? p.OVERLAY_Back_Areas : p.OVERLAY_Front_Areas; }

AreaModes Modes(const PrivateDevmode& p, bool back) {
  const bool defined = Has(p, back, kDefined), undefined = Has(p, back, kUndefined);
  // With neither area mode set, Full is reported even when its own bit is clear.
  return AreaModes{Has(p, back, kFull) || (!defined && !undefined), defined, undefined};
}

void LastAreaDeleted(HWND page, SheetContext* c, bool back) {
  // Clears offsets kDefined through kOmitSignature and keeps kFull, so Modes then reports Full
  // Card.
  c->record.priv.DEVICE_JobFlags &= ~Bits(back, kDefined, kOmitSignature);
  SendMessageW(page, WM_COMMAND, IDC_OVERLAY_SHOW_AREA, 0);
}

constexpr AreaPage kKind{kPage, Areas, Modes, false, LastAreaDeleted, false};

void Enable(HWND page, int id, bool on) { EnableWindow(GetDlgItem(page, id), on); }

// dmPaperWidth is in tenths of a millimetre; a 540 width at 300 dpi gives 540*300/254 = 637 dots.
// The LONG cast keeps the product from overflowing the short field.
LONG CardWidth(const DEVMODEW& dm) { return static_cast<LONG>(dm.dmPaperWidth) * dm.dmPrintQuality / 254; }
LONG CardLength(const DEVMODEW& dm) { return static_cast<LONG>(dm.dmPaperLength) * dm.dmYResolution / 254; }

AreaRect Rect(LONG left, LONG top, LONG right, LONG bottom) {
  return AreaRect{static_cast<DWORD>(left), static_cast<DWORD>(top), static_cast<DWORD>(right),
                  static_cast<DWORD>(bottom)};
}

// The marker's area in the corner of its position.
AreaRect MarkerArea(const DEVMODEW& dm, const PrivateDevmode& p, int position) {
  const LONG w = CardWidth(dm), l = CardLength(dm);
  // In portrait, positions 2 and 4 sit at the right and 3 and 4 at the bottom; in landscape,
  // positions 1 and 2 sit at the right and 2 and 4 at the bottom.
  const bool right = dm.dmOrientation == DMORIENT_PORTRAIT ? position == 2 || position == 4 : position <= 2;
  const bool bottom = dm.dmOrientation == DMORIENT_PORTRAIT ? position >= 3 : position == 2 || position == 4;
  LONG across, along;  // size across the short side (x) and along the long side (y)
  if (p.DEVICE_ExtFlags & kPrismel) {
    across = along = 272;
  } else if (dm.dmOrientation == DMORIENT_PORTRAIT) {
    across = 319;
    along = position <= 2 ? 295 : 249;
  } else {
    across = 249;
    along = 319;
  }
  // Portrait position 4 without Prismel on a 637 by 1011 dot card gives 319 by 249 dots at x =
  // 318, y = 762, which makes the rect (318, 762, 637, 1011).
  const LONG x = right ? w - across : 0, y = bottom ? l - along : 0;
  return Rect(x, y, x + across, y + along);
}

// The side's areas emptied, then area 1 set to the marker or omit preset
// that applies; the Defined Area number goes back to 1.
void WritePresets(HWND page, SheetContext* c, bool back) {
  const DEVMODEW& dm = c->record.dm;
  PrivateDevmode& p = c->record.priv;
  AreaRect* areas = Areas(p, back);
  // Clears every area of the side, so areas the user drew there are lost whenever presets are
  // written.
  for (int i = 0; i < kAreasPerSide; ++i) areas[i] = AreaRect{};
  // The back never carries a marker.
  const int marker = back ? 0 : MarkerPosition(p);
  const LONG w = CardWidth(dm), l = CardLength(dm);
  if (marker) {
    areas[0] = MarkerArea(dm, p, marker);
  } else if (Has(p, back, kUndefined) && !Has(p, back, kFull) && !Has(p, back, kDefined)) {
    // The edges of the chip, stripe and signature from the card's right edge.
    LONG right = -1, width = 0, top = 0, bottom = l;
    // The chip preset wins over stripe, which wins over signature; the chip also spans only rows
    // 106..260.
    if (Has(p, back, kOmitChip))
      right = w - 213, width = 130, top = 106, bottom = 260;
    else if (Has(p, back, kOmitStripe))
      right = w - 30, width = 195;
    else if (Has(p, back, kOmitSignature))
      right = w - 225, width = 129;
    // With no omit bit set the width stays 0 and area 1 stays empty. The clamps keep both edges at
    // 0 or above: for the stripe on a 637-dot card, the area runs from x = 412 to 607.
    if (width) {
      right = std::max<LONG>(right, 0);
      areas[0] = Rect(std::max<LONG>(right - width, 0), top, right, bottom);
    }
  }
  SendDlgItemMessageW(page, IDC_AREA_NUMBER_SPIN, UDM_SETPOS32, 0, 1);
}

// 2176: the area list and the print-area radios.
void ShowArea(HWND page, SheetContext* c) {
  PrivateDevmode& p = c->record.priv;
  const bool back = BackShown(page);
  int item = 0;
  // The combo items are 0 Full, 1 Defined, 2 Undefined, 3 chip, 4 stripe and 5 signature, the same
  // order as kItemBits in AreaListChanged.
  if (Has(p, back, kFull))
    item = 0;
  else if (Has(p, back, kDefined))
    item = 1;
  else if (Has(p, back, kUndefined))
    item = Has(p, back, kOmitChip) ? 3 : Has(p, back, kOmitStripe) ? 4 : Has(p, back, kOmitSignature) ? 5 : 2;
  SendDlgItemMessageW(page, IDC_OVERLAY_AREA_LIST, CB_SETCURSEL, static_cast<WPARAM>(item), 0);
  // A side with neither Print nor Overlay set is given both, so displaying the page writes to the
  // record.
  if (!Has(p, back, kPrint) && !Has(p, back, kOverlay)) p.DEVICE_JobFlags |= Bits(back, kPrint, kOverlay);
  int radio = IDC_OVERLAY_PRINT_AND_OVERLAY;
  if (!Has(p, back, kPrint))
    radio = IDC_OVERLAY_OVERLAY_ONLY;
  else if (!Has(p, back, kOverlay))
    radio = IDC_OVERLAY_PRINT_ONLY;
  CheckRadioButton(page, IDC_OVERLAY_PRINT_AND_OVERLAY, IDC_OVERLAY_PRINT_ONLY, radio);
}

// 2303: the marker list for the orientation, its type and what a marker
// locks.
void ShowMarker(HWND page, SheetContext* c) {
  // The list is rebuilt on each call with the texts for the current orientation: item 0 is None
  // and items 1..4 are the four positions, so the list index equals the marker position.
  PrivateDevmode& p = c->record.priv;
  const bool front = !BackShown(page);
  Enable(page, IDC_OVERLAY_MARKER, front);
  HWND list = GetDlgItem(page, IDC_OVERLAY_MARKER);
  SendMessageW(list, CB_RESETCONTENT, 0, 0);
  const int first =
      c->record.dm.dmOrientation == DMORIENT_PORTRAIT ? IDS_MARKER_PORTRAIT_FIRST : IDS_MARKER_LANDSCAPE_FIRST;
  for (int i = 0; i <= 4; ++i) {
    WCHAR text[64];
    LoadUiText(UiModule(), 0, i == 0 ? IDS_MARKER_NONE : first + i - 1, text, 64);
    SendMessageW(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
  }
  const int marker = MarkerPosition(p);
  SendMessageW(list, CB_SETCURSEL, static_cast<WPARAM>(marker), 0);
  // A marker fixes the print area, so the area list and Print Only are disabled while one is set.
  Enable(page, IDC_OVERLAY_AREA_LIST, !marker);
  Enable(page, IDC_OVERLAY_PRINT_ONLY, !marker);
  Enable(page, IDC_OVERLAY_OPTICLAD, marker);
  Enable(page, IDC_OVERLAY_PRISMEL, marker);
  if (p.DEVICE_ExtFlags & kPrismel) {
    CheckRadioButton(page, IDC_OVERLAY_OPTICLAD, IDC_OVERLAY_PRISMEL, IDC_OVERLAY_PRISMEL);
    return;
  }
  CheckRadioButton(page, IDC_OVERLAY_OPTICLAD, IDC_OVERLAY_PRISMEL, IDC_OVERLAY_OPTICLAD);
  // On the front, a marker type that is not set is stored as Opticlad, so the record matches the
  // radio shown.
  if (front && !(p.DEVICE_ExtFlags & kOpticlad)) p.DEVICE_ExtFlags |= kOpticlad;
}

// LAMINATION_Side: 1 is the front, 2 the back and 3 both.
bool Laminated(const PrivateDevmode& p, bool back) {
  const LONG side = p.LAMINATION_Side;
  return back ? side == 2 || side == 3 : side == 1 || side == 3;
}

// 2164: the area controls and the print-area radios.
void EnableControls(HWND page, SheetContext* c) {
  const DEVMODEW& dm = c->record.dm;
  const PrivateDevmode& p = c->record.priv;
  const bool back = BackShown(page);
  const bool marker = !back && MarkerPosition(p) != 0;
  const bool omit = Has(p, back, kOmitChip) || Has(p, back, kOmitStripe) || Has(p, back, kOmitSignature);
  // Area editing is on only without Full, and then for Defined, or for Undefined with neither an
  // omit preset nor a marker.
  const bool areas = !Has(p, back, kFull) && (Has(p, back, kDefined) || (Has(p, back, kUndefined) && !omit && !marker));
  for (int id = IDC_AREA_WIDTH; id <= IDC_AREA_DELETE; ++id) Enable(page, id, areas);
  const bool backOnly = Get(p, DEVICE_BacksideOnly);
  // Back-only printing takes its overlay panel from the front panel count even while the back is
  // shown.
  const int panelSide = !back || backOnly ? kSideFront : kSideBack;
  const LONG type = p.LAMINATION_Type;
  // The print-area radios are turned off when the side is laminated with one of these listed
  // lamination types.
  const bool covered = Laminated(p, back) && (type == 0 || type == 3 || type == 4 || type == 5 || type == -2);
  const bool radios =
      !marker && PanelCount(dm, p, kKindOverlay, panelSide, 0) > 0 && !covered && !(back && Get(p, DEVICE_SplitRibbon));
  for (int id : {IDC_OVERLAY_PRINT_AND_OVERLAY, IDC_OVERLAY_OVERLAY_ONLY, IDC_OVERLAY_PRINT_ONLY})
    Enable(page, id, radios);
}

// The display commands run before IDC_AREA_ENABLE, because ShowArea can set the Print and Overlay
// bits that the enabling reads.
void Refresh(HWND page, SheetContext* c, LPARAM cause) {
  ShowSideRadios(page, c);
  for (int command : {IDC_AREA_CAPTION, IDC_AREA_UNITS, IDC_OVERLAY_SHOW_AREA, IDC_OVERLAY_SHOW_MARKER})
    SendCommand(page, command);
  SendCommand(page, IDC_AREA_PACK, cause);
  SendCommand(page, IDC_AREA_FIELDS, 0);
  SendCommand(page, IDC_AREA_ENABLE);
  SendCommand(page, IDC_AREA_PREVIEW);
  ApplyReadOnlyRule(page, c);
}

void AreaListChanged(HWND page, SheetContext* c) {
  const bool back = BackShown(page);
  DWORD& flags = c->record.priv.DEVICE_JobFlags;
  // Clears offsets kFull through kOmitSignature and sets the bit of the chosen item; an index
  // outside 0..5 is clamped, so a negative one selects Full.
  flags &= ~Bits(back, kFull, kOmitSignature);
  const int item = ReadComboIndex(page, IDC_OVERLAY_AREA_LIST);
  static constexpr int kItemBits[] = {kFull, kDefined, kUndefined, kOmitChip, kOmitStripe, kOmitSignature};
  flags |= Bit(back, kItemBits[std::clamp(item, 0, 5)]);
  // Items 3..5 are omit presets under Undefined: the stripe item, for example, sets kOmitStripe
  // and kUndefined, then writes the stripe rect. Items 0..2 keep the side's existing areas.
  if (item >= 3) {
    flags |= Bit(back, kUndefined);
    WritePresets(page, c, back);
  }
  SendCommand(page, IDC_PAGE_REFRESH);
}

void UseChosen(HWND page, SheetContext* c, int radio) {
  PrivateDevmode& p = c->record.priv;
  const bool back = BackShown(page);
  // Print is on unless Overlay Only is chosen and Overlay is on unless Print Only is chosen, so
  // Print and Overlay sets both.
  const bool print = radio != IDC_OVERLAY_OVERLAY_ONLY, overlay = radio != IDC_OVERLAY_PRINT_ONLY;
  p.DEVICE_JobFlags = (p.DEVICE_JobFlags & ~Bits(back, kPrint, kOverlay)) | (print ? Bit(back, kPrint) : 0) |
                      (overlay ? Bit(back, kOverlay) : 0);
  Set(p, OverlayOn(back), overlay);
  // DEVICE_Overlay mirrors the choice, and choosing overlay also clears the side's full-overlay
  // flag.
  if (overlay) Set(p, Shield(back), false);
}

void MarkerChosen(HWND page, SheetContext* c) {
  PrivateDevmode& p = c->record.priv;
  // Markers are front only: the front area bits, every position bit and the front full-overlay
  // flag are cleared first. A position of 1..4 then sets its bit with Undefined, while None sets
  // Full.
  p.DEVICE_JobFlags &= ~Bits(false, kFull, kOmitSignature);
  p.DEVICE_ExtFlags &= ~kMarkerPositions;
  Set(p, OVERLAY_Front_FullOverlay, false);
  const int item = ReadComboIndex(page, IDC_OVERLAY_MARKER);
  if (item >= 1 && item <= 4) {
    p.DEVICE_ExtFlags |= 1u << (kMarkerShift + item - 1);
    p.DEVICE_JobFlags |= Bit(false, kUndefined);
  } else {
    p.DEVICE_JobFlags |= Bit(false, kFull);
  }
  WritePresets(page, c, false);
  SendCommand(page, IDC_PAGE_REFRESH);
}

// Whether a side's dye image is left without overlay or lamination where
// the ribbon needs it.
bool FrontUnprotected(const SheetContext* c) {
  const DEVMODEW& dm = c->record.dm;
  const PrivateDevmode& p = c->record.priv;
  if ((dm.dmDuplex == DMDUP_SIMPLEX && Get(p, DEVICE_BacksideOnly)) ||
      PanelCount(dm, p, kKindDye, kSideFront, 0) <= 0 || Laminated(p, false) || Get(p, OVERLAY_Front_FullOverlay) ||
      MarkerPosition(p) != 0)
    return false;
  const bool print = Has(p, false, kPrint), overlay = Has(p, false, kOverlay);
  // With Full Card, the front is unprotected when it prints without overlay, or prints with
  // overlay but has no front overlay panel. With areas, it is unprotected when exactly one of
  // Print and Overlay is set.
  if (Has(p, false, kFull))
    return (print && !overlay) || (print && overlay && PanelCount(dm, p, kKindOverlay, kSideFront, 0) <= 0);
  return print != overlay;
}

bool BackUnprotected(const SheetContext* c) {
  const DEVMODEW& dm = c->record.dm;
  const PrivateDevmode& p = c->record.priv;
  if ((dm.dmDuplex == DMDUP_SIMPLEX && !Get(p, DEVICE_BacksideOnly)) ||
      PanelCount(dm, p, kKindDye, kSideBack, 0) <= 0 || Laminated(p, true) || Get(p, OVERLAY_Back_FullOverlay))
    return false;
  const bool print = Has(p, true, kPrint), overlay = Has(p, true, kOverlay);
  // Unlike the front, the back's full-card case does not check for an overlay panel, and the back
  // has no marker exemption.
  if (Has(p, true, kFull)) return print && !overlay;
  return print != overlay;
}

INT_PTR CALLBACK UvProtectionProc(HWND dialog, UINT msg, WPARAM, LPARAM) {
  if (msg != WM_INITDIALOG) return FALSE;
  LocalizeDialog(dialog, IDD_UV_PROTECTION);
  return TRUE;
}

// Printing that is disabled skips the check. Otherwise the UV dialog is shown if either side is
// unprotected: IDOK accepts, IDCANCEL asks for a revert, and any other result marks the page
// invalid and shown.
int Validate(HWND page, SheetContext* c) {
  if (Get(c->record.priv, DEVICE_DisablePrint)) return kPageValid;
  if (!FrontUnprotected(c) && !BackUnprotected(c)) return kPageValid;
  switch (RunSubDialog(page, c, IDD_UV_PROTECTION, UvProtectionProc)) {
    case IDOK:
      return kPageValid;
    case IDCANCEL:
      return kPageRevert;
    default:
      return kPageInvalidShowMe;
  }
}

BOOL Command(HWND page, SheetContext* c, WPARAM wParam, LPARAM lParam) {
  const int id = LOWORD(wParam), code = HIWORD(wParam);
  switch (id) {
    case IDC_PAGE_REFRESH:
      Refresh(page, c, lParam);
      return TRUE;
    case IDC_PAGE_VALIDATE:
      *reinterpret_cast<int*>(lParam) = Validate(page, c);
      return TRUE;
    case IDC_AREA_ENABLE:
      EnableControls(page, c);
      return TRUE;
    case IDC_OVERLAY_SHOW_AREA:
      ShowArea(page, c);
      return TRUE;
    case IDC_OVERLAY_SHOW_MARKER:
      ShowMarker(page, c);
      return TRUE;
    case IDC_OVERLAY_AREA_LIST:
      if (code == CBN_SELCHANGE) AreaListChanged(page, c);
      return TRUE;
    case IDC_OVERLAY_PRINT_AND_OVERLAY:
    case IDC_OVERLAY_OVERLAY_ONLY:
    case IDC_OVERLAY_PRINT_ONLY:
      if (code == BN_CLICKED) UseChosen(page, c, id);
      return TRUE;
    case IDC_OVERLAY_MARKER:
      if (code == CBN_SELCHANGE) MarkerChosen(page, c);
      return TRUE;
    case IDC_OVERLAY_OPTICLAD:
    case IDC_OVERLAY_PRISMEL:
      if (code != BN_CLICKED) return TRUE;
      // Opticlad and Prismel are exclusive, and the presets are rewritten because the marker's
      // size depends on the type (Prismel is 272 dots square).
      c->record.priv.DEVICE_ExtFlags = (c->record.priv.DEVICE_ExtFlags & ~(kPrismel | kOpticlad)) |
                                       (id == IDC_OVERLAY_PRISMEL ? kPrismel : kOpticlad);
      WritePresets(page, c, false);
      SendCommand(page, IDC_PAGE_REFRESH);
      return TRUE;
  }
  // Area editing, the side radios and the other shared commands fall through to the area-page
  // handler.
  return AreaPageCommand(kKind, page, c, wParam, lParam) ? TRUE : FALSE;
}

INT_PTR Message(HWND page, SheetContext* c, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_INITDIALOG:
      LocalizeDialog(page, kPage);
      InitAreaPage(kKind, page, c);
      // The area strings are added in resource order, which must match the item order that
      // ShowArea and AreaListChanged use.
      FillCombo(page, IDC_OVERLAY_AREA_LIST, IDS_OVERLAY_AREA_FIRST, IDS_OVERLAY_AREA_LAST);
      return TRUE;
    case WM_COMMAND:
      return Command(page, c, wParam, lParam);
  }
  return FALSE;
}

}  // namespace

INT_PTR CALLBACK OverlayPageProc(HWND page, UINT msg, WPARAM wParam, LPARAM lParam) {
  return AreaPageProcedure(kKind, Message, page, msg, wParam, lParam);
}

}  // namespace t65::ui
