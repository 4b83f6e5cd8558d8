// The low-ribbon check at the start of every job and its notice, with the
// on-line order for printers in the supplies programme.
#pragma once
#include <optional>
#include <string>

#include "apps/common/localize.h"
#include "apps/toolbox/toolbox_printer.h"
#include "win/afxwin.h"

// The text after `key` and its '=' up to the next ';' of a printer text of
// key=value items; none without the key or the ';'.
std::optional<std::string> PrinterTextItem(LPCSTR text, const char* key);

// A notice is due at the warning level and at every step below it, once for
// each percentage (`shown` is the one noticed last).
bool LowRibbonNoticeDue(int percent, int shown, int level, int step);

// The order page: the address from the registry with the ribbon's reorder
// number added, percent-encoded so that the printer's text stays one part
// of the address; none unless the address is http:// or https://.
std::optional<std::u16string> EOrderAddress(std::u16string_view address, std::string_view partNumber);

class CLowRibbonDlg : public CDialog {
 public:
  CLowRibbonDlg(CToolboxPrinter& printer, CLocalize& texts, CWnd* parent = nullptr);

 protected:
  BOOL OnInitDialog() override;
  afx_msg void OnEOrder();

  CToolboxPrinter& m_printer;
  CLocalize& m_texts;

  DECLARE_MESSAGE_MAP()
};

// The notice, when one is due; IDOK when it was shown, 0 when not.
INT_PTR RunLowRibbon(CToolboxPrinter& printer, CLocalize& texts);
