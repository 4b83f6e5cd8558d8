// Unpacking of one run-length printhead line as it travels in a panel block.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "card_model.h"

namespace t65emu {

constexpr std::size_t kLineRecordSize = 476;
constexpr std::uint8_t kLineRecordMarker = 0x8F;

struct UnpackedLine {
  DotLine dots{};
  int repeat = 1;           // times the line is printed
  std::string error;        // empty when the record is consistent
  std::size_t errorAt = 0;  // offset of the offending byte inside the record
};

// rec points at kLineRecordSize bytes.
UnpackedLine UnpackLineRecord(const std::uint8_t* rec);

}  // namespace t65emu
