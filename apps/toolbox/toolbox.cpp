// The toolbox's table of functions and what follows a dialog that could not
// reach its printer.
#include "apps/toolbox/toolbox.h"

#include "apps/toolbox/error_dialog.h"
#include "apps/toolbox/resource.h"
#include "apps/toolbox/settings_editor.h"

namespace {

INT_PTR EditSettings(CPrinter& printer, CLocalize& texts) {
  CSettingsEditorDlg dlg(&printer, texts);
  return dlg.DoModal();
}

// Filled in with the dialogs of the cleaning, the calibration and the
// low-ribbon notice.
INT_PTR NotYetBuilt(CPrinter&, CLocalize&) { return IDOK; }

struct ToolboxFunction {
  LPCWSTR name;
  INT_PTR (*run)(CPrinter& printer, CLocalize& texts);
  // The message after a result of kPrinterUnreachable.
  UINT unreachableMessage;
};

constexpr ToolboxFunction kFunctions[] = {
    {u"CalibrateSettings", EditSettings, IDS_SETTINGS_READ_ERROR},
    {u"CalibrateSensors", NotYetBuilt, IDS_COMMUNICATION_ERROR},
    {u"Clean", NotYetBuilt, IDS_COMMUNICATION_ERROR},
    {u"CleanPrompt", NotYetBuilt, IDS_COMMUNICATION_ERROR},
    {u"LowRibbon", NotYetBuilt, IDS_COMMUNICATION_ERROR},
};

}  // namespace

bool RunToolboxFunction(LPCWSTR function, CPrinter& printer, CLocalize& texts) {
  for (const ToolboxFunction& f : kFunctions) {
    if (lstrcmpiW(function, f.name) != 0) continue;
    if (f.run(printer, texts) == kPrinterUnreachable) {
      CToolboxErrorDlg error(texts, f.unreachableMessage);
      error.DoModal();
    }
    return true;
  }
  return false;
}
