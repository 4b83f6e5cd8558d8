// The Device Options page: ribbon, colour matching and resin dither, and the
// two-sided and image placement options, each enabled by the rules of the
// ribbon and the other options.
#include "settings/fields.h"
#include "settings/panels.h"
#include "settings/schema.h"
#include "ui/core/localization.h"
#include "ui/core/supplies.h"
#include "ui/pages/page_controls.h"
#include "ui/pages/page_protocol.h"
#include "ui/pages/pages.h"
#include "ui/pages/ribbon_list.h"
#include "ui/pages/supply_selection.h"
#include "ui/resources/ids.h"

namespace t65::ui {

namespace {

using namespace t65::settings;

// The Device Options page's dialog template id, passed to localization and to PageProcedure.
constexpr int kPage = IDD_DEVICE_OPTIONS;

// The highest index the schema accepts for a field, used to size a combo list; FindField's result
// is dereferenced unchecked.
LONG LastChoice(const char* field) { return FindField(field)->hi; }

bool Checked(HWND page, int id) { return IsDlgButtonChecked(page, id) == BST_CHECKED; }
void Check(HWND page, int id, bool on) { CheckDlgButton(page, id, on ? BST_CHECKED : BST_UNCHECKED); }
// Works by control id, so ids missing from the template are passed a null window.
void Enable(HWND page, int id, bool on) { EnableWindow(GetDlgItem(page, id), on); }

// Only the lists and the three stored checks are set here; every enabled state and the remaining
// checks come from Refresh on IDC_PAGE_REFRESH.
void InitPage(HWND page, SheetContext* c) {
  const PrivateDevmode& p = c->record.priv;
  LocalizeDialog(page, kPage);
  FillCombo(page, IDC_OPTIONS_COLOR_MATCHING, IDS_COLOR_MATCHING_FIRST,
            IDS_COLOR_MATCHING_FIRST + LastChoice("DEVICE.ColorMatch"));
  SelectStoredIndex(page, IDC_OPTIONS_COLOR_MATCHING, p.DEVICE_ColorMatch);
  Check(page, IDC_OPTIONS_DISABLE_PRINTING, Get(p, DEVICE_DisablePrint));
  FillCombo(page, IDC_OPTIONS_RESIN_DITHER, IDS_RESIN_DITHER_FIRST,
            IDS_RESIN_DITHER_FIRST + LastChoice("DEVICE.Dither"));
  SelectStoredIndex(page, IDC_OPTIONS_RESIN_DITHER, p.DEVICE_Dither);
  FillCombo(page, IDC_OPTIONS_RIBBON, IDS_RIBBON_FIRST, IDS_RIBBON_FIRST + LastChoice("DEVICE.Ribbon"));
  SelectStoredIndex(page, IDC_OPTIONS_RIBBON, p.DEVICE_Ribbon);
  Check(page, IDC_OPTIONS_ROTATE_FRONT, Get(p, DEVICE_RotateFront));
  Check(page, IDC_OPTIONS_ROTATE_BACK, Get(p, DEVICE_RotateBack));
}

// Every check and enabled state from the record.
void Refresh(HWND page, SheetContext* c) {
  const DEVMODEW& dm = c->record.dm;
  PrivateDevmode& p = c->record.priv;
  const bool autoRibbon = Get(p, DEVICE_AutoRibbon);
  const bool disabled = Get(p, DEVICE_DisablePrint);
  const bool split = Get(p, DEVICE_SplitRibbon);
  const bool backOnly = Get(p, DEVICE_BacksideOnly);
  const bool singleSided = dm.dmDuplex == DMDUP_SIMPLEX;
  // True when the ribbon has at least one K panel.
  const bool kPanels = KPanelsOfRibbon(p.DEVICE_Ribbon) > 0;
  const bool colour = ColourSide(dm, p, kSideBoth);
  // True when either side has at least one resin panel.
  const bool resin = PanelCount(dm, p, kKindResin, kSideBoth, 0) >= 1;

  Check(page, IDC_OPTIONS_SPLIT, split);
  Enable(page, IDC_OPTIONS_SPLIT, kPanels && !autoRibbon && !singleSided);
  Check(page, IDC_OPTIONS_BACK_ON_FRONT, Get(p, DEVICE_BackOnFront));
  Enable(page, IDC_OPTIONS_BACK_ON_FRONT, !singleSided);
  Check(page, IDC_OPTIONS_BACK_ONLY, backOnly);
  Enable(page, IDC_OPTIONS_COLOR_MATCHING, colour);
  // Resin dither needs resin and either no colour or split over K panels, so a colour ribbon
  // without split disables it.
  Enable(page, IDC_OPTIONS_RESIN_DITHER, (!colour || (kPanels && split)) && resin);
  Check(page, IDC_OPTIONS_BOTH_SIDES, !singleSided);
  Enable(page, IDC_OPTIONS_ROTATE_FRONT, !backOnly);
  // Rotating the back needs two sides or back-only printing.
  Enable(page, IDC_OPTIONS_ROTATE_BACK, !singleSided || backOnly);
  // These later calls override the enables above, so disabled printing or automatic ribbon always
  // wins: split stays disabled even with K panels and two sides.
  if (disabled || autoRibbon) Enable(page, IDC_OPTIONS_SPLIT, false);
  Enable(page, IDC_OPTIONS_RIBBON, !disabled && !autoRibbon);
  Enable(page, IDC_OPTIONS_BACK_ONLY, !disabled);
  Enable(page, IDC_OPTIONS_BOTH_SIDES, !disabled);
  if (disabled)
    for (int id : {IDC_OPTIONS_BACK_ON_FRONT, IDC_OPTIONS_COLOR_MATCHING, IDC_OPTIONS_RESIN_DITHER,
                   IDC_OPTIONS_ROTATE_FRONT, IDC_OPTIONS_ROTATE_BACK})
      Enable(page, id, false);
  // Without split ribbon the back always gets its overlay again.
  if (!split) {
    // Bit 29 of the job flags is set with it; Split clears that bit again when split is turned on.
    Set(p, DEVICE_OverlayBack, true);
    p.DEVICE_JobFlags |= 1u << 29;
  }
  // The read-only rule comes last so it can override every enable above.
  ApplyReadOnlyRule(page, c);
}

// Reads the checkbox rather than the record. Two sides clears back-only; one side clears split and
// back-on-front, which both need two sides.
void BothSides(HWND page, SheetContext* c) {
  PrivateDevmode& p = c->record.priv;
  if (Checked(page, IDC_OPTIONS_BOTH_SIDES)) {
    c->record.dm.dmDuplex = DMDUP_VERTICAL;
    Set(p, DEVICE_BacksideOnly, false);
  } else {
    c->record.dm.dmDuplex = DMDUP_SIMPLEX;
    Set(p, DEVICE_SplitRibbon, false);
    Set(p, DEVICE_BackOnFront, false);
  }
}

// Reads the checkbox; turning split off only clears the flag and leaves the job flags as they are.
void Split(HWND page, SheetContext* c) {
  PrivateDevmode& p = c->record.priv;
  if (!Checked(page, IDC_OPTIONS_SPLIT)) {
    Set(p, DEVICE_SplitRibbon, false);
    return;
  }
  Set(p, DEVICE_SplitRibbon, true);
  Set(p, DEVICE_OverlayBack, false);
  // The back's overlay area bits: with only bit 29 set the back becomes a
  // full-card print area without overlay.
  constexpr DWORD kBit28 = 1u << 28, kBit29 = 1u << 29;
  DWORD& job = p.DEVICE_JobFlags;
  // Unless bit 29 is set with bit 28 clear, only bit 29 is cleared; otherwise bits 23..27 and 29
  // are cleared and bits 22 and 28 set, so 0x20000000 becomes 0x10400000.
  if ((job & kBit28) || !(job & kBit29)) {
    job &= ~kBit29;
  } else {
    job &= ~(0x1Fu << 23 | kBit29);
    job |= 1u << 22 | kBit28;
  }
}

void RibbonChanged(HWND page, SheetContext* c) {
  PrivateDevmode& p = c->record.priv;
  // The ribbon is stored and the page refreshed first, so the enables match the new ribbon before
  // any option is forced.
  p.DEVICE_Ribbon = ReadComboIndex(page, IDC_OPTIONS_RIBBON);
  Refresh(page, c);
  if (KPanelsOfRibbon(p.DEVICE_Ribbon) == 2) {
    // Two K panels: both sides, split over them.
    Check(page, IDC_OPTIONS_BOTH_SIDES, true);
    // The handlers run as if the boxes were clicked, with a Refresh after each so split is enabled
    // once both sides are on.
    BothSides(page, c);
    Refresh(page, c);
    Check(page, IDC_OPTIONS_SPLIT, true);
    Split(page, c);
    Refresh(page, c);
  } else if (Get(p, DEVICE_SplitRibbon)) {
    // A ribbon without two K panels cannot keep split: the box is unchecked and Split clears the
    // flag.
    Check(page, IDC_OPTIONS_SPLIT, false);
    Split(page, c);
    Refresh(page, c);
  }
}

}  // namespace

// Returns 0 without a printer name, a negative reading error as it came, -2 for a ribbon the list
// cannot show, 1 when the ribbon is already selected, 2 after changing it.
int AutoSelectRibbon(HWND page, SheetContext* c, int mode) {
  std::u16string printer;
  if (!SheetPrinterName(c, &printer)) return 0;
  LONG ribbon = 0;
  int read = ReadInstalledSupply(printer.c_str(), kSupplyRibbon, mode, &ribbon);
  if (read < 0) return read;
  // Internal ribbons (negative) have no list item.
  if (!FindField("DEVICE.Ribbon")->Accepts(ribbon)) return -2;
  if (ribbon == c->record.priv.DEVICE_Ribbon) {
    Refresh(page, c);
    return 1;
  }
  // CB_SETCURSEL sends no CBN_SELCHANGE, so the command is sent explicitly to run RibbonChanged.
  SendDlgItemMessageW(page, IDC_OPTIONS_RIBBON, CB_SETCURSEL, static_cast<WPARAM>(ribbon), 0);
  SendMessageW(page, WM_COMMAND, MAKEWPARAM(IDC_OPTIONS_RIBBON, CBN_SELCHANGE),
               reinterpret_cast<LPARAM>(GetDlgItem(page, IDC_OPTIONS_RIBBON)));
  return 2;
}

int AutoSelectFilm(HWND page, SheetContext* c, int mode) {
  std::u16string printer;
  if (!SheetPrinterName(c, &printer)) return 0;
  LONG film = 0;
  int read = ReadInstalledSupply(printer.c_str(), kSupplyFilm, mode, &film);
  if (read < 0) return read;
  // Equal printer codes, including both codes empty, leave the stored film as it is and return 1.
  if (PrinterFilmCode(c->record.priv.DEVICE_Film) == PrinterFilmCode(film)) return 1;
  // The list's handler stores what it shows; this model's page has no list.
  SendDlgItemMessageW(page, IDC_OPTIONS_FILM, CB_SETCURSEL, static_cast<WPARAM>(PrinterFilmCode(film).value_or(0)), 0);
  SendMessageW(page, WM_COMMAND, MAKEWPARAM(IDC_OPTIONS_FILM, CBN_SELCHANGE),
               reinterpret_cast<LPARAM>(GetDlgItem(page, IDC_OPTIONS_FILM)));
  return 2;
}

namespace {

void AutoRibbonButton(HWND page, SheetContext* c) {
  // Every result other than 1 or 2, including 0 and negative errors, shows the unavailable
  // message.
  int result = AutoSelectRibbon(page, c, kSupplyFresh);
  int message = result == 1 ? IDS_RIBBON_CORRECT : result == 2 ? IDS_RIBBON_UPDATED : IDS_RIBBON_UNAVAILABLE;
  PageMessage(page, c, message, MB_OK | MB_ICONINFORMATION);
}

BOOL Command(HWND page, SheetContext* c, WPARAM wParam, LPARAM lParam) {
  PrivateDevmode& p = c->record.priv;
  const WORD id = LOWORD(wParam), code = HIWORD(wParam);
  switch (id) {
    case IDC_PAGE_REFRESH:
      Refresh(page, c);
      return TRUE;
    case IDC_PAGE_VALIDATE:
      *reinterpret_cast<int*>(lParam) = kPageValid;
      return TRUE;
    case IDC_OPTIONS_RIBBON:
      if (code == CBN_SELCHANGE) RibbonChanged(page, c);
      return TRUE;
    case IDC_OPTIONS_COLOR_MATCHING:
      if (code != CBN_SELCHANGE) return TRUE;
      p.DEVICE_ColorMatch = ReadComboIndex(page, id);
      Refresh(page, c);
      return TRUE;
    case IDC_OPTIONS_RESIN_DITHER:
      // The dither is stored without a Refresh, since no enabled state depends on it.
      if (code == CBN_SELCHANGE) p.DEVICE_Dither = ReadComboIndex(page, id);
      return TRUE;
    case IDC_OPTIONS_AUTO_RIBBON:
      if (code == BN_CLICKED) AutoRibbonButton(page, c);
      return TRUE;
    case IDC_OPTIONS_FILM:
      // This model has no film list: the selection read is none, stored as 0.
      if (code == CBN_SELCHANGE) p.DEVICE_Film = 0;
      return TRUE;
  }
  // The remaining ids are checkboxes, so only clicks are handled.
  if (code != BN_CLICKED) return FALSE;
  // Read after the click, so `on` is the box's new state.
  const bool on = Checked(page, id);
  switch (id) {
    case IDC_OPTIONS_BOTH_SIDES:
      BothSides(page, c);
      break;
    case IDC_OPTIONS_SPLIT:
      Split(page, c);
      break;
    case IDC_OPTIONS_BACK_ONLY:
      if (on) {
        // Back-only printing forces one side and clears the options that need two; turning it off
        // leaves the duplex setting as it is.
        c->record.dm.dmDuplex = DMDUP_SIMPLEX;
        Set(p, DEVICE_SplitRibbon, false);
        Set(p, DEVICE_BackOnFront, false);
      }
      Set(p, DEVICE_BacksideOnly, on);
      break;
    case IDC_OPTIONS_ROTATE_FRONT:
      // The rotations return without a Refresh, since Refresh reads neither flag.
      Set(p, DEVICE_RotateFront, on);
      return TRUE;
    case IDC_OPTIONS_ROTATE_BACK:
      Set(p, DEVICE_RotateBack, on);
      return TRUE;
    case IDC_OPTIONS_DISABLE_PRINTING:
      if (on) {
        // Disabling printing forces one side and clears split; enabling it again restores neither.
        c->record.dm.dmDuplex = DMDUP_SIMPLEX;
        Set(p, DEVICE_SplitRibbon, false);
      }
      Set(p, DEVICE_DisablePrint, on);
      break;
    case IDC_OPTIONS_BACK_ON_FRONT:
      Set(p, DEVICE_BackOnFront, on);
      break;
    default:
      return FALSE;
  }
  // Refresh afterwards so enables, checks and the overlay flags follow the change.
  Refresh(page, c);
  return TRUE;
}

INT_PTR Message(HWND page, SheetContext* c, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_INITDIALOG:
      InitPage(page, c);
      return TRUE;
    case WM_DRAWITEM:
      // The owner-drawn ribbon list's items are drawn by DrawRibbonItem, whose result is the
      // answer.
      return DrawRibbonItem(reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
    case WM_COMMAND:
      return Command(page, c, wParam, lParam);
  }
  return FALSE;
}

}  // namespace

INT_PTR CALLBACK DeviceOptionsPageProc(HWND page, UINT msg, WPARAM wParam, LPARAM lParam) {
  // The owner-drawn ribbon list is measured before WM_INITDIALOG.
  if (msg == WM_MEASUREITEM) return MeasureRibbonItem(page, reinterpret_cast<MEASUREITEMSTRUCT*>(lParam));
  // Every other message, including WM_INITDIALOG, goes through the shared page frame to Message.
  return PageProcedure(kPage, Message, page, msg, wParam, lParam);
}

}  // namespace t65::ui
