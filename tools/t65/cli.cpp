/*
 * Shared command-line plumbing for the t65 verbs. ParseArgs splits the arguments after the command
 * into positional words and known options. Help, UsageError and Failure print to stdout or stderr
 * and return the exit status that the verb passes back.
 */
#include "tools/t65/cli.h"

#include <iostream>

#include "apps/common/printers.h"
#include "win/kernel.h"
#include "win/winspool.h"

namespace t65::tool {

std::string Args::Get(const std::string& option) const {
  auto it = options.find(option);
  return it == options.end() ? std::string() : it->second;
}

bool ParseArgs(int argc, char** argv, int first, std::initializer_list<OptionSpec> specs, Args& args,
               std::string& error) {
  // An argument is an option only if it starts with '-' and has two or more characters, so '-'
  // alone is positional; a value option takes the next argument whatever it is, and a repeated
  // option keeps its last value.
  for (int i = first; i < argc; ++i) {
    std::string a = argv[i];
    if (a.size() < 2 || a[0] != '-') {
      args.positional.push_back(a);
      continue;
    }
    const OptionSpec* option = nullptr;
    for (const OptionSpec& s : specs)
      if (a == s.name) option = &s;
    if (!option) {
      error = "unknown option " + a;
      return false;
    }
    if (!option->takesValue) {
      args.options[a] = "";
    } else if (i + 1 < argc) {
      args.options[a] = argv[++i];
    } else {
      error = "option " + a + " needs a value";
      return false;
    }
  }
  return true;
}

std::optional<int> HelpOrMissingCommand(int argc, char** argv, const char* verb, const char* usage) {
  if (argc < 3) return UsageError(std::string(verb) + " needs a command", usage);
  const std::string command = argv[2];
  if (command == "--help" || command == "-h") return Help(usage);
  return std::nullopt;
}

int Help(const char* usage) {
  std::cout << usage;
  return kExitOk;
}

int UsageError(const std::string& message, const char* usage) {
  std::cerr << "t65: " << message << "\n" << usage;
  return kExitUsage;
}

int Failure(const std::string& what, DWORD error) {
  std::cerr << "t65: " << what << ": " << ErrorText(error) << " (" << error << ")\n";
  return kExitFailed;
}

int Failure(const std::string& what) { return Failure(what, GetLastError()); }

std::vector<BYTE> StoredDefault(HANDLE printer) {
  std::vector<BYTE> info;
  if (!ReadPrinterInfo2(printer, info)) return {};
  // The record lies within info's buffer, so its dmSize + dmDriverExtra bytes are copied out
  // before info is freed.
  const DEVMODEW* dm = reinterpret_cast<const PRINTER_INFO_2W*>(info.data())->pDevMode;
  if (!dm) return {};
  const auto* bytes = reinterpret_cast<const BYTE*>(dm);
  return std::vector<BYTE>(bytes, bytes + dm->dmSize + dm->dmDriverExtra);
}

}  // namespace t65::tool
