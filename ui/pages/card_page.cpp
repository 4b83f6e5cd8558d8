// The Card page: card size, units, orientation and copies, the printable
// size of the card, and the buttons that reach outside the driver.
#include <memory>

#include "settings/fields.h"
#include "settings/form_store.h"
#include "settings/schema.h"
#include "settings/settings.h"
#include "ui/core/companions.h"
#include "ui/core/localization.h"
#include "ui/pages/page_controls.h"
#include "ui/pages/page_protocol.h"
#include "ui/pages/raw_file.h"
#include "ui/pages/pages.h"
#include "ui/resources/ids.h"
#include "win/commctrl.h"
#include "win/kernel.h"

namespace t65::ui {

namespace {

using namespace t65::settings;

// The Card page's dialog template id, passed to localization and to PageProcedure.
constexpr int kPage = IDD_CARD;

// Lets unique_ptr free GetFormList's block with LocalFree on every return path.
struct LocalDeleter {
  void operator()(void* p) const { LocalFree(p); }
};

const FieldSpec& CopiesField() {
  // Looked up once, on the first call; FindField's result is dereferenced unchecked, so "dmCopies"
  // must be in the schema.
  static const FieldSpec& f = *FindField("dmCopies");
  return f;
}

// The printable width and length of the card size, from the driver's forms.
void ShowPrintableSize(HWND page, SheetContext* c) {
  // Zero width and length are shown when the form list cannot be read or CARD_Size is not below
  // the form count.
  LONG width = 0, length = 0;
  DWORD count = 0;
  std::unique_ptr<FORM_INFO_1W, LocalDeleter> forms(GetFormList(c->printer, FormList::Driver, &count));
  if (forms && c->record.priv.CARD_Size < count) {
    // CARD_Size indexes the driver's form list directly, so list order must match the size combo.
    const RECTL& area = forms.get()[c->record.priv.CARD_Size].ImageableArea;
    // ImageableArea is in thousandths of a millimetre; dividing by 100 gives tenths, so 85600
    // becomes 856 (85.6 mm), truncating any remainder.
    width = (area.right - area.left) / 100;
    length = (area.bottom - area.top) / 100;
  }
  bool millimetres = Get(c->record.priv, CARD_Units);
  SetDlgItemTextW(page, IDC_CARD_WIDTH, TenthsToText(width, millimetres).c_str());
  SetDlgItemTextW(page, IDC_CARD_LENGTH, TenthsToText(length, millimetres).c_str());
}

void InitPage(HWND page, SheetContext* c) {
  LocalizeDialog(page, kPage);
  const FieldSpec& size = *FindField("CARD.Size");
  // One combo item per index 0..hi, so an item's index is the stored CARD_Size.
  FillCombo(page, IDC_CARD_SIZE, IDS_CARD_SIZE_FIRST, IDS_CARD_SIZE_FIRST + size.hi);
  SelectStoredIndex(page, IDC_CARD_SIZE, static_cast<LONG>(c->record.priv.CARD_Size));
  HWND spin = GetDlgItem(page, IDC_CARD_COPIES_SPIN);
  SendMessageW(spin, UDM_SETRANGE32, CopiesField().lo, CopiesField().hi);
  SendMessageW(spin, UDM_SETBUDDY, reinterpret_cast<WPARAM>(GetDlgItem(page, IDC_CARD_COPIES)), 0);
  // The spinner is ranged and placed from dmCopies before the edit text is set.
  SendMessageW(spin, UDM_SETPOS32, 0, c->record.dm.dmCopies);
  CheckRadioButton(page, IDC_CARD_PORTRAIT, IDC_CARD_LANDSCAPE,
                   c->record.dm.dmOrientation == DMORIENT_PORTRAIT ? IDC_CARD_PORTRAIT : IDC_CARD_LANDSCAPE);
  SetDlgItemInt(page, IDC_CARD_COPIES, static_cast<UINT>(c->record.dm.dmCopies), TRUE);
}

void CardSizeChanged(HWND page, SheetContext* c) {
  DEVMODEW& dm = c->record.dm;
  // The combo index is stored, and the paper size is derived from it: index 2 gives dmPaperSize
  // 259.
  c->record.priv.CARD_Size = static_cast<DWORD>(ReadComboIndex(page, IDC_CARD_SIZE));
  dm.dmPaperSize = static_cast<SHORT>(257 + c->record.priv.CARD_Size);
  // Length, width and form name are dropped from dmFields so only the paper size decides the form
  // before ValidateForm checks it.
  dm.dmFields = (dm.dmFields & ~(DM_PAPERLENGTH | DM_PAPERWIDTH | DM_FORMNAME)) | DM_PAPERSIZE;
  ValidateForm(c->printer, &dm);
  // The printable size goes through the page's own command so it is computed the same way as on
  // refresh.
  SendMessageW(page, WM_COMMAND, IDC_CARD_PRINTABLE_SIZE, 0);
}

void CopiesChanged(HWND page, SheetContext* c) {
  BOOL ok = FALSE;
  // Signed read; `ok` is FALSE for text that is not a number.
  INT copies = static_cast<INT>(GetDlgItemInt(page, IDC_CARD_COPIES, &ok, TRUE));
  if (ok && CopiesField().Accepts(copies)) {
    c->record.dm.dmCopies = static_cast<SHORT>(copies);
    return;
  }
  // Rejected text leaves dmCopies unchanged and the spinner is put back to the stored count.
  SendDlgItemMessageW(page, IDC_CARD_COPIES_SPIN, UDM_SETPOS32, 0, c->record.dm.dmCopies);
}

// Diagnostics and Clean Printer start their programs for the printer, or say
// that the utility is unavailable.
void StartUtility(HWND page, SheetContext* c, int id) {
  std::u16string printer;
  // `started` only means the printer's name was found; the program may still fail to start.
  bool started = SheetPrinterName(c, &printer);
  // Diagnostics starts a configured program and Clean Printer starts the toolbox; either failure,
  // or a missing name, shows the unavailable message.
  if (id == IDC_CARD_DIAGNOSTICS) {
    if (!started || !LaunchConfiguredProgram(page, printer.c_str(), kDiagnosticExe))
      PageMessage(page, c, IDS_DIAGNOSTICS_UNAVAILABLE, MB_OK | MB_ICONINFORMATION);
  } else {
    if (!started || !LaunchToolbox(page, printer.c_str(), kToolboxClean))
      PageMessage(page, c, IDS_CLEANING_UNAVAILABLE, MB_OK | MB_ICONINFORMATION);
  }
}

// Test Print sends the test card of the installed ribbon's kind from the
// driver's directory, then lets the status monitor follow it.
void TestPrint(HWND page, SheetContext* c) {
  const LONG ribbon = c->record.priv.DEVICE_Ribbon;
  // Only ribbon indices 0 and 2 have a test card; any other ribbon gets a message and nothing is
  // sent.
  if (ribbon != 0 && ribbon != 2) {
    PageMessage(page, c, IDS_TEST_PRINT_RIBBON, MB_OK | MB_ICONINFORMATION);
    return;
  }
  // The file is named by a string resource: ribbon 0 sends the YMCKO card, ribbon 2 the YMCKOK
  // card.
  SendFileRaw(c->printer, MAKEINTRESOURCEW(ribbon == 0 ? IDS_TEST_PRINT_YMCKO : IDS_TEST_PRINT_YMCKOK), page, TRUE);
  std::u16string printer;
  // The status monitor starts only when the printer's name is known; the file has already been
  // sent either way.
  if (SheetPrinterName(c, &printer)) LaunchStatusMonitor(page, printer.c_str());
}

BOOL Command(HWND page, SheetContext* c, WPARAM wParam, LPARAM lParam) {
  switch (LOWORD(wParam)) {
    case IDC_PAGE_REFRESH:
      // Refresh rebuilds the units radios and the printable size from the record.
      SendMessageW(page, WM_COMMAND, IDC_CARD_UNITS, 0);
      SendMessageW(page, WM_COMMAND, IDC_CARD_PRINTABLE_SIZE, 0);
      ApplyReadOnlyRule(page, c);
      return TRUE;
    case IDC_PAGE_VALIDATE:
      *reinterpret_cast<int*>(lParam) = kPageValid;
      return TRUE;
    case IDC_CARD_UNITS:
      CheckRadioButton(page, IDC_CARD_INCHES, IDC_CARD_MILLIMETRES,
                       Get(c->record.priv, CARD_Units) ? IDC_CARD_MILLIMETRES : IDC_CARD_INCHES);
      return TRUE;
    case IDC_CARD_PRINTABLE_SIZE:
      ShowPrintableSize(page, c);
      return TRUE;
    case IDC_CARD_SIZE:
      if (HIWORD(wParam) == CBN_SELCHANGE) CardSizeChanged(page, c);
      return TRUE;
    case IDC_CARD_INCHES:
    case IDC_CARD_MILLIMETRES:
      // Notifications other than a click are left unhandled.
      if (HIWORD(wParam) != BN_CLICKED) return FALSE;
      // The units are stored, then the printable size is rewritten in them.
      Set(c->record.priv, CARD_Units, LOWORD(wParam) == IDC_CARD_MILLIMETRES);
      SendMessageW(page, WM_COMMAND, IDC_CARD_PRINTABLE_SIZE, 0);
      return TRUE;
    case IDC_CARD_PORTRAIT:
    case IDC_CARD_LANDSCAPE:
      if (HIWORD(wParam) != BN_CLICKED) return FALSE;
      // Orientation is stored at once; the Calibrate card picture reads it on its next refresh.
      c->record.dm.dmOrientation = LOWORD(wParam) == IDC_CARD_PORTRAIT ? DMORIENT_PORTRAIT : DMORIENT_LANDSCAPE;
      return TRUE;
    case IDC_CARD_COPIES:
      // Each edit stores a valid count immediately; CopiesChanged handles invalid text.
      if (HIWORD(wParam) == EN_CHANGE) CopiesChanged(page, c);
      return TRUE;
    case IDC_CARD_DIAGNOSTICS:
    case IDC_CARD_CLEAN:
      if (HIWORD(wParam) == BN_CLICKED) StartUtility(page, c, LOWORD(wParam));
      return TRUE;
    case IDC_CARD_TEST_PRINT:
      if (HIWORD(wParam) == BN_CLICKED) TestPrint(page, c);
      return TRUE;
    case IDC_CARD_ABOUT:
      ShowAboutDialog(page, c);
      return TRUE;
  }
  return FALSE;
}

INT_PTR Message(HWND page, SheetContext* c, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_INITDIALOG:
      InitPage(page, c);
      return TRUE;
    case WM_NOTIFY: {
      auto* hdr = reinterpret_cast<const NMHDR*>(lParam);
      if (hdr->code == UDN_DELTAPOS) return SpinnerGuard(page, hdr->idFrom == IDC_CARD_COPIES_SPIN);
      return FALSE;
    }
    case WM_COMMAND:
      return Command(page, c, wParam, lParam);
  }
  return FALSE;
}

}  // namespace

INT_PTR CALLBACK CardPageProc(HWND page, UINT msg, WPARAM wParam, LPARAM lParam) {
  // PageProcedure gets the Card template id and routes messages to Message.
  return PageProcedure(kPage, Message, page, msg, wParam, lParam);
}

}  // namespace t65::ui
