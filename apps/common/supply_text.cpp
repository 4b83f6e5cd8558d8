// Items of the printer's supply texts (see supply_text.h).
#include "apps/common/supply_text.h"

#include <cstdlib>

namespace t65::client {

std::string SupplyItem(const std::string& text, const std::string& key) {
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find(';', at);
    if (end == std::string::npos) end = text.size();
    // A whole key only: "PartNumber" is not found in "OEMPartNumber".
    if (end - at > key.size() && text.compare(at, key.size(), key) == 0 && text[at + key.size()] == '=')
      return text.substr(at + key.size() + 1, end - at - key.size() - 1);
    at = end + 1;
  }
  return {};
}

int PercentRemaining(const std::string& text) {
  const std::string value = SupplyItem(text, "PercentRemaining");
  char* stop = nullptr;
  const long n = std::strtol(value.c_str(), &stop, 10);
  return !value.empty() && *stop == '\0' && n >= 0 && n <= 100 ? static_cast<int>(n) : -1;
}

}  // namespace t65::client
