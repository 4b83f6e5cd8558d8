// Magnetic stripe encoding: track texts turned into the bit streams of the
// card's magnetic block.
#pragma once
#include "render/device.h"

namespace t65::render {

// How one track is laid out on the stripe.
struct TrackFormat {
  BYTE density;      // bits per inch, sent as the command's density byte
  int leadingZeros;  // zero bits before the first character
  int trailingZeros;
  int capacity;      // bytes the track may take
  int charBits;
  int parity;        // kNone, kEven or kOdd
  int lrc;           // kNone, kEven or kOdd
  BYTE offset;       // subtracted from every text character
  bool sentinels;    // 0x7F before and after the data
  bool reversed;     // characters last to first, bits most significant first
  bool fill;         // zero characters up to the full track
};

constexpr int kNone = 0;
constexpr int kEven = 1;
constexpr int kOdd = 2;

constexpr int kTrackBytesMax = 127;
constexpr BYTE kSentinel = 0x7F;

// The format of an ISO track from its format word; FALSE when a group of the
// word has no bit.
bool IsoTrackFormat(DWORD word, WORD customDensity, TrackFormat* format);
// The fixed JIS II layout.
TrackFormat JisTrackFormat();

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
