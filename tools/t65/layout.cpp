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
  std::string message;
};

[[noreturn]] void Fail(const std::string& where, const std::string& what) { throw LayoutError{where + ": " + what}; }

const json& Object(const json& j, const std::string& where, std::initializer_list<const char*> keys) {
  if (!j.is_object()) Fail(where, "must be an object");
  for (const auto& [key, value] : j.items()) {
    bool known = false;
    for (const char* k : keys) known = known || key == k;
    if (!known) Fail(where, "unknown key \"" + key + "\"");
  }
  return j;
}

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

COLORREF Colour(const json& j, const std::string& where) {
  if (!j.contains("colour")) return 0;
  std::string s = Text(j.at("colour"), where + ".colour");
  if (s.size() != 7 || s[0] != '#' || s.find_first_not_of("0123456789abcdefABCDEF", 1) != std::string::npos)
    Fail(where + ".colour", "must be written #RRGGBB");
  unsigned long v = std::stoul(s.substr(1), nullptr, 16);
  return RGB((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF);
}

constexpr LONG kMaxCoordinate = 100000;
// A layout is a page of settings and drawing; this is room for thousands of
// shapes and texts.
constexpr size_t kMaxLayoutFile = 1024 * 1024;
// A text is one line: a card, 1013 printer dots long, shows no more
// characters than that in any font.
constexpr size_t kMaxTextCharacters = 1013;

LayoutSide Side(const json& j, const std::string& where, const std::filesystem::path& base) {
  Object(j, where, {"background", "rectangles", "texts", "magnetic"});
  LayoutSide side;
  if (j.contains("background")) {
    std::string file = (base / Text(j.at("background"), where + ".background")).string();
    Image image;
    std::string error;
    if (!ReadPng(file, image, error)) Fail(where + ".background", error);
    side.background = std::move(image);
  }
  auto list = [&](const char* key) -> const json& {
    static const json empty = json::array();
    if (!j.contains(key)) return empty;
    if (!j.at(key).is_array()) Fail(where + "." + key, "must be a list");
    return j.at(key);
  };
  const json& rects = list("rectangles");
  for (size_t i = 0; i < rects.size(); ++i) {
    std::string at = where + ".rectangles[" + std::to_string(i) + "]";
    const json& r = Object(rects[i], at, {"x", "y", "width", "height", "colour"});
    side.rectangles.push_back({Integer(r, "x", at, -kMaxCoordinate, kMaxCoordinate),
                               Integer(r, "y", at, -kMaxCoordinate, kMaxCoordinate),
                               Integer(r, "width", at, 0, kMaxCoordinate), Integer(r, "height", at, 0, kMaxCoordinate),
                               Colour(r, at)});
  }
  const json& texts = list("texts");
  for (size_t i = 0; i < texts.size(); ++i) {
    std::string at = where + ".texts[" + std::to_string(i) + "]";
    const json& t = Object(texts[i], at, {"x", "y", "font", "size", "colour", "bold", "text"});
    LayoutText text;
    text.x = Integer(t, "x", at, -kMaxCoordinate, kMaxCoordinate);
    text.y = Integer(t, "y", at, -kMaxCoordinate, kMaxCoordinate);
    if (t.contains("font")) text.font = Text(t.at("font"), at + ".font");
    if (t.contains("size")) {
      if (!t.at("size").is_number() || t.at("size").get<double>() <= 0 || t.at("size").get<double>() > 500)
        Fail(at + ".size", "must be a size in points above 0 and up to 500");
      text.size = t.at("size").get<double>();
    }
    if (t.contains("bold")) {
      if (!t.at("bold").is_boolean()) Fail(at + ".bold", "must be true or false");
      text.bold = t.at("bold").get<bool>();
    }
    text.color = Colour(t, at);
    if (!t.contains("text")) Fail(at, "missing \"text\"");
    text.text = Text(t.at("text"), at + ".text");
    if (FromUtf8(text.text).size() > kMaxTextCharacters)
      Fail(at + ".text", "is longer than a card can show (" + std::to_string(kMaxTextCharacters) + " characters)");
    side.texts.push_back(std::move(text));
  }
  if (j.contains("magnetic")) {
    const json& m = Object(j.at("magnetic"), where + ".magnetic", {"1", "2", "3"});
    for (const auto& [key, value] : m.items()) side.tracks[key[0] - '0'] = Text(value, where + ".magnetic." + key);
  }
  return side;
}

void Settings(const json& j, Layout& layout, const std::filesystem::path& base) {
  Object(j, "settings", {"record", "ribbon", "duplex", "copies", "orientation"});
  if (j.contains("record")) {
    layout.recordFile = (base / Text(j.at("record"), "settings.record")).string();
    if (!std::filesystem::is_regular_file(layout.recordFile))
      Fail("settings.record", "no settings record file " + layout.recordFile);
  }
  if (j.contains("ribbon")) layout.ribbon = Integer(j, "ribbon", "settings", 0, 8);
  if (j.contains("copies")) layout.copies = static_cast<SHORT>(Integer(j, "copies", "settings", 1, 999));
  if (j.contains("duplex")) {
    if (!j.at("duplex").is_boolean()) Fail("settings.duplex", "must be true or false");
    layout.duplex = j.at("duplex").get<bool>();
  }
  if (j.contains("orientation")) {
    std::string o = Text(j.at("orientation"), "settings.orientation");
    if (o != "portrait" && o != "landscape") Fail("settings.orientation", "must be \"portrait\" or \"landscape\"");
    layout.landscape = o == "landscape";
  }
}

}  // namespace

bool ReadLayout(const std::string& path, Layout& layout, std::string& error) {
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
  std::filesystem::path base = std::filesystem::path(path).parent_path();
  try {
    Object(j, "layout", {"settings", "front", "back"});
    if (j.contains("settings")) Settings(j.at("settings"), layout, base);
    if (j.contains("front")) layout.front = Side(j.at("front"), "front", base);
    if (j.contains("back")) layout.back = Side(j.at("back"), "back", base);
    if (!layout.front && !layout.back) Fail("layout", "has neither \"front\" nor \"back\"");
  } catch (const LayoutError& e) {
    error = path + ": " + e.message;
    return false;
  }
  return true;
}

}  // namespace t65::tool
