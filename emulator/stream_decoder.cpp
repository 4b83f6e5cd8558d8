/*
 * Decodes a card printer job stream into a DecodedStream: cards with their commands, panels,
 * magnetic tracks and offsets, plus errors whose offsets are shifted by base. Decoder walks the
 * bytes once. Run takes either a block (ESC '_', two header bytes, a 32-bit big-endian length and
 * a payload) or a data command (ESC NUL STX 'D'), and Payload passes each block to a handler
 * chosen by its first bytes. The handlers share card_ and step_: a card opens at its card start,
 * and later commands must follow step order through Advance or Body. Errors never stop decoding,
 * because Resync moves on to the next frame.
 */
#include "stream_decoder.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>

#include "hex.h"
#include "line_record.h"
#include "mag_track.h"

namespace t65emu {

namespace {

constexpr std::uint8_t ESC = 0x1B, NUL = 0x00, STX = 0x02;
// A block of zeros counts as the pre-amble only at exactly this size.
constexpr std::size_t kPreambleSize = 512;
// A block holding only this byte prints a full overlay panel.
constexpr std::uint8_t kFullOverlay = 0x82;

// Reads little-endian 16-bit units. A high surrogate followed by a low one gives one code point:
// D83D DE00 gives 0x1F600 and the bytes F0 9F 98 80. A lone surrogate is written as its own
// three-byte sequence.
std::string Utf16LeToUtf8(const std::uint8_t* p, std::size_t units) {
  std::string out;
  for (std::size_t i = 0; i < units; ++i) {
    std::uint32_t c = p[2 * i] | (p[2 * i + 1] << 8);
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < units) {
      std::uint32_t lo = p[2 * i + 2] | (p[2 * i + 3] << 8);
      if (lo >= 0xDC00 && lo < 0xE000) {
        c = 0x10000 + ((c - 0xD800) << 10) + (lo - 0xDC00);
        ++i;
      }
    }
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (c >> 18));
      out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

// Where a card stands; each step may only follow the ones before it.
enum class Step { kStart, kMagOption, kMagOption2, kCoercivity, kMagData, kOffsets, kRibbon, kPrinting, kEnded };

// Holds the read position and the card being built; each Decoder decodes one stream once.
class Decoder {
 public:
  // base_ is added to every error offset and streamOffset, so they count over all job bytes the
  // caller has passed before.
  Decoder(std::span<const std::uint8_t> bytes, std::size_t base) : b_(bytes), base_(base) {}

  DecodedStream Run() {
    while (pos_ < b_.size()) {
      if (At(pos_, {ESC, '_'})) {
        // A failed block or data command leaves pos_ inside it, and Resync carries on at the next
        // frame start.
        if (!Block()) Resync();
      } else if (At(pos_, {ESC, NUL, STX, 'D'})) {
        if (!DataCommand()) Resync();
      } else {
        Error(pos_, "unframed byte " + Hex(b_[pos_]) + " between blocks");
        // A stray byte is reported, then everything up to the next frame is skipped without
        // further errors.
        ++pos_;
        Resync();
      }
    }
    // A data command belongs only to a following card start, so one left over at the end is
    // reported.
    if (pendingData_) Error(pendingDataAt_, "data command not followed by a card");
    // Closing the open card here still reports a missing ribbon command.
    CloseCard(b_.size());
    return std::move(out_);
  }

 private:
  std::span<const std::uint8_t> b_;
  std::size_t base_;
  std::size_t pos_ = 0;
  DecodedStream out_;
  // Points at out_.cards.back() while a card is open. Only CardStart adds cards, and it repoints
  // this, so the pointer stays valid.
  Card* card_ = nullptr;
  // With kEnded and no card, any command before the first card start is reported as outside a
  // card.
  Step step_ = Step::kEnded;
  // Text of a data command that waits for the next card start to take it.
  std::optional<std::string> pendingData_;
  std::size_t pendingDataAt_ = 0;

