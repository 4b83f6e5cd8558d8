// The registry file: "[key path]" sections with "name=value" lines, UTF-8.
// Key and value names compare without regard to case.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace t65::registry {

struct Value {
  std::u16string name;
  std::u16string data;
};

// Key paths are written without leading or trailing '\'.
std::u16string NormalizeKey(std::u16string_view path);
bool SameName(std::u16string_view a, std::u16string_view b);

// Reads a key: false when neither the key nor any key below it exists.
bool ReadKey(const std::u16string& path, std::vector<Value>* values);

}  // namespace t65::registry
