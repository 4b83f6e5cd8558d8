// Command lines and program start of the platform layer. A Windows program
// gets one command line and splits it itself; a Linux program gets an
// argument vector. Programs started by CreateProcessW get both: the vector
// split by the Windows rules, and the command line unchanged in the
// environment, which GetCommandLineW of the child hands back.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "win/kernel.h"

namespace t65 {

// Splits a command line as the Windows C runtime does: the first element is
// the program name (quotes group, no escapes), then the arguments (quotes
// group, 2n backslashes before a quote give n and the quote groups, 2n+1 give
// n and a literal quote, "" inside quotes is a literal quote).
std::vector<std::u16string> SplitCommandLine(std::u16string_view commandLine);

// One argument written so that SplitCommandLine gives it back unchanged.
std::u16string QuoteArgument(std::u16string_view argument);

// Starts a program with this argument vector (argv[0] first), never through a
// shell, and does not wait. `searchPath` looks the program up in PATH. A
// non-empty `commandLine` is what the child's GetCommandLineW answers.
// Returns a process handle (WaitForSingleObject, CloseHandle) or nullptr
// with the last error set.
HANDLE SpawnProgram(const std::string& program, const std::vector<std::string>& argv,
                    std::u16string_view commandLine = {}, bool searchPath = false, DWORD* processId = nullptr);

// The state directory (T65_HOME) of the programs this process starts from
// now on; empty: the one this process has. The winspool client sets it to
// the state directory of the spooler it calls.
void SetChildStateDirectory(const std::string& stateDir);

}  // namespace t65
