#include "tools/t65/track_text.h"

#include <cstdio>

#include "settings/record.h"
#include "settings/track_format.h"
#include "t65/platform.h"

namespace t65::tool {

namespace {

namespace st = t65::settings;

// "'A'" for a printable ASCII character, else its code point.
std::string Shown(char32_t c) {
  char text[16];
  if (c >= 0x20 && c < 0x7F)
    std::snprintf(text, sizeof text, "'%c'", static_cast<char>(c));
  else
    std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(c));
  return text;
}

// The characters a track holds, as a range of what the text may use.
std::string Range(const st::TrackFormat& f) {
  char32_t last = f.offset;
  while (st::TrackCharacterFits(f, last + 1)) ++last;
  return Shown(f.offset) + " to " + Shown(last);
}

}  // namespace

bool CheckTrackTexts(const LayoutSide& side, const std::string& where, const std::vector<BYTE>& record,
                     std::string& error) {
  const auto* dm = reinterpret_cast<const DEVMODEW*>(record.data());
  const st::PrivateDevmode* p = st::PrivateOf(dm);
  for (const auto& [track, utf8] : side.tracks) {
    if (utf8.empty()) continue;
    const std::string at = where + " magnetic track " + std::to_string(track);
    st::TrackFormat f;
    if (!p || !st::FormatOfTrack(*p, track - 1, &f)) {
      error = at + ": the settings record holds no valid format for this track";
      return false;
    }
    // Code points: UTF-16 units of the text as the driver receives it.
    const std::u16string text = FromUtf8(utf8);
    for (char16_t c : text)
      if (!st::TrackCharacterFits(f, c)) {
        error = at + " cannot hold " + Shown(c) + ": its characters are " + Range(f);
        return false;
      }
    if (static_cast<int>(text.size()) > st::TrackTextRoom(f)) {
      error = at + " holds " + std::to_string(st::TrackTextRoom(f)) + " characters, the text has " +
              std::to_string(text.size());
      return false;
    }
  }
  return true;
}

}  // namespace t65::tool
