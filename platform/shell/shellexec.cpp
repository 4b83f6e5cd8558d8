// ShellExecuteW, ShellExecuteExW and WinHelpW. Requests are logged; the
// setting T65_SHELL decides what else happens: "desktop" hands the document
// to xdg-open (as an argument, never through a shell), "unavailable" answers
// that no application is associated, anything else only records.
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "shell_internal.h"
#include "t65/platform.h"
#include "t65/process.h"
#include "win/shellapi.h"

namespace {

const INT_PTR kStarted = 42;

enum class Mode { Record, Desktop, Unavailable };

Mode CurrentMode() {
  const char* v = std::getenv("T65_SHELL");
  if (v && std::strcmp(v, "desktop") == 0) return Mode::Desktop;
  if (v && std::strcmp(v, "unavailable") == 0) return Mode::Unavailable;
  return Mode::Record;
}

std::u16string Text(LPCWSTR s) { return s ? std::u16string(s) : std::u16string(); }

bool SameIgnoringCase(std::u16string_view a, std::u16string_view b) {
  return a.size() == b.size() && lstrcmpiW(std::u16string(a).c_str(), std::u16string(b).c_str()) == 0;
}

// What the desktop opener gets: the help file for the help viewer
// ("-MapID <n> <file>"), a URL as it is, otherwise the file.
std::string DesktopTarget(const std::u16string& file, const std::u16string& parameters) {
  std::u16string target = file;
  std::u16string name =
      file.substr(file.find_last_of(u"\\/") == std::u16string::npos ? 0 : file.find_last_of(u"\\/") + 1);
  if (SameIgnoringCase(name, u"hh.exe")) {
    target = parameters;
    if (parameters.size() > 7 && SameIgnoringCase(parameters.substr(0, 7), u"-MapID ")) {
      size_t mapEnd = parameters.find(u' ', 7);
      target = mapEnd == std::u16string::npos ? std::u16string() : parameters.substr(mapEnd + 1);
    }
  }
  if (target.find(u"://") != std::u16string::npos || target.rfind(u"mailto:", 0) == 0) return t65::ToUtf8(target);
  return t65::ToLinuxPath(target);
}

INT_PTR Execute(const char16_t* function, LPCWSTR verb, LPCWSTR file, LPCWSTR parameters, LPCWSTR directory, int show) {
  if (!file || !*file) return SE_ERR_FNF;
  t65::shell::Append({function, Text(verb), Text(file), Text(parameters), Text(directory), show});
  switch (CurrentMode()) {
    case Mode::Record:
      return kStarted;
    case Mode::Unavailable:
      return SE_ERR_NOASSOC;
    case Mode::Desktop:
      break;
  }
  std::string target = DesktopTarget(file, Text(parameters));
  std::error_code ec;
  // Only a whole path or an address goes to the opener: never something it
  // could take for an option.
  bool address = target.find("://") != std::string::npos || target.rfind("mailto:", 0) == 0;
  if (target.empty() || target[0] == '-' || (!address && (target[0] != '/' || !std::filesystem::exists(target, ec))))
    return SE_ERR_FNF;
  HANDLE opener = t65::SpawnProgram("xdg-open", {"xdg-open", target}, {}, true);
  if (!opener) return SE_ERR_NOASSOC;
  CloseHandle(opener);
  return kStarted;
}

}  // namespace

HINSTANCE ShellExecuteW(HWND, LPCWSTR lpOperation, LPCWSTR lpFile, LPCWSTR lpParameters, LPCWSTR lpDirectory,
                        INT nShowCmd) {
  INT_PTR r = SE_ERR_OOM;
  try {
    r = Execute(u"ShellExecuteW", lpOperation, lpFile, lpParameters, lpDirectory, nShowCmd);
  } catch (...) {
  }
  return reinterpret_cast<HINSTANCE>(r);
}

BOOL ShellExecuteExW(SHELLEXECUTEINFOW* pExecInfo) {
  if (!pExecInfo || pExecInfo->cbSize != sizeof(SHELLEXECUTEINFOW)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  INT_PTR r = SE_ERR_OOM;
  try {
    r = Execute(u"ShellExecuteExW", pExecInfo->lpVerb, pExecInfo->lpFile, pExecInfo->lpParameters,
                pExecInfo->lpDirectory, pExecInfo->nShow);
  } catch (...) {
  }
  pExecInfo->hInstApp = reinterpret_cast<HINSTANCE>(r);
  pExecInfo->hProcess = nullptr;
  if (r > 32) return TRUE;
  SetLastError(r == SE_ERR_FNF       ? ERROR_FILE_NOT_FOUND
               : r == SE_ERR_NOASSOC ? ERROR_NO_ASSOCIATION
                                     : ERROR_NOT_ENOUGH_MEMORY);
  return FALSE;
}

BOOL WinHelpW(HWND, LPCWSTR lpszHelp, UINT uCommand, ULONG_PTR dwData) {
  try {
    std::u16string parameters = t65::FromUtf8(std::to_string(uCommand) + ' ' + std::to_string(dwData));
    if (t65::shell::Append({u"WinHelpW", {}, Text(lpszHelp), parameters, {}, 0})) return TRUE;
  } catch (...) {
  }
  SetLastError(ERROR_WRITE_FAULT);
  return FALSE;
}
