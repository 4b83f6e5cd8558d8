// DevQueryPrintEx: whether a job's settings record can be printed.
#include <algorithm>
#include <cstring>
#include <memory>

#include "settings/settings.h"
#include "ui/core/exports.h"
#include "ui/resources/ids.h"
#include "win/kernel.h"

namespace {

// Characters of the reason text loaded from the module; longer texts are cut.
constexpr int kReasonChars = 128;

// Copies as much of the reason as fits, terminated, and sets cchNeeded to its full length plus one
// even without a buffer: a 40-character reason with cchErrorStr 16 copies 15 characters and asks
// for 41.
BOOL Refuse(PDEVQUERYPRINT_INFO info, UINT reason) {
  WCHAR text[kReasonChars] = {};
  int n = LoadStringW(t65::ui::UiModule(), reason, text, kReasonChars);
  if (n < 0) n = 0;
  if (info->pszErrorStr && info->cchErrorStr) {
    DWORD copied = std::min<DWORD>(static_cast<DWORD>(n), info->cchErrorStr - 1);
    std::memcpy(info->pszErrorStr, text, copied * sizeof(WCHAR));
    info->pszErrorStr[copied] = 0;
  }
  info->cchNeeded = static_cast<DWORD>(n) + 1;
  return FALSE;
}

struct LocalDeleter {
  void operator()(void* p) const { LocalFree(p); }
};

}  // namespace

BOOL WINAPI DevQueryPrintEx(PDEVQUERYPRINT_INFO pDQPInfo) {
  using namespace t65::settings;
  try {
    if (!pDQPInfo) return FALSE;
    if (pDQPInfo->Level == 0) return Refuse(pDQPInfo, IDS_DQP_BAD_STRUCTURE);
    // A job without a settings record is printable.
    if (!pDQPInfo->pDevMode) return TRUE;
    std::unique_ptr<DEVMODEW, LocalDeleter> record(static_cast<DEVMODEW*>(LocalAlloc(LPTR, kRecordSize)));
    if (!record) return Refuse(pDQPInfo, IDS_DQP_NO_MEMORY);
    // The record is printable only when the printer's defaults can be built and the job's record
    // merges into them.
    if (!BuildDefaultRecord(pDQPInfo->hPrinter, nullptr, record.get()) ||
        !MergeRecord(pDQPInfo->hPrinter, record.get(), pDQPInfo->pDevMode))
      return Refuse(pDQPInfo, IDS_DQP_BAD_DEVMODE);
    return TRUE;
  } catch (...) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return FALSE;
  }
}
