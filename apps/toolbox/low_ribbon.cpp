// The low-ribbon notice and its E-Order button.
#include "apps/toolbox/low_ribbon.h"

#include <cstdlib>
#include <cstring>

#include "apps/common/util_app.h"
#include "apps/toolbox/resource.h"
#include "win/kernel.h"
#include "win/registry.h"
#include "win/shellapi.h"

namespace {

constexpr LPCWSTR kLowRibbon = u"LowRibbon";
constexpr LPCWSTR kPrintSecurityKey = u"SOFTWARE\\Velto Electronics, Inc\\Print Security";
// This is the size of the registry buffer in bytes; the array gets one extra WCHAR so a terminator
// always fits.
constexpr DWORD kAddressBytes = 520;

int ProgramNumber(UINT id) {
  CString text;
  // A missing or non-numeric string gives 0.
  return text.LoadString(id) ? _wtoi(text) : 0;
}

bool StartsWithIgnoringCase(std::u16string_view text, std::u16string_view start) {
  if (text.size() < start.size()) return false;
  for (size_t i = 0; i < start.size(); ++i) {
    char16_t c = text[i];
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
    if (c != start[i]) return false;
  }
  return true;
}

// The supplies programme: "OemSupplies" of the printer's security text is 1.
bool InSuppliesProgramme(CToolboxPrinter& printer) {
  std::optional<std::string> enrolled =
      PrinterTextItem(printer.QueryPrinterText(u"SecurityInfo", FALSE, TRUE), "OemSupplies");
  // The order button appears only for an OemSupplies value of 1; a missing item or an unreadable
  // security text hides it.
  return enrolled && std::atoi(enrolled->c_str()) == 1;
}

std::optional<std::u16string> RegistryAddress() {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kPrintSecurityKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return std::nullopt;
  WCHAR address[kAddressBytes / sizeof(WCHAR) + 1] = {};
  DWORD type = 0, size = kAddressBytes;
  LONG read = RegQueryValueExW(key, u"EorderURL", nullptr, &type, reinterpret_cast<LPBYTE>(address), &size);
  RegCloseKey(key);
  // Only REG_SZ and REG_EXPAND_SZ values are accepted.
  if (read != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ)) return std::nullopt;
  // The string is terminated at the byte count that was read, because registry strings need not
  // end in a null; the extra array element keeps this index in range even at the full 520 bytes.
  address[size / sizeof(WCHAR)] = u'\0';
  return std::u16string(address);
}

}  // namespace

std::optional<std::string> PrinterTextItem(LPCSTR text, const char* key) {
  if (!text) return std::nullopt;
  // The key is matched as a substring anywhere in the text, and the first occurrence wins. For
  // "A=1;PercentRemaining=40;", the result is "40".
  const char* found = std::strstr(text, key);
  const char* equals = found ? std::strchr(found + std::strlen(key), '=') : nullptr;
  const char* end = equals ? std::strchr(equals + 1, ';') : nullptr;
  if (!end) return std::nullopt;
  return std::string(equals + 1, end);
}

bool LowRibbonNoticeDue(int percent, int shown, int level, int step) {
  // A percentage equal to the one noticed last never shows the notice again.
  if (percent == shown) return false;
  // With level 20 and step 5, notices come at 20, 15, 10, 5 and 0. A step of 0 or less gives a
  // notice at the level only.
  return percent == level || (percent < level && step > 0 && percent % step == 0);
}

std::optional<std::u16string> EOrderAddress(std::u16string_view address, std::string_view partNumber) {
  size_t host = 0;
  if (StartsWithIgnoringCase(address, u"http://"))
    host = 7;
  else if (StartsWithIgnoringCase(address, u"https://"))
    host = 8;
  // An address without an http or https scheme, an address that is only the scheme, and an empty
  // part number all yield none.
  if (host == 0 || address.size() == host || partNumber.empty()) return std::nullopt;
  // A space, a control character or DEL anywhere in the address rejects it.
  for (char16_t c : address)
    if (c <= u' ' || c == 0x7F) return std::nullopt;
  static const char kHex[] = "0123456789ABCDEF";
  std::u16string out(address);
  // Each byte outside the unreserved set becomes %XX in upper-case hex, so "AB 12/3" is appended
  // as "AB%2012%2F3".
  for (unsigned char c : partNumber) {
    const bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                            c == '.' || c == '_' || c == '~';
    if (unreserved) {
      out += static_cast<char16_t>(c);
    } else {
      out += u'%';
      out += static_cast<char16_t>(kHex[c >> 4]);
      out += static_cast<char16_t>(kHex[c & 0x0F]);
    }
  }
  return out;
}

INT_PTR RunLowRibbon(CToolboxPrinter& printer, CLocalize& texts) {
  std::optional<std::string> percent =
      PrinterTextItem(printer.QueryPrinterText(u"RibbonInfo", FALSE, FALSE), "PercentRemaining");
  if (!percent) return 0;
  // atoi gives 0 for a value that is not a number, and it is then treated as 0 percent.
  const int remaining = std::atoi(percent->c_str());
  if (!LowRibbonNoticeDue(remaining, printer.GetProfileInt(kLowRibbon, 0), ProgramNumber(IDS_RIBBON_WARNING_LEVEL),
                          ProgramNumber(IDS_RIBBON_WARNING_STEP)))
    return 0;
  // The percentage is stored before the dialog opens, so the same value does not bring the notice
  // back.
  printer.WriteProfileInt(kLowRibbon, remaining);
  CLowRibbonDlg notice(printer, texts);
  return notice.DoModal();
}

BEGIN_MESSAGE_MAP(CLowRibbonDlg, CDialog)
ON_BN_CLICKED(IDC_EORDER, OnEOrder)
END_MESSAGE_MAP()

CLowRibbonDlg::CLowRibbonDlg(CToolboxPrinter& printer, CLocalize& texts, CWnd* parent)
    : CDialog(IDD_LOW_RIBBON, parent), m_printer(printer), m_texts(texts) {}

BOOL CLowRibbonDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  m_texts.LocalizeDialog(m_hWnd, IDD_LOW_RIBBON);
  CString title;
  title.Format(m_texts.GetText(IDS_LOW_RIBBON_TITLE), m_printer.Name());
  SetWindowText(title);
  const bool eOrder = InSuppliesProgramme(m_printer);
  // The E-Order button and the order hint both follow the supplies programme, so the hint always
  // matches whether the button is shown.
  GetDlgItem(IDC_EORDER)->ShowWindow(eOrder ? SW_SHOW : SW_HIDE);
  SetDlgItemText(IDC_ORDER_HINT, m_texts.GetText(eOrder ? IDS_ORDER_HINT_EORDER : IDS_ORDER_HINT));
  BringToForeground(m_hWnd);
  return TRUE;
}

void CLowRibbonDlg::OnEOrder() {
  // The order page opens only when the registry address and the ribbon's part number are both
  // found and EOrderAddress accepts them.
  std::optional<std::u16string> address = RegistryAddress();
  std::optional<std::string> part =
      PrinterTextItem(m_printer.QueryPrinterText(u"RibbonInfo", FALSE, FALSE), "OEMPartNumber");
  if (!address || !part) return;
  if (std::optional<std::u16string> page = EOrderAddress(*address, *part))
    ShellExecuteW(m_hWnd, nullptr, page->c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}
