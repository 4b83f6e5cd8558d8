/*
 * Applies KEY=VALUE items to a PrinterState, reads single keys back and keeps the ribbon's panel
 * sets and its percentage consistent. Plain number and text keys go through a table of pointers
 * into the state being changed; the remaining keys are checked one by one with their own ranges.
 * UsePanelSet takes one panel set from the ribbon, first deriving the sets left from the
 * percentage when the two disagree.
 */
#include "printer_state.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <map>

#include "printer_errors.h"

namespace t65emu {

namespace {

// The whole text must be a number: from_chars takes no leading '+' or blanks, and "12 " fails
// because a character is left over.
bool ToInt(const std::string& s, int& v) {
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  return ec == std::errc() && end == s.data() + s.size();
}

template <std::size_t N>
std::string SetIndexed(std::array<int, N>& a, const std::string& index, const std::string& value) {
  int i = 0, v = 0;
  // Valid indexes run from 0 to N-1; anything else, or a non-number, is refused before the array
  // is touched.
  if (!ToInt(index, i) || i < 0 || i >= static_cast<int>(N)) return "setting index " + index + " out of range";
  if (!ToInt(value, v)) return "value " + value + " is not a number";
  a[i] = v;
  return {};
}

// The keys whose value is held as it is, a number or a text.
struct PlainKeys {
  std::map<std::string, int*> ints;
  std::map<std::string, std::string*> texts;
};

// The pointers aim into st, so the table is only usable while that state lives and is not moved.
PlainKeys PlainKeysOf(PrinterState& st) {
  return {{{"busy", &st.busy},
           {"status", &st.status},
           {"print", &st.print},
           {"secure", &st.secure},
           {"ribbon.type", &st.ribbon.type},
           {"ribbon.percent", &st.ribbon.percentRemaining},
           {"cleanings", &st.cleanings},
           {"sensor-calibrations", &st.sensorCalibrations}},
          {{"firmware", &st.firmware},
           {"serial", &st.serial},
           {"ribbon.part", &st.ribbon.partNumber},
           {"ribbon.oem", &st.ribbon.oemPartNumber},
           {"ribbon.grade", &st.ribbon.grade},
           {"ribbon.material", &st.ribbon.material},
           {"mag1", &st.magTracks[0]},
           {"mag2", &st.magTracks[1]},
           {"mag3", &st.magTracks[2]}}};
}

}  // namespace

int RibbonPercent(int left, int panelSets) {
  if (panelSets <= 0 || left <= 0) return 0;
  // Rounds up, so the percentage reaches 0 only when no set is left: 1 of 250 gives (100 + 249) /
  // 250 = 1. The 64-bit product keeps left * 100 from overflowing.
  return static_cast<int>((std::int64_t(left) * 100 + panelSets - 1) / panelSets);
}

bool UsePanelSet(Supply& r) {
  // A percentage set directly through ribbon.percent wins: 250 sets at 50 percent gives (12500 +
  // 99) / 100 = 125 left.
  if (r.percentRemaining != RibbonPercent(r.panelSetsLeft, r.panelSets))
    r.panelSetsLeft =
        static_cast<int>((std::int64_t(std::max(r.panelSets, 0)) * std::clamp(r.percentRemaining, 0, 100) + 99) / 100);
  // An empty ribbon is left as it is, and the caller raises ribbon-out.
  if (r.panelSetsLeft <= 0) return false;
  --r.panelSetsLeft;
  // Continuing the example, 124 of 250 left gives 12649 / 250 = 50 percent.
  r.percentRemaining = RibbonPercent(r.panelSetsLeft, r.panelSets);
  return true;
}

std::string ApplyStateItem(PrinterState& st, const std::string& item) {
  const auto eq = item.find('=');
  if (eq == std::string::npos) return "expected KEY=VALUE: " + item;
  const std::string key = item.substr(0, eq), value = item.substr(eq + 1);

  const auto [ints, texts] = PlainKeysOf(st);
  if (auto it = ints.find(key); it != ints.end()) {
    if (!ToInt(value, *it->second)) return "value of " + key + " is not a number: " + value;
    return {};
  }
  if (auto it = texts.find(key); it != texts.end()) {
    *it->second = value;
    return {};
  }
  int v = 0;
  if (key == "error") {
    const auto number = FindErrorNumber(value);
    if (!number) return "error must be a number or an error name: " + value;
    st.error = *number;
    return {};
  }
  if (key == "count") {
    if (!ToInt(value, v) || v < 0) return "count must be a number of cards: " + value;
    st.cardCount = static_cast<unsigned>(v);
    return {};
  }
  if (key == "slow") {
    if (!ToInt(value, v) || v < 0) return "slow must be a number of milliseconds: " + value;
    st.slowMs = v;
    return {};
  }
  if (key == "ribbon.sets" || key == "ribbon.left") {
    const bool sets = key == "ribbon.sets";
    // A ribbon has at least one set, and the sets left run from 0 up to the current total.
    if (!ToInt(value, v) || v < (sets ? 1 : 0) || (!sets && v > st.ribbon.panelSets))
      return key + " out of range: " + value;
    (sets ? st.ribbon.panelSets : st.ribbon.panelSetsLeft) = v;
    // Lowering the total clamps what is left: 100 of 100 with ribbon.sets=40 becomes 40 of 40 at
    // 100 percent.
    st.ribbon.panelSetsLeft = std::min(st.ribbon.panelSetsLeft, st.ribbon.panelSets);
    st.ribbon.percentRemaining = RibbonPercent(st.ribbon.panelSetsLeft, st.ribbon.panelSets);
    return {};
  }
  if (key == "mag-module" || key == "flipper-module" || key == "deaf") {
    // Only "0" and "1" are accepted; "true" or "2" is refused.
    if (value != "0" && value != "1") return key + " must be 0 or 1";
    (key == "deaf" ? st.deaf : key == "mag-module" ? st.magModule : st.flipperModule) = value == "1";
    return {};
  }
  if (key == "lcd") {
    st.lcd.clear();
    std::size_t start = 0;
    // Each '|' ends a line: "a||b" gives "a", "" and "b", and an empty value gives one empty line.
    for (std::size_t bar; (bar = value.find('|', start)) != std::string::npos; start = bar + 1)
      st.lcd.push_back(value.substr(start, bar - start));
    st.lcd.push_back(value.substr(start));
    return {};
  }
  const auto dot = key.find('.');
  if (dot != std::string::npos) {
    const std::string group = key.substr(0, dot), index = key.substr(dot + 1);
    // "setting.3=7" stores 7 in settings[3]; any other group falls through to the unknown-key
    // answer.
    if (group == "setting") return SetIndexed(st.settings, index, value);
    if (group == "default") return SetIndexed(st.defaults, index, value);
    if (group == "flipper") return SetIndexed(st.flipper, index, value);
    if (group == "flipper-default") return SetIndexed(st.flipperDefaults, index, value);
  }
  return "unknown state key " + key;
}

std::optional<std::string> StateItem(const PrinterState& state, const std::string& key) {
  // The pointer table needs a changeable state, so it is built over a copy.
  PrinterState st = state;  // the keys' table points into a state it may change
  const auto [ints, texts] = PlainKeysOf(st);
  if (auto it = ints.find(key); it != ints.end()) return std::to_string(*it->second);
  if (auto it = texts.find(key); it != texts.end()) return *it->second;
  // The card count is unsigned and is not in the table of ints, so it is handled here; other keys
  // such as error or slow give no value.
  if (key == "count") return std::to_string(st.cardCount);
  return std::nullopt;
}

std::string DeviceId(const PrinterState& st) {
  // The answer uses the semicolon-separated MFG/CMD/MDL/CLS/DES key form, with the serial number
  // taken from the state.
  return "MFG:Velto;CMD:T65;MDL:T65;CLS:PRINTER;DES:Velto T65 Card Printer;SN:" + st.serial + ";";
}

}  // namespace t65emu
