// DrvDeviceCapabilities: every answer is computed against a record built for
// the query, so the forms reported are those form validation accepts.
#include <cstring>
#include <memory>

#include "settings/form_store.h"
#include "settings/settings.h"
#include "ui/core/exports.h"
#include "win/kernel.h"
#include "win/winspool.h"

namespace {

using namespace t65::settings;

// String resource holding the name of the single bin that DC_BINNAMES reports.
constexpr int kBinNameId = 1200;
constexpr int kBinNameChars = 24;
constexpr int kPaperNameChars = 64;
// Bin and paper numbers from 256 up are driver-defined; a driver paper number is 257 plus the
// form's index in the driver list.
constexpr WORD kFirstBin = 256;
constexpr WORD kFirstDriverPaper = 257;

struct LocalDeleter {
  void operator()(void* p) const { LocalFree(p); }
};

// Calls `each(form, index)` for every driver form that its own name selects;
// answers how many there are, or -1 when the driver list cannot be read.
template <class Each>
LONG ForEachDriverForm(HANDLE hPrinter, Each each) {
  DWORD count = 0;
  // The list is released with LocalFree when the function returns.
  std::unique_ptr<FORM_INFO_1W, LocalDeleter> forms(GetFormList(hPrinter, FormList::Driver, &count));
  if (!forms) return -1;
  LONG n = 0;
  for (DWORD i = 0; i < count; ++i) {
    // each gets i, the index in the full driver list, and n, the slot among the reported forms.
    // Forms that fail FormMatchesItself leave gaps in the paper numbers but not in the slots.
    if (!FormMatchesItself(forms.get(), count, i)) continue;
    each(forms.get()[i], i, n);
    ++n;
  }
  return n;
}

LONG Answer(HANDLE hPrinter, const DEVMODEW& record, WORD cap, BYTE* out) {
  switch (cap) {
    case DC_FIELDS:
      return static_cast<LONG>(record.dmFields);
    case DC_PAPERS:
      return ForEachDriverForm(hPrinter, [&](const FORM_INFO_1W&, DWORD index, LONG n) {
        // A null output only counts. Example: if forms 0 and 2 match, papers 257 and 259 go to
        // slots 0 and 1, and the answer is 2.
        if (!out) return;
        WORD paper = static_cast<WORD>(kFirstDriverPaper + index);
        std::memcpy(out + n * sizeof paper, &paper, sizeof paper);
      });
    case DC_PAPERSIZE:
      return ForEachDriverForm(hPrinter, [&](const FORM_INFO_1W& f, DWORD, LONG n) {
        if (!out) return;
        // FORM_INFO_1 sizes are in thousandths of a millimetre and DC_PAPERSIZE wants tenths:
        // 85600 becomes 856.
        POINT size{f.Size.cx / 100, f.Size.cy / 100};
        std::memcpy(out + n * sizeof size, &size, sizeof size);
      });
    case DC_PAPERNAMES:
    case DC_MEDIAREADY:
      return ForEachDriverForm(hPrinter, [&](const FORM_INFO_1W& f, DWORD, LONG n) {
        if (!out) return;
        WCHAR name[kPaperNameChars] = {};
        // Each name fills a fixed, zero-padded slot of 64 characters; a name of 64 or more
        // characters is cut there.
        for (int i = 0; f.pName && i < kPaperNameChars && f.pName[i]; ++i) name[i] = f.pName[i];
        std::memcpy(out + n * sizeof name, name, sizeof name);
      });
    case DC_MINEXTENT:
    case DC_MAXEXTENT: {
      // Custom card sizes are not offered: the minimum is the narrowest card.
      POINT extent = cap == DC_MINEXTENT ? POINT{25400, 32767} : POINT{32767, 32767};
      if (out) std::memcpy(out, &extent, sizeof extent);
      // Both coordinates fit in 16 bits, so MAKELONG packs them whole.
      return MAKELONG(extent.x, extent.y);
    }
    case DC_BINS:
      if (out) std::memcpy(out, &kFirstBin, sizeof kFirstBin);
      return 1;
    case DC_DUPLEX:
      return 1;
    case DC_SIZE:
      return kPublicSize;
    case DC_EXTRA:
      return kPrivateSize;
    case DC_VERSION:
      return DM_SPECVERSION;
    case DC_DRIVER:
      return kDriverVersion;
    case DC_BINNAMES:
      if (out) {
        WCHAR name[kBinNameChars] = {};
        // Without the bin name text the query fails with -1.
        if (LoadStringW(t65::ui::UiModule(), kBinNameId, name, kBinNameChars) <= 0) return -1;
        std::memcpy(out, name, sizeof name);
      }
      return 1;
    case DC_ENUMRESOLUTIONS:
      if (out) {
        const LONG resolution[2] = {300, 300};
        std::memcpy(out, resolution, sizeof resolution);
      }
      return 1;
    case DC_FILEDEPENDENCIES:
      // An empty string: there are no file dependencies.
      if (out) std::memset(out, 0, sizeof(WCHAR));
      return 0;
    case DC_TRUETYPE:
      return DCTT_BITMAP;
    case DC_ORIENTATION:
      return 270;
    case DC_COPIES:
      return 10000;
    default:
      return -1;
  }
}

}  // namespace

LONG WINAPI DrvDeviceCapabilities(HANDLE hPrinter, LPWSTR pDeviceName, DWORD iDevCap, PVOID pvOutput,
                                  PDEVMODEW pDevMode) {
  try {
    // LPTR gives a zeroed block of kRecordSize bytes.
    std::unique_ptr<SettingsRecord, LocalDeleter> record(static_cast<SettingsRecord*>(LocalAlloc(LPTR, kRecordSize)));
    if (!record) {
      SetLastError(ERROR_NOT_ENOUGH_MEMORY);
      return -1;
    }
    if (!BuildDefaultRecord(hPrinter, pDeviceName, &record->dm)) return -1;
    // The caller's record is merged over the defaults, so the answers follow its settings; a
    // failed merge fails the query.
    if (pDevMode && !MergeRecord(hPrinter, &record->dm, pDevMode)) return -1;
    // Only the low word of iDevCap selects the capability.
    return Answer(hPrinter, record->dm, LOWORD(iDevCap), static_cast<BYTE*>(pvOutput));
  } catch (...) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return -1;
  }
}
