// DrvDocumentEvent: at the start of every job on a printer that talks back,
// the status monitor and the toolbox's cleaning and ribbon notices start.
#include "ui/core/companions.h"
#include "ui/core/exports.h"
#include "ui/core/localization.h"
#include "ui/core/printer_info.h"
#include "ui/resources/ids.h"
#include "win/kernel.h"
#include "win/winspool.h"

namespace {

constexpr int kTextChars = 64;

void StartCompanions(HANDLE hPrinter) {
  std::u16string name;
  DWORD attributes = 0;
  bool read = t65::ui::ReadPrinterNameAndAttributes(hPrinter, &name, &attributes);
  if (read && !(attributes & PRINTER_ATTRIBUTE_ENABLE_BIDI)) return;
  WCHAR model[kTextChars], maker[kTextChars];
  const bool scope = !name.empty() && LoadStringW(t65::ui::UiModule(), IDS_MODEL, model, kTextChars) > 0 &&
                     LoadStringW(t65::ui::UiModule(), IDS_MAKER, maker, kTextChars) > 0;
  if (scope) t65::ui::BeginLocalization(model, name.c_str(), maker);
  // Launch failures are not the job's concern.
  t65::ui::LaunchStatusMonitor(nullptr, name.c_str());
  t65::ui::LaunchToolbox(nullptr, name.c_str(), t65::ui::kToolboxCleanPrompt);
  t65::ui::LaunchToolbox(nullptr, name.c_str(), t65::ui::kToolboxLowRibbon);
  if (scope) t65::ui::EndLocalization();
}

}  // namespace

INT WINAPI DrvDocumentEvent(HANDLE hPrinter, HDC, int iEsc, ULONG, PVOID, ULONG, PVOID) {
  try {
    if (iEsc >= DOCUMENTEVENT_CREATEDCPRE && iEsc <= DOCUMENTEVENT_ENDDOCPOST) return DOCUMENTEVENT_SUCCESS;
    if (iEsc != DOCUMENTEVENT_STARTDOCPOST) return DOCUMENTEVENT_UNSUPPORTED;
    StartCompanions(hPrinter);
    return DOCUMENTEVENT_SUCCESS;
  } catch (...) {
    return DOCUMENTEVENT_SUCCESS;
  }
}
