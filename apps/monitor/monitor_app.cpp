// T65Mon, the status monitor: started for one printer when a job starts, it
// follows this machine's jobs there and shows the printer's errors until
// its jobs have left the queue.
#include "apps/common/localize.h"
#include "apps/common/printer_cmdline.h"
#include "apps/common/util_app.h"
#include "apps/monitor/localization_rows.h"
#include "apps/monitor/monitor_dialog.h"
#include "win/objbase.h"

namespace {

constexpr LPCWSTR kGuardKey = u"AFX_VLTOMON_H__AFC8D59F_1945_4FF9_9AE1_C5DB91D8D7FF__INCLUDED_";
constexpr DWORD kPollMilliseconds = 2000;

CLocalize& Texts() {
  static size_t count = 0;
  static const LOCALIZE_ROW* rows = MonitorLocalizationRows(&count);
  static CLocalize texts(rows, count);
  return texts;
}

}  // namespace

class CVltoMonApp : public CVltoUtilApp {
 public:
  BOOL InitInstance() override;
};

CVltoMonApp theApp;

BOOL CVltoMonApp::InitInstance() {
  CPrinterCmdLine commandLine;
  ParseCommandLine(commandLine);
  CString model, maker;
  model.LoadString(IDS_COMPANION_MODEL);
  maker.LoadString(IDS_COMPANION_MAKER);

  CPrinter printer(commandLine.m_strPrinterName);
  LPCWSTR driver = printer.GetDriverName();
  const bool com = SUCCEEDED(CoInitialize(nullptr));
  Texts().Initialize(model, driver ? driver : u"", maker);

  CString key = CString(kGuardKey) + commandLine.m_strPrinterName;
  key.MakeUpper();
  if (TakeSingleInstance(key)) {
    // Polled without a message loop: the dialog runs its own while it shows.
    CPrinter watched(commandLine.m_strPrinterName);
    CVltoMonDlg monitor(&watched, Texts());
    while (monitor.PollOnce()) Sleep(kPollMilliseconds);
  }
  if (com) CoUninitialize();
  return FALSE;
}
