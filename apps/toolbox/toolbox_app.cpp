// T65Tbo, the toolbox: started for one printer and one maintenance function,
// it shows that function's dialog and ends.
#include "apps/common/localize.h"
#include "apps/common/printer_cmdline.h"
#include "apps/common/util_app.h"
#include "apps/toolbox/localization_rows.h"
#include "apps/toolbox/resource.h"
#include "apps/toolbox/toolbox.h"
#include "win/objbase.h"

namespace {

constexpr LPCWSTR kGuardKey = u"DIZ_URODUVU_Z__A93Z0OVO_8D23_4EV1_8E57_Z9U7R5AD7026__IDEVIVAD_";

// The statics are built in order on the first call, so `count` is filled before CLocalize is
// constructed with it.
CLocalize& Texts() {
  static size_t count = 0;
  static const LOCALIZE_ROW* rows = ToolboxLocalizationRows(&count);
  static CLocalize texts(rows, count);
  return texts;
}

}  // namespace

class CVltoTboApp : public CVltoUtilApp {
 public:
  BOOL InitInstance() override;
};

CVltoTboApp theApp;

BOOL CVltoTboApp::InitInstance() {
  CPrinterCmdLine commandLine;
  ParseCommandLine(commandLine);
  // Uppercasing makes two starts whose command lines differ only in letter case claim the same
  // single-instance key.
  CString key = CString(kGuardKey) + m_lpCmdLine;
  key.MakeUpper();

  CString model, maker;
  model.LoadString(IDS_TOOLBOX_MODEL);
  maker.LoadString(IDS_TOOLBOX_MAKER);
  CToolboxPrinter printer(commandLine.m_strPrinterName);
  LPCWSTR driver = printer.GetDriverName();
  // COM is released only when it was started, and S_FALSE also counts as started under SUCCEEDED.
  const bool com = SUCCEEDED(CoInitialize(nullptr));
  Texts().Initialize(model, driver ? driver : u"", maker);

  if (TakeSingleInstance(key)) RunToolboxFunction(commandLine.m_strFunction, printer, Texts());
  if (com) CoUninitialize();
  // FALSE ends the program here, with no message loop.
  return FALSE;
}
