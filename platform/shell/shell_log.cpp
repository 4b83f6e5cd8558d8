// The shell log file: appended under a file lock, so that the requests of
// several processes never mix within a line.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "shell_internal.h"
#include "t65/platform.h"

namespace {

std::string LogPath() { return t65::StateDirectory() + "/shell.log"; }

// Backslash, tab, CR and LF become two-character escapes, so each request stays on one line and a
// tab inside a field never splits it.
std::string Escape(std::u16string_view field) {
  std::string out;
  for (char c : t65::ToUtf8(field)) {
    switch (c) {
      case '\\':
        out += "\\\\";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      default:
        out += c;
    }
  }
  return out;
}

std::u16string Unescape(std::string_view field) {
  std::string out;
  for (size_t i = 0; i < field.size(); ++i) {
    // A lone trailing backslash is kept as it is.
    if (field[i] != '\\' || i + 1 == field.size()) {
      out += field[i];
      continue;
    }
    char c = field[++i];
    // Any other escaped character stands for itself, so two backslashes give one.
    out += c == 't' ? '\t' : c == 'n' ? '\n' : c == 'r' ? '\r' : c;
  }
  return t65::FromUtf8(out);
}

// Runs `write` on the log opened with `flags`, under an exclusive lock.
template <class F>
bool WithLockedLog(int flags, F write) {
  // O_NOFOLLOW refuses a symbolic link at the log path; a created log is readable only by its
  // owner.
  int fd = ::open(LogPath().c_str(), flags | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return false;
  // `write` runs only once the lock is held; closing the descriptor releases the lock.
  bool ok = ::flock(fd, LOCK_EX) == 0 && write(fd);
  ::close(fd);
  return ok;
}

}  // namespace

namespace t65::shell {

bool Append(const Request& r) {
  std::string line = Escape(r.function) + '\t' + Escape(r.verb) + '\t' + Escape(r.file) + '\t' + Escape(r.parameters) +
                     '\t' + Escape(r.directory) + '\t' + std::to_string(r.show) + '\n';
  return WithLockedLog(O_WRONLY | O_APPEND | O_CREAT, [&](int fd) {
    // One write call per line under the lock; a short write counts as a failure.
    return ::write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size());
  });
}

std::vector<Request> Log() {
  std::vector<Request> out;
  std::ifstream in(LogPath());
  std::string line;
  while (std::getline(in, line)) {
    std::vector<std::string> f;
    std::stringstream fields(line);
    for (std::string s; std::getline(fields, s, '\t');) f.push_back(s);
    // Lines without exactly six fields are skipped.
    if (f.size() != 6) continue;
    out.push_back(
        {Unescape(f[0]), Unescape(f[1]), Unescape(f[2]), Unescape(f[3]), Unescape(f[4]), std::atoi(f[5].c_str())});
  }
  return out;
}

void ClearLog() {
  // Truncating under the same lock as Append means a clear never falls in the middle of an
  // appended line.
  WithLockedLog(O_WRONLY | O_CREAT, [](int fd) { return ::ftruncate(fd, 0) == 0; });
}

}  // namespace t65::shell
