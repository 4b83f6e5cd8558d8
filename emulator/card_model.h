// What the emulator saw in a card job stream: cards with their sides and
// panels as images of dot levels, the commands in arrival order, magnetic
// tracks, and every framing error with its byte offset.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace t65emu {

constexpr int kHeadDots = 768;

// One printhead line: 768 dot levels, 0 (no transfer) .. 15.
using DotLine = std::array<std::uint8_t, kHeadDots>;

struct DecodeError {
  std::size_t offset = 0;  // byte offset in the decoded stream
  std::string message;
};

struct Panel {
  char code = 0;                 // panel code byte of the header ('0'..'5')
  int heat = 0;                  // -99..99
  int offset = 0;                // leading-line field of the header
  int halfPanel = 0;             // half-panel correction field (0 or negative)
  bool fullOverlay = false;      // the one-byte full overlay, no image
  std::vector<DotLine> lines;    // repeats expanded
  std::size_t streamOffset = 0;  // offset of the block header
};

struct Side {
  std::vector<Panel> panels;
};

struct MagTrack {
  char track = 0;   // '1', '2' or '3' as sent
  int density = 0;  // bits per inch byte
  std::vector<std::uint8_t> data;
  std::optional<std::string> text;  // when the bits could be read back
};

struct Card {
  std::size_t streamOffset = 0;            // offset of the card start block
  std::optional<std::string> dataCommand;  // 'D' payload as UTF-8, without the NUL
  bool smallCard = false;                  // 'R' before 'X' 'Z'
  bool magOption = false;                  // 'Q'
  bool magOption2 = false;                 // '>'
  char coercivity = 0;                     // 'w', 'W' or 0
  bool encodeOnly = false;                 // 'i' 'e'
  std::vector<MagTrack> tracks;
  std::optional<int> offsetA1, offsetA5, offsetO, offsetLowO;
  int ribbonCode = -1;  // 'J' arguments
  int resinCode = -1;
  int flips = 0;
  bool cardEnd = false;               // 'j' seen
  std::array<Side, 2> sides;          // [0] front, [1] back (after an odd number of flips)
  std::vector<std::string> commands;  // names in arrival order, e.g. "XZ", "J", "C3", "j"
};

struct DecodedStream {
  bool preamble = false;
  std::vector<Card> cards;
  std::vector<DecodeError> errors;
  bool ok() const { return errors.empty(); }
};

}  // namespace t65emu
