/*
 * Splits the byte stream of one connection into job bytes, printer commands and out-of-band
 * control lines, and builds the answers they cause. Receive buffers bytes in in_ and calls Step
 * repeatedly. Step tells the frame at a position apart by its first bytes and hands it to Command,
 * Control or TakeJobBytes; queries go on from Command to Answer. Each returns the bytes it
 * consumed, or 0 to wait for more input. Job blocks and data commands collect in job_ and are
 * decoded only when a block completes a card, so a card split over several reads is decoded once.
 * Fault offsets count over all bytes of the connection.
 */
#include "session.h"

#include <algorithm>
#include <cstdio>

#include "hex.h"
#include "stream_decoder.h"

namespace t65emu {

namespace {

// Every command starts with these three bytes, ESC NUL STX.
constexpr std::uint8_t ESC = 0x1B, NUL = 0x00, STX = 0x02;
// A block longer than this is taken for a corrupt header, not buffered.
constexpr std::uint32_t kMaxBlock = 64u << 20;
// Longest settings write searched for its carriage return; with this many bytes buffered and none
// found, it is a fault rather than a wait.
constexpr std::size_t kMaxTextCommand = 64;

// Puts a comma after each value, the last included: {3, 0, 12} gives "3,0,12,".
template <std::size_t N>
std::string Values(const std::array<int, N>& values) {
  std::string s;
  for (int v : values) s += std::to_string(v) + ",";
  return s;
}

}  // namespace

// Consumed bytes are erased only after the loop, so every Step works with positions in the same
// in_. A frame whose Step returned 0 stays buffered for the next call, and received_ keeps Fault
// offsets absolute.
std::string Session::Receive(std::span<const std::uint8_t> bytes) {
  in_.insert(in_.end(), bytes.begin(), bytes.end());
  std::string out;
  std::size_t pos = 0;
  while (pos < in_.size()) {
    std::size_t n = Step(pos, out);
    if (n == 0) break;
    pos += n;
  }
  in_.erase(in_.begin(), in_.begin() + static_cast<std::ptrdiff_t>(pos));
  received_ += pos;
  return out;
}

void Session::Close() {
  // Bytes still in in_ are a frame that never completed; they are reported, not decoded.
  if (!in_.empty()) Fault(0, std::to_string(in_.size()) + " bytes of an unfinished command or block at close");
  in_.clear();
  // A card without its end is not printed: the printer waits for the rest
  // or a cancel, and drops it when the host is gone.
  if (!job_.empty()) {
    // Reported through the printer at jobBase_, which is the offset of the dropped card's first
    // byte among the job bytes, not among all received bytes.
    printer_.Fault(jobBase_,
                   "job cut off: " + std::to_string(job_.size()) + " bytes of an unfinished card dropped at close");
    jobBase_ += job_.size();
    job_.clear();
  }
}

// pos is relative to in_[0]; adding received_ turns it into an offset among all bytes of the
// connection.
void Session::Fault(std::size_t pos, std::string message) { printer_.Fault(received_ + pos, std::move(message)); }

// Copies the frame with its header, so the decoder sees the same framing the host sent. Only a
// block that finishes a card starts decoding.
void Session::TakeJobBytes(std::size_t pos, std::size_t n, bool cardDone) {
  job_.insert(job_.end(), in_.begin() + pos, in_.begin() + pos + n);
  if (cardDone) DecodeJob();
}

void Session::DecodeJob() {
  if (job_.empty()) return;
  // Decodes everything gathered so far in one pass. jobBase_ makes decoder offsets count over all
  // job bytes of the connection, and advancing it afterwards lets the next card's offsets follow
  // on.
  printer_.Accept(DecodeCardJobStream(job_, jobBase_));
  jobBase_ += job_.size();
  job_.clear();
}

std::size_t Session::Step(std::size_t pos, std::string& out) {
  const std::size_t left = in_.size() - pos;
  const std::uint8_t* p = &in_[pos];
  if (p[0] == NUL) return 1;  // the zeros in front of a cancel
  if (p[0] != ESC) {
    // One fault for a whole run of garbage, then go on at the next ESC.
    const std::size_t run = static_cast<std::size_t>(std::find(p, p + left, ESC) - p);
    Fault(pos, "unexpected byte " + Hex(p[0]) + (run > 1 ? " and " + std::to_string(run - 1) + " more" : ""));
    return run;
  }
  // The second byte decides the kind of frame, so a lone ESC waits.
  if (left < 2) return 0;
  if (p[1] == '_') {
    if (left < 8) return 0;
    // Block header: ESC '_', two bytes left for the decoder to check, then a big-endian 32-bit
    // payload length; bytes 00 00 01 00 give 256.
    const std::uint32_t len = (std::uint32_t(p[4]) << 24) | (p[5] << 16) | (p[6] << 8) | p[7];
    if (len > kMaxBlock) {
      Fault(pos, "block length " + std::to_string(len) + " is not believable");
      // Only the 8-byte header is skipped, and the bytes after it are then read as whatever frames
      // they look like.
      return 8;
    }
    // The whole payload must be buffered before the block can be passed on.
    if (left < 8 + std::size_t(len)) return 0;
    // A card is complete after its card end or encode-only end block.
    const bool done = (len == 4 && std::equal(p + 8, p + 12, "\x1B\x00\x02j")) ||
                      (len == 8 && std::equal(p + 8, p + 16, "\x1B\x00\x02i\x1B\x00\x02e"));
    // Header and payload go to the job together; done decides whether this block triggers
    // decoding.
    TakeJobBytes(pos, 8 + len, done);
    return 8 + len;
  }
  if (p[1] == kControl) return Control(pos, out);
  if (p[1] != NUL) {
    Fault(pos, "ESC followed by " + Hex(p[1]));
    // Only the ESC is skipped, so the byte after it is examined again as the start of the next
    // frame.
    return 1;
  }
  // A command needs ESC NUL STX and its operation byte before anything can be decided.
  if (left < 4) return 0;
  if (p[2] != STX) {
    Fault(pos, "ESC NUL followed by " + Hex(p[2]));
    // The byte that should have been STX is examined again as the start of the next frame.
    return 2;
  }
  return Command(pos, out);
}

std::size_t Session::Command(std::size_t pos, std::string& out) {
  const std::size_t left = in_.size() - pos;
  const std::uint8_t* p = &in_[pos];
  const char op = static_cast<char>(p[3]);
  // is compares letters with the operation byte and the bytes after it, so is("TRT") checks p[3]
  // to p[5]. It is false while too few bytes have arrived.
  auto need = [&](std::size_t n) { return left >= n; };
  auto is = [&](const char* letters) {
    const std::size_t n = std::char_traits<char>::length(letters);
    return left >= 3 + n && std::equal(letters, letters + n, p + 3);
  };
  switch (op) {
    // Length digits "0012" mean 12 data bytes, so 20 bytes are consumed in all.
    case 'D': {  // data command of a job: 4 decimal digits of length, then the data
      if (!need(8)) return 0;
      std::size_t len = 0;
      for (int i = 4; i < 8; ++i) {
        if (p[i] < '0' || p[i] > '9') {
          // Let the decoder report it with the job's offsets.
          TakeJobBytes(pos, 8, false);
          return 8;
        }
        len = len * 10 + (p[i] - '0');
      }
      if (!need(8 + len)) return 0;
      TakeJobBytes(pos, 8 + len, false);
      return 8 + len;
    }
    case 'N':
      if (!need(5)) return 0;
      out += Answer(pos, p[4]);
      return 5;
    case 'X':
      if (!need(5)) return 0;
      if (p[4] == 'C') {
        job_.clear();  // a cancelled job is not printed
        printer_.Cancel();
        return 5;
      }
      // A card start is only accepted as a block payload, where the decoder reads it.
      Fault(pos, "card start outside a block");
      return 5;
    case 'B':
      if (!need(5)) return 0;
      if (p[4] != '1' && p[4] != '2') Fault(pos + 4, "button " + Hex(p[4]));
      return 5;
    case 'T': {
      if (!need(5)) return 0;
      // Utility commands: ribbon-sensor calibration, cleaning, and the
      // laminator's, which this printer has none of.
      if (is("TRT") || is("TCT")) {
        // Counts one cleaning for TCT or one sensor calibration for TRT in the shared printer
        // state.
        printer_.Update([&](PrinterState& st) { ++(is("TCT") ? st.cleanings : st.sensorCalibrations); });
        return 6;
      }
      if (is("TLT")) return 6;
      if (p[4] != 'E' && p[4] != 'F') {
        // Waiting for a sixth byte keeps a partly received TRT, TCT or TLT from being faulted as
        // unknown.
        if (!need(6)) return 0;
        Fault(pos, "unknown utility command");
        return 5;
      }
      // "%d,%dT\r": setting number and value.
      const std::uint8_t* end = std::find(p + 5, p + std::min(left, kMaxTextCommand), '\r');
      if (end == p + std::min(left, kMaxTextCommand)) {
        if (left < kMaxTextCommand) return 0;
        Fault(pos, "settings write without its carriage return");
        return 5;
      }
      const std::string text(p + 5, end);
      int index = 0, value = 0, used = 0;
      // %n together with the length check rejects anything after the 'T'; "3,120T" gives index 3,
      // value 120 and used 6.
      if (std::sscanf(text.c_str(), "%d,%dT%n", &index, &value, &used) != 2 || used != int(text.size())) {
        Fault(pos, "malformed settings write \"" + text + "\"");
        return static_cast<std::size_t>(end - p) + 1;
      }
      const bool flipper = p[4] == 'F';
      // Flipper numbers start at 2, so "2,5T" after 'F' writes flipper[0] = 5.
      if (flipper) index -= kFlipperSettingBase;
      const int count = flipper ? kFlipperSettings : kMainSettings;
      if (index < 0 || index >= count) {
        Fault(pos, "settings write to unknown setting \"" + text + "\"");
      } else {
        printer_.Update([&](PrinterState& st) { (flipper ? st.flipper[index] : st.settings[index]) = value; });
      }
      // Consumes the text through the carriage return, whether or not the value was written.
      return static_cast<std::size_t>(end - p) + 1;
    }
    case 'e':
    case 'd':
    case 'i':
    case 'r':
      return 4;  // card moves
    case 'S':
      if (!need(5)) return 0;
      if (p[4] != '1') Fault(pos, "unknown card move");
      return 5;
    case 'P':
      if (!need(6)) return 0;
      if (!(is("PPL") || is("PIL") || is("PML"))) Fault(pos, "unknown card move");
      return 6;
    default:
      // The fault points at the operation byte, and only the four command bytes are skipped.
      Fault(pos + 3, "unknown command " + Hex(p[3]));
      return 4;
  }
}

std::size_t Session::Control(std::size_t pos, std::string& out) {
  const auto begin = in_.begin() + static_cast<std::ptrdiff_t>(pos) + 2;
  // A line with no LF waits until 4096 bytes are buffered; after that it is faulted and only ESC
  // '#' is skipped.
  const auto lf = std::find(begin, in_.end(), '\n');
  if (lf == in_.end()) {
    if (in_.size() - pos < 4096) return 0;
    Fault(pos, "control line without its end");
    return 2;
  }
  const std::string line(begin, lf);
  // used counts ESC, '#', the text and the LF.
  const std::size_t used = static_cast<std::size_t>(lf - in_.begin()) + 1 - pos;
  if (line == "deviceid") {
    const PrinterState st = printer_.State();
    // The request is consumed without any answer.
    if (st.deaf) return used;
    const std::string id = DeviceId(st);
    // The length counts its own two bytes: a 40-byte ID gives n = 42, sent as 0x00 0x2A.
    const std::size_t n = id.size() + 2;
    out += static_cast<char>(n >> 8);
    out += static_cast<char>(n & 0xFF);
    out += id;
  } else if (line.rfind("set ", 0) == 0) {
    std::string error;
    // ApplyStateItem runs inside printer_.Update on the shared printer state; the text it returns
    // decides between OK and ERROR.
    printer_.Update([&](PrinterState& st) { error = ApplyStateItem(st, line.substr(4)); });
    out += error.empty() ? "OK\n" : "ERROR " + error + "\n";
  } else if (line.rfind("raise ", 0) == 0) {
    const std::string error = printer_.Raise(line.substr(6));
    out += error.empty() ? "OK\n" : "ERROR " + error + "\n";
  } else if (line.rfind("get ", 0) == 0) {
    const std::optional<std::string> value = StateItem(printer_.State(), line.substr(4));
    out += value ? "OK " + *value + "\n" : "ERROR unknown state key " + line.substr(4) + "\n";
  } else if (line == "clear") {
    printer_.Clear();
    out += "OK\n";
  } else {
    out += "ERROR unknown control " + line + "\n";
  }
  return used;
}

std::string Session::Answer(std::size_t pos, std::uint8_t query) {
  // Answers come from printer_.Reported(). A deaf state returns before the switch, so an unknown
  // query then causes no fault either.
  const PrinterState st = printer_.Reported();
  if (st.deaf) return {};
  char buf[128];
  switch (query) {
    case 'r':
      // Five ints, an unsigned and the separators fit well within the 128-byte buffer.
      std::snprintf(buf, sizeof buf, "ERR:%d,%d,%d,%d,%d,%u,", st.busy, st.error, st.status, st.print, st.secure,
                    st.cardCount);
      return buf;
    case 'M':
      // The module flags print as 1 or 0.
      return "Module Status:" + std::to_string(st.magModule) + "," + std::to_string(st.flipperModule) + ",";
    case 'L': {
      std::string s = "LCD:";
      // LCD lines are joined with ';' and get no trailing separator, unlike the comma lists.
      for (std::size_t i = 0; i < st.lcd.size(); ++i) s += (i ? ";" : "") + st.lcd[i];
      return s;
    }
    case '0':
      return "MAG:" + st.magTracks[0] + "," + st.magTracks[1] + "," + st.magTracks[2] + ",";
    case 'R': {
      const Supply& r = st.ribbon;
      return "Ribbon Info:" + r.partNumber + "," + r.oemPartNumber + "," + r.grade + "," + std::to_string(r.type) +
             "," + r.material + "," + std::to_string(r.percentRemaining) + ",";
    }
    case 'E':
      return "EEprom Settings:" + Values(st.settings);
    case 'e':
      return "EEprom Defaults:" + Values(st.defaults);
    case 'F':
      return "Flipper EE Settings:" + Values(st.flipper);
    case 'f':
      return "Flipper EE Defaults:" + Values(st.flipperDefaults);
    case 'V':
      return "Ver:" + st.firmware + ",";
    default:
      // The fault points at the query byte, and no answer is given.
      Fault(pos + 4, "unknown query N" + std::string(1, static_cast<char>(query)));
      return {};
  }
}

}  // namespace t65emu
