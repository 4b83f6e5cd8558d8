// Magnetic track formats: how a track is laid on the stripe, from the
// settings' format word of the track or the fixed JIS II layout, and which
// texts a track can hold. Pure functions of the settings record.
#pragma once
#include "settings/record.h"

namespace t65::settings {

struct TrackFormat {
  BYTE density;      // bits per inch, sent as the command's density byte
  int leadingZeros;  // zero bits before the first character
  int trailingZeros;
  int capacity;  // bytes the track may take
  int charBits;
  int parity;      // kNone, kEven or kOdd
  int lrc;         // kNone, kEven or kOdd
  BYTE offset;     // subtracted from every text character
  bool sentinels;  // 0x7F before and after the data
  bool reversed;   // characters last to first, bits most significant first
  bool fill;       // zero characters up to the full track
};

constexpr int kNone = 0;
constexpr int kEven = 1;
constexpr int kOdd = 2;

constexpr int kTrackBytesMax = 127;
constexpr BYTE kSentinel = 0x7F;

// The format of an ISO track from its format word; false when a group of the
// word has no bit.
bool IsoTrackFormat(DWORD word, WORD customDensity, TrackFormat* format);
// The fixed JIS II layout.
TrackFormat JisTrackFormat();
// The format of track 0..2 under the record's mode; false as IsoTrackFormat.
bool FormatOfTrack(const PrivateDevmode& p, int track, TrackFormat* format);

// Characters the encoder takes from a text before the track is full.
int TrackTextRoom(const TrackFormat& format);
// Whether a character has a code on the track: what is left after the
// offset fits the character bits the parity leaves.
bool TrackCharacterFits(const TrackFormat& format, char32_t c);

}  // namespace t65::settings