  // Never reads past end or the stream's end; true only when the whole pattern fits and matches.
  bool At(std::size_t at, std::initializer_list<std::uint8_t> pat, std::size_t end = SIZE_MAX) const {
    end = std::min(end, b_.size());
    if (at + pat.size() > end) return false;
    std::size_t i = at;
    for (std::uint8_t c : pat)
      if (b_[i++] != c) return false;
    return true;
  }
  bool Cmd(std::size_t at, char op, std::size_t end) const { return At(at, {ESC, NUL, STX, std::uint8_t(op)}, end); }

  void Error(std::size_t at, std::string msg) { out_.errors.push_back({base_ + at, std::move(msg)}); }

  // After an error, go on at the next place that looks like a frame.
  void Resync() {
    while (pos_ < b_.size() && !At(pos_, {ESC, '_'}) && !At(pos_, {ESC, NUL, STX, 'D'})) ++pos_;
  }

  bool DataCommand() {
    const std::size_t at = pos_;
    // A data command cut off at the stream's end consumes the rest and needs no resync.
    if (pos_ + 8 > b_.size()) {
      Error(at, "data command truncated");
      pos_ = b_.size();
      return true;
    }
    std::size_t len = 0;
    for (int i = 4; i < 8; ++i) {
      std::uint8_t d = b_[pos_ + i];
      if (d < '0' || d > '9') {
        Error(pos_ + i, "data command length digit " + Hex(d) + " is not a decimal digit");
        // Skipping the four command bytes lets Resync look for the next frame after them.
        pos_ += 4;
        return false;
      }
      len = len * 10 + (d - '0');
    }
    const std::size_t data = pos_ + 8;
    if (data + len > b_.size()) {
      Error(at, "data command length " + std::to_string(len) + " runs past the end of the stream");
      pos_ = b_.size();
      return true;
    }
    pos_ = data + len;
    // The text is UTF-16LE ending in one NUL unit, so len must be even and at least 2; 'A' 0 'B' 0
    // 0 0 with len 6 gives "AB".
    if (len < 2 || len % 2 != 0) {
      Error(at, "data command length " + std::to_string(len) + " is not a NUL-terminated UTF-16 text");
      return true;
    }
    // Every unit except the last must be non-zero; the loop stops one unit before the terminator.
    for (std::size_t u = 0; u + 1 < len / 2; ++u)
      if (b_[data + 2 * u] == 0 && b_[data + 2 * u + 1] == 0) {
        Error(data + 2 * u, "data command text holds a NUL before its end");
        return true;
      }
    if (b_[data + len - 2] != 0 || b_[data + len - 1] != 0) {
      Error(data + len - 2, "data command text is not NUL-terminated");
      return true;
    }
    // A data command comes before the card it belongs to, so it closes any open card. A second one
    // replaces the first after the error.
    if (card_ && step_ != Step::kEnded) CloseCard(at);
    if (pendingData_) Error(at, "second data command before a card start");
    pendingData_ = Utf16LeToUtf8(&b_[data], len / 2 - 1);
    pendingDataAt_ = at;
    return true;
  }

  bool Block() {
    const std::size_t at = pos_;
    if (pos_ + 8 > b_.size()) {
      Error(at, "block header truncated (" + std::to_string(b_.size() - pos_) + " bytes)");
      pos_ = b_.size();
      return true;
    }
    // Wrong marker bytes are reported, but the block is still decoded.
    if (b_[pos_ + 2] != '0' || b_[pos_ + 3] != '0') {
      Error(pos_ + 2, "block header bytes " + Hex(b_[pos_ + 2]) + " " + Hex(b_[pos_ + 3]) + ", expected \"00\"");
    }
    const std::uint32_t len =
        (std::uint32_t(b_[pos_ + 4]) << 24) | (b_[pos_ + 5] << 16) | (b_[pos_ + 6] << 8) | b_[pos_ + 7];
    // An empty block is skipped past its header.
    if (len == 0) {
      Error(at, "block of length 0");
      pos_ += 8;
      return true;
    }
    const std::size_t start = pos_ + 8;
    if (len > b_.size() - start) {
      Error(at, "block length " + std::to_string(len) + " runs past the end of the stream (" +
                    std::to_string(b_.size() - start) + " bytes follow)");
      // Returning false from the payload start lets Resync look for frames inside the length the
      // header claimed.
      pos_ = start;
      return false;
    }
    pos_ = start + len;
    Payload(at, start, start + len);
    return true;
  }

