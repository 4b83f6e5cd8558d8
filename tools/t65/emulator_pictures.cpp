/*
 * Finds the pictures the emulator has written since a snapshot. SnapshotPictures records each file
 * name in the folder with its last write time. NewCardPictures later lists the folder again and
 * keeps the names that match the job/card/side/panel pattern and are absent from the snapshot or
 * have a different write time. It groups them by job number in a std::map, so cards come out in
 * ascending job order, and each side's panels are sorted by index.
 */
#include "tools/t65/emulator_pictures.h"

#include <algorithm>
#include <regex>

namespace t65::tool {

namespace fs = std::filesystem;

namespace {

// Maps the character after the panel index in a picture name to a ribbon panel name; any other
// character gives the generic "panel".
const char* PanelName(char code) {
  switch (code) {
    case '0':
      return "yellow";
    case '1':
      return "magenta";
    case '2':
      return "cyan";
    case '3':
      return "resin black";
    case '4':
      return "overlay";
    case '5':
      return "dye black";
    default:
      return "panel";
  }
}

}  // namespace

PictureSnapshot SnapshotPictures(const std::string& folder) {
  PictureSnapshot snapshot;
  std::error_code ec;
  // If the folder cannot be read, ec is set and the loop does not run, so the snapshot is empty
  // instead of an exception being thrown.
  for (const auto& entry : fs::directory_iterator(folder, ec))
    snapshot[entry.path().filename().string()] = entry.last_write_time(ec);
  return snapshot;
}

std::vector<CardPictures> NewCardPictures(const std::string& folder, const PictureSnapshot& before) {
  static const std::regex name(R"(job(\d+)-card\d+-side([12])(?:-panel(\d+)-(.))?\.png)");
  std::map<int, CardPictures> cards;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(folder, ec)) {
    const std::string file = entry.path().filename().string();
    std::smatch m;
    if (!std::regex_match(file, m, name)) continue;
    auto old = before.find(file);
    // A file in the snapshot with the same write time is old; a rewritten file, with a new time,
    // counts as new again.
    if (old != before.end() && old->second == entry.last_write_time(ec)) continue;
    const int received = std::stoi(m[1]);
    CardPictures& card = cards[received];
    card.received = received;
    // Side 1 goes to sides[0] and side 2 to sides[1]; the pattern admits only these two.
    CardSidePictures& side = card.sides[m[2] == "1" ? 0 : 1];
    // A name with the panel part, such as job7-card1-side2-panel3-4.png, adds (3, "resin black")
    // to side 2; a name without it is that side's preview.
    if (m[3].matched)
      side.panels.push_back({std::stoi(m[3]), PanelName(m[4].str()[0])});
    else
      side.preview = entry.path().string();
  }
  std::vector<CardPictures> out;
  for (auto& [received, card] : cards) {
    // Pairs sort by index first, so panels end up in index order whatever order the directory
    // listed them in.
    for (CardSidePictures& side : card.sides) std::sort(side.panels.begin(), side.panels.end());
    out.push_back(std::move(card));
  }
  return out;
}

}  // namespace t65::tool
