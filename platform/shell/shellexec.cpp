// ShellExecuteW, ShellExecuteExW and WinHelpW. Requests are logged; the
// setting T65_SHELL decides what else happens: "desktop" hands the document
// to xdg-open (as an argument, never through a shell), "unavailable" answers
// that no application is associated, anything else only records.
//
// Help is HTML: the help file "D\NAME.chm" (or .hlp) is the folder
// D/NAME.help, topic n its page n.html, the contents index.html.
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

// The page of a help topic (the contents for a negative one) of the help file
// `file`; the file itself when it has no help folder.
std::string HelpPage(const std::u16string& file, long topic) {
  std::string path = t65::ToLinuxPath(file);
  size_t dot = path.find_last_of('.'), slash = path.find_last_of('/');
  bool extension = dot != std::string::npos && (slash == std::string::npos || dot > slash);
  std::string folder = (extension ? path.substr(0, dot) : path) + ".help/";
  std::error_code ec;
  if (!std::filesystem::is_directory(folder, ec)) return path;
  std::string page = folder + std::to_string(topic) + ".html";
  return topic >= 0 && std::filesystem::exists(page, ec) ? page : folder + "index.html";
}

// What the desktop opener gets: the help viewer's topic page ("-MapID <n>
// <file>") or contents ("<file>"), a URL as it is, otherwise the file.
std::string DesktopTarget(const std::u16string& file, const std::u16string& parameters) {
  std::u16string name =
      file.substr(file.find_last_of(u"\\/") == std::u16string::npos ? 0 : file.find_last_of(u"\\/") + 1);
  if (SameIgnoringCase(name, u"hh.exe")) {
    if (parameters.size() > 7 && SameIgnoringCase(parameters.substr(0, 7), u"-MapID ")) {
      size_t mapEnd = parameters.find(u' ', 7);
      if (mapEnd == std::u16string::npos) return {};
      std::string id = t65::ToUtf8(parameters.substr(7, mapEnd - 7));
      char* end = nullptr;
      long topic = std::strtol(id.c_str(), &end, 10);
      return HelpPage(parameters.substr(mapEnd + 1), id.empty() || *end ? -1 : topic);
    }
    return HelpPage(parameters, -1);
  }
  if (file.find(u"://") != std::u16string::npos || file.rfind(u"mailto:", 0) == 0) return t65::ToUtf8(file);
  return t65::ToLinuxPath(file);
}

// Hands a target to the desktop's opener: only a whole path of something
// that exists, or an address, never what it could take for an option.
INT_PTR OpenOnDesktop(const std::string& target) {
  std::error_code ec;
  bool address = target.find("://") != std::string::npos || target.rfind("mailto:", 0) == 0;
  if (target.empty() || target[0] == '-' || (!address && (target[0] != '/' || !std::filesystem::exists(target, ec))))
    return SE_ERR_FNF;
  HANDLE opener = t65::SpawnProgram("xdg-open", {"xdg-open", target}, {}, true);
  if (!opener) return SE_ERR_NOASSOC;
  CloseHandle(opener);
  return kStarted;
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
  return OpenOnDesktop(DesktopTarget(file, Text(parameters)));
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
    if (!t65::shell::Append({u"WinHelpW", {}, Text(lpszHelp), parameters, {}, 0})) {
      SetLastError(ERROR_WRITE_FAULT);
      return FALSE;
    }
    // On a desktop every request but closing the help opens its contents.
    if (CurrentMode() != Mode::Desktop || uCommand == HELP_QUIT || !lpszHelp) return TRUE;
    if (OpenOnDesktop(HelpPage(lpszHelp, -1)) > 32) return TRUE;
    SetLastError(ERROR_FILE_NOT_FOUND);
    return FALSE;
  } catch (...) {
  }
  SetLastError(ERROR_NOT_ENOUGH_MEMORY);
  return FALSE;
}
