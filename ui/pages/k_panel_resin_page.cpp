// The K Panel Resin page: where black is printed with the resin panel (full
// card, inside or outside areas drawn on the card) and whether YMC is printed
// under it, per side.
#include "settings/fields.h"
#include "settings/panels.h"
#include "ui/core/localization.h"
#include "ui/pages/area_page.h"
#include "ui/pages/page_protocol.h"
#include "ui/pages/pages.h"
#include "ui/resources/ids.h"

namespace t65::ui {

namespace {

using namespace t65::settings;

constexpr int kPage = IDD_K_PANEL_RESIN;
// SideBit moves a front bit up by this much: a front bit 0x1, for example, would become 0x8 for
// the back.
constexpr int kBackShift = 3;  // the back's bits lie three above the front's
// Parallel to kModeBits: the check box at an index edits the mode bit at the same index.
constexpr int kModeBoxes[] = {IDC_KPANEL_FULL_CARD, IDC_KPANEL_DEFINED, IDC_KPANEL_UNDEFINED};
constexpr DWORD kModeBits[] = {kKPanelFullCard, kKPanelDefinedAreas, kKPanelUndefinedAreas};

DWORD SideBit(DWORD frontBit, bool back) { return back ? frontBit << kBackShift : frontBit; }
bool Has(const PrivateDevmode& p, DWORD frontBit, bool back) {
  return (p.DEVICE_JobFlags & SideBit(frontBit, back)) != 0;
}
// The flag behind the K-only / YMC-under-K radios: set means K only, clear means YMC is printed
// under K.
FlagBits KOnly(bool back) { return back ? KPANEL_Back_UnderColor : KPANEL_Front_UnderColor; }

AreaRect* Areas(PrivateDevmode& p, bool back) { return back ? p.KPANEL_Back_Areas : p.KPANEL_Front_Areas; }

// Read straight from the flags, so all three modes can be off at once, for example after the last
// area is deleted.
AreaModes Modes(const PrivateDevmode& p, bool back) {
  return AreaModes{Has(p, kKPanelFullCard, back), Has(p, kKPanelDefinedAreas, back),
                   Has(p, kKPanelUndefinedAreas, back)};
}

// Clears both area modes of the side and keeps Full Card, then resynchronises the mode boxes and
// the K-only radios with direct WM_COMMAND messages.
void LastAreaDeleted(HWND page, SheetContext* c, bool back) {
  c->record.priv.DEVICE_JobFlags &= ~SideBit(kKPanelDefinedAreas | kKPanelUndefinedAreas, back);
  SendMessageW(page, WM_COMMAND, IDC_KPANEL_SHOW_MODES, 0);
  SendMessageW(page, WM_COMMAND, IDC_KPANEL_SHOW_K_ONLY, 0);
}

// The page's description for the shared area-page code, holding the page id, the Areas and Modes
// accessors and the last-area handler.
constexpr AreaPage kKind{kPage, Areas, Modes, true, LastAreaDeleted, true};

void Refresh(HWND page, SheetContext* c, LPARAM cause) {
  const DEVMODEW& dm = c->record.dm;
  const PrivateDevmode& p = c->record.priv;
  // Enabling every child first undoes an earlier whole-page disable, for example when the ribbon
  // has changed since the last refresh.
  EnableChildren(page, true);
  ShowSideRadios(page, c);
  for (int command : {IDC_AREA_CAPTION, IDC_AREA_UNITS, IDC_KPANEL_SHOW_MODES, IDC_KPANEL_SHOW_K_ONLY})
    SendCommand(page, command);
  // The refresh cause in lParam is passed on to the area packing.
  SendCommand(page, IDC_AREA_PACK, cause);
  SendCommand(page, IDC_AREA_FIELDS, 0);
  SendCommand(page, IDC_AREA_PREVIEW);
  // Usable only with a full-colour ribbon that has a K panel.
  const bool fourPanels =
      PanelCount(dm, p, kKindPrint, kSideFront, 0) >= 4 || PanelCount(dm, p, kKindPrint, kSideBack, 0) >= 4;
  const bool resinOrDye =
      PanelCount(dm, p, kKindResin, kSideBoth, 0) > 0 || PanelCount(dm, p, kKindDye, kSideBoth, 0) > 0;
  // Runs after the shared commands have set each control, so with no side of four print panels, or
  // with neither a resin nor a dye panel, the whole page ends up disabled.
  if (!fourPanels || !resinOrDye) EnableChildren(page, false);
  ApplyReadOnlyRule(page, c);
}

// IDC_AREA_WIDTH to IDC_AREA_DELETE is walked as a numeric range, which needs the area control ids
// to be consecutive.
void EnableControls(HWND page, const SheetContext* c) {
  const PrivateDevmode& p = c->record.priv;
  const bool back = BackShown(page);
  const bool areas = Has(p, kKPanelDefinedAreas, back) || Has(p, kKPanelUndefinedAreas, back);
  for (int id = IDC_AREA_WIDTH; id <= IDC_AREA_DELETE; ++id) EnableWindow(GetDlgItem(page, id), areas);
  const bool any = areas || Has(p, kKPanelFullCard, back);
  // The K-only radios need at least one mode on the side shown, and are off for the back of a
  // split ribbon.
  const bool radios = any && !(back && Get(p, DEVICE_SplitRibbon));
  EnableWindow(GetDlgItem(page, IDC_KPANEL_K_ONLY), radios);
  EnableWindow(GetDlgItem(page, IDC_KPANEL_YMC_UNDER_K), radios);
}

// Checking a box clears all three mode bits of the side before setting its own, so the boxes act
// like radios: checking Full Card while Defined is set leaves only Full Card. Unchecking clears
// just that bit and can leave no mode at all.
void ModeClicked(HWND page, SheetContext* c, int box) {
  const bool back = BackShown(page);
  DWORD& flags = c->record.priv.DEVICE_JobFlags;
  for (size_t i = 0; i < std::size(kModeBoxes); ++i) {
    if (kModeBoxes[i] != box) continue;
    if (IsDlgButtonChecked(page, box) == BST_CHECKED)
      flags = (flags & ~SideBit(kKPanelFullCard | kKPanelDefinedAreas | kKPanelUndefinedAreas, back)) |
              SideBit(kModeBits[i], back);
    else
      flags &= ~SideBit(kModeBits[i], back);
  }
  // Re-reads the boxes from the flags, which unchecks the box that was cleared, then updates the
  // K-only radios and the preview.
  SendCommand(page, IDC_KPANEL_SHOW_MODES);
  SendCommand(page, IDC_KPANEL_SHOW_K_ONLY);
  SendCommand(page, IDC_AREA_PREVIEW);
}

BOOL Command(HWND page, SheetContext* c, WPARAM wParam, LPARAM lParam) {
  PrivateDevmode& p = c->record.priv;
  const int id = LOWORD(wParam);
  switch (id) {
    case IDC_PAGE_REFRESH:
      Refresh(page, c, lParam);
      return TRUE;
    case IDC_PAGE_VALIDATE:
      *reinterpret_cast<int*>(lParam) = kPageValid;
      return TRUE;
    case IDC_AREA_ENABLE:
      EnableControls(page, c);
      return TRUE;
    case IDC_KPANEL_SHOW_MODES:
      for (size_t i = 0; i < std::size(kModeBoxes); ++i)
        CheckDlgButton(page, kModeBoxes[i], Has(p, kModeBits[i], BackShown(page)) ? BST_CHECKED : BST_UNCHECKED);
      SendCommand(page, IDC_AREA_ENABLE);
      return TRUE;
    case IDC_KPANEL_SHOW_K_ONLY:
      // CheckRadioButton takes an id range, so IDC_KPANEL_K_ONLY to IDC_KPANEL_YMC_UNDER_K must be
      // consecutive.
      CheckRadioButton(page, IDC_KPANEL_K_ONLY, IDC_KPANEL_YMC_UNDER_K,
                       Get(p, KOnly(BackShown(page))) ? IDC_KPANEL_K_ONLY : IDC_KPANEL_YMC_UNDER_K);
      return TRUE;
    case IDC_KPANEL_FULL_CARD:
    case IDC_KPANEL_DEFINED:
    case IDC_KPANEL_UNDEFINED:
      if (HIWORD(wParam) == BN_CLICKED) ModeClicked(page, c, id);
      return TRUE;
    case IDC_KPANEL_K_ONLY:
    case IDC_KPANEL_YMC_UNDER_K:
      // Each side keeps its own flag, chosen by the side radio currently shown.
      if (HIWORD(wParam) == BN_CLICKED) Set(p, KOnly(BackShown(page)), id == IDC_KPANEL_K_ONLY);
      return TRUE;
  }
  // Area editing, the side radios and the other shared commands go to the area-page handler; it
  // gives FALSE for what it does not handle.
  return AreaPageCommand(kKind, page, c, wParam, lParam) ? TRUE : FALSE;
}

INT_PTR Message(HWND page, SheetContext* c, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_INITDIALOG:
      LocalizeDialog(page, kPage);
      InitAreaPage(kKind, page, c);
      return TRUE;
    case WM_COMMAND:
      return Command(page, c, wParam, lParam);
  }
  return FALSE;
}

}  // namespace

INT_PTR CALLBACK KPanelResinPageProc(HWND page, UINT msg, WPARAM wParam, LPARAM lParam) {
  return AreaPageProcedure(kKind, Message, page, msg, wParam, lParam);
}

}  // namespace t65::ui
