// The Lamination page: the lamination types set from the laminates the
// printer reports. No sheet of this model shows it; the SDK runs it hidden.
#include "settings/schema.h"
#include "ui/core/localization.h"
#include "ui/core/supplies.h"
#include "ui/pages/page_protocol.h"
#include "ui/pages/supply_selection.h"
#include "ui/resources/ids.h"

namespace t65::ui {

namespace {

constexpr int kPage = IDD_LAMINATION;

INT_PTR Message(HWND page, SheetContext* c, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_INITDIALOG:
      LocalizeDialog(page, kPage);
      return TRUE;
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDC_PAGE_REFRESH:
          ApplyReadOnlyRule(page, c);
          return TRUE;
        case IDC_PAGE_VALIDATE:
          *reinterpret_cast<int*>(lParam) = kPageValid;
          return TRUE;
      }
      return FALSE;
  }
  return FALSE;
}

}  // namespace

int AutoSelectLaminate(HWND, SheetContext* c, int laminator, int mode) {
  if (laminator != 0 && laminator != 1) return 0;
  std::u16string printer;
  if (!SheetPrinterName(c, &printer)) return 0;
  LONG type = 0;
  int read = ReadInstalledSupply(printer.c_str(), laminator ? kSupplyLaminator1 : kSupplyLaminator0, mode, &type);
  if (read < 0) return read;
  // The internal codes (negative) are no type a record may hold.
  const char* field = laminator ? "LAMINATION.Type2" : "LAMINATION.Type";
  if (!t65::settings::FindField(field)->Accepts(type)) return -2;
  LONG& stored = laminator ? c->record.priv.LAMINATION_Type2 : c->record.priv.LAMINATION_Type;
  if (stored == type) return 1;
  stored = type;
  return 2;
}

INT_PTR CALLBACK LaminationPageProc(HWND page, UINT msg, WPARAM wParam, LPARAM lParam) {
  return PageProcedure(kPage, Message, page, msg, wParam, lParam);
}

}  // namespace t65::ui