  void Payload(std::size_t block, std::size_t s, std::size_t e) {
    const std::size_t len = e - s;
    // A payload starting with NUL must be all zeros and exactly 512 bytes. That pre-amble also
    // closes an open card.
    if (b_[s] == NUL) {
      for (std::size_t i = s; i < e; ++i)
        if (b_[i] != NUL) {
          Error(i, "unknown block: zero bytes followed by " + Hex(b_[i]));
          return;
        }
      if (len != kPreambleSize) {
        Error(block, "zero block of " + std::to_string(len) + " bytes is not a 512-byte pre-amble");
        return;
      }
      if (card_ && step_ != Step::kEnded) CloseCard(block);
      if (pendingData_) Error(block, "pre-amble between a data command and its card");
      out_.preamble = true;
      return;
    }
    if (b_[s] == kFullOverlay) {
      if (len != 1) {
        Error(s + 1, "bytes after the full-overlay byte in its block");
        return;
      }
      // Body requires the card to be past its ribbon command, and the overlay is stored as panel
      // code '4'.
      if (Body(block, "full overlay")) {
        Panel p;
        p.code = '4';
        p.fullOverlay = true;
        p.streamOffset = base_ + block;
        // flips % 2 picks the side: panels go to sides[0] until the first flip, then to sides[1],
        // and back again after a second flip.
        card_->sides[card_->flips % 2].panels.push_back(std::move(p));
        card_->commands.push_back("overlay");
      }
      return;
    }
    // Anything else must be a command of at least four bytes: ESC NUL STX and an operation byte.
    if (len < 4 || !At(s, {ESC, NUL, STX}, e)) {
      Error(s, "block does not start with a command (" + Hex(b_[s]) + ")");
      return;
    }
    const char op = static_cast<char>(b_[s + 3]);
    switch (op) {
      case 'R':
      case 'X':
        return CardStart(block, s, e);
      case 'Q':
        return Single(block, s, e, Step::kMagOption, "Q");
      case '>':
        return Single(block, s, e, Step::kMagOption2, ">");
      case 'w':
      case 'W':
        return Single(block, s, e, Step::kCoercivity, std::string(1, op));
      case 'm':
        return MagData(block, s, e);
      case 'i':
        return EncodeOnlyEnd(block, s, e);
      case 'A':
      case 'O':
      case 'o':
        return Offsets(block, s, e);
      case 'J':
        return Ribbon(block, s, e);
      case 'F':
        return Flip(block, s, e);
      case 'C':
        return PanelBlock(block, s, e);
      case 'j':
        return CardEnd(block, s, e);
      case 'D':
        Error(s, "data command inside a block");
        return;
      default:
        Error(s + 3, "unknown command " + Hex(b_[s + 3]));
        return;
    }
  }

  // A card exists and has not ended; otherwise report what arrived.
  bool InCard(std::size_t at, const std::string& what) {
    if (!card_ || step_ == Step::kEnded) {
      Error(at, what + " outside a card");
      return false;
    }
    return true;
  }

  // Commands of the card's printing part: after the ribbon command.
  bool Body(std::size_t at, const std::string& what) {
    if (!InCard(at, what)) return false;
    // Printing commands may repeat and mix in any order, but only after the ribbon command; each
    // one moves the card to kPrinting.
    if (step_ < Step::kRibbon) {
      Error(at, what + " before the ribbon command");
      return false;
    }
    step_ = Step::kPrinting;
    return true;
  }

  bool Advance(std::size_t at, Step next, const std::string& what) {
    if (!InCard(at, what)) return false;
    // Steps must strictly increase, so Q, >, w/W, m, offsets and J each come at most once and in
    // that order, though any may be left out; J then Q fails because kRibbon is past kMagOption.
    if (step_ >= next) {
      Error(at, what + " out of order");
      return false;
    }
    step_ = next;
    return true;
  }

  void Trailing(std::size_t at, std::size_t e, const std::string& what) {
    // Extra bytes are only reported; the command itself is still taken.
    if (at < e) Error(at, std::to_string(e - at) + " unexpected bytes after " + what + " in its block");
  }

