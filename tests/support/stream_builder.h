// Small writers of card job stream pieces, made from the format tables so the
// decoder is checked against the format and not against itself.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace t65::test {

using Bytes = std::vector<std::uint8_t>;
using Dots = std::array<std::uint8_t, 768>;

Bytes operator+(Bytes a, const Bytes& b);
Bytes Str(const std::string& s);
Bytes Cmd(const std::string& letters);  // ESC NUL STX letters
Bytes Block(const Bytes& payload, const char id[2] = "00");
Bytes Preamble();
Bytes DataCommand(const std::u16string& text);
Bytes Ribbon(std::uint8_t r, std::uint8_t k);        // 'J' block
Bytes LineRecord(const Dots& dots, int repeat = 1);  // 476 wire bytes
Bytes PanelBlock(char code, const std::string& fields, const std::vector<Bytes>& records);
Bytes TrackCommand(char track, std::uint8_t density, const Bytes& data);

// Bits of one ISO track: leading zeros, characters of `size` bits with odd
// parity, an even LRC, packed first bit to the least significant bit.
Bytes IsoTrackBits(const std::string& text, int size, char offset, int leadingZeros, int padBytes = 0);

// A line whose dots from `from` on hold `levels` in turn.
Dots LineOf(std::initializer_list<std::uint8_t> levels, int from = 0);

}  // namespace t65::test
