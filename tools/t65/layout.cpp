// Reading and checking card layouts.
#include "tools/t65/layout.h"

#include <filesystem>
#include <initializer_list>
#include <nlohmann/json.hpp>

#include "t65/platform.h"
#include "tools/t65/cli.h"

namespace t65::tool {

namespace {

using nlohmann::json;

// Raised with the message that ends the reading.
struct LayoutError {
  // The place and the reason, joined by Fail as "where: what".
  std::string message;
};

// Every check below reports through this throw. ReadLayout catches it and puts the file path in
// front, giving for example "card.json: front.rectangles[0].x: must be a whole number ...".
[[noreturn]] void Fail(const std::string& where, const std::string& what) { throw LayoutError{where + ": " + what}; }

// Rejects any key not in keys, so a misspelt key fails instead of being ignored. Listed keys may
// be absent; callers check for the ones they require. Returns j so calls can be chained.
const json& Object(const json& j, const std::string& where, std::initializer_list<const char*> keys) {
  if (!j.is_object()) Fail(where, "must be an object");
  for (const auto& [key, value] : j.items()) {
    bool known = false;
    for (const char* k : keys) known = known || key == k;
    if (!known) Fail(where, "unknown key \"" + key + "\"");
  }
  return j;
}

// The value is compared as a long long before it is narrowed, so a value such as 5000000000 cannot
// wrap into range. A float such as 3.0 fails because is_number_integer is false for it.
LONG Integer(const json& j, const char* key, const std::string& where, LONG lo, LONG hi) {
  if (!j.contains(key)) Fail(where, std::string("missing \"") + key + "\"");
  const json& v = j.at(key);
  if (!v.is_number_integer() || v.get<long long>() < lo || v.get<long long>() > hi)
    Fail(where + "." + key, "must be a whole number from " + std::to_string(lo) + " to " + std::to_string(hi));
  return static_cast<LONG>(v.get<long long>());
}

std::string Text(const json& v, const std::string& where) {
  if (!v.is_string()) Fail(where, "must be a string");
  return v.get<std::string>();
}

// An absent colour gives 0, which is black. "#1A2B3C" parses to 0x1A2B3C and becomes RGB(0x1A,
// 0x2B, 0x3C). The length and digit check comes first, so stoul cannot throw.
COLORREF Colour(const json& j, const std::string& where) {
  if (!j.contains("colour")) return 0;
  std::string s = Text(j.at("colour"), where + ".colour");
  if (s.size() != 7 || s[0] != '#' || s.find_first_not_of("0123456789abcdefABCDEF", 1) != std::string::npos)
    Fail(where + ".colour", "must be written #RRGGBB");
  unsigned long v = std::stoul(s.substr(1), nullptr, 16);
  return RGB((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF);
}

// The bound in both directions for x and y, and the upper bound for widths and heights.
constexpr LONG kMaxCoordinate = 100000;
// A layout is a page of settings and drawing; this is room for thousands of
// shapes and texts.
constexpr size_t kMaxLayoutFile = 1024 * 1024;
// A text is one line: a card, 1013 printer dots long, shows no more
// characters than that in any font.
constexpr size_t kMaxTextCharacters = 1013;

// Callers check that the key is present before calling this.
bool Boolean(const json& j, const char* key, const std::string& where) {
  if (!j.at(key).is_boolean()) Fail(where + "." + key, "must be true or false");
  return j.at(key).get<bool>();
}

// All four numbers are required. Width and height may be 0 but not negative, and a missing colour
// is black.
LayoutRect Rectangle(const json& j, const std::string& at) {
  const json& r = Object(j, at, {"x", "y", "width", "height", "colour"});
  return {Integer(r, "x", at, -kMaxCoordinate, kMaxCoordinate), Integer(r, "y", at, -kMaxCoordinate, kMaxCoordinate),
          Integer(r, "width", at, 0, kMaxCoordinate), Integer(r, "height", at, 0, kMaxCoordinate), Colour(r, at)};
}

// Only x, y and text are required; font, size, bold and glyphs keep LayoutText's defaults when
// absent.
LayoutText TextItem(const json& j, const std::string& at) {
  const json& t = Object(j, at, {"x", "y", "font", "size", "colour", "bold", "glyphs", "text"});
  LayoutText text;
  text.x = Integer(t, "x", at, -kMaxCoordinate, kMaxCoordinate);
  text.y = Integer(t, "y", at, -kMaxCoordinate, kMaxCoordinate);
  if (t.contains("font")) text.font = Text(t.at("font"), at + ".font");
  if (t.contains("size")) {
    // Any JSON number is accepted, so 8.5 is valid; the range is above 0 and up to 500.
    if (!t.at("size").is_number() || t.at("size").get<double>() <= 0 || t.at("size").get<double>() > 500)
      Fail(at + ".size", "must be a size in points above 0 and up to 500");
    text.size = t.at("size").get<double>();
  }
  if (t.contains("bold")) text.bold = Boolean(t, "bold", at);
  if (t.contains("glyphs")) text.glyphs = Boolean(t, "glyphs", at);
  text.color = Colour(t, at);
  if (!t.contains("text")) Fail(at, "missing \"text\"");
  text.text = Text(t.at("text"), at + ".text");
  // The limit is measured on FromUtf8's result rather than on the UTF-8 bytes.
  if (FromUtf8(text.text).size() > kMaxTextCharacters)
    Fail(at + ".text", "is longer than a card can show (" + std::to_string(kMaxTextCharacters) + " characters)");
  return text;
}

// The data of a PASSTHROUGH escape: a string taken byte for byte, or
// {"hex": "1B 55 31 48"}.
LayoutPassThrough PassThrough(const json& j, const std::string& at) {
  constexpr size_t kMaxBytes = 0xFFFF;  // the escape's 16-bit count
  LayoutPassThrough escape;
  if (j.is_string()) {
    // The string is used as its raw bytes; no decoding is done beyond JSON's own escapes.
    escape.bytes = j.get<std::string>();
  } else {
    // value("hex", json()) gives null when "hex" is absent, and Text rejects null, so {} fails.
    std::string hex = Text(Object(j, at, {"hex"}).value("hex", json()), at + ".hex");
    std::string digits;
    // Spaces are dropped, so "0A 0B" and "0A0B" both give the two bytes 0x0A and 0x0B.
    for (char c : hex)
      if (c != ' ') digits += c;
    if (digits.size() % 2 || digits.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
      Fail(at + ".hex", "must be pairs of hexadecimal digits");
    for (size_t i = 0; i < digits.size(); i += 2)
      escape.bytes += static_cast<char>(std::stoul(digits.substr(i, 2), nullptr, 16));
  }
  // This check applies to both the string and the hex form.
  if (escape.bytes.size() > kMaxBytes) Fail(at, "holds more than 65535 bytes");
  return escape;
}

// Reads a settings object, either the document's or a side's reset; absent keys leave
// LayoutSettings' defaults. The record path is resolved against the layout file's folder and must
// exist as a regular file when the layout is read, not only when it is printed.
LayoutSettings Settings(const json& j, const std::string& where, const std::filesystem::path& base) {
  Object(j, where, {"record", "ribbon", "duplex", "copies", "orientation"});
  LayoutSettings settings;
  if (j.contains("record")) {
    settings.recordFile = (base / Text(j.at("record"), where + ".record")).string();
    if (!std::filesystem::is_regular_file(settings.recordFile))
      Fail(where + ".record", "no settings record file " + settings.recordFile);
  }
  if (j.contains("ribbon")) settings.ribbon = Integer(j, "ribbon", where, 0, 8);
  // The range 1 to 999 fits in a SHORT, so the cast cannot truncate.
  if (j.contains("copies")) settings.copies = static_cast<SHORT>(Integer(j, "copies", where, 1, 999));
  if (j.contains("duplex")) settings.duplex = Boolean(j, "duplex", where);
  if (j.contains("orientation")) {
    std::string o = Text(j.at("orientation"), where + ".orientation");
    if (o != "portrait" && o != "landscape") Fail(where + ".orientation", "must be \"portrait\" or \"landscape\"");
    settings.landscape = o == "landscape";
  }
  return settings;
}

// Builds one side in a fixed order: all of "rectangles", then all of "texts", then the "draw" list
// in its own order. Only "draw" can therefore mix shapes, texts and pass-through escapes in any
// order.
LayoutSide Side(const json& j, const std::string& where, const std::filesystem::path& base) {
  Object(j, where, {"settings", "background", "rectangles", "texts", "draw", "magnetic"});
  LayoutSide side;
  // A side's own settings are kept as its reset, separate from the document's settings.
  if (j.contains("settings")) side.reset = Settings(j.at("settings"), where + ".settings", base);
  if (j.contains("background")) {
    std::string file = (base / Text(j.at("background"), where + ".background")).string();
    Image image;
    std::string error;
    // The background PNG is read here, so a missing or broken picture stops the reading with
    // ReadPng's message.
    if (!ReadPng(file, image, error)) Fail(where + ".background", error);
    side.background = std::move(image);
  }
  auto list = [&](const char* key) -> const json& {
    // An absent list reads as empty; the static object keeps the returned reference valid after
    // the lambda returns.
    static const json empty = json::array();
    if (!j.contains(key)) return empty;
    if (!j.at(key).is_array()) Fail(where + "." + key, "must be a list");
    return j.at(key);
  };
  auto at = [&](const char* key, size_t i) { return where + "." + key + "[" + std::to_string(i) + "]"; };
  const json& rects = list("rectangles");
  for (size_t i = 0; i < rects.size(); ++i) side.steps.push_back(Rectangle(rects[i], at("rectangles", i)));
  const json& texts = list("texts");
  for (size_t i = 0; i < texts.size(); ++i) side.steps.emplace_back(TextItem(texts[i], at("texts", i)));
  const json& draw = list("draw");
  for (size_t i = 0; i < draw.size(); ++i) {
    const std::string step = at("draw", i);
    const json& d = Object(draw[i], step, {"rectangle", "text", "passthrough"});
    // Object accepts an empty object, so this count is what rejects {} and an entry that names two
    // kinds, such as both "rectangle" and "text".
    if (d.size() != 1) Fail(step, "must hold one of \"rectangle\", \"text\" or \"passthrough\"");
    if (d.contains("rectangle")) side.steps.emplace_back(Rectangle(d.at("rectangle"), step + ".rectangle"));
    if (d.contains("text")) side.steps.emplace_back(TextItem(d.at("text"), step + ".text"));
    if (d.contains("passthrough")) side.steps.emplace_back(PassThrough(d.at("passthrough"), step + ".passthrough"));
  }
  if (j.contains("magnetic")) {
    const json& m = Object(j.at("magnetic"), where + ".magnetic", {"1", "2", "3"});
    // Object allowed only the keys "1", "2" and "3", so key[0] - '0' is 1 to 3; for example, "2"
    // stores into tracks[2].
    for (const auto& [key, value] : m.items()) side.tracks[key[0] - '0'] = Text(value, where + ".magnetic." + key);
  }
  return side;
}

// A card needs at least one side; a side that is not given is left unset.
LayoutCard Card(const json& j, const std::string& where, const std::filesystem::path& base) {
  Object(j, where, {"front", "back"});
  LayoutCard card;
  if (j.contains("front")) card.front = Side(j.at("front"), where + ".front", base);
  if (j.contains("back")) card.back = Side(j.at("back"), where + ".back", base);
  if (!card.front && !card.back) Fail(where, "has neither \"front\" nor \"back\"");
  return card;
}

// The text with "{{column}}" replaced by the row's value of the column.
std::string FillText(const std::string& text, const std::map<std::string, std::string>& row, const std::string& where) {
  // Scans the template from left to right. For "Hi {{name}}!" with name=Ann, it copies "Hi ",
  // appends "Ann", resumes after "}}" and then appends "!". A value that itself holds "{{" is not
  // expanded, because the scan continues in the template, not in the output. A lone "}}" stays as
  // text.
  std::string out;
  size_t at = 0;
  for (size_t open; (open = text.find("{{", at)) != std::string::npos;) {
    const size_t close = text.find("}}", open + 2);
    if (close == std::string::npos) Fail(where, "has \"{{\" without \"}}\"");
    const std::string column = text.substr(open + 2, close - open - 2);
    auto value = row.find(column);
    if (value == row.end()) Fail(where, "names the column \"" + column + "\", which the data file does not have");
    out += text.substr(at, open - at) + value->second;
    at = close + 2;
  }
  return out + text.substr(at);
}

// Replaces placeholders only in string values; keys, numbers and booleans are copied unchanged. A
// column can therefore fill a text, colour, file name or hex escape, but not a coordinate.
json Filled(const json& j, const std::map<std::string, std::string>& row, const std::string& where) {
  if (j.is_string()) return FillText(j.get<std::string>(), row, where);
  json out = j;
  if (j.is_object())
    for (auto& [key, value] : out.items()) value = Filled(value, row, where + "." + key);
  if (j.is_array())
    for (size_t i = 0; i < out.size(); ++i) out[i] = Filled(out[i], row, where + "[" + std::to_string(i) + "]");
  return out;
}

// A layout of the template's cards once per row, filled with the row; the
// document's settings stay the template's.
json Batch(const json& j, const DataRows& data) {
  // Accepts the same top-level keys ReadLayout does. A one-card layout given as "front" and "back"
  // is wrapped into a list of one card.
  Object(j, "layout", {"settings", "front", "back", "cards"});
  json cards = json::array();
  if (j.contains("cards")) {
    cards = j.at("cards");
    if (!cards.is_array()) Fail("cards", "must be a list of one card or more");
  } else {
    json card = json::object();
    for (const char* side : {"front", "back"})
      if (j.contains(side)) card[side] = j.at(side);
    cards.push_back(card);
  }
  json batch = json::object();
  if (j.contains("settings")) batch["settings"] = j.at("settings");
  batch["cards"] = json::array();
  // Rows form the outer loop, so cards A and B over two rows give A1, B1, A2, B2; error places
  // count rows from 1. With no rows the batch has no cards, and ReadLayout then rejects it as
  // empty.
  for (size_t r = 0; r < data.rows.size(); ++r)
    for (const json& card : cards) batch["cards"].push_back(Filled(card, data.rows[r], "row " + std::to_string(r + 1)));
  return batch;
}

}  // namespace

// Reads at most kMaxLayoutFile bytes, parses them as JSON, expands the result as a batch when data
// is given, and checks it into layout. Parse errors and layout errors both produce a message that
// starts with the path. On false, layout may already hold the settings and some appended cards.
bool ReadLayout(const std::string& path, Layout& layout, std::string& error, const DataRows* data) {
  std::vector<BYTE> bytes;
  if (!ReadFileBytes(path, "layout", kMaxLayoutFile, bytes, error)) {
    error += " (give a card layout file, such as examples/card-two-sided.json)";
    return false;
  }
  json j;
  try {
    j = json::parse(bytes.begin(), bytes.end());
  } catch (const json::exception& e) {
    error = path + " is not valid JSON: " + e.what();
    return false;
  }
  // Relative record and background paths are resolved against the layout file's folder, not the
  // working directory.
  std::filesystem::path base = std::filesystem::path(path).parent_path();
  try {
    if (data) j = Batch(j, *data);
    Object(j, "layout", {"settings", "front", "back", "cards"});
    // Only the LayoutSettings part of layout is assigned; its cards are left untouched.
    if (j.contains("settings")) static_cast<LayoutSettings&>(layout) = Settings(j.at("settings"), "settings", base);
    if (j.contains("cards")) {
      if (j.contains("front") || j.contains("back")) Fail("layout", "has \"cards\" beside \"front\" or \"back\"");
      const json& cards = j.at("cards");
      if (!cards.is_array() || cards.empty()) Fail("cards", "must be a list of one card or more");
      for (size_t i = 0; i < cards.size(); ++i)
        layout.cards.push_back(Card(cards[i], "cards[" + std::to_string(i) + "]", base));
    } else {
      // One card: "front" and/or "back" beside the settings.
      LayoutCard card;
      if (j.contains("front")) card.front = Side(j.at("front"), "front", base);
      if (j.contains("back")) card.back = Side(j.at("back"), "back", base);
      if (!card.front && !card.back) Fail("layout", "has no \"cards\" and neither \"front\" nor \"back\"");
      layout.cards.push_back(std::move(card));
    }
  } catch (const LayoutError& e) {
    error = path + ": " + e.message;
    return false;
  }
  return true;
}

}  // namespace t65::tool
