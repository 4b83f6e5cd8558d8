/*
 * Reads and writes a plain-text registry file kept in the state directory. ReadKey rescans every
 * line on each call, tracking the current "[section]" and collecting the name=value lines of the
 * wanted key, with names matched without regard to case through Upper and SameName.
 * SetRegistryValue holds an exclusive flock on a sibling ".lock" file while it reads all lines,
 * replaces or inserts one entry, writes a per-process temporary file and renames it over the
 * registry file. The value name "@" stands for the default, empty value name both when reading and
 * when writing.
 */
#include "registry_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "t65/platform.h"
#include "t65/registry.h"

namespace t65::registry {

namespace {

// Upper-cases a copy in place; empty input is returned without calling CharUpperW.
std::u16string Upper(std::u16string_view s) {
  std::u16string u(s);
  if (!u.empty()) CharUpperW(u.data());
  return u;
}

std::string Trim(const std::string& s) {
  size_t b = s.find_first_not_of(" \t\r");
  size_t e = s.find_last_not_of(" \t\r");
  // An all-blank line gives an empty string; " a=b\r" gives "a=b".
  return b == std::string::npos ? std::string() : s.substr(b, e - b + 1);
}

std::vector<std::string> ReadLines() {
  std::vector<std::string> lines;
  // Binary mode plus the '\r' removal below accepts LF and CRLF files alike; a missing file yields
  // no lines.
  std::ifstream in(RegistryFilePath(), std::ios::binary);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

// The key path of a section line, or false when the line is not one.
bool SectionOf(const std::string& line, std::u16string* key) {
  std::string t = Trim(line);
  // "[]" is accepted and names the root, since its empty path normalises to empty.
  if (t.size() < 2 || t.front() != '[' || t.back() != ']') return false;
  *key = NormalizeKey(FromUtf8(t.substr(1, t.size() - 2)));
  return true;
}

bool IsComment(const std::string& line) {
  std::string t = Trim(line);
  return t.empty() || t[0] == ';' || t[0] == '#';
}

// Maps "@" to the empty default-value name; every other name passes unchanged.
std::u16string ValueName(std::u16string_view name) { return name == u"@" ? std::u16string() : std::u16string(name); }

}  // namespace

std::u16string NormalizeKey(std::u16string_view path) {
  size_t b = path.find_first_not_of(u'\\');
  size_t e = path.find_last_not_of(u'\\');
  // Only backslashes are trimmed, not spaces: "\\A\B\\" gives "A\B", and a path of only
  // backslashes gives empty.
  return b == std::u16string_view::npos ? std::u16string() : std::u16string(path.substr(b, e - b + 1));
}

bool SameName(std::u16string_view a, std::u16string_view b) { return a.size() == b.size() && Upper(a) == Upper(b); }

bool ReadKey(const std::u16string& path, std::vector<Value>* values) {
  const std::u16string want = Upper(NormalizeKey(path));
  // The root always exists, even for an empty or missing file.
  bool exists = want.empty();
  bool inKey = false;
  for (const std::string& line : ReadLines()) {
    std::u16string section;
    if (SectionOf(line, &section)) {
      std::u16string up = Upper(section);
      inKey = up == want;
      // A section below the wanted key also makes it exist: wanting "A" matches "[A\B]" but not
      // "[AB]" because of the backslash check; with an empty want every section counts.
      if (inKey || (up.size() > want.size() && up.compare(0, want.size(), want) == 0 &&
                    (want.empty() || up[want.size()] == u'\\')))
        exists = true;
      continue;
    }
    // Lines before the first section, in other sections, blank or commented are skipped.
    if (!inKey || IsComment(line)) continue;
    size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    // The name is trimmed but the data is not: "a = b" gives name "a" and data " b".
    Value v{ValueName(FromUtf8(Trim(line.substr(0, eq)))), FromUtf8(line.substr(eq + 1))};
    // A later line for the same name wins.
    std::erase_if(*values, [&](const Value& old) { return SameName(old.name, v.name); });
    values->push_back(std::move(v));
  }
  return exists;
}

}  // namespace t65::registry

namespace t65 {

std::string RegistryFilePath() { return StateDirectory() + "/registry.ini"; }

bool SetRegistryValue(std::u16string_view key, std::u16string_view name, std::u16string_view value) {
  using namespace registry;
  auto hasBreak = [](std::u16string_view s) { return s.find_first_of(u"\r\n") != std::u16string_view::npos; };
  std::u16string path = NormalizeKey(key);
  std::u16string valueName = ValueName(name);
  if (hasBreak(path) || hasBreak(valueName) || hasBreak(value) || valueName.find(u'=') != std::u16string::npos ||
      (!valueName.empty() && (valueName[0] == u'[' || valueName[0] == u';' || valueName[0] == u'#')))
    return false;
  // The default value is written back as "@".
  const std::string entry = (valueName.empty() ? std::string("@") : ToUtf8(valueName)) + "=" + ToUtf8(value);
  // Programs installing at the same time write one after the other, each on
  // what the one before wrote, each through a temporary file of its own.
  const std::string file = RegistryFilePath();
  // The lock is taken on a separate file because the registry file itself is replaced by rename,
  // and a lock on it would stay with the replaced file.
  const int lock = open((file + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (lock < 0 || flock(lock, LOCK_EX) != 0) {
    if (lock >= 0) close(lock);
    return false;
  }
  struct Unlock {
    int fd;
    ~Unlock() { close(fd); }
  } unlock{lock};
  std::vector<std::string> lines = ReadLines();
  // Find the key's section, then the value's line or the section's end.
  size_t insertAt = 0;
  bool inKey = false, found = false, replaced = false;
  for (size_t i = 0; i < lines.size(); ++i) {
    std::u16string section;
    if (SectionOf(lines[i], &section)) {
      // Only the first matching section is edited; the scan ends at the next section header after
      // it.
      if (inKey) break;
      if (SameName(section, path)) {
        inKey = found = true;
        insertAt = i + 1;
      }
      continue;
    }
    if (!inKey || IsComment(lines[i])) continue;
    // insertAt follows the section's last non-comment line, so a new value goes after its values
    // and before trailing blank or comment lines.
    insertAt = i + 1;
    size_t eq = lines[i].find('=');
    if (eq != std::string::npos && SameName(ValueName(FromUtf8(Trim(lines[i].substr(0, eq)))), valueName)) {
      lines[i] = entry;
      replaced = true;
      break;
    }
  }
  // A missing section is appended at the end of the file together with its one entry.
  if (!found) {
    lines.push_back("[" + ToUtf8(path) + "]");
    lines.push_back(entry);
  } else if (!replaced) {
    lines.insert(lines.begin() + static_cast<long>(insertAt), entry);
  }
  const std::string temp = file + ".tmp" + std::to_string(getpid());
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    for (const std::string& line : lines) out << line << '\n';
    // On a failed write the registry file itself is left as it was.
    if (!out.flush()) return false;
  }
  // The rename swaps in the new file in one step, so a reader sees either the old or the new
  // contents.
  return std::rename(temp.c_str(), file.c_str()) == 0;
}

}  // namespace t65
