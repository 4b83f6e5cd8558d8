// CWinApp, the command line and the program's start.
#include <cstdio>

#include "profile.h"
#include "t65/platform.h"
#include "t65/process.h"
#include "win/afxwin.h"

namespace {

// The one application object, set by the CWinApp constructor; the last one constructed wins, and
// only its own destructor clears it.
CWinApp* g_app = nullptr;

// Empty before the program has started (no profile yet).
std::string ProfilePath(const CWinApp* app) {
  return app->m_pszProfileName ? t65::ToLinuxPath(app->m_pszProfileName) : std::string();
}

// The command line after the program name and the blanks that follow it.
std::u16string ArgumentsOf(std::u16string_view line) {
  // Skips the program name, where blanks inside double quotes do not end it, then the blanks after
  // it; e.g. "C:\My App\a.exe"  -x f gives -x f.
  size_t i = 0;
  bool quoted = false;
  for (; i < line.size() && (quoted || (line[i] != u' ' && line[i] != u'\t')); ++i)
    if (line[i] == u'"') quoted = !quoted;
  while (i < line.size() && (line[i] == u' ' || line[i] == u'\t')) ++i;
  return std::u16string(line.substr(i));
}

}  // namespace

CWinApp::CWinApp(LPCWSTR lpszAppName) {
  if (lpszAppName) appName_ = lpszAppName;
  g_app = this;
}

CWinApp::~CWinApp() {
  if (g_app == this) g_app = nullptr;
}

int CWinApp::Run() {
  MSG msg;
  BOOL got;
  // GetMessageW returns a positive value per message, 0 for WM_QUIT and -1 on error. Only WM_QUIT
  // carries an exit code in wParam, so an error leaves m_nExitCode as it was.
  while ((got = ::GetMessageW(&msg, nullptr, 0, 0)) > 0) {
    ::TranslateMessage(&msg);
    ::DispatchMessageW(&msg);
  }
  if (got == 0) m_nExitCode = static_cast<int>(msg.wParam);
  return ExitInstance();
}

void CCommandLineInfo::ParseParam(const WCHAR* pszParam, BOOL bFlag, BOOL) {
  // Only the first non-flag parameter is kept as the file name; flags and later names are ignored.
  if (!bFlag && m_strFileName.IsEmpty()) m_strFileName = pszParam;
}

void CWinApp::ParseCommandLine(CCommandLineInfo& rCmdInfo) {
  std::vector<std::u16string> args = t65::SplitCommandLine(::GetCommandLineW());
  // Index 0 is the program itself. A leading '-' or '/' marks a flag and is stripped before
  // ParseParam, and the third argument is true only for the last argument.
  for (size_t i = 1; i < args.size(); ++i) {
    const std::u16string& a = args[i];
    bool flag = !a.empty() && (a[0] == u'-' || a[0] == u'/');
    rCmdInfo.ParseParam(a.c_str() + (flag ? 1 : 0), flag, i + 1 == args.size());
  }
}

UINT CWinApp::GetProfileIntW(LPCWSTR lpszSection, LPCWSTR lpszEntry, int nDefault) {
  // A missing section or entry, no profile yet, an absent value or any exception all give the
  // default.
  if (!lpszSection || !lpszEntry) return static_cast<UINT>(nDefault);
  try {
    std::string path = ProfilePath(this);
    auto v = path.empty() ? std::nullopt : t65::mfc::ReadProfileValue(path, lpszSection, lpszEntry);
    if (!v) return static_cast<UINT>(nDefault);
    // A value that is not a number reads as 0.
    return static_cast<UINT>(::wcstol(v->c_str(), nullptr, 10));
  } catch (...) {
    return static_cast<UINT>(nDefault);
  }
}

BOOL CWinApp::WriteProfileIntW(LPCWSTR lpszSection, LPCWSTR lpszEntry, int nValue) {
  // 16 units hold any 32-bit int in decimal: at most 11 characters plus the terminator.
  WCHAR text[16];
  wsprintfW(text, u"%d", nValue);
  return WriteProfileStringW(lpszSection, lpszEntry, text);
}

CString CWinApp::GetProfileStringW(LPCWSTR lpszSection, LPCWSTR lpszEntry, LPCWSTR lpszDefault) {
  if (lpszSection && lpszEntry) {
    try {
      std::string path = ProfilePath(this);
      if (auto v = path.empty() ? std::nullopt : t65::mfc::ReadProfileValue(path, lpszSection, lpszEntry))
        return CString(*v);
    } catch (...) {
    }
  }
  return CString(lpszDefault);
}

BOOL CWinApp::WriteProfileStringW(LPCWSTR lpszSection, LPCWSTR lpszEntry, LPCWSTR lpszValue) {
  // Only AfxWinMain sets the profile name, so writes made before the program starts fail.
  if (!lpszSection || !m_pszProfileName) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  try {
    // A null entry or value is passed on as a null pointer, which WriteProfileValue reads as
    // deleting the section or the entry. The local copies keep the pointed-to strings alive for
    // the call.
    std::u16string key = lpszEntry ? lpszEntry : u"", value = lpszValue ? lpszValue : u"";
    return t65::mfc::WriteProfileValue(ProfilePath(this), lpszSection, lpszEntry ? &key : nullptr,
                                       lpszValue ? &value : nullptr);
  } catch (...) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return FALSE;
  }
}

CWinApp* AfxGetApp() { return g_app; }
// With no application object, the running module's handle is used.
HINSTANCE AfxGetInstanceHandle() { return g_app ? g_app->m_hInstance : ::GetModuleHandleW(nullptr); }
HINSTANCE AfxGetResourceHandle() { return AfxGetInstanceHandle(); }
CWnd* AfxGetMainWnd() { return g_app ? g_app->m_pMainWnd : nullptr; }

int AfxWinMain() {
  CWinApp* app = g_app;
  if (!app) {
    std::fputs("no application object\n", stderr);
    return -1;
  }
  try {
    app->m_hInstance = ::GetModuleHandleW(nullptr);
    WCHAR path[MAX_PATH];
    DWORD n = ::GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::u16string file(path, n);
    // With no backslash, find_last_of gives npos and npos + 1 wraps to 0, so the whole path is
    // kept.
    std::u16string name = file.substr(file.find_last_of(u'\\') + 1);
    // The extension is dropped, ignoring case, only when something comes before it: "Tool.EXE"
    // becomes "Tool", while ".exe" stays.
    if (name.size() > 4 && lstrcmpiW(name.substr(name.size() - 4).c_str(), u".exe") == 0) name.resize(name.size() - 4);
    app->exeName_ = name;
    if (app->appName_.empty()) app->appName_ = name;
    // The profile is the state directory in Windows form plus the program name and .ini, e.g.
    // Tool.ini for Tool.exe.
    app->profileName_ = t65::ToWindowsPath(t65::StateDirectory()) + u"\\" + name + u".ini";
    app->cmdLine_ = ArgumentsOf(::GetCommandLineW());
    // These raw pointers point into strings owned by the application object and set just above, so
    // they stay valid until those strings change.
    app->m_pszExeName = app->exeName_.c_str();
    app->m_pszAppName = app->appName_.c_str();
    app->m_pszProfileName = app->profileName_.c_str();
    app->m_lpCmdLine = app->cmdLine_.data();
    // A program that does its work in InitInstance ends without a message loop.
    if (!app->InitInstance()) return app->ExitInstance();
    return app->Run();
  } catch (const std::exception& e) {
    // Any exception ends the program with -1; the message is printed only when it is a
    // std::exception.
    std::fprintf(stderr, "%s\n", e.what());
  } catch (...) {
  }
  return -1;
}
