/*
 * Works out how a magnetic track is laid on the stripe and which texts fit on it. FormatOfTrack
 * uses the fixed JIS II layout when MAGENCODE_Mode is 1. Otherwise it decodes the track's own
 * format word through IsoTrackFormat. TrackTextRoom and TrackCharacterFits then read only the
 * TrackFormat that results.
 */
#include "settings/track_format.h"

namespace t65::settings {

namespace {

// Index of the lowest of `bits` bits set from `first` on; -1 when none.
int Choice(DWORD word, int first, int bits) {
  // Bits are tested lowest first, so a group with several bits set yields the lowest one; e.g.
  // word 0x6 with first 0 gives 1.
  for (int i = 0; i < bits; ++i)
    if (word & (1u << (first + i))) return i;
  return -1;
}

}  // namespace

bool IsoTrackFormat(DWORD word, WORD customDensity, TrackFormat* format) {
  const int density = Choice(word, 0, 4), lrc = Choice(word, 8, 3), size = Choice(word, 16, 3),
            parity = Choice(word, 20, 3), offset = Choice(word, 24, 3);
  if (density < 0 || lrc < 0 || size < 0 || parity < 0 || offset < 0) return false;
  struct Density {
    int bpi, leading, trailing;
  };
  // Density index 3 has no fixed rate and takes customDensity instead. The lrc and parity indexes
  // 0, 1 and 2 are already kNone, kEven and kOdd.
  constexpr Density kDensities[] = {{75, 22, 0}, {128, 40, 32}, {210, 62, 0}, {0, 62, 0}};
  const Density& d = kDensities[density];
  constexpr int kSizes[] = {5, 7, 8};
  constexpr BYTE kOffsets[] = {0, ' ', '0'};
  *format = {static_cast<BYTE>(d.bpi ? d.bpi : customDensity),
             d.leading,
             d.trailing,
             kTrackBytesMax,
             kSizes[size],
             parity,
             lrc,
             kOffsets[offset],
             false,
             false,
             false};
  return true;
}

TrackFormat JisTrackFormat() { return {210, 64, 0, 80, 8, kEven, kEven, 0, true, true, true}; }

bool FormatOfTrack(const PrivateDevmode& p, int track, TrackFormat* format) {
  if (p.MAGENCODE_Mode == 1) {
    *format = JisTrackFormat();
    return true;
  }
  const DWORD words[] = {p.MAGENCODE_Track1, p.MAGENCODE_Track2, p.MAGENCODE_Track3};
  return IsoTrackFormat(words[track], p.MAGENCODE_TrackDensity[track], format);
}

int TrackTextRoom(const TrackFormat& f) {
  // For JIS II, (80*8 - 64 - 0) / 8 gives 72 characters; less 2 sentinels and 1 LRC, that leaves
  // 69.
  const int characters = (f.capacity * 8 - f.leadingZeros - f.trailingZeros) / f.charBits;
  // Places kept for the sentinels and the LRC.
  return characters - (f.sentinels ? 2 : 0) - (f.lrc != kNone ? 1 : 0);
}

bool TrackCharacterFits(const TrackFormat& f, char32_t c) {
  const int bits = f.charBits - (f.parity != kNone ? 1 : 0);
  // The c >= offset test comes first, so the unsigned subtraction cannot wrap. With 7 bits, even
  // parity and offset ' ', the characters 0x20..0x5F fit.
  return c >= f.offset && c - f.offset < (char32_t{1} << bits);
}

}  // namespace t65::settings
