// The private profile file.
#include "profile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <sstream>
#include <vector>

#include "t65/platform.h"
#include "win/kernel.h"

namespace {

// Sections and their entries keep file order, and duplicate names are kept; lookups take the first
// match.
struct Section {
  std::u16string name;
  std::vector<std::pair<std::u16string, std::u16string>> entries;
};

bool SameName(std::u16string_view a, std::u16string_view b) {
  return a.size() == b.size() && lstrcmpiW(std::u16string(a).c_str(), std::u16string(b).c_str()) == 0;
}

std::vector<Section> Parse(const std::string& bytes) {
  std::vector<Section> sections;
  std::istringstream in(bytes);
  for (std::string line; std::getline(in, line);) {
    // A trailing CR is dropped, so CRLF files read the same as LF files.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // A header needs brackets at both ends of the untrimmed line, so " [a]" is not a header.
    if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
      sections.push_back({t65::FromUtf8(line.substr(1, line.size() - 2)), {}});
      continue;
    }
    auto eq = line.find('=');
    // Lines with no '=', such as blanks and comments, and entries before the first header are
    // dropped; Serialise writes back only what survived.
    if (eq == std::string::npos || sections.empty()) continue;
    // The key is everything before the first '=' and the value everything after, neither trimmed:
    // "a = b=c" gives key "a " and value " b=c".
    sections.back().entries.emplace_back(t65::FromUtf8(line.substr(0, eq)), t65::FromUtf8(line.substr(eq + 1)));
  }
  return sections;
}

std::string Serialise(const std::vector<Section>& sections) {
  std::string out;
  for (const Section& s : sections) {
    out += '[' + t65::ToUtf8(s.name) + "]\n";
    // Every line, headers included, ends in a bare LF.
    for (const auto& [key, value] : s.entries) out += t65::ToUtf8(key) + '=' + t65::ToUtf8(value) + '\n';
  }
  return out;
}

std::string ReadWhole(const std::string& path) {
  // A missing or unreadable file reads as empty, which parses as no sections.
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

bool HasLineEnd(std::u16string_view s) { return s.find_first_of(u"\r\n") != std::u16string_view::npos; }

bool WriteAll(int fd, const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    // An interrupted write is retried and a short write continues where it stopped; a zero or
    // failing write gives up.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

// Writes the new contents beside the profile and renames it into place.
bool ReplaceFile(const std::string& path, const std::string& bytes) {
  std::string temp = path + ".new";
  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  // The data is synced before the rename, so the profile name never points at a file whose
  // contents are not yet on disk. A failed close also counts as a failure.
  bool ok = WriteAll(fd, bytes) && ::fsync(fd) == 0;
  ok = ::close(fd) == 0 && ok;
  // On any failure the temporary file is removed and the old profile is left as it was.
  if (!ok || ::rename(temp.c_str(), path.c_str()) != 0) {
    ::unlink(temp.c_str());
    return false;
  }
  // The directory part keeps its trailing slash; with no slash, npos + 1 wraps to 0 and "." is
  // used. Syncing the directory makes the rename itself last, and its result is not checked.
  std::string dir = path.substr(0, path.find_last_of('/') + 1);
  int dfd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
  return true;
}

}  // namespace

namespace t65::mfc {

std::optional<std::u16string> ReadProfileValue(const std::string& path, std::u16string_view section,
                                               std::u16string_view key) {
  // Names compare ignoring case, and a key missing from one section is still looked for in later
  // sections of the same name.
  for (const Section& s : Parse(ReadWhole(path))) {
    if (!SameName(s.name, section)) continue;
    for (const auto& [k, v] : s.entries)
      if (SameName(k, key)) return v;
  }
  return std::nullopt;
}

bool WriteProfileValue(const std::string& path, std::u16string_view section, const std::u16string* key,
                       const std::u16string* value) {
  // An empty section, a line end anywhere, or a key that is empty, holds '=' or starts with '['
  // would not read back as written, so each is rejected; e.g. key "a=b" would split at its '='.
  if (section.empty() || HasLineEnd(section) ||
      (key && (key->empty() || HasLineEnd(*key) || key->find(u'=') != std::u16string::npos || key->front() == u'[')) ||
      (value && HasLineEnd(*value))) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  // The lock lives in a file of its own: the profile itself is replaced.
  int lock = ::open((path + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (lock < 0) {
    SetLastError(ERROR_ACCESS_DENIED);
    return false;
  }
  // Waits for the exclusive lock, retrying when a signal interrupts the wait.
  while (::flock(lock, LOCK_EX) != 0 && errno == EINTR) {
  }
  std::vector<Section> sections = Parse(ReadWhole(path));
  auto s = std::find_if(sections.begin(), sections.end(), [&](const Section& x) { return SameName(x.name, section); });
  // A null key removes the first section of that name together with all its entries.
  if (!key) {
    if (s != sections.end()) sections.erase(s);
  } else {
    // A section is created only when a value is to be written, so deleting from a missing section
    // rewrites the file without adding one.
    if (s == sections.end() && value) s = sections.insert(sections.end(), Section{std::u16string(section), {}});
    if (s != sections.end()) {
      auto& entries = s->entries;
      auto e = std::find_if(entries.begin(), entries.end(), [&](const auto& x) { return SameName(x.first, *key); });
      if (!value) {
        if (e != entries.end()) entries.erase(e);
      } else if (e != entries.end()) {
        // An existing entry keeps the spelling of its key; only the value changes.
        e->second = *value;
      } else {
        entries.emplace_back(*key, *value);
      }
    }
  }
  bool ok = ReplaceFile(path, Serialise(sections));
  ::close(lock);
  if (!ok) SetLastError(ERROR_WRITE_FAULT);
  return ok;
}

}  // namespace t65::mfc
