/*
 * Derives values from the settings record: the track-word check, the lamination group that picks
 * which dwell and temperature pair a type uses, and the ribbon tables that map a ribbon to a
 * printer code and a heat class. It also provides the resin-heat slot of the current heat class
 * and the colour rows that give image-level defaults. Accessors return pointers into the caller's
 * PrivateDevmode, or null or nullopt when the type or ribbon has no entry, so callers check before
 * writing.
 */
#include "settings/fields.h"

#include <cstring>

#include "settings/schema.h"
#include "t65/platform.h"
#include "win/kernel.h"

namespace t65::settings {

bool IsValidTrackWord(DWORD word) {
  // Each group must hold exactly one set bit. bits & (bits - 1) clears the lowest set bit, so it
  // is nonzero only when two or more bits are set. For example, 0x300 in the 0x700 group fails and
  // 0x100 passes.
  static constexpr DWORD kGroups[] = {0xFu, 0x700u, 0x70000u, 0x700000u, 0x7000000u};
  for (DWORD group : kGroups) {
    DWORD bits = word & group;
    if (bits == 0 || (bits & (bits - 1)) != 0) return false;
  }
  return true;
}

// Types 0-2 are group 1, 3 is group 2, 4-5 are group 3, and -1 and -2 are group 4; every other
// type gives 0, meaning no group.
int LaminationGroup(LONG type) {
  switch (type) {
    case 0:
    case 1:
    case 2:
      return 1;
    case 3:
      return 2;
    case 4:
    case 5:
      return 3;
    case -1:
    case -2:
      return 4;
    default:
      return 0;
  }
}

namespace {
struct GroupFields {
  WORD PrivateDevmode::*dwell;
  WORD PrivateDevmode::*temp;
};
struct GroupNames {
  const char* dwell;
  const char* temp;
};
constexpr GroupNames kGroupNames[] = {
    {nullptr, nullptr},
    {"LAMINATION.DwellTime1", "LAMINATION.TransferTemp1"},
    {"LAMINATION.DwellTime2", "LAMINATION.TransferTemp2"},
    {"LAMINATION.DwellTime3", "LAMINATION.TransferTemp3"},
};
// Indexed directly by group number. Row 0 is a placeholder that is never dereferenced, because the
// accessors test the group for 0 first.
constexpr GroupFields kGroupFields[] = {
    {nullptr, nullptr},
    {&PrivateDevmode::LAMINATION_DwellTime1, &PrivateDevmode::LAMINATION_TransferTemp1},
    {&PrivateDevmode::LAMINATION_DwellTime2, &PrivateDevmode::LAMINATION_TransferTemp2},
    {&PrivateDevmode::LAMINATION_DwellTime3, &PrivateDevmode::LAMINATION_TransferTemp3},
    {&PrivateDevmode::LAMINATION_DwellTime4, &PrivateDevmode::LAMINATION_TransferTemp4},
};
}  // namespace

WORD* LaminationDwellTime(PrivateDevmode& p) {
  int g = LaminationGroup(p.LAMINATION_Type);
  return g ? &(p.*kGroupFields[g].dwell) : nullptr;
}
WORD* LaminationTransferTemp(PrivateDevmode& p) {
  int g = LaminationGroup(p.LAMINATION_Type);
  return g ? &(p.*kGroupFields[g].temp) : nullptr;
}
// The const overloads reuse the non-const lookup and hand back a const pointer, so no write goes
// through them.
const WORD* LaminationDwellTime(const PrivateDevmode& p) { return LaminationDwellTime(const_cast<PrivateDevmode&>(p)); }
const WORD* LaminationTransferTemp(const PrivateDevmode& p) {
  return LaminationTransferTemp(const_cast<PrivateDevmode&>(p));
}

// The Default buttons restore a group's pair to the record's defaults.
WORD DefaultDwellTime(int group) {
  // Only groups 1-3 have named rows, and any other group yields 0. The FindField result is
  // dereferenced unchecked, so this relies on each named row being in the schema.
  return group >= 1 && group <= 3 ? static_cast<WORD>(FindField(kGroupNames[group].dwell)->Default(0)) : 0;
}
WORD DefaultTransferTemp(int group) {
  return group >= 1 && group <= 3 ? static_cast<WORD>(FindField(kGroupNames[group].temp)->Default(0)) : 0;
}

namespace {
struct RibbonRow {
  LONG ribbon;
  int printerCode;  // -1: none
  int heatClass;    // -1: none
};
// A -1 means the ribbon has no printer code or no heat class. For example, ribbon 8 has code 9 but
// no heat class, and ribbon -3 has neither.
constexpr RibbonRow kRibbons[] = {
    {0, 7, 2},  {1, 13, 2},  {2, 8, 2},   {3, 1, 0},    {4, 2, 2},  {5, 3, 1},   {6, 4, 3},    {7, 5, 2},
    {8, 9, -1}, {-1, 19, 2}, {-2, 20, 2}, {-3, -1, -1}, {-6, 6, 2}, {-7, -1, 4}, {-10, 0, -1},
};
const RibbonRow* FindRibbon(LONG ribbon) {
  for (const auto& row : kRibbons)
    if (row.ribbon == ribbon) return &row;
  return nullptr;
}
}  // namespace

std::optional<int> HeatClass(LONG ribbon) {
  const RibbonRow* row = FindRibbon(ribbon);
  if (!row || row->heatClass < 0) return std::nullopt;
  return row->heatClass;
}

std::optional<int> PrinterRibbonCode(LONG ribbon) {
  const RibbonRow* row = FindRibbon(ribbon);
  if (!row || row->printerCode < 0) return std::nullopt;
  return row->printerCode;
}

// The first matching row wins. The printerCode >= 0 test means a -1 argument returns nullopt
// instead of matching a row that has no code.
std::optional<LONG> RibbonFromPrinterCode(int printerCode) {
  for (const auto& row : kRibbons)
    if (row.printerCode >= 0 && row.printerCode == printerCode) return row.ribbon;
  return std::nullopt;
}

// Class 0 gives 20, classes 1, 3 and 4 give -15, and class 2 or any other value gives 0.
LONG DefaultResinHeat(int heatClass) {
  switch (heatClass) {
    case 0:
      return 20;
    case 1:
    case 3:
    case 4:
      return -15;
    default:
      return 0;
  }
}

namespace {
LONG* HeatSlot(PrivateDevmode& p, int side) {
  auto c = HeatClass(p.DEVICE_Ribbon);
  if (!c) return nullptr;
  // Side 2 selects the back array; any other side value, valid or not, selects the front slot.
  return side == 2 ? &p.IMAGE_KPanelHeatBack[*c] : &KPanelHeatFront(p, *c);
}
}  // namespace

LONG CurrentKPanelHeat(const PrivateDevmode& p, int side) {
  // The const_cast only shares HeatSlot with the setter; this function only reads through the
  // slot.
  const LONG* slot = HeatSlot(const_cast<PrivateDevmode&>(p), side);
  return slot ? *slot : 0;
}

void SetCurrentKPanelHeat(PrivateDevmode& p, int side, LONG value) {
  if (LONG* slot = HeatSlot(p, side)) *slot = value;
}

// Looks up the module containing this function's own address, so the result is whichever binary
// links this code.
HMODULE SettingsModule() { return t65::ModuleFromAddress(reinterpret_cast<const void*>(&SettingsModule)); }

namespace {
// Colour rows of the ribbons: the ribbon code, then twelve values. The
// first row of a code counts.
constexpr SHORT kRibbonColourRows[][13] = {
    {0, 116, 100, 96, 0, 12, 28, 32, 0, 18, 14, 8, 0},  {1, 116, 100, 96, 0, 12, 28, 32, 0, 18, 14, 8, 0},
    {8, 128, 128, 128, 0, 0, 0, 0, 0, 50, 50, 50, 0},   {7, 128, 128, 128, 0, 0, 0, 0, 0, 50, 50, 50, 0},
    {3, 128, 128, 128, 0, 0, 0, 0, 0, 50, 50, 50, 0},   {4, 128, 128, 128, 0, 0, 0, 0, 0, 50, 50, 50, 0},
    {5, 128, 128, 128, 0, 0, 0, 0, 0, 50, 50, 50, 0},   {6, 128, 128, 128, 0, 0, 0, 0, 0, 50, 50, 50, 0},
    {-7, 128, 128, 128, 0, 0, 0, 0, 0, 50, 50, 50, 0},  {-3, 116, 100, 96, 0, 12, 28, 32, 0, 18, 14, 8, 0},
    {2, 116, 100, 96, 0, 12, 28, 32, 0, 18, 14, 8, 0},  {-6, 116, 100, 96, 0, 12, 28, 32, 0, 18, 14, 8, 0},
    {-1, 116, 100, 96, 0, 12, 28, 32, 0, 18, 14, 8, 0}, {-2, 116, 100, 96, 0, 12, 28, 32, 0, 18, 14, 8, 0},
};
}  // namespace

std::span<const RibbonColourRow> RibbonColourRows() { return kRibbonColourRows; }

// With no matching row every field stays 0, and gamma is never set. Worked example for ribbon 0:
// contrast 116 + 12 - 128 = 0, yellow 50 - 18 = 32, magenta 50 - 14 = 36, cyan 50 - 8 = 42.
ImageLevelDefaults RibbonImageDefaults(LONG ribbon) {
  ImageLevelDefaults d{};
  for (const auto& v : kRibbonColourRows) {
    if (v[0] != ribbon) continue;
    // v[1..12] are the twelve values c1..c12.
    d.contrast = v[1] + v[5] - 128;
    d.yellow = 50 - v[9];
    d.magenta = 50 - v[10];
    d.cyan = 50 - v[11];
    break;
  }
  return d;
}

namespace {
// A stored 255 means the ribbon default is used; any other stored value passes through unchanged.
LONG Resolve(SHORT stored, LONG ribbonDefault) { return stored == kRibbonDefault ? ribbonDefault : stored; }
}  // namespace

LONG ResolvedContrast(const PrivateDevmode& p) {
  return Resolve(p.IMAGE_Contrast, RibbonImageDefaults(p.DEVICE_Ribbon).contrast);
}
LONG ResolvedGamma(const PrivateDevmode& p) { return Resolve(p.IMAGE_Gamma, 0); }
LONG ResolvedYellowBalance(const PrivateDevmode& p) {
  return Resolve(p.IMAGE_YellowBalance, RibbonImageDefaults(p.DEVICE_Ribbon).yellow);
}
LONG ResolvedMagentaBalance(const PrivateDevmode& p) {
  return Resolve(p.IMAGE_MagentaBalance, RibbonImageDefaults(p.DEVICE_Ribbon).magenta);
}
LONG ResolvedCyanBalance(const PrivateDevmode& p) {
  return Resolve(p.IMAGE_CyanBalance, RibbonImageDefaults(p.DEVICE_Ribbon).cyan);
}

// The index is ignored, and every value yields 300 by 300.
Resolution ResolutionOf(LONG) { return {300, 300}; }

}  // namespace t65::settings
