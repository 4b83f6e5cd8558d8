// Localized texts: the process-wide localization scope (component and
// T65Res), the lookup of a text by dialog control or string, and the page
// title cache.
#include "ui/core/localization.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "apps/common/localizer.h"
#include "ui/core/exports.h"
#include "ui/core/localized_texts.h"
#include "ui/resources/ids.h"
#include "win/kernel.h"
#include "win/objbase.h"
#include "win/user.h"
#include "win/winspool.h"

namespace t65::ui {

namespace {

constexpr int kTitleChars = 256;
constexpr int kControlTextChars = 256;

// One cached page title: the dialog template it belongs to (0 for a free entry) and its text.
struct TitleEntry {
  int dialogTemplate;
  WCHAR text[kTitleChars];
};

// Everything below is guarded by g_lock.
CRITICAL_SECTION g_lock;
// Number of open BeginLocalization scopes; only the first Begin loads and only the last End
// releases.
int g_scopes = 0;
ILocalizer* g_localizer = nullptr;
bool g_comStarted = false;
HMODULE g_resources = nullptr;
// Filled first come, first served; once all twelve are taken, further templates get no title.
TitleEntry g_titles[12];

// Holds g_lock for its scope; InitializeLocalizationLock must have run before any function here
// takes it.
class Locked {
 public:
  Locked() { EnterCriticalSection(&g_lock); }
  ~Locked() { LeaveCriticalSection(&g_lock); }
  Locked(const Locked&) = delete;
  Locked& operator=(const Locked&) = delete;
};

// The printer's driver name and the directory of its driver file.
bool ReadDriver(LPCWSTR printer, std::u16string& driverName, std::u16string& directory) {
  std::u16string name = printer ? printer : u"";
  HANDLE h = nullptr;
  if (!OpenPrinterW(name.data(), &h, nullptr)) return false;
  DWORD needed = 0;
  std::vector<BYTE> info;
  // A size query normally fails with ERROR_INSUFFICIENT_BUFFER; only then is the driver record
  // read.
  BOOL ok = GetPrinterDriverW(h, nullptr, 2, nullptr, 0, &needed) || GetLastError() == ERROR_INSUFFICIENT_BUFFER;
  if (ok) {
    info.resize(std::max<DWORD>(needed, sizeof(DRIVER_INFO_2W)));
    ok = GetPrinterDriverW(h, nullptr, 2, info.data(), static_cast<DWORD>(info.size()), &needed);
  }
  ClosePrinter(h);
  if (!ok) return false;
  const auto* driver = reinterpret_cast<const DRIVER_INFO_2W*>(info.data());
  if (!driver->pName || !driver->pDriverPath) return false;
  driverName = driver->pName;
  std::u16string path = driver->pDriverPath;
  size_t slash = path.rfind(u'\\');
  if (slash == std::u16string::npos) return false;
  // The directory is kept without its trailing backslash; BeginLocalization adds one before the
  // file name.
  directory = path.substr(0, slash);
  return true;
}

void AttachLocalizer(LPCWSTR model, const std::u16string& driver, LPCWSTR maker) {
  HRESULT started = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  // Any success, S_FALSE included, must be balanced by CoUninitialize, which EndLocalization calls
  // when this is set.
  g_comStarted = SUCCEEDED(started);
  void* object = nullptr;
  if (FAILED(CoCreateInstance(kLocalizerClass, nullptr, CLSCTX_INPROC_SERVER, kLocalizerInterface, &object)) || !object)
    return;
  g_localizer = static_cast<ILocalizer*>(object);
  BSTR m = SysAllocString(model), d = SysAllocString(driver.c_str()), k = SysAllocString(maker);
  LONG unavailable = 0;
  HRESULT hr = g_localizer->AttachProduct(m, d, k, &unavailable);
  SysFreeString(m);
  SysFreeString(d);
  SysFreeString(k);
  // A product that the localizer reports unavailable is dropped, so lookups fall through to the
  // resource module.
  if (FAILED(hr) || unavailable) {
    g_localizer->Release();
    g_localizer = nullptr;
  }
}

int Copy(const char16_t* text, size_t n, LPWSTR buffer, int length) {
  if (!buffer || length <= 0) return 0;
  // Copies at most length - 1 characters and always terminates: length 5 and n 10 give 4
  // characters.
  size_t copied = std::min<size_t>(n, static_cast<size_t>(length - 1));
  std::memcpy(buffer, text, copied * sizeof(WCHAR));
  buffer[copied] = 0;
  return static_cast<int>(copied);
}

int LocalizedNumber(int context, int number) {
  auto rows = LocalizedTexts();
  // Searches from the last row, so a later row for the same context and source wins; 0 means no
  // mapping.
  for (auto it = rows.rbegin(); it != rows.rend(); ++it)
    if (it->context == context && it->source == number) return it->number;
  return 0;
}

}  // namespace

void InitializeLocalizationLock() { InitializeCriticalSection(&g_lock); }
void DeleteLocalizationLock() { DeleteCriticalSection(&g_lock); }

bool BeginLocalization(LPCWSTR model, LPCWSTR printer, LPCWSTR maker, bool withoutLocalizer) {
  Locked lock;
  bool ok = true;
  // Only the outermost scope loads. The localizer is attached even when the driver could not be
  // read, and then gets an empty driver name.
  if (g_scopes <= 0) {
    std::u16string driver, directory;
    ok = ReadDriver(printer, driver, directory);
    if (!withoutLocalizer) AttachLocalizer(model, driver, maker);
    WCHAR file[MAX_PATH] = {};
    // The resource module is loaded only when the driver directory is known; its file name comes
    // from this library's own strings.
    if (ok && LoadStringW(UiModule(), IDS_RESOURCE_MODULE, file, MAX_PATH) > 0)
      g_resources = LoadLibraryW((directory + u"\\" + file).c_str());
    // Cached titles are cleared, so titles from an earlier scope are not reused.
    std::memset(g_titles, 0, sizeof g_titles);
  }
  ++g_scopes;
  return ok;
}

void EndLocalization() {
  Locked lock;
  // Inner scopes only count down.
  if (--g_scopes > 0) return;
  if (g_resources) FreeLibrary(g_resources);
  g_resources = nullptr;
  if (g_localizer) g_localizer->Release();
  g_localizer = nullptr;
  if (g_comStarted) CoUninitialize();
  g_comStarted = false;
}

int LoadUiText(HMODULE fallback, int context, int number, LPWSTR buffer, int length) {
  // Looked up before the lock is taken; the lock guards only the localizer and the resource
  // module.
  int localized = LocalizedNumber(context, number);
  {
    Locked lock;
    if (g_localizer) {
      BSTR text = nullptr;
      LONG unavailable = 0;
      if (SUCCEEDED(g_localizer->LookupText(localized, &text, &unavailable)) && !unavailable) {
        int n = Copy(text ? text : u"", SysStringLen(text), buffer, length);
        SysFreeString(text);
        return n;
      }
      SysFreeString(text);
    }
    // The resource module is tried with the localized number, and the fallback below with the
    // original number; a zero mapping skips the resource module.
    if (g_resources && localized) {
      int n = LoadStringW(g_resources, static_cast<UINT>(localized), buffer, length);
      if (n > 0) return n;
    }
  }
  if (fallback) {
    int n = LoadStringW(fallback, static_cast<UINT>(number), buffer, length);
    if (n > 0) return n;
  }
  // When every source fails, the caller still gets a text.
  return Copy(kTextUnavailable, std::size(kTextUnavailable) - 1, buffer, length);
}

void LocalizeDialog(HWND dialog, int dialogTemplate) {
  auto rows = LocalizedTexts();
  for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
    if (it->context != dialogTemplate) continue;
    // IDC_DIALOG_ITSELF addresses the dialog's own caption; controls this dialog lacks are
    // skipped.
    HWND target = it->source == IDC_DIALOG_ITSELF ? dialog : GetDlgItem(dialog, it->source);
    if (!target) continue;
    WCHAR text[kControlTextChars];
    LoadUiText(nullptr, it->context, it->source, text, kControlTextChars);
    SetWindowTextW(target, text);
  }
}

LPCWSTR PageTitle(int dialogTemplate) {
  Locked lock;
  for (TitleEntry& entry : g_titles) {
    // Entries fill from the front, so the first free entry ends the search for a template not yet
    // cached.
    if (entry.dialogTemplate != 0 && entry.dialogTemplate != dialogTemplate) continue;
    if (entry.dialogTemplate == 0) {
      entry.dialogTemplate = dialogTemplate;
      LoadUiText(nullptr, dialogTemplate, IDC_DIALOG_ITSELF, entry.text, kTitleChars);
    }
    return entry.text;
  }
  // Null when all twelve entries hold other templates.
  return nullptr;
}

}  // namespace t65::ui
