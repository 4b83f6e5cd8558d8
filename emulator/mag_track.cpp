/*
 * Reads a magnetic track's raw bytes back as text. It tries the fixed JIS II layout first, then
 * ISO characters of 7 bits offset from space, then 5-bit characters offset from '0', and the first
 * format whose leading zeros, parity, sentinels and LRC agree wins. Bits are taken least
 * significant first within each byte.
 */
#include "mag_track.h"

#include <bitset>
#include <cstdint>
#include <vector>

namespace t65emu {

namespace {

bool Bit(const std::vector<std::uint8_t>& d, std::size_t k) {
  return (d[k / 8] >> (k % 8)) & 1;  // first bit of a byte is its least significant
}

int Ones(unsigned v) { return static_cast<int>(std::bitset<32>(v).count()); }

std::optional<std::string> ReadJis(const MagTrack& t) {
  constexpr std::size_t kLead = 64, kChars = 72;
  // JIS is accepted only for track 2 at 210 bpi with 80 bytes: 64 leading zero bits plus 72
  // eight-bit characters make 640 bits.
  if (t.track != '2' || t.density != 210 || t.data.size() != 80) return std::nullopt;
  std::vector<unsigned> sent;
  for (std::size_t c = 0; c < kChars; ++c) {
    unsigned v = 0;
    for (int b = 0; b < 8; ++b) v = (v << 1) | Bit(t.data, kLead + c * 8 + b);  // most significant first
    sent.push_back(v);
  }
  for (std::size_t k = 0; k < kLead; ++k)
    if (Bit(t.data, k)) return std::nullopt;
  // Reversing the characters puts the start sentinel at chars[0]; every character must have even
  // parity over all eight bits.
  std::vector<unsigned> chars(sent.rbegin(), sent.rend());  // sent last to first
  for (unsigned c : chars)
    if (Ones(c) % 2 != 0) return std::nullopt;
  // The start sentinel has all seven low bits set, and the text runs until the next character of
  // that kind, the end sentinel at chars[i].
  if ((chars[0] & 0x7F) != 0x7F) return std::nullopt;
  std::string text;
  std::size_t i = 1;
  for (; i < chars.size() && (chars[i] & 0x7F) != 0x7F; ++i) text += static_cast<char>(chars[i] & 0x7F);
  if (i + 1 >= chars.size()) return std::nullopt;  // no end sentinel and LRC
  unsigned lrc = 0;
  // The LRC is the XOR of the text and the end sentinel, without the start sentinel, compared in
  // the low seven bits.
  for (std::size_t k = 1; k <= i; ++k) lrc ^= chars[k];
  if ((lrc & 0x7F) != (chars[i + 1] & 0x7F)) return std::nullopt;
  // Everything after the LRC must be zero padding.
  for (std::size_t k = i + 2; k < chars.size(); ++k)
    if (chars[k] != 0) return std::nullopt;
  return text;
}

std::optional<std::string> ReadIsoAt(const MagTrack& t, int size, char offset, std::size_t lead) {
  const std::size_t bits = t.data.size() * 8;
  for (std::size_t k = 0; k < lead && k < bits; ++k)
    if (Bit(t.data, k)) return std::nullopt;
  std::vector<unsigned> chars;
  for (std::size_t k = lead; k + size <= bits; k += size) {
    unsigned v = 0;
    // The top bit of each character is its parity; for example the 5-bit value 0b00001 has one set
    // bit, so it passes, and 1 plus '0' reads as '1'.
    for (int b = 0; b < size; ++b) v |= static_cast<unsigned>(Bit(t.data, k + b)) << b;
    chars.push_back(v);
  }
  while (!chars.empty() && chars.back() == 0) chars.pop_back();  // trailing zeros; odd parity is never 0
  if (chars.empty()) return std::nullopt;
  for (unsigned c : chars)
    if (Ones(c) % 2 != 1) return std::nullopt;
  const unsigned mask = (1u << (size - 1)) - 1;
  if (chars.size() >= 2) {
    unsigned x = 0;
    for (std::size_t k = 0; k + 1 < chars.size(); ++k) x ^= chars[k];
    unsigned last = chars.back() & mask;
    // The last character is taken as an LRC and dropped when it equals the XOR of all earlier
    // characters, or its inverse, in the data bits.
    if ((x & mask) == last || ((x ^ 0xFF) & mask) == last) chars.pop_back();
  }
  std::string text;
  for (unsigned c : chars) text += static_cast<char>((c & mask) + static_cast<unsigned char>(offset));
  return text;
}

std::optional<std::string> ReadIso(const MagTrack& t, int size, char offset) {
  // The number of leading zero bits depends on density: 22 at 75 bpi, 40 at 128, and 62 otherwise.
  const std::size_t lead = t.density == 75 ? 22 : t.density == 128 ? 40 : 62;
  // Shift-left padding puts whole zero bytes before the leading zeros; a
  // wrong guess reads a zero character first, which odd parity rejects.
  std::size_t zeroBytes = 0;
  while (zeroBytes < t.data.size() && t.data[zeroBytes] == 0) ++zeroBytes;
  // For example, with a lead of 22 and 5 zero bytes the bound is 48 bits, so pads of 0 to 3 bytes
  // are tried.
  for (std::size_t pad = 0; pad * 8 + lead <= zeroBytes * 8 + 8; ++pad)
    if (auto text = ReadIsoAt(t, size, offset, lead + pad * 8)) return text;
  return std::nullopt;
}

}  // namespace

std::optional<std::string> ReadTrackText(const MagTrack& track) {
  // An empty track is never read.
  if (track.data.empty()) return std::nullopt;
  if (auto jis = ReadJis(track)) return jis;
  if (auto t7 = ReadIso(track, 7, ' ')) return t7;
  return ReadIso(track, 5, '0');
}

}  // namespace t65emu
