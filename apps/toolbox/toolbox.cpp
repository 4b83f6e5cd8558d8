// The toolbox's table of functions and what follows a dialog that could not
// reach its printer.
#include "apps/toolbox/toolbox.h"

#include "apps/toolbox/cleaning.h"
#include "apps/toolbox/error_dialog.h"
#include "apps/toolbox/low_ribbon.h"
#include "apps/toolbox/resource.h"
#include "apps/toolbox/sensors.h"
#include "apps/toolbox/settings_editor.h"

namespace {

// The function's result is DoModal's, so the read-error message appears only when the settings
// dialog itself ends with kPrinterUnreachable.
INT_PTR EditSettings(CToolboxPrinter& printer, CLocalize& texts) {
  CSettingsEditorDlg dlg(&printer, texts);
  return dlg.DoModal();
}

struct ToolboxFunction {
  LPCWSTR name;
  INT_PTR (*run)(CToolboxPrinter& printer, CLocalize& texts);
  // The message after a result of kPrinterUnreachable.
  UINT unreachableMessage;
};

// Searched in order with a case-insensitive match, so the first entry with the name wins; only the
// settings editor has its own unreachable message.
constexpr ToolboxFunction kFunctions[] = {
    {u"CalibrateSettings", EditSettings, IDS_SETTINGS_READ_ERROR},
    {u"CalibrateSensors", RunCalibrateSensors, IDS_COMMUNICATION_ERROR},
    {u"Clean", RunCleaning, IDS_COMMUNICATION_ERROR},
    {u"CleanPrompt", RunCleanPrompt, IDS_COMMUNICATION_ERROR},
    {u"LowRibbon", RunLowRibbon, IDS_COMMUNICATION_ERROR},
};

}  // namespace

bool RunToolboxFunction(LPCWSTR function, CToolboxPrinter& printer, CLocalize& texts) {
  for (const ToolboxFunction& f : kFunctions) {
    if (lstrcmpiW(function, f.name) != 0) continue;
    // Any other result, cancel included, shows nothing, and a known function reports true whatever
    // its dialog returned.
    if (f.run(printer, texts) == kPrinterUnreachable) {
      CToolboxErrorDlg error(texts, f.unreachableMessage);
      error.DoModal();
    }
    return true;
  }
  return false;
}
