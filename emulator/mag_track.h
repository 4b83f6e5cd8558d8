// Reading magnetic track commands back into track texts.
#pragma once

#include <optional>
#include <string>

#include "card_model.h"

namespace t65emu {

// The text a track carries, when its bits identify the character format:
// ISO 7-bit or 5-bit characters with odd parity (offsets space and '0'),
// with or without an LRC, or the fixed JIS II layout. Anything else stays
// unread (nullopt); the raw bytes remain in the track.
std::optional<std::string> ReadTrackText(const MagTrack& track);

}  // namespace t65emu
