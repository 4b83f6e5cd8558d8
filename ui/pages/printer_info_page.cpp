// The Printer Info page: what the printer reports about its ribbon (kind,
// reorder number, what is left) and itself (card count, serial number,
// firmware), asked again each time the page comes to the front.
#include <string>

#include "settings/fields.h"
#include "ui/core/exports.h"
#include "ui/core/localization.h"
#include "ui/core/supplies.h"
#include "ui/pages/page_picture.h"
#include "ui/pages/page_protocol.h"
#include "ui/pages/pages.h"
#include "ui/pages/template_layout.h"
#include "ui/resources/ids.h"
#include "win/commctrl.h"
#include "win/kernel.h"

namespace t65::ui {

namespace {

constexpr int kPage = IDD_PRINTER_INFO;
constexpr int kTextChars = 256;
constexpr DWORD kValueBytes = 255;       // printer-data texts read for the page
constexpr DWORD kSupplyTextBytes = 512;  // supply texts

void Enable(HWND page, int id, bool on) { EnableWindow(GetDlgItem(page, id), on); }

// ---- Lines filled from localized formats ------------------------------------

// A format's first "%s" replaced by `value` ("%%" stands for '%'); other
// conversions are shown as written, since the formats come from outside.
template <typename Char>
std::basic_string<Char> Fill(const std::basic_string<Char>& format, const std::basic_string<Char>& value) {
  std::basic_string<Char> out;
  bool filled = false;
  for (size_t i = 0; i < format.size(); ++i) {
    if (format[i] == Char('%') && i + 1 < format.size()) {
      if (format[i + 1] == Char('%')) {
        out += Char('%');
        ++i;
        continue;
      }
      if (format[i + 1] == Char('s') && !filled) {
        out += value;
        filled = true;
        ++i;
        continue;
      }
    }
    out += format[i];
  }
  return out;
}

std::u16string UiText(int number) {
  WCHAR text[kTextChars];
  int n = LoadUiText(UiModule(), 0, number, text, kTextChars);
  return std::u16string(text, static_cast<size_t>(n > 0 ? n : 0));
}

std::string Ansi(const std::u16string& text) {
  char out[kTextChars * 2] = {};
  WideCharToMultiByte(CP_ACP, 0, text.c_str(), -1, out, sizeof out, nullptr, nullptr);
  return out;
}

// ---- Supplies -----------------------------------------------------------------

// The ribbon's index in the ribbon list, from the code the printer reports;
// -1 when the text has no type or the code none. Internal ribbons are
// negative.
LONG RibbonIndex(LPCSTR supplyText) {
  LONG code = 0;
  if (!SupplyField(kFieldType, supplyText, &code, nullptr)) return -1;
  return settings::RibbonFromPrinterCode(static_cast<int>(code)).value_or(-1);
}

// The picture of the ribbon's kind: none for the black-and-overlay ribbon,
// the unknown ribbon for internal codes and codes of no list item.
int RibbonPicture(LONG index) {
  if (index == 0 || index == 1) return IDB_RIBBON_YMCKO;
  if (index >= 2 && index <= 7) return IDB_RIBBON_RESIN;
  if (index == 8) return 0;
  return IDB_RIBBON_UNKNOWN;
}

// The picture at its own size, the control made to fit it; without a
// picture the one shown before stays.
void ShowRibbonPicture(HWND page, SheetContext* c, LONG index) {
  const int id = RibbonPicture(index);
  HBITMAP bitmap =
      id ? static_cast<HBITMAP>(LoadImageW(UiModule(), MAKEINTRESOURCEW(id), IMAGE_BITMAP, 0, 0, 0)) : nullptr;
  if (!bitmap) return;
  BITMAP size{};
  GetObjectW(bitmap, sizeof size, &size);
  HWND control = GetDlgItem(page, IDC_INFO_PICTURE);
  RECT r;
  GetWindowRect(control, &r);
  POINT corner{r.left, r.top};
  ScreenToClient(page, &corner);
  MoveWindow(control, corner.x, corner.y, size.bmWidth, size.bmHeight, TRUE);
  if (PreviewBuffer* picture = CreatePreviewBuffer(page, IDC_INFO_PICTURE)) {
    StretchTransparent(picture, bitmap, RGB(128, 128, 128), 0, 0, size.bmWidth, size.bmHeight, 0, 0, size.bmWidth,
                       size.bmHeight);
    KeepPagePicture(c, kPage, picture);
  }
  DeleteObject(bitmap);
}

void ShowRibbon(HWND page, SheetContext* c, LPCSTR text) {
  HWND gauge = GetDlgItem(page, IDC_INFO_GAUGE);
  SendMessageW(gauge, PBM_SETRANGE32, 0, 100);
  SendMessageW(gauge, PBM_SETPOS, 0, 0);
  LONG percent = 0;
  const bool left = SupplyField(kFieldPercentRemaining, text, &percent, nullptr) && percent > 0;
  if (left) SendMessageW(gauge, PBM_SETPOS, static_cast<WPARAM>(percent), 0);
  EnableWindow(gauge, left);

  const LONG index = RibbonIndex(text);
  const bool known = index != -1 && index != -10;
  const std::u16string type =
      Fill(UiText(IDS_RIBBON_TYPE_LINE), UiText(known ? IDS_RIBBON_FIRST + index : IDS_UNKNOWN));
  SetDlgItemTextW(page, IDC_INFO_TYPE, type.c_str());
  Enable(page, IDC_INFO_TYPE, known);

  // The reorder line is narrow text.
  LONG number = 0;
  CHAR reorder[kSupplyValueChars] = {};
  const bool reorderKnown = SupplyField(kFieldOemPartNumber, text, &number, reorder) && number > 0;
  const std::string line = Fill(Ansi(UiText(IDS_REORDER_LINE)), reorderKnown ? std::string(reorder) : "Unknown");
  SetDlgItemTextA(page, IDC_INFO_REORDER, line.c_str());
  Enable(page, IDC_INFO_REORDER, reorderKnown);

  ShowRibbonPicture(page, c, index);
}

BOOL CALLBACK DisableChild(HWND child, LPARAM) {
  EnableWindow(child, FALSE);
  return TRUE;
}

// Asks the printer for its ribbon (and film, when one is chosen); says once
// when nothing could be read.
void ShowSupplies(HWND page, SheetContext* c) {
  std::u16string printer;
  if (!SheetPrinterName(c, &printer)) {
    WCHAR text[512];
    LoadUiText(UiModule(), 0, IDS_RIBBON_UNAVAILABLE, text, 512);
    MessageBoxW(page, text, nullptr, MB_OK | MB_ICONINFORMATION);
    return;
  }
  CHAR text[kSupplyTextBytes] = {};
  int read = ReadRibbonInfo(printer.c_str(), text, sizeof text, kSupplyFresh);
  if (read == -1) {
    EnumChildWindows(page, DisableChild, 0);
    return;
  }
  ShowRibbon(page, c, read > 0 ? text : "");
  if (c->record.priv.DEVICE_Film != 0) {
    CHAR film[kSupplyTextBytes] = {};
    read = ReadFilmInfo(printer.c_str(), film, sizeof film, kSupplyFresh);
    if (read == -1) {
      EnumChildWindows(page, DisableChild, 0);
      return;
    }
  }
  if (read == 0) PageMessage(page, c, IDS_RIBBON_UNAVAILABLE, MB_OK | MB_ICONINFORMATION);
}

// ---- Printer values -------------------------------------------------------------

// A value asked of the printer now: the spooler keeps what the printer
// answered, so the kept value goes first when the user may administer the
// printer; otherwise the kept value is read.
bool ReadValue(const std::u16string& printer, LPCWSTR name, std::string* value) {
  CHAR text[kValueBytes + 1] = {};
  int read = ReadSupplyInfo(printer.c_str(), name, text, sizeof text, kSupplyFresh);
  if (read == -1) read = ReadSupplyInfo(printer.c_str(), name, text, sizeof text, 0);
  if (read <= 0) return false;
  *value = text;
  return true;
}

void ShowPrinterValues(HWND page, SheetContext* c) {
  std::u16string printer;
  SheetPrinterName(c, &printer);
  std::string value;
  const bool serial = ReadValue(printer, u"SerialNumber", &value);
  SetDlgItemTextA(page, IDC_INFO_SERIAL, serial ? value.c_str() : "Unknown");
  Enable(page, IDC_INFO_SERIAL_LABEL, serial);
  Enable(page, IDC_INFO_SERIAL, serial);

  const bool count = ReadValue(printer, u"CardCount", &value);
  SetDlgItemTextA(page, IDC_INFO_CARD_COUNT, count ? value.c_str() : "");
  Enable(page, IDC_INFO_CARD_COUNT_LABEL, count);
  Enable(page, IDC_INFO_CARD_COUNT, count);

  // "...Firmware=<version>,..." : the text after the word and its separator.
  bool version = ReadValue(printer, u"VersionInfo", &value);
  std::string firmware = version ? "" : "Unknown";
  size_t at = version ? value.find("Firmware") : std::string::npos;
  if (at != std::string::npos && at + 9 <= value.size()) {
    firmware = value.substr(at + 9);
    firmware = firmware.substr(0, firmware.find_first_of(",;"));
  } else {
    version = false;
  }
  SetDlgItemTextA(page, IDC_INFO_VERSION, firmware.c_str());
  Enable(page, IDC_INFO_VERSION_LABEL, version);
  Enable(page, IDC_INFO_VERSION, version);
}

void Refresh(HWND page, SheetContext* c) {
  RestoreTemplateLayout(page, kPage);
  ShowSupplies(page, c);
  ShowPrinterValues(page, c);
  ApplyReadOnlyRule(page, c);
}

INT_PTR Message(HWND page, SheetContext* c, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_INITDIALOG:
      LocalizeDialog(page, kPage);
      return TRUE;
    case WM_PAINT:
      PaintPagePicture(page, c, kPage);
      return TRUE;
    case WM_DESTROY:
      KeepPagePicture(c, kPage, nullptr);
      return FALSE;
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDC_PAGE_REFRESH:
          Refresh(page, c);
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

INT_PTR CALLBACK PrinterInfoPageProc(HWND page, UINT msg, WPARAM wParam, LPARAM lParam) {
  return PageProcedure(kPage, Message, page, msg, wParam, lParam);
}

}  // namespace t65::ui
