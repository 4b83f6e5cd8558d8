#include "ui/core/exports.h"
#include "settings/fields.h"
#include "win/kernel.h"

namespace {
HMODULE g_module = nullptr;
}

namespace t65::ui {
HMODULE UiModule() { return g_module ? g_module : t65::settings::SettingsModule(); }
}  // namespace t65::ui

BOOL WINAPI DllInitialize(HANDLE hModule, DWORD ulReason, LPVOID) {
  if (ulReason == DLL_PROCESS_ATTACH) g_module = static_cast<HMODULE>(hModule);
  return TRUE;
}