  void CloseCard(std::size_t at) {
    // Only a card that prints must carry a ribbon command. Ribbon stores only positive codes, so a
    // negative code means none arrived.
    if (card_ && step_ != Step::kEnded && !card_->encodeOnly && card_->ribbonCode < 0)
      Error(at, "card ends without a ribbon command");
    card_ = nullptr;
    step_ = Step::kEnded;
  }

  void CardStart(std::size_t block, std::size_t s, std::size_t e) {
    Card c;
    c.streamOffset = base_ + block;
    std::size_t p = s;
    // An optional 'R' command before 'X' 'Z' marks a small card.
    if (Cmd(p, 'R', e)) {
      c.smallCard = true;
      p += 4;
    }
    if (!Cmd(p, 'X', e) || p + 5 > e || b_[p + 4] != 'Z') {
      Error(p, "card start is not ESC NUL STX 'X' 'Z'");
      return;
    }
    Trailing(p + 5, e, "card start");
    // A new card start closes any open card at this block.
    if (card_ && step_ != Step::kEnded) CloseCard(block);
    // The pending data command, if there is one, moves into the new card.
    c.dataCommand = std::move(pendingData_);
    pendingData_.reset();
    if (c.smallCard) c.commands.push_back("R");
    c.commands.push_back("XZ");
    out_.cards.push_back(std::move(c));
    // Taken after push_back, so card_ points at the stored card.
    card_ = &out_.cards.back();
    step_ = Step::kStart;
  }

  void Single(std::size_t block, std::size_t s, std::size_t e, Step step, const std::string& name) {
    Trailing(s + 4, e, "'" + name + "'");
    if (!Advance(block, step, "'" + name + "'")) return;
    // 'w' and 'W' are kept as the coercivity letter.
    if (name == "Q")
      card_->magOption = true;
    else if (name == ">")
      card_->magOption2 = true;
    else
      card_->coercivity = name[0];
    card_->commands.push_back(name);
  }

  void MagData(std::size_t block, std::size_t s, std::size_t e) {
    std::vector<MagTrack> tracks;
    // Each track command is ESC NUL STX 'm', a track digit, a density byte, a one-byte length n
    // and n data bytes; with n = 5, p moves on by 12.
    for (std::size_t p = s; p < e;) {
      if (!Cmd(p, 'm', e)) {
        Error(p, "magnetic block holds something other than a track command");
        return;
      }
      if (p + 7 > e) {
        Error(p, "track command truncated");
        return;
      }
      MagTrack t;
      t.track = static_cast<char>(b_[p + 4]);
      t.density = b_[p + 5];
      const std::size_t n = b_[p + 6];
      if (t.track < '1' || t.track > '3') {
        Error(p + 4, "track " + Hex(b_[p + 4]) + " is not '1', '2' or '3'");
        return;
      }
      if (t.density == 0) {
        Error(p + 5, "track density 0");
        return;
      }
      if (p + 7 + n > e) {
        Error(p + 6, "track length " + std::to_string(n) + " runs past the magnetic block");
        return;
      }
      t.data.assign(b_.begin() + p + 7, b_.begin() + p + 7 + n);
      t.text = ReadTrackText(t);
      tracks.push_back(std::move(t));
      p += 7 + n;
    }
    // The order check comes after all tracks are read, so a malformed block leaves the card
    // unchanged.
    if (!Advance(block, Step::kMagData, "magnetic data")) return;
    card_->tracks = std::move(tracks);
    card_->commands.push_back("m");
  }

  void EncodeOnlyEnd(std::size_t block, std::size_t s, std::size_t e) {
    // The block must be 'i' followed by ESC NUL STX 'e', eight bytes in all.
    if (!Cmd(s + 4, 'e', e)) {
      Error(s, "'i' without 'e' in its block");
      return;
    }
    Trailing(s + 8, e, "encode-only end");
    if (!InCard(block, "encode-only end")) return;
    // An encode-only card must end before any offsets, ribbon or printing command.
    if (step_ >= Step::kOffsets) {
      Error(block, "encode-only end out of order");
      return;
    }
    card_->encodeOnly = true;
    card_->commands.push_back("ie");
    step_ = Step::kEnded;
    card_ = nullptr;
  }

