// Parsing the companion programs' command line.
#include "apps/common/printer_cmdline.h"

// A plain parameter is stored as the function or the printer name, depending on the last mode
// flag. In a flag, only the first letter counts, and any rest is parsed as a value, so "-pLaser"
// names printer "Laser". An unknown flag letter is ignored together with its rest.
void CPrinterCmdLine::ParseParam(const WCHAR* pszParam, BOOL bFlag, BOOL bLast) {
  if (!pszParam) return;
  if (!bFlag) {
    (m_nMode == kFunctionName ? m_strFunction : m_strPrinterName) = pszParam;
    return;
  }
  switch (*pszParam) {
    case u'p':
      m_nMode = kPrinterName;
      break;
    case u'f':
      m_nMode = kFunctionName;
      break;
    case u's':
      m_bSilent = 1;
      break;
    default:
      return;
  }
  if (pszParam[1]) ParseParam(pszParam + 1, FALSE, bLast);
}
