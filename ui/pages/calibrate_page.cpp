// The Calibrate page: the vertical and horizontal image offsets, and the
// toolbox's calibration of the printer's sensors and settings.
#include <string>

#include "settings/fields.h"
#include "settings/schema.h"
#include "ui/core/companions.h"
#include "ui/core/localization.h"
#include "ui/pages/page_controls.h"
#include "ui/pages/page_picture.h"
#include "ui/pages/page_protocol.h"
#include "ui/pages/pages.h"
#include "ui/resources/ids.h"
#include "win/commctrl.h"

namespace t65::ui {

namespace {

// The page's dialog template id, also the key under which the page's preview buffer is stored in
// the sheet context by KeepPagePicture and read back by PagePicture.
constexpr int kPage = IDD_CALIBRATE;
// OffsetChanged reads at most this many characters plus a terminator; text that fills the whole
// buffer is treated as too long and never stored.
constexpr int kFieldChars = 260;

// Returns a reference into the record, so assigning through it changes the stored offset directly;
// any id other than the vertical field selects the horizontal offset.
LONG& OffsetOf(SheetContext* c, int field) {
  return field == IDC_CALIBRATE_VERTICAL ? c->record.priv.CALIBRATE_Vertical : c->record.priv.CALIBRATE_Horizontal;
}

// The schema's limits for the offset, looked up by name; the result of FindField is used without a
// null check, so both names must exist in the schema.
const settings::FieldSpec& OffsetField(int field) {
  return *settings::FindField(field == IDC_CALIBRATE_VERTICAL ? "CALIBRATE.Vertical" : "CALIBRATE.Horizontal");
}

// Writes the stored offset as signed text, so a stored -12 reads "-12" rather than a large
// unsigned number.
void ShowStored(HWND page, SheetContext* c, int field) {
  SetDlgItemInt(page, field, static_cast<UINT>(OffsetOf(c, field)), TRUE);
}

void InitPage(HWND page, SheetContext* c) {
  LocalizeDialog(page, kPage);
  const settings::FieldSpec &vertical = OffsetField(IDC_CALIBRATE_VERTICAL),
                            &horizontal = OffsetField(IDC_CALIBRATE_HORIZONTAL);
  struct {
    int spin, field;
    LONG first, last;
  } const spinners[] = {
      {IDC_CALIBRATE_VERTICAL_SPIN, IDC_CALIBRATE_VERTICAL, vertical.lo, vertical.hi},
      // The horizontal spinner runs backwards: its right arrow, towards the
      // "-H" label, decreases.
      {IDC_CALIBRATE_HORIZONTAL_SPIN, IDC_CALIBRATE_HORIZONTAL, horizontal.hi, horizontal.lo},
  };
  for (const auto& s : spinners) {
    HWND spin = GetDlgItem(page, s.spin);
    // UDM_SETRANGE32 takes the low end in wParam and the high end in lParam, so the horizontal
    // spinner gets its limits swapped; with limits -50..50 its right arrow steps from 0 to -1.
    SendMessageW(spin, UDM_SETRANGE32, static_cast<WPARAM>(s.first), s.last);
    SendMessageW(spin, UDM_SETBUDDY, reinterpret_cast<WPARAM>(GetDlgItem(page, s.field)), 0);
    // The position comes from the record so the arrows step from the stored offset rather than
    // from zero.
    SendMessageW(spin, UDM_SETPOS32, 0, OffsetOf(c, s.field));
    ShowStored(page, c, s.field);
  }
  // The buffer lives in the sheet context until WM_DESTROY stores null under the same key.
  KeepPagePicture(c, kPage, CreatePreviewBuffer(page, IDC_CALIBRATE_PICTURE));
}

// The card in the orientation it is printed, over the whole picture; grey
// parts of the picture let the page show through.
void DrawCard(SheetContext* c) {
  PreviewBuffer* picture = PagePicture(c, kPage);
  // No buffer before WM_INITDIALOG or after WM_DESTROY, so nothing is drawn then.
  if (!picture) return;
  // Orientation and the front rotation pick one of four pictures; landscape with rotation on gives
  // IDS_CARD_LANDSCAPE_ROTATED_PICTURE, with IDB_CARD_LANDSCAPE_ROTATED as fallback.
  const bool rotated = settings::Get(c->record.priv, settings::DEVICE_RotateFront);
  int name = 0, fallback = 0;
  if (c->record.dm.dmOrientation == DMORIENT_PORTRAIT) {
    name = rotated ? IDS_CARD_PORTRAIT_ROTATED_PICTURE : IDS_CARD_PORTRAIT_PICTURE;
    fallback = rotated ? IDB_CARD_PORTRAIT_ROTATED : IDB_CARD_PORTRAIT;
  } else {
    name = rotated ? IDS_CARD_LANDSCAPE_ROTATED_PICTURE : IDS_CARD_LANDSCAPE_PICTURE;
    fallback = rotated ? IDB_CARD_LANDSCAPE_ROTATED : IDB_CARD_LANDSCAPE;
  }
  RECT all = picture->client;
  // The background is filled first so the old card is cleared even when no picture loads.
  FillRect(picture->dc, &all, picture->brush);
  HBITMAP card = LoadPicture(MAKEINTRESOURCEW(name), fallback);
  if (!card) return;
  BITMAP size{};
  GetObjectW(card, sizeof size, &size);
  // The whole bitmap is stretched over the whole picture; pixels of grey 128,128,128 are left out.
  StretchTransparent(picture, card, RGB(128, 128, 128), all.left, all.top, all.right - all.left, all.bottom - all.top,
                     0, 0, size.bmWidth, size.bmHeight);
  DeleteObject(card);
  // WM_PAINT then shows the buffer through PaintPagePicture; FALSE skips erasing the background.
  InvalidateRect(picture->page, nullptr, FALSE);
}

// Typed text is stored once it is a whole number within the limits; other
// text gives way to the stored number, except while a number is begun.
void OffsetChanged(HWND page, SheetContext* c, int field) {
  WCHAR text[kFieldChars + 1] = {};
  UINT length = GetDlgItemTextW(page, field, text, kFieldChars + 1);
  const std::u16string typed(text, length);
  // An empty field or a lone minus sign is a number being begun: the text stays and the record
  // keeps its value.
  if (typed.empty() || typed == u"-") return;
  LONG value = 0;
  // "12" within the limits is stored; "12a", an out-of-range value or overlong text falls through
  // and the field is rewritten with the stored offset.
  if (typed.size() < kFieldChars && ParseWholeField(text, 5, 0, &value) && OffsetField(field).Accepts(value)) {
    OffsetOf(c, field) = value;
    return;
  }
  ShowStored(page, c, field);
}

// The warning before the printer's settings: its texts; its buttons end it.
INT_PTR CALLBACK CalibrateSettingsDialogProc(HWND dialog, UINT msg, WPARAM, LPARAM) {
  // Only WM_INITDIALOG is handled; returning TRUE there lets the system give the default control
  // focus.
  if (msg != WM_INITDIALOG) return FALSE;
  LocalizeDialog(dialog, IDD_CALIBRATE_SETTINGS);
  return TRUE;
}

// The toolbox's settings editor, once the user has read the warning.
void CalibrateSettings(HWND page, SheetContext* c) {
  // Cancel, or any result other than IDOK, returns before the toolbox is started.
  if (RunSubDialog(page, c, IDD_CALIBRATE_SETTINGS, CalibrateSettingsDialogProc) != IDOK) return;
  std::u16string printer;
  if (SheetPrinterName(c, &printer)) LaunchToolbox(page, printer.c_str(), kToolboxCalibrateSettings);
}

BOOL Command(HWND page, SheetContext* c, WPARAM wParam, LPARAM lParam) {
  const int id = LOWORD(wParam), code = HIWORD(wParam);
  switch (id) {
    case IDC_PAGE_REFRESH:
      // Redrawing through the page's own command shows the orientation and rotation currently in
      // the record.
      SendMessageW(page, WM_COMMAND, IDC_CALIBRATE_DRAW_CARD, 0);
      ApplyReadOnlyRule(page, c);
      return TRUE;
    case IDC_PAGE_VALIDATE:
      *reinterpret_cast<int*>(lParam) = kPageValid;
      return TRUE;
    case IDC_CALIBRATE_DRAW_CARD:
      DrawCard(c);
      return TRUE;
    case IDC_CALIBRATE_VERTICAL:
    case IDC_CALIBRATE_HORIZONTAL:
      if (code == EN_CHANGE) OffsetChanged(page, c, id);
      // On losing focus, a half-typed "-" or an empty field is replaced by the stored offset.
      if (code == EN_KILLFOCUS) ShowStored(page, c, id);
      return TRUE;
    case IDC_CALIBRATE_SENSORS:
      if (code == BN_CLICKED) {
        std::u16string printer;
        if (SheetPrinterName(c, &printer)) LaunchToolbox(page, printer.c_str(), kToolboxCalibrateSensors);
      }
      return TRUE;
    case IDC_CALIBRATE_SETTINGS:
      if (code == BN_CLICKED) CalibrateSettings(page, c);
      return TRUE;
  }
  return FALSE;
}

INT_PTR Message(HWND page, SheetContext* c, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_INITDIALOG:
      InitPage(page, c);
      return TRUE;
    case WM_PAINT:
      PaintPagePicture(page, c, kPage);
      return TRUE;
    case WM_DESTROY:
      KeepPagePicture(c, kPage, nullptr);
      // FALSE lets default processing continue after the buffer is released.
      return FALSE;
    case WM_NOTIFY: {
      auto* hdr = reinterpret_cast<const NMHDR*>(lParam);
      // Only UDN_DELTAPOS is examined; SpinnerGuard is told whether it came from one of the two
      // offset spinners.
      if (hdr->code == UDN_DELTAPOS)
        return SpinnerGuard(page,
                            hdr->idFrom == IDC_CALIBRATE_VERTICAL_SPIN || hdr->idFrom == IDC_CALIBRATE_HORIZONTAL_SPIN);
      return FALSE;
    }
    case WM_COMMAND:
      return Command(page, c, wParam, lParam);
  }
  return FALSE;
}

}  // namespace

INT_PTR CALLBACK CalibratePageProc(HWND page, UINT msg, WPARAM wParam, LPARAM lParam) {
  // PageProcedure gets this page's template id and routes the page's messages to Message.
  return PageProcedure(kPage, Message, page, msg, wParam, lParam);
}

}  // namespace t65::ui
