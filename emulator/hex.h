// Bytes named in messages, as 0x1B.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace t65emu {

inline std::string Hex(std::uint8_t b) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "0x%02X", b);
  return buf;
}

}  // namespace t65emu
