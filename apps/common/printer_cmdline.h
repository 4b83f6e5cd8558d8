// The command line of the companion programs: -p printer name, -f function
// name, -s silent; a value may follow its flag directly or as the next
// parameter.
#pragma once
#include "win/afxwin.h"

class CPrinterCmdLine : public CCommandLineInfo {
 public:
  void ParseParam(const WCHAR* pszParam, BOOL bFlag, BOOL bLast) override;

  enum Mode { kPrinterName = 0, kFunctionName = 1 };
  int m_nMode = kPrinterName;
  DWORD m_bSilent = 0;
  CString m_strFunction;
};
