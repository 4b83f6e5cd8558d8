// DllInitialize: the library's module handle and its process-wide state.
#include "settings/fields.h"
#include "ui/core/exports.h"
#include "ui/core/localization.h"
#include "win/kernel.h"

namespace {
HMODULE g_module = nullptr;
}

namespace t65::ui {
HMODULE UiModule() { return g_module ? g_module : t65::settings::SettingsModule(); }
}  // namespace t65::ui

BOOL WINAPI DllInitialize(HANDLE hModule, DWORD ulReason, LPVOID) {
  if (ulReason == DLL_PROCESS_ATTACH) {
    g_module = static_cast<HMODULE>(hModule);
    t65::ui::InitializeLocalizationLock();
    // Pages and companion launches may outlive the caller's FreeLibrary: the
    // library stays loaded for the life of the process.
    WCHAR path[MAX_PATH];
    if (GetModuleFileNameW(g_module, path, MAX_PATH) > 0) LoadLibraryW(path);
  } else if (ulReason == DLL_PROCESS_DETACH) {
    t65::ui::DeleteLocalizationLock();
  }
  return TRUE;
}
