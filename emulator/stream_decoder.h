// Strict reader of card job streams: every frame, command and line record is
// checked; what it cannot account for becomes an error with its offset.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "card_model.h"

namespace t65emu {

// base is added to every offset reported (the position of bytes[0] in a
// longer stream).
DecodedStream DecodeCardJobStream(std::span<const std::uint8_t> bytes, std::size_t base = 0);

}  // namespace t65emu
