/*
 * Maps the ribbon number in the settings record to the panel letters it lays on each card side,
 * counts those letters by kind, and derives each panel's heat. PanelCount finds the ribbon's row
 * in kSequences and settles which side or sides to count. SidePanels then picks plain or split
 * letters, and KindCounts filters them. ColourSide and PanelHeat are built on those counts. Every
 * function only reads the record and keeps no state of its own.
 */
#include "settings/panels.h"

#include <algorithm>
#include <string_view>

#include "settings/fields.h"

namespace t65::settings {

namespace {

// Panel letters per side, overlay last.
struct Sequence {
  // Key matched by FindSequence; rows with negative keys lie outside the 0..8 range that the
  // schema's DEVICE.Ribbon row accepts.
  LONG ribbon;
  // Used for each printed side when the split-ribbon bit is off, so a two-sided job repeats the
  // whole sequence on the back.
  std::string_view plain;
  std::string_view splitFront;
  std::string_view splitBack;
};
constexpr Sequence kSequences[] = {
    {0, "YMCKO", "YMCO", "KO"},
    {1, "YMCKO", "YMCO", "KO"},
    {2, "YMCKO", "YMCKO", "KO"},
    {3, "K", "K", "K"},
    {4, "K", "K", "K"},
    {5, "K", "K", "K"},
    {6, "K", "K", "K"},
    {7, "KO", "KO", "KO"},
    {8, "BO", "BO", "BO"},
    {-1, "YMCXKO", "YMCXO", "KO"},
    {-2, "YMCXKO", "YMCXKO", "KO"},
    {-3, "YMC", "YMC", "YMC"},
    {-6, "YMCK", "YMCK", "K"},
    {-7, "K", "K", "K"},
    {-10, "BO", "BO", "BO"},
};

const Sequence* FindSequence(LONG ribbon) {
  for (const auto& s : kSequences)
    if (s.ribbon == ribbon) return &s;
  return nullptr;
}

bool Split(const PrivateDevmode& p) { return Get(p, DEVICE_SplitRibbon); }

// The panels of one side; empty for the back of a one-sided job.
std::string_view SidePanels(const DEVMODEW& dm, const PrivateDevmode& p, const Sequence& s, int side) {
  // The one-sided test comes before the split test, so the back of a one-sided job stays empty
  // even with a split ribbon.
  if (side == kSideBack && !IsTwoSided(dm, p)) return {};
  if (!Split(p)) return s.plain;
  return side == kSideFront ? s.splitFront : s.splitBack;
}

// The exact values 3, 4 and 8 are tested before any bit. Otherwise O needs bit 2, X needs bit 64,
// and every other letter needs bit 1. For example, kinds 1 on "YMCKO" counts Y, M, C and K, which
// gives 4.
bool KindCounts(char panel, DWORD kinds) {
  bool dye = panel == 'Y' || panel == 'M' || panel == 'C' || panel == 'B';
  if (kinds == kKindAll) return true;
  if (kinds == kKindDye) return dye;
  if (kinds == kKindResin) return panel == 'K';
  if (panel == 'O') return kinds & kKindOverlay;
  if (panel == 'X') return kinds & kKindExtra;
  return kinds & kKindPrint;
}

LONG Count(std::string_view panels, DWORD kinds) {
  return static_cast<LONG>(std::count_if(panels.begin(), panels.end(), [&](char c) { return KindCounts(c, kinds); }));
}

bool HasResinPanel(LONG ribbon) { return KPanelsOfRibbon(ribbon) > 0; }

}  // namespace

bool IsTwoSided(const DEVMODEW& dm, const PrivateDevmode& p) {
  return Get(p, CAPABILITY_TwoSided) && dm.dmDuplex != DMDUP_SIMPLEX;
}

LONG PanelCount(const DEVMODEW& dm, const PrivateDevmode& p, DWORD kinds, int sides, LONG page) {
  const Sequence* s = FindSequence(p.DEVICE_Ribbon);
  if (!s) return -1;
  if (sides == kSideRendered) {
    bool odd = (page & 1) != 0;
    // Odd pages take the back when the job is two-sided, or when a split ribbon has a resin panel.
    // For a two-sided job, page 3 counts the back and page 2 counts the front.
    sides = odd && (IsTwoSided(dm, p) || (Split(p) && HasResinPanel(p.DEVICE_Ribbon))) ? kSideBack : kSideFront;
  }
  LONG total = 0;
  // kSideBoth adds both sides; a sides value outside 1..4 matches neither test and gives 0.
  if (sides == kSideFront || sides == kSideBoth) total += Count(SidePanels(dm, p, *s, kSideFront), kinds);
  if (sides == kSideBack || sides == kSideBoth) total += Count(SidePanels(dm, p, *s, kSideBack), kinds);
  return total;
}

// These are fixed per ribbon number, not counted from kSequences; ribbons 3..7, although their
// letters include K, give 0.
int KPanelsOfRibbon(LONG ribbon) {
  switch (ribbon) {
    case 0:
    case 1:
    case -1:
      return 1;
    case 2:
    case -2:
    case -6:
      return 2;
    default:
      return 0;
  }
}

bool ColourSide(const DEVMODEW& dm, const PrivateDevmode& p, int side) {
  if (side == kSideBoth) return ColourSide(dm, p, kSideFront) || ColourSide(dm, p, kSideBack);
  // A side is colour when it has more than one print panel. With split ribbon 0 the front "YMCO"
  // has 3 and the back "KO" has 1, so only the front is colour.
  return PanelCount(dm, p, kKindPrint, side, 0) > 1;
}

bool IsHalfLengthPanel(const PrivateDevmode& p, int side, int panel) {
  if (p.DEVICE_Ribbon != 1 || panel >= 3) return false;
  return !Split(p) || side == kSideFront;
}

bool IsYmckoFamily(LONG ribbon) { return ribbon == 0 || ribbon == 1 || ribbon == -1; }

BYTE PanelCodeBase(const DEVMODEW& dm, const PrivateDevmode& p, int side) {
  return ColourSide(dm, p, side) ? '0' : '3';
}

LONG RibbonCode(LONG ribbon) { return PrinterRibbonCode(ribbon).value_or(-1); }

LONG RibbonHeatClass(LONG ribbon) { return HeatClass(ribbon).value_or(-1); }

LONG PanelHeat(const DEVMODEW& dm, const PrivateDevmode& p, int side, int panel) {
  int effective = side;
  // Back-side-only printing reads the other side's heat array, while ColourSide and the resin
  // count below still use the side as passed.
  if (Get(p, DEVICE_BacksideOnly)) effective = side == kSideFront ? kSideBack : kSideFront;
  auto heat = [&](int i) { return effective == kSideBack ? p.IMAGE_KPanelHeatBack[i] : KPanelHeatFront(p, i); };
  // Adds 36 when ColorMatch is 1 and 26 otherwise; for example, intensity 10 with ColorMatch 3
  // gives 36.
  LONG dyeHeat = p.IMAGE_IntensityYMC + (p.DEVICE_ColorMatch == 1 ? 36 : 26);
  LONG value;
  if (panel == 4) {
    value = p.IMAGE_OverlayHeat + 11;
  } else if (ColourSide(dm, p, side)) {
    bool sideHasResin = PanelCount(dm, p, kKindResin, side, 0) > 0;
    // Panels 0..2 take dye heat. A later panel takes heat class 2 plus 10, but only when the side
    // has a resin panel.
    value = (panel < 3 || !sideHasResin) ? dyeHeat : heat(2) + 10;
  } else {
    LONG c = RibbonHeatClass(p.DEVICE_Ribbon);
    // A ribbon with no heat class falls back to intensity plus 26 whatever ColorMatch holds.
    value = c >= 0 ? heat(c) + 10 : p.IMAGE_IntensityYMC + 26;
  }
  // For example, overlay heat 99 plus 11 gives 110, which is clamped to 99.
  return std::clamp<LONG>(value, -99, 99);
}

}  // namespace t65::settings
