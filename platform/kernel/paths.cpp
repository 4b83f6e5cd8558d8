// Windows path mapping and the state directory.
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "t65/platform.h"

namespace t65 {

// Converts to UTF-8 and turns each backslash into a slash. Nothing else changes, so a drive prefix
// stays: "C:\a\b" becomes "C:/a/b".
std::string ToLinuxPath(std::u16string_view windowsPath) {
  std::string path = ToUtf8(windowsPath);
  for (char& c : path)
    if (c == '\\') c = '/';
  return path;
}

std::u16string ToWindowsPath(std::string_view linuxPath) {
  std::u16string path = FromUtf8(linuxPath);
  for (char16_t& c : path)
    if (c == u'/') c = u'\\';
  return path;
}

// Picks T65_HOME, else XDG_DATA_HOME plus "/t65", else HOME plus "/.local/share/t65", with "."
// used for HOME when it is unset. An empty variable counts as unset.
std::string StateDirectory() {
  std::string dir;
  if (const char* home = std::getenv("T65_HOME"); home && *home) {
    dir = home;
  } else if (const char* data = std::getenv("XDG_DATA_HOME"); data && *data) {
    dir = std::string(data) + "/t65";
  } else {
    const char* user = std::getenv("HOME");
    dir = std::string(user && *user ? user : ".") + "/.local/share/t65";
  }
  std::error_code ec;
  // Parents get default modes and their errors are ignored. Only the last folder is made with
  // 0700, and an existing one keeps its mode.
  std::filesystem::create_directories(std::filesystem::path(dir).parent_path(), ec);
  ::mkdir(dir.c_str(), 0700);
  return dir;
}

}  // namespace t65