  // A signed decimal: optional '-', digits without leading zeros, "0" alone for zero.
  bool SignedDecimal(std::size_t& p, std::size_t e, int& v, std::size_t maxDigits = 6) {
    const std::size_t at = p;
    bool neg = false;
    if (p < e && b_[p] == '-') {
      neg = true;
      ++p;
    }
    std::size_t d = 0;
    long long x = 0;
    // Reading up to maxDigits + 1 digits catches a number that is too long; with the default six,
    // "1234567" stops at seven digits and fails.
    while (p < e && b_[p] >= '0' && b_[p] <= '9' && d <= maxDigits) {
      x = x * 10 + (b_[p] - '0');
      ++p;
      ++d;
    }
    if (d == 0 || d > maxDigits) {
      Error(at, "malformed signed decimal");
      return false;
    }
    // b_[at + neg] is the first digit, so "0" passes while "05" and "-0" fail.
    if ((d > 1 && b_[at + neg] == '0') || (neg && x == 0)) {
      Error(at, "signed decimal with a leading zero or a negative zero");
      return false;
    }
    v = static_cast<int>(neg ? -x : x);
    return true;
  }

  void Offsets(std::size_t block, std::size_t s, std::size_t e) {
    struct Sub {
      const char* name;
      std::uint8_t op, arg;
      std::optional<int> Card::*field;
    };
    // Sub-commands must come in this table's order, each at most once; 'O' and 'o' have no
    // argument byte.
    static const Sub subs[] = {{"A1", 'A', '1', &Card::offsetA1},
                               {"A5", 'A', '5', &Card::offsetA5},
                               {"O", 'O', 0, &Card::offsetO},
                               {"o", 'o', 0, &Card::offsetLowO}};
    std::optional<int> values[4];
    std::size_t next = 0, p = s;
    while (p < e) {
      // The search starts at next, so a sub-command that is repeated or comes earlier in the table
      // is not found and is rejected.
      std::size_t k = next;
      while (k < 4 && !(Cmd(p, subs[k].op, e) && (!subs[k].arg || (p + 4 < e && b_[p + 4] == subs[k].arg)))) ++k;
      if (k == 4) {
        Error(p, "offset block holds an unknown, repeated or misplaced command");
        return;
      }
      std::size_t q = p + 4 + (subs[k].arg ? 1 : 0);
      // Exactly four digits, '-' first when negative.
      bool neg = q < e && b_[q] == '-';
      // ESC NUL STX 'A' '1' "-0012" is ten bytes and gives offsetA1 = -12.
      std::size_t d = q + neg;
      if (d + 4 > e) {
        Error(q, "offset value truncated");
        return;
      }
      int v = 0;
      for (std::size_t i = d; i < d + 4; ++i) {
        if (b_[i] < '0' || b_[i] > '9') {
          Error(i, "offset value digit " + Hex(b_[i]) + " is not a decimal digit");
          return;
        }
        v = v * 10 + (b_[i] - '0');
      }
      // A written offset may not be zero.
      if (v == 0) {
        Error(p, std::string("offset '") + subs[k].name + "' of value 0 is written");
        return;
      }
      values[k] = neg ? -v : v;
      next = k + 1;
      p = d + 4;
    }
    // Values reach the card only after the whole block has parsed and the order check has passed.
    if (!Advance(block, Step::kOffsets, "offsets")) return;
    for (int k = 0; k < 4; ++k)
      if (values[k]) {
        card_->*(subs[k].field) = values[k];
        card_->commands.push_back(subs[k].name);
      }
  }

  void Ribbon(std::size_t block, std::size_t s, std::size_t e) {
    if (s + 6 > e) {
      Error(s, "ribbon command truncated");
      return;
    }
    // The ribbon and resin codes are single raw bytes after 'J', checked against fixed lists.
    const int r = b_[s + 4], k = b_[s + 5];
    static constexpr int kRibbons[] = {7, 13, 8, 1, 2, 3, 4, 5, 9};
    if (std::find(std::begin(kRibbons), std::end(kRibbons), r) == std::end(kRibbons)) {
      Error(s + 4, "unknown ribbon code " + std::to_string(r));
      return;
    }
    if (k != 38 && k != 127) {
      Error(s + 5, "unknown resin code " + std::to_string(k));
      return;
    }
    Trailing(s + 6, e, "'J'");
    if (!Advance(block, Step::kRibbon, "ribbon command")) return;
    card_->ribbonCode = r;
    card_->resinCode = k;
    card_->commands.push_back("J");
  }

