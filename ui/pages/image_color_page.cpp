// The Image Color page: nine sliders for the colour adjustments and the panel
// heats, each row enabled by the panels the ribbon and the sides print, and
// levels that stand at the ribbon default shown resolved.
#include <algorithm>

#include "settings/fields.h"
#include "settings/panels.h"
#include "settings/schema.h"
#include "ui/core/localization.h"
#include "ui/pages/page_protocol.h"
#include "ui/pages/pages.h"
#include "ui/resources/ids.h"
#include "win/commctrl.h"

namespace t65::ui {

namespace {

using namespace t65::settings;

constexpr int kPage = IDD_IMAGE_COLOR;

// The field a row edits; the resin rows edit the element of the ribbon's
// heat class.
enum class Level { Contrast, Gamma, Yellow, Magenta, Cyan, Intensity, ResinFront, ResinBack, Overlay };

// One row of the page: the level it edits and its three controls (caption, trackbar, numeric
// readout), which Refresh enables and disables together.
struct Row {
  Level level;
  int label, slider, value;
};
// Refresh walks these rows in this order, and RowOfSlider looks a trackbar up here by its control
// id.
constexpr Row kRows[] = {
    {Level::Contrast, IDC_COLOR_CONTRAST_LABEL, IDC_COLOR_CONTRAST, IDC_COLOR_CONTRAST_VALUE},
    {Level::Gamma, IDC_COLOR_GAMMA_LABEL, IDC_COLOR_GAMMA, IDC_COLOR_GAMMA_VALUE},
    {Level::Yellow, IDC_COLOR_YELLOW_LABEL, IDC_COLOR_YELLOW, IDC_COLOR_YELLOW_VALUE},
    {Level::Magenta, IDC_COLOR_MAGENTA_LABEL, IDC_COLOR_MAGENTA, IDC_COLOR_MAGENTA_VALUE},
    {Level::Cyan, IDC_COLOR_CYAN_LABEL, IDC_COLOR_CYAN, IDC_COLOR_CYAN_VALUE},
    {Level::Intensity, IDC_COLOR_INTENSITY_LABEL, IDC_COLOR_INTENSITY, IDC_COLOR_INTENSITY_VALUE},
    {Level::ResinFront, IDC_COLOR_RESIN_FRONT_LABEL, IDC_COLOR_RESIN_FRONT, IDC_COLOR_RESIN_FRONT_VALUE},
    {Level::ResinBack, IDC_COLOR_RESIN_BACK_LABEL, IDC_COLOR_RESIN_BACK, IDC_COLOR_RESIN_BACK_VALUE},
    {Level::Overlay, IDC_COLOR_OVERLAY_LABEL, IDC_COLOR_OVERLAY, IDC_COLOR_OVERLAY_VALUE},
};

// Maps a trackbar's control id to its row by linear search; any other id gives nullptr, and Slid
// then ignores the scroll message.
const Row* RowOfSlider(int id) {
  for (const Row& row : kRows)
    if (row.slider == id) return &row;
  return nullptr;
}

// The value a row shows: the stored level, or the ribbon default it stands for.
LONG Shown(const PrivateDevmode& p, Level level) {
  switch (level) {
    case Level::Contrast:
      return ResolvedContrast(p);
    case Level::Gamma:
      return ResolvedGamma(p);
    case Level::Yellow:
      return ResolvedYellowBalance(p);
    case Level::Magenta:
      return ResolvedMagentaBalance(p);
    case Level::Cyan:
      return ResolvedCyanBalance(p);
    case Level::Intensity:
      // A stored kRibbonDefault is shown as 0, the centre of the slider, because this level has no
      // ribbon value to resolve to.
      return p.IMAGE_IntensityYMC == kRibbonDefault ? 0 : p.IMAGE_IntensityYMC;
    case Level::ResinFront:
    case Level::ResinBack: {
      LONG heat = CurrentKPanelHeat(p, level == Level::ResinFront ? kSideFront : kSideBack);
      auto heatClass = HeatClass(p.DEVICE_Ribbon);
      // The ribbon-default marker resolves to the heat class's default resin heat; when the ribbon
      // has no heat class, the stored value is shown unchanged.
      return heat == kRibbonDefault && heatClass ? DefaultResinHeat(*heatClass) : heat;
    }
    case Level::Overlay:
      return p.IMAGE_OverlayHeat == kRibbonDefault ? 0 : p.IMAGE_OverlayHeat;
  }
  // Reached only for a Level value outside the enumerators.
  return 0;
}

void Store(PrivateDevmode& p, Level level, LONG position) {
  // The four heat levels are clamped to -99..99 before the narrowing cast; the five colour levels
  // are cast as read. Any stored value replaces a kRibbonDefault marker, so once moved, a row no
  // longer follows the ribbon.
  const auto heat = static_cast<SHORT>(std::clamp<LONG>(position, -99, 99));
  switch (level) {
    case Level::Contrast:
      p.IMAGE_Contrast = static_cast<SHORT>(position);
      break;
    case Level::Gamma:
      p.IMAGE_Gamma = static_cast<SHORT>(position);
      break;
    case Level::Yellow:
      p.IMAGE_YellowBalance = static_cast<SHORT>(position);
      break;
    case Level::Magenta:
      p.IMAGE_MagentaBalance = static_cast<SHORT>(position);
      break;
    case Level::Cyan:
      p.IMAGE_CyanBalance = static_cast<SHORT>(position);
      break;
    case Level::Intensity:
      p.IMAGE_IntensityYMC = heat;
      break;
    case Level::ResinFront:
      SetCurrentKPanelHeat(p, kSideFront, heat);
      break;
    case Level::ResinBack:
      SetCurrentKPanelHeat(p, kSideBack, heat);
      break;
    case Level::Overlay:
      p.IMAGE_OverlayHeat = heat;
      break;
  }
}

// The minimum is set without a redraw and the maximum with one, so the trackbar repaints once.
void SetRange(HWND page, int slider, int lo, int hi) {
  HWND h = GetDlgItem(page, slider);
  SendMessageW(h, TBM_SETRANGEMIN, FALSE, lo);
  SendMessageW(h, TBM_SETRANGEMAX, TRUE, hi);
}

void InitPage(HWND page) {
  LocalizeDialog(page, kPage);
  for (const Row& row : kRows) {
    HWND h = GetDlgItem(page, row.slider);
    // Every row first gets -50..50; the resin rows are widened to -99..99 after the loop, and the
    // overlay row is set to -50..50 again.
    SetRange(page, row.slider, -50, 50);
    SendMessageW(h, TBM_SETLINESIZE, 0, 1);
    SendMessageW(h, TBM_SETPAGESIZE, 0, 5);
    // A tick every 10 positions: on -50..50 that gives 11 ticks, at -50, -40, ..., 50.
    SendMessageW(h, TBM_SETTICFREQ, 10, 0);
  }
  SetRange(page, IDC_COLOR_RESIN_FRONT, -99, 99);
  SetRange(page, IDC_COLOR_RESIN_BACK, -99, 99);
  SetRange(page, IDC_COLOR_OVERLAY, -50, 50);
}

void Refresh(HWND page, SheetContext* c) {
  const DEVMODEW& dm = c->record.dm;
  const PrivateDevmode& p = c->record.priv;
  const auto heatClass = HeatClass(p.DEVICE_Ribbon);
  const bool dye = PanelCount(dm, p, kKindDye, kSideBoth, 0) >= 1;
  // Resin rows need a resin panel and a ribbon heat class no higher than 5; a ribbon with no heat
  // class disables them.
  const bool resin = PanelCount(dm, p, kKindResin, kSideBoth, 0) >= 1 && heatClass && *heatClass <= 5;
  // Contrast, gamma and the three balances need a colour side and DEVICE_ColorMatch equal to 1.
  const bool colourAdjust = ColourSide(dm, p, kSideBoth) && p.DEVICE_ColorMatch == 1;
  const bool overlay = PanelCount(dm, p, kKindOverlay, kSideBoth, 0) >= 1;
  const bool backOnly = Get(p, DEVICE_BacksideOnly);
  const bool twoSided = dm.dmDuplex != DMDUP_SIMPLEX;
  for (const Row& row : kRows) {
    bool on = colourAdjust;
    if (row.level == Level::Intensity) on = dye;
    if (row.level == Level::ResinFront) on = resin && !backOnly;
    // The back resin row is on for duplex or back-only printing, and the front row is off for
    // back-only printing, so a back-only simplex job shows only the back row.
    if (row.level == Level::ResinBack) on = resin && (twoSided || backOnly);
    if (row.level == Level::Overlay) on = overlay;
    for (int id : {row.label, row.slider, row.value}) EnableWindow(GetDlgItem(page, id), on);
    const LONG shown = Shown(p, row.level);
    SendDlgItemMessageW(page, row.slider, TBM_SETPOS, TRUE, shown);
    // Passing TRUE as the signed flag makes a level such as -20 read "-20"; the UINT cast is only
    // the type the API takes.
    SetDlgItemInt(page, row.value, static_cast<UINT>(shown), TRUE);
  }
  // Applied after the rows are enabled, so the read-only rule has the last word over each control.
  ApplyReadOnlyRule(page, c);
}

void Slid(HWND page, SheetContext* c, HWND slider, int code) {
  if (code > TB_BOTTOM) return;  // TB_ENDTRACK and beyond
  const Row* row = RowOfSlider(GetDlgCtrlID(slider));
  if (!row) return;
  Store(c->record.priv, row->level, static_cast<LONG>(SendMessageW(slider, TBM_GETPOS, 0, 0)));
  // Line steps, page steps and a thumb release (codes up to TB_THUMBPOSITION) also redraw the page
  // from the record; a TB_THUMBTRACK drag only stores the level.
  if (code <= TB_THUMBPOSITION) Refresh(page, c);
}

// Levels back to the ribbon's defaults; the resin heats of the ribbon's own
// heat class only.
void Defaults(HWND page, SheetContext* c) {
  PrivateDevmode& p = c->record.priv;
  // Intensity and overlay are reset to 0 rather than to the marker, which Shown displays as 0 in
  // either case. The colour levels get the marker so they follow the ribbon, and without a heat
  // class the resin heats are left as they were.
  p.IMAGE_IntensityYMC = 0;
  p.IMAGE_Contrast = p.IMAGE_Gamma = p.IMAGE_YellowBalance = p.IMAGE_MagentaBalance = p.IMAGE_CyanBalance =
      kRibbonDefault;
  if (auto heatClass = HeatClass(p.DEVICE_Ribbon)) {
    SetCurrentKPanelHeat(p, kSideFront, DefaultResinHeat(*heatClass));
    SetCurrentKPanelHeat(p, kSideBack, DefaultResinHeat(*heatClass));
  }
  p.IMAGE_OverlayHeat = 0;
  Refresh(page, c);
}

INT_PTR Message(HWND page, SheetContext* c, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_INITDIALOG:
      InitPage(page);
      return TRUE;
    case WM_HSCROLL:
      // For WM_HSCROLL from a trackbar, lParam is the trackbar's handle and LOWORD(wParam) is the
      // scroll code.
      Slid(page, c, reinterpret_cast<HWND>(lParam), LOWORD(wParam));
      return TRUE;
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDC_PAGE_REFRESH:
          Refresh(page, c);
          return TRUE;
        // The result goes through the int pointer carried in lParam; this page always reports
        // itself valid.
        case IDC_PAGE_VALIDATE:
          *reinterpret_cast<int*>(lParam) = kPageValid;
          return TRUE;
        case IDC_PAGE_DEFAULT:
          // Only a click resets the levels; other notifications from the button are absorbed.
          if (HIWORD(wParam) == BN_CLICKED) Defaults(page, c);
          return TRUE;
      }
      return FALSE;
  }
  return FALSE;
}

}  // namespace

// The slider positions are set only by Refresh, on IDC_PAGE_REFRESH; WM_INITDIALOG sets only
// ranges and steps.
INT_PTR CALLBACK ImageColorPageProc(HWND page, UINT msg, WPARAM wParam, LPARAM lParam) {
  return PageProcedure(kPage, Message, page, msg, wParam, lParam);
}

}  // namespace t65::ui
