// The shell log: one entry per ShellExecuteW, ShellExecuteExW or WinHelpW
// call of any process of this user, in <state directory>/shell.log.
#pragma once
#include <string>
#include <vector>

namespace t65::shell {

struct Request {
  std::u16string function;  // "ShellExecuteW", "ShellExecuteExW", "WinHelpW"
  std::u16string verb;      // empty for the default verb
  std::u16string file;
  std::u16string parameters;  // WinHelpW: the command and its data, "11 0"
  std::u16string directory;
  int show = 0;
};

std::vector<Request> Log();
void ClearLog();

}  // namespace t65::shell
