/*
 * Builds a card's magnetic block from the three track texts. EncodeTrack turns a text into
 * charBits-bit characters, adding optional sentinels, LRC, fill and parity. It then packs them
 * least significant bit first after the leading zeros. EncodeMagneticBlock fills the pass-through
 * stream only while it is empty, so pass-through data or a block from an earlier copy is kept.
 * ShiftLeftPadding adds zero bytes before ISO tracks when shift-left is both supported and
 * enabled.
 */
#include "render/magnetic_encoding.h"

#include <bit>

#include "render/chunked_stream.h"
#include "render/job_output.h"
#include "render/magnetic_track.h"
#include "render/work_buffers.h"
#include "settings/fields.h"

namespace t65::render {

namespace st = t65::settings;

namespace {

// Wide enough for the most characters any track holds (5-bit at 75 bpi).
constexpr int kCharsMax = (kTrackBytesMax * 8 - 22) / 5;

BOOL AppendBytes(ChunkedStream* stream, const void* bytes, DWORD cb) {
  if (ChunkedStreamAppend(stream, bytes, cb) == cb) return TRUE;
  SetLastError(ERROR_OUTOFMEMORY);
  return FALSE;
}

BOOL AppendTrackCommand(ChunkedStream* stream, char track, BYTE density, DWORD padding, const BYTE* data, DWORD cb) {
  // The length byte counts the zero padding and the track data together.
  const BYTE head[] = {ESC, NUL, STX, 'm', static_cast<BYTE>(track), density, static_cast<BYTE>(padding + cb)};
  const BYTE zeros[kTrackBytesMax] = {};
  return AppendBytes(stream, head, sizeof head) && AppendBytes(stream, zeros, padding) && AppendBytes(stream, data, cb);
}

}  // namespace

DWORD EncodeTrack(const TrackFormat& f, const char* text, BYTE* out) {
  const int e = f.charBits;
  // Characters that fit between the zero runs: a 10-byte track with 3 + 3 zeros and 7-bit
  // characters gives (80 - 6) / 7 = 10.
  const int room = (f.capacity * 8 - f.leadingZeros - f.trailingZeros) / e;
  const int m = room < kCharsMax ? room : kCharsMax;
  BYTE chars[kCharsMax];
  int n = 0;
  if (f.sentinels) chars[n++] = kSentinel;
  // Places kept for what follows the data.
  const int reserved = (f.sentinels ? 1 : 0) + (f.lrc != kNone ? 1 : 0);
  // The loop stops short of the reserved places, so a long text is cut but the end sentinel and
  // LRC always fit; each character is its code minus offset.
  for (const char* c = text; *c && n + reserved < m; ++c) chars[n++] = static_cast<BYTE>(*c - f.offset);
  if (f.sentinels) chars[n++] = kSentinel;
  if (f.lrc != kNone) {
    BYTE lrc = f.lrc == kOdd ? 0xFF : 0;
    // The LRC skips the start sentinel but covers the data and the end sentinel; odd LRC starts
    // from 0xFF.
    for (int i = f.sentinels ? 1 : 0; i < n; ++i) lrc ^= chars[i];
    chars[n++] = lrc;
  }
  // Fill characters come after the LRC and still receive parity below.
  if (f.fill)
    while (n < m) chars[n++] = 0;
  if (f.parity != kNone) {
    const BYTE top = static_cast<BYTE>(1u << (e - 1));
    for (int i = 0; i < n; ++i) {
      // Ones are counted below the top bit: with 5-bit characters and odd parity, 0b0011 has two
      // ones, so bit 4 is set to make three.
      const bool oddOnes = std::popcount(static_cast<unsigned>(chars[i] & (top - 1))) & 1;
      // The top bit makes the count of ones even or odd as asked.
      const bool set = f.parity == kOdd ? !oddOnes : oddOnes;
      chars[i] = static_cast<BYTE>(set ? chars[i] | top : chars[i] & ~top);
    }
  }
  const DWORD bits = static_cast<DWORD>(f.leadingZeros + n * e + f.trailingZeros);
  const DWORD cb = (bits + 7) / 8;
  for (DWORD i = 0; i < cb; ++i) out[i] = 0;
  DWORD at = static_cast<DWORD>(f.leadingZeros);
  for (int i = 0; i < n; ++i) {
    // Reversed order writes the last character first, and each character from its top bit down.
    const BYTE c = chars[f.reversed ? n - 1 - i : i];
    for (int b = 0; b < e; ++b, ++at) {
      const int bit = f.reversed ? e - 1 - b : b;
      // The first bit of every byte is its least significant.
      if (c & (1u << bit)) out[at / 8] |= static_cast<BYTE>(1u << (at % 8));
    }
  }
  return cb;
}

DWORD ShiftLeftPadding(const TrackFormat& f, LONG cardLengthPx, DWORD cb) {
  // Card length at 300 px per inch, scaled to the track's density, less leading zeros, in bytes.
  // For example, 1011 px at 210 bpi with 7 leading zeros gives (707 - 7) / 8 = 87.
  LONG padding = (cardLengthPx * f.density / 300 - f.leadingZeros) / 8;
  if (padding > f.capacity) padding = f.capacity;
  return padding > static_cast<LONG>(cb) ? static_cast<DWORD>(padding) - cb : 0;
}

BOOL EncodeMagneticBlock(PrinterDevice* dev) {
  ChunkedStream* stream = PassThrough(dev);
  // A stream that already holds bytes, from pass-through data or an earlier copy, is left as it
  // is; a null stream writes nothing.
  if (!stream || ChunkedStreamLength(stream) != 0) return TRUE;
  const auto& p = Priv(dev);
  // In JIS mode every track goes out as track '2' and never receives shift-left padding.
  const bool jis = p.MAGENCODE_Mode == 1;
  const bool shiftLeft = st::Get(p, st::CAPABILITY_ShiftLeft) && st::Get(p, st::MAGENCODE_ShiftLeft);
  for (int track = 0; track < 3; ++track) {
    const char* text = TrackText(dev, track);
    if (!text || !*text) continue;
    TrackFormat format;
    if (!st::FormatOfTrack(p, track, &format)) {
      // On any failure the stream is emptied, so a partly built block is not kept for later
      // copies.
      ChunkedStreamReset(stream);
      SetLastError(ERROR_INVALID_DATA);
      return FALSE;
    }
    BYTE data[kTrackBytesMax];
    const DWORD cb = EncodeTrack(format, text, data);
    const DWORD padding = !jis && shiftLeft ? ShiftLeftPadding(format, dev->cardSizePx.cy, cb) : 0;
    if (!AppendTrackCommand(stream, jis ? '2' : static_cast<char>('1' + track), format.density, padding, data, cb)) {
      ChunkedStreamReset(stream);
      return FALSE;
    }
  }
  return TRUE;
}

}  // namespace t65::render
