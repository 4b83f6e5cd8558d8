// Windows command lines: splitting as the C runtime does, quoting, and the
// command line of this program.
#include <cstdlib>
#include <mutex>

#include "t65/platform.h"
#include "t65/process.h"

namespace {

bool IsBlank(char16_t c) { return c == u' ' || c == u'\t'; }

// The program's own argument vector, as the C library hands it to the
// constructors of shared objects.
std::vector<std::string>& Arguments() {
  static auto* args = new std::vector<std::string>;
  return *args;
}
std::u16string& HandedOverLine() {
  static auto* line = new std::u16string;
  return *line;
}
bool g_handedOver = false;

void CaptureArguments(int argc, char** argv, char**) {
  for (int i = 0; i < argc && argv; ++i) Arguments().emplace_back(argv[i] ? argv[i] : "");
  // Taken out of the environment so that our own children never inherit it.
  if (const char* line = std::getenv("T65_COMMAND_LINE")) {
    HandedOverLine() = t65::FromUtf8(line);
    g_handedOver = true;
    unsetenv("T65_COMMAND_LINE");
  }
}
__attribute__((section(".init_array"), used)) void (*const g_captureArguments)(int, char**, char**) = CaptureArguments;

std::u16string BuildCommandLine() {
  const auto& args = Arguments();
  std::vector<std::u16string> wide;
  for (const std::string& a : args) wide.push_back(t65::FromUtf8(a));
  // The handed-over line counts only when it splits into exactly our
  // arguments: a stale value inherited through another program never does.
  if (g_handedOver) {
    auto split = t65::SplitCommandLine(HandedOverLine());
    if (split.size() == wide.size() &&
        std::equal(split.begin() + (split.empty() ? 0 : 1), split.end(), wide.begin() + (wide.empty() ? 0 : 1)))
      return HandedOverLine();
  }
  std::u16string line;
  for (size_t i = 0; i < wide.size(); ++i) {
    if (i) line += u' ';
    line += t65::QuoteArgument(wide[i]);
  }
  return line;
}

}  // namespace

namespace t65 {

std::vector<std::u16string> SplitCommandLine(std::u16string_view line) {
  std::vector<std::u16string> out;
  size_t i = 0, n = line.size();
  // The program name: quotes group, backslashes are plain characters.
  std::u16string program;
  bool quoted = false;
  for (; i < n && (quoted || !IsBlank(line[i])); ++i) {
    if (line[i] == u'"')
      quoted = !quoted;
    else
      program += line[i];
  }
  out.push_back(std::move(program));
  for (;;) {
    while (i < n && IsBlank(line[i])) ++i;
    if (i >= n) break;
    std::u16string arg;
    quoted = false;
    while (i < n && (quoted || !IsBlank(line[i]))) {
      if (line[i] == u'\\') {
        size_t run = 0;
        while (i < n && line[i] == u'\\') ++run, ++i;
        if (i < n && line[i] == u'"') {
          arg.append(run / 2, u'\\');
          if (run % 2) {
            arg += u'"';
            ++i;
          }
        } else {
          arg.append(run, u'\\');
        }
      } else if (line[i] == u'"') {
        if (quoted && i + 1 < n && line[i + 1] == u'"') {
          arg += u'"';
          i += 2;
        } else {
          quoted = !quoted;
          ++i;
        }
      } else {
        arg += line[i++];
      }
    }
    out.push_back(std::move(arg));
  }
  return out;
}

std::u16string QuoteArgument(std::u16string_view arg) {
  if (!arg.empty() && arg.find_first_of(u" \t\"") == std::u16string_view::npos) return std::u16string(arg);
  std::u16string out = u"\"";
  size_t backslashes = 0;
  for (char16_t c : arg) {
    if (c == u'\\') {
      ++backslashes;
      continue;
    }
    // Backslashes are doubled only where a quote follows them.
    out.append(c == u'"' ? backslashes * 2 + 1 : backslashes, u'\\');
    backslashes = 0;
    out += c;
  }
  out.append(backslashes * 2, u'\\');
  out += u'"';
  return out;
}

}  // namespace t65

LPWSTR GetCommandLineW() {
  static std::once_flag once;
  static std::u16string* line = nullptr;
  std::call_once(once, [] { line = new std::u16string(BuildCommandLine()); });
  return line->data();
}
