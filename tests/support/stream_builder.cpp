// Writers of card job stream pieces (see stream_builder.h).
#include "tests/support/stream_builder.h"

#include <bitset>
#include <cstdio>

namespace t65::test {

Bytes operator+(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

Bytes Str(const std::string& s) { return Bytes(s.begin(), s.end()); }

Bytes Cmd(const std::string& letters) { return Bytes{0x1B, 0x00, 0x02} + Str(letters); }

// Header: ESC '_', the two id characters, then the payload length as four big-endian bytes; a
// 512-byte payload gives 00 00 02 00.
Bytes Block(const Bytes& payload, const char id[2]) {
  const auto n = static_cast<std::uint32_t>(payload.size());
  Bytes h{0x1B,
          '_',
          std::uint8_t(id[0]),
          std::uint8_t(id[1]),
          std::uint8_t(n >> 24),
          std::uint8_t(n >> 16),
          std::uint8_t(n >> 8),
          std::uint8_t(n)};
  return h + payload;
}

Bytes Preamble() { return Block(Bytes(512, 0)); }

Bytes DataCommand(const std::u16string& text) {
  Bytes data;
  // Each UTF-16 unit goes low byte first, then a two-byte terminator follows; u"AB" gives 6 bytes
  // and the length field "0006".
  for (char16_t c : text) data.insert(data.end(), {std::uint8_t(c & 0xFF), std::uint8_t(c >> 8)});
  data.insert(data.end(), {0, 0});
  char digits[8];
  std::snprintf(digits, sizeof digits, "%04zu", data.size());
  return Cmd("D") + Str(digits) + data;
}

Bytes Ribbon(std::uint8_t r, std::uint8_t k) { return Block(Cmd("J") + Bytes{r, k}); }

Bytes LineRecord(const Dots& d, int repeat) {
  // The count byte holds repeat minus one, so a single line writes 0; then come 15 bytes with dots
  // 368 to 382 in the high nibble, 384 bytes pairing dot x low with dot 384+x high, and 75 bytes
  // of dots 384 to 458, 476 in all.
  Bytes r{0x8F, std::uint8_t(repeat - 1)};
  for (int i = 0; i < 15; ++i) r.push_back(std::uint8_t(d[368 + i] << 4));
  for (int x = 0; x < 384; ++x) r.push_back(std::uint8_t(d[x] | (d[384 + x] << 4)));
  for (int i = 0; i < 75; ++i) r.push_back(d[384 + i]);
  return r;
}

Bytes PanelBlock(char code, const std::string& fields, const std::vector<Bytes>& records) {
  Bytes p = Cmd("C") + Str(std::string(1, code) + "," + fields + ";");
  for (const Bytes& r : records) p = p + r;
  return Block(p + Cmd("c"));
}

Bytes TrackCommand(char track, std::uint8_t density, const Bytes& data) {
  // Only the low 8 bits of the data size are written as its length.
  return Cmd("m") + Bytes{std::uint8_t(track), density, std::uint8_t(data.size())} + data;
}

Bytes IsoTrackBits(const std::string& text, int size, char offset, int leadingZeros, int padBytes) {
  std::vector<unsigned> chars;
  unsigned lrc = 0;
  for (char c : text) {
    // Values are taken relative to offset, so with offset '0' the character '1' becomes 1; the LRC
    // is the XOR of all of them.
    chars.push_back(unsigned(c - offset));
    lrc ^= unsigned(c - offset);
  }
  chars.push_back(lrc);
  std::vector<bool> bits(leadingZeros, false);
  for (unsigned c : chars) {
    c &= (1u << (size - 1)) - 1;
    // Each value keeps size-1 data bits and gets its top bit set when those hold an even number of
    // ones: with size 5, text "12" gives 1, 2 and LRC 3, and 3 becomes 19 while 1 and 2 stay.
    if (std::bitset<8>(c).count() % 2 == 0) c |= 1u << (size - 1);
    for (int b = 0; b < size; ++b) bits.push_back((c >> b) & 1);
  }
  Bytes out(padBytes, 0);
  // Bit k lands in byte k/8 at position k%8, and the packed bytes follow padBytes zero bytes.
  Bytes packed((bits.size() + 7) / 8, 0);
  for (std::size_t k = 0; k < bits.size(); ++k)
    if (bits[k]) packed[k / 8] |= std::uint8_t(1u << (k % 8));
  return out + packed;
}

Dots LineOf(std::initializer_list<std::uint8_t> levels, int from) {
  // Dots before from and after the last level stay 0.
  Dots d{};
  int x = from;
  for (std::uint8_t l : levels) d[x++] = l;
  return d;
}

}  // namespace t65::test
