// The companion programs' application base: the single-instance guard and
// bringing a window to the front.
#include "apps/common/util_app.h"

CVltoUtilApp::~CVltoUtilApp() {
  if (m_hSingleInstance) CloseHandle(m_hSingleInstance);
}

std::u16string SingleInstanceName(LPCWSTR key) {
  std::u16string name;
  for (std::u16string_view k = key ? key : u""; !k.empty(); k.remove_suffix(1)) {
    WCHAR digits[12];
    wsprintfW(digits, u"%u", static_cast<unsigned>(k.back()));
    name += digits;
  }
  if (name.size() > MAX_PATH) name.erase(0, name.size() - MAX_PATH);
  return name;
}

bool CVltoUtilApp::TakeSingleInstance(LPCWSTR key) {
  // Every user's programs meet at the same guard: the mutex is open to all.
  SECURITY_DESCRIPTOR descriptor;
  SECURITY_ATTRIBUTES attributes{sizeof attributes, &descriptor, TRUE};
  LPSECURITY_ATTRIBUTES pAttributes = nullptr;
  if (!(GetVersion() & 0x80000000) && InitializeSecurityDescriptor(&descriptor, SECURITY_DESCRIPTOR_REVISION) &&
      SetSecurityDescriptorDacl(&descriptor, TRUE, nullptr, FALSE))
    pAttributes = &attributes;
  m_hSingleInstance = CreateMutexW(pAttributes, FALSE, SingleInstanceName(key).c_str());
  DWORD error = GetLastError();
  return m_hSingleInstance && error != ERROR_ALREADY_EXISTS && error != ERROR_ACCESS_DENIED;
}

bool BringToForeground(HWND window) {
  DWORD foreground = GetWindowThreadProcessId(GetForegroundWindow(), nullptr);
  DWORD self = GetCurrentThreadId();
  if (!AttachThreadInput(self, foreground, TRUE)) return false;
  bool raised = BringWindowToTop(window) != FALSE;
  AttachThreadInput(self, foreground, FALSE);
  return raised;
}
