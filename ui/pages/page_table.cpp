// The page table and the help topics of the pages and their dialogs.
#include "ui/pages/page_table.h"

#include "ui/core/sheet_context.h"
#include "ui/pages/pages.h"
#include "ui/resources/ids.h"

namespace t65::ui {

namespace {

constexpr DWORD kAllDocumentSheets = kDocumentSheet | kAdvancedSheet | kPageHasHelp;

// Pages whose procedure is null are left out of every sheet until they exist.
constexpr PageRow kPages[] = {
    {IDD_DEVICE_SETTINGS, DeviceSettingsPageProc, kDeviceSheet, 20},
    {IDD_CARD, CardPageProc, kDocumentSheet | kPageHasHelp, 30},
    {IDD_DEVICE_OPTIONS, DeviceOptionsPageProc, kAllDocumentSheets, 40},
    {IDD_IMAGE_COLOR, ImageColorPageProc, kAllDocumentSheets, 50},
    {IDD_CALIBRATE, CalibratePageProc, kAllDocumentSheets, 51},
    {IDD_MAGNETIC_ENCODING, MagneticPageProc, kAllDocumentSheets, 70},
    {IDD_LAMINATION, nullptr, 0, 80},
    {IDD_OVERLAY_PRINT_AREA, OverlayPageProc, kAllDocumentSheets, 110},
    {IDD_K_PANEL_RESIN, KPanelResinPageProc, kAllDocumentSheets, 100},
    {IDD_PRINTER_INFO, PrinterInfoPageProc, kAllDocumentSheets, 120},
    {IDD_DIAGNOSTICS, nullptr, 0, 0},
    {0, nullptr, 0, 0},
};
static_assert(std::size(kPages) == kMaxPages);

// Dialogs of the pages that have help but are no pages.
struct DialogHelp {
  int dialogTemplate;
  int helpMapId;
};
constexpr DialogHelp kDialogHelp[] = {{IDD_UV_PROTECTION, 90}};

}  // namespace

std::span<const PageRow> PageTable() { return kPages; }

int HelpMapId(int dialogTemplate) {
  for (const PageRow& row : kPages)
    if (row.dialogTemplate && row.dialogTemplate == dialogTemplate) return row.helpMapId;
  for (const DialogHelp& row : kDialogHelp)
    if (row.dialogTemplate == dialogTemplate) return row.helpMapId;
  return 0;
}

}  // namespace t65::ui
