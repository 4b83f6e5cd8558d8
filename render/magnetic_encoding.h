// Magnetic stripe encoding: track texts turned into the bit streams of the
// card's magnetic block.
#pragma once
#include "render/device.h"
#include "settings/track_format.h"

namespace t65::render {

using settings::IsoTrackFormat;
using settings::JisTrackFormat;
using settings::kEven;
using settings::kNone;
using settings::kOdd;
using settings::kSentinel;
using settings::kTrackBytesMax;
using settings::TrackFormat;

// Encodes `text` (NUL-terminated, cut where the track is full) into
// `out` (kTrackBytesMax bytes); returns the byte count.
DWORD EncodeTrack(const TrackFormat& format, const char* text, BYTE* out);

// Zero bytes placed before an ISO track of `cb` bytes so that, with them,
// the track runs the whole length of the card.
DWORD ShiftLeftPadding(const TrackFormat& format, LONG cardLengthPx, DWORD cb);

// The card's magnetic block: the pass-through data when there are any, else
// the track texts encoded into the pass-through stream (kept for further
// copies). FALSE with ERROR_INVALID_DATA for an invalid format word, or
// out of memory.
BOOL EncodeMagneticBlock(PrinterDevice* dev);

}  // namespace t65::render
