// A program on the framework, started by the tests:
//   -p<printer> [-f<function>] [-s]   shows the cleaning dialog; OK keeps the
//                                     entries in the profile section of the printer
//   -p<printer> -w<count> -k<prefix>  writes count entries <prefix><i>=<i>
//   -p<printer> -e                    keeps its command line and arguments
// The exit code is the dialog's result, or 0.
#include <cstdio>

#include "cleaning_dialog.h"
#include "t65/platform.h"

namespace {

class CTestCmdLine : public CCommandLineInfo {
 public:
  void ParseParam(const WCHAR* param, BOOL bFlag, BOOL bLast) override {
    m_args += CString(bFlag ? u"/" : u"") + param + (bLast ? u"" : u"|");
    if (bFlag) {
      m_mode = param[0];
      m_silent |= param[0] == u's';
      if (m_mode == u'e') m_echo = TRUE;
      if (!param[1]) return;
      ++param;  // the value may follow the flag at once
    }
    switch (m_mode) {
      case u'p':
        m_strPrinterName = param;
        break;
      case u'f':
        m_function = param;
        break;
      case u'w':
        m_count = _wtoi(param);
        break;
      case u'k':
        m_prefix = param;
        break;
    }
  }
  WCHAR m_mode = 0;
  BOOL m_silent = FALSE, m_echo = FALSE;
  int m_count = 0;
  CString m_function, m_prefix, m_args;
};

class CTestApp : public CWinApp {
 public:
  BOOL InitInstance() override {
    CTestCmdLine cmd;
    ParseCommandLine(cmd);
    const CString& printer = cmd.m_strPrinterName;
    if (cmd.m_echo) {
      WriteProfileStringW(u"Echo", u"CommandLine", GetCommandLineW());
      WriteProfileStringW(u"Echo", u"Arguments", cmd.m_args);
      WriteProfileStringW(u"Echo", u"Printer", printer);
      return FALSE;
    }
    if (cmd.m_count > 0) {
      for (int i = 0; i < cmd.m_count; ++i) {
        CString key;
        key.Format(u"%s%d", cmd.m_prefix.GetString(), i);
        WriteProfileIntW(printer, key, i);
      }
      return FALSE;
    }
    test::CCleaningDlg dlg(printer);
    m_nExitCode = static_cast<int>(dlg.DoModal());
    if (m_nExitCode == IDOK) {
      WriteProfileStringW(printer, u"Name", dlg.m_name);
      WriteProfileStringW(printer, u"Mode", dlg.m_mode);
      WriteProfileIntW(printer, u"Clicks", GetProfileIntW(printer, u"Clicks", 0) + dlg.m_clicks);
      WriteProfileIntW(printer, u"Remind", dlg.m_remind);
      WriteProfileStringW(printer, u"Function", cmd.m_function);
    }
    return FALSE;
  }
};

CTestApp theApp;

}  // namespace
