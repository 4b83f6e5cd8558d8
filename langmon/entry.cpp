// The library entry and the monitor table handed to the spooler.
#include <cstddef>
#include <string>

#include "port.h"

#define T65_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

HMODULE g_hModule;

// The lambda builds the table once at load; it sets each member by name and leaves the rest zero.
MONITOR2 g_Monitor2 = [] {
  MONITOR2 table{};
  table.pfnOpenPortEx = OpenPortEx;
  table.pfnStartDocPort = StartDocPort;
  table.pfnWritePort = WritePort;
  table.pfnReadPort = ReadPort;
  table.pfnEndDocPort = EndDocPort;
  table.pfnClosePort = ClosePort;
  table.pfnGetPrinterDataFromPort = GetPrinterDataFromPort;
  table.pfnShutdown = Shutdown;
  table.pfnSendRecvBidiDataFromPort = SendRecvBidiDataFromPort;
  return table;
}();

// Systems of version 5.0 know the table without its last member.
bool IsVersion50() {
  OSVERSIONINFOEXW version{};
  version.dwOSVersionInfoSize = sizeof version;
  version.dwMajorVersion = 5;
  version.dwMinorVersion = 0;
  // Both the major and the minor number must be equal, so only 5.0 matches and no later version
  // does.
  ULONGLONG condition = VerSetConditionMask(0, VER_MAJORVERSION, VER_EQUAL);
  condition = VerSetConditionMask(condition, VER_MINORVERSION, VER_EQUAL);
  return VerifyVersionInfoW(&version, VER_MAJORVERSION | VER_MINORVERSION, condition);
}

}  // namespace

T65_EXPORT BOOL WINAPI DllMain(HINSTANCE hInstance, DWORD dwReason, LPVOID) {
  if (dwReason == DLL_PROCESS_ATTACH) {
    g_hModule = hInstance;
    InitializePortList();
    // This stops thread attach and detach calls, which the library does not handle.
    DisableThreadLibraryCalls(hInstance);
  }
  return TRUE;
}

T65_EXPORT LPMONITOR2 WINAPI InitializePrintMonitor2(PMONITORINIT pMonitorInit, PHANDLE phMonitor) {
  try {
    // On 5.0 the size ends at the bidi member's offset, so that system sees the table without it.
    // Every other system gets the whole table.
    g_Monitor2.cbSize =
        static_cast<DWORD>(IsVersion50() ? offsetof(MONITOR2, pfnSendRecvBidiDataFromPort) : sizeof(MONITOR2));
    // The handle handed back is the init pointer itself.
    if (phMonitor) *phMonitor = pMonitorInit;
    return &g_Monitor2;
  } catch (...) {
    // An exception here returns null instead of leaving the exported function.
    return nullptr;
  }
}
