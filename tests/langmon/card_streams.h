// Card job streams built from the format with the emulator tests' stream
// builder, with the offsets at which other traffic may go between the bytes.
#pragma once
#include <set>
#include <string>
#include <vector>

#include "stream_builder.h"

namespace langmon_test {

using streamtest::operator+;

struct CardStream {
  streamtest::Bytes bytes;
  // Offsets after which a query may go; before the first byte the printer is
  // in no job, and a query sent then shows at 0.
  std::set<size_t> quiet{0};
  size_t firstHold = 0;  // the first of them after card data

  void Add(const streamtest::Bytes& piece, bool quietAfter) {
    bytes = bytes + piece;
    if (!quietAfter) return;
    quiet.insert(bytes.size());
  }
};

inline streamtest::Bytes Panel(char code, int records) {
  std::vector<streamtest::Bytes> lines;
  for (int i = 0; i < records; ++i)
    lines.push_back(streamtest::LineRecord(streamtest::LineOf({15, 7, 1, 3}, 50 * i), i + 1));
  return streamtest::PanelBlock(code, "10,0,0", lines);
}

// One-sided YMCKO cards with three dye panels and the full overlay, as the
// printer accepts them. The first card's data command holds text whose
// UTF-16 bytes read as a panel header. With `track`, each card carries a
// magnetic track that numbers it ("%B1001^CARD?" for the first).
inline CardStream Cards(int cards, bool track = false) {
  using streamtest::Block;
  using streamtest::Cmd;
  CardStream s;
  s.Add(streamtest::Preamble(), true);
  for (int card = 0; card < cards; ++card) {
    if (card == 0) s.Add(streamtest::DataCommand(u"\x1B\x4302 \x8F hello"), true);
    s.Add(Block(Cmd("XZ")), true);
    s.Add(Block(Cmd("W")), true);
    if (track) {
      const std::string text = "%B" + std::to_string(1001 + card) + "^CARD?";
      s.Add(Block(streamtest::TrackCommand('1', 1, streamtest::Str(text.c_str()))), true);
    }
    s.Add(streamtest::Ribbon(7, 38), true);
    s.Add(Panel('0', 3), false);  // one panel since the card began
    s.Add(Panel('1', 1), true);   // two
    if (!s.firstHold) s.firstHold = s.bytes.size();
    s.Add(Panel('2', 2), false);  // three
    s.Add(Block(streamtest::Bytes{0x82}), false);
    s.Add(Block(Cmd("j")), true);
  }
  return s;
}

}  // namespace langmon_test
