/*
 * Halftones one line for a resin-only panel. Each pixel becomes a grey density. For graphics the
 * density is compared with a row of the 16-by-16 threshold matrix chosen by y mod 16; for photos
 * it goes through error diffusion over two stored rows. A dot's level comes from a three-cell heat
 * history (left, self, right) plus a look one dot ahead, mapped through the chosen resin table.
 * History cells halve on each line, and printed cells add a heat that ramps up over the first
 * lines.
 */
#include "render/resin_halftone.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include "render/line_record.h"

namespace t65::render {

namespace {

BYTE Grey(const WORD* tables, DWORD px) { return GreyDensity(tables, px & 0xFF, (px >> 8) & 0xFF, (px >> 16) & 0xFF); }

// Error diffusion over the line: the current line's sums are taken out of
// their row, which then gathers the line after next.
class Diffusion {
 public:
  Diffusion(SHORT* rows, LONG y)
      : next_(rows + ((y + 1) & 1) * kPhotoRowCells), after_(rows + (y & 1) * kPhotoRowCells) {
    for (int i = 0; i < kPhotoRowCells; ++i) current_[i] = after_[i];
    std::memset(after_, 0, kPhotoRowSize);
  }
  // The sum of g and the dot's error, in grey units.
  int Value(int j, BYTE g) const { return g + current_[j + 2] / 48; }
  // Offset j + 2 is dot j, so the 7 and 5 go to dots j + 1 and j + 2 on this line. The rows below
  // get dots j - 2 to j + 2.
  void Spread(int j, int error) {
    current_[j + 3] += 7 * error;
    current_[j + 4] += 5 * error;
    static constexpr int kBelow[5] = {3, 5, 7, 5, 3};
    static constexpr int kTwoBelow[5] = {1, 3, 5, 3, 1};
    for (int i = 0; i < 5; ++i) {
      next_[j + i] = static_cast<SHORT>(next_[j + i] + kBelow[i] * error);
      after_[j + i] = static_cast<SHORT>(after_[j + i] + kTwoBelow[i] * error);
    }
  }

 private:
  SHORT* next_;
  SHORT* after_;
  int current_[kPhotoRowCells];
};

}  // namespace

bool ChooseResinHalftone(LONG ribbon, bool photos, ResinChoice* choice) {
  // Ribbons 3, 5 and 6 have their own tables; 0, 1, 2, 4 and 7 share one pair; any other ribbon
  // has none.
  switch (ribbon) {
    case 3:
      *choice = photos ? ResinChoice{KT5, true, true} : ResinChoice{KT2, false, false};
      return true;
    case 5:
      *choice = photos ? ResinChoice{KT6, true, true} : ResinChoice{KT1, false, false};
      return true;
    case 6:
      *choice = photos ? ResinChoice{KT8, false, true} : ResinChoice{KT4, false, false};
      return true;
    case 0:
    case 1:
    case 2:
    case 4:
    case 7:
      *choice = photos ? ResinChoice{KT7, true, true} : ResinChoice{KT3, true, false};
      return true;
    default:
      return false;
  }
}

bool ResinHalftone(const HalftoneLine& line, ResinChoice choice, const BYTE* threshold, const WORD* greyTables,
                   SHORT* photoRows) {
  const BYTE* printedLevels = kResinLevels[choice.table].data();
  // Selects the 16-byte matrix row for this line, y mod 16.
  const BYTE* thresholds = threshold + (line.y & 15) * 16;
  // The first lines heat up more slowly.
  const int heat = static_cast<int>(std::min<LONG>(2 * line.y, 16));
  BYTE* row = line.history;
  const int notPrintedBelow = choice.photos ? 10 : 15;
  std::optional<Diffusion> diffusion;
  if (choice.photos) diffusion.emplace(photoRows, line.y);

  bool anyPrinted = false;
  BYTE levels[kLineImageMax];
  BYTE g = Grey(greyTables, line.pixels[0]);
  for (int j = 0; j < line.count; ++j) {
    const int x = line.headOffset + j;
    const bool last = j + 1 == line.count;
    // An equal pixel reuses its grey density. After the last dot the next density counts as 0.
    const BYTE gNext = last ? 0 : line.pixels[j + 1] == line.pixels[j] ? g : Grey(greyTables, line.pixels[j + 1]);
    int value = g;
    bool printed;
    if (diffusion) {
      value = diffusion->Value(j, g);
      printed = value >= 128;
    } else {
      printed = g >= thresholds[x & 15];
    }
    // A printed dot looks at the next dot; one not printed at itself.
    const BYTE ahead = printed ? gNext : g;
    bool nextPrinted;
    if (diffusion)
      nextPrinted = (last ? ahead : diffusion->Value(j + 1, ahead)) >= 128;
    else
      nextPrinted = ahead >= thresholds[(x + 1) & 15];

    BYTE* cells = row + j;
    const BYTE left = cells[0], self = cells[1], right = cells[2];
    int index;
    if (choice.smooth) {
      // Example: left 8, self 10, right 4 and next printed give (10 + ((2 + 8 + 16) >> 1)) >> 1 =
      // 11.
      index = (self + ((right / 2 + left + (nextPrinted ? 16 : 0)) >> 1)) >> 1;
    } else {
      index = kWeightLeft[left] + kWeightSelf[self] + kWeightRight[right];
      // For graphics a dot printed with a printed (or non-zero) neighbour ahead moves 5 further
      // into the table.
      if (printed && (diffusion ? nextPrinted : ahead != 0)) index += 5;
    }
    BYTE level;
    if (printed) {
      level = printedLevels[index];
      // A printed cell keeps half its old heat plus the line's heat; an unprinted cell just
      // halves.
      cells[1] = static_cast<BYTE>(heat + self / 2);
      anyPrinted = true;
    } else {
      // An unprinted dot gets level 1 while its history index is below 10 for photos or 15 for
      // graphics.
      level = index < notPrintedBelow ? 1 : 0;
      cells[1] = self / 2;
    }
    levels[j] = level;
    // A printed dot carries value - 255 forward, an unprinted one its whole value.
    if (diffusion) diffusion->Spread(j, printed ? value - 255 : value);
    g = gNext;
  }
  StoreLevels(line.records[0], line.headOffset, levels, line.count);
  return anyPrinted;
}

}  // namespace t65::render
