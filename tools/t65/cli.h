// What every verb of the t65 program shares: argument parsing, exit
// statuses and messages.
#pragma once
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "apps/common/error_text.h"
#include "apps/common/files.h"
#include "win/types.h"

namespace t65::tool {

// The client library speaks for every verb.
using namespace t65::client;

constexpr int kExitOk = 0;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;
// A job waits in the queue (held, or the printer reports an error).
constexpr int kExitHeld = 3;

struct Args {
  std::vector<std::string> positional;
  std::map<std::string, std::string> options;  // "--printer" -> "Card"; flags map to ""
  bool Has(const std::string& option) const { return options.count(option) != 0; }
  std::string Get(const std::string& option) const;
};

struct OptionSpec {
  const char* name;  // "--printer", "-o"
  bool takesValue;
};

// Parses argv[first..]; an unknown option or a missing value is an error.
bool ParseArgs(int argc, char** argv, int first, std::initializer_list<OptionSpec> specs, Args& args,
               std::string& error);

// The command word after a verb is argv[2]. A missing one is a usage error,
// "--help" prints the usage; both give the exit status to return.
std::optional<int> HelpOrMissingCommand(int argc, char** argv, const char* verb, const char* usage);
// Prints the usage to stdout; returns kExitOk.
int Help(const char* usage);
// Prints "t65: message" and the usage to stderr; returns kExitUsage.
int UsageError(const std::string& message, const char* usage);
// Prints "t65: what: <text of the last error>"; returns kExitFailed.
int Failure(const std::string& what);
int Failure(const std::string& what, DWORD error);

// The printer's stored default record; empty when it has none.
std::vector<BYTE> StoredDefault(HANDLE printer);

// The largest settings record file taken in: a DEVMODEW's sizes are WORDs.
constexpr size_t kMaxRecordFile = 64 * 1024;

}  // namespace t65::tool
