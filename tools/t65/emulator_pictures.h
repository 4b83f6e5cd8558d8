// The pictures the emulator writes for each card it prints: a preview per
// card side and a picture per panel, named job<N>-card<C>-side<S>[-panel<I>-<code>].png,
// where each job<N> is one card as the emulator received it.
#pragma once
#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace t65::tool {

// What the folder holds now, to tell the pictures of a new job from old ones.
using PictureSnapshot = std::map<std::string, std::filesystem::file_time_type>;
PictureSnapshot SnapshotPictures(const std::string& folder);

struct CardSidePictures {
  std::string preview;                              // empty when the side had nothing to print
  std::vector<std::pair<int, std::string>> panels;  // in ribbon order: (index, "yellow"), ...
};

struct CardPictures {
  int received = 0;  // the emulator's count of cards received (job<N>)
  CardSidePictures sides[2];
};

// The cards whose pictures are new or rewritten since the snapshot, in the
// order the emulator received them.
std::vector<CardPictures> NewCardPictures(const std::string& folder, const PictureSnapshot& before);

}  // namespace t65::tool