  void Flip(std::size_t block, std::size_t s, std::size_t e) {
    Trailing(s + 4, e, "'F'");
    if (!Body(block, "flip")) return;
    // Each flip switches the side that later panels go to.
    ++card_->flips;
    card_->commands.push_back("F");
  }

  void CardEnd(std::size_t block, std::size_t s, std::size_t e) {
    Trailing(s + 4, e, "'j'");
    // Body requires the ribbon command, so a card that prints cannot end without one.
    if (!Body(block, "card end")) return;
    card_->cardEnd = true;
    card_->commands.push_back("j");
    step_ = Step::kEnded;
    card_ = nullptr;
  }

  void PanelBlock(std::size_t block, std::size_t s, std::size_t e) {
    Panel panel;
    panel.streamOffset = base_ + block;
    // Header: a panel code from '0' to '5', then ",heat,offset,halfPanel;" as signed decimals;
    // "1,10,-3,0;" gives code '1', heat 10, offset -3 and halfPanel 0.
    std::size_t p = s + 4;
    if (p >= e) {
      Error(p, "panel header truncated");
      return;
    }
    panel.code = static_cast<char>(b_[p]);
    if (panel.code < '0' || panel.code > '5') {
      Error(p, "unknown panel code " + Hex(b_[p]));
      return;
    }
    ++p;
    int* fields[] = {&panel.heat, &panel.offset, &panel.halfPanel};
    std::size_t starts[3] = {};
    for (int f = 0; f < 3; ++f) {
      if (p >= e || b_[p] != ',') {
        Error(p, "panel header: ',' expected");
        return;
      }
      // starts keeps where each number began, so range errors point at it.
      starts[f] = ++p;
      if (!SignedDecimal(p, e, *fields[f])) return;
    }
    if (p >= e || b_[p] != ';') {
      Error(p, "panel header: ';' expected");
      return;
    }
    ++p;
    if (panel.heat < -99 || panel.heat > 99) {
      Error(starts[0], "panel heat " + std::to_string(panel.heat) + " outside -99..99");
      return;
    }
    if (panel.halfPanel > 0) {
      Error(starts[2], "half-panel correction " + std::to_string(panel.halfPanel) + " is positive");
      return;
    }
    // The last four bytes must be the panel end ESC NUL STX 'c'; the line records lie between the
    // ';' and that end.
    if (e - p < 4 || !Cmd(e - 4, 'c', e)) {
      Error(e > 4 ? e - 4 : s, "panel block does not end with the panel end");
      return;
    }
    const std::size_t dataEnd = e - 4;
    // The record bytes must be a non-zero whole multiple of kLineRecordSize.
    if ((dataEnd - p) % kLineRecordSize != 0) {
      Error(p, "panel data of " + std::to_string(dataEnd - p) + " bytes is not a whole number of line records");
      return;
    }
    if (dataEnd == p) {
      Error(block, "panel block without line records");
      return;
    }
    for (; p < dataEnd; p += kLineRecordSize) {
      UnpackedLine line = UnpackLineRecord(&b_[p]);
      if (!line.error.empty()) {
        Error(p + line.errorAt, line.error);
        return;
      }
      // Each record stands for line.repeat identical lines of dots and is expanded here.
      panel.lines.insert(panel.lines.end(), line.repeat, line.dots);
    }
    // Body is checked last, so a malformed panel neither moves the step nor reaches the card.
    if (!Body(block, std::string("panel '") + panel.code + "'")) return;
    card_->commands.push_back(std::string("C") + panel.code);
    card_->sides[card_->flips % 2].panels.push_back(std::move(panel));
  }
};

}  // namespace

// Each call decodes its bytes with a new Decoder, and base only shifts the offsets.
DecodedStream DecodeCardJobStream(std::span<const std::uint8_t> bytes, std::size_t base) {
  return Decoder(bytes, base).Run();
}

}  // namespace t65emu
