// Ribbon and panel rules: which panels each card side uses, and their heat.
// Pure functions of the settings record.
#pragma once
#include "settings/record.h"

namespace t65::settings {

// Sides: 1 front, 2 back, 3 both, 4 the side being rendered for `page`.
constexpr int kSideFront = 1;
constexpr int kSideBack = 2;
constexpr int kSideBoth = 3;
constexpr int kSideRendered = 4;

// Kind bits: 1 print panels (all but overlay and X), 2 overlays, 64 X; the
// exact values 3 (every panel including X), 4 (dye only) and 8 (resin only).
constexpr DWORD kKindPrint = 1;
constexpr DWORD kKindOverlay = 2;
constexpr DWORD kKindAll = 3;
constexpr DWORD kKindDye = 4;
constexpr DWORD kKindResin = 8;
constexpr DWORD kKindExtra = 64;

bool IsTwoSided(const DEVMODEW& dm, const PrivateDevmode& p);
// -1 for an unknown ribbon.
LONG PanelCount(const DEVMODEW& dm, const PrivateDevmode& p, DWORD kinds, int sides, LONG page);
int KPanelsOfRibbon(LONG ribbon);
bool ColourSide(const DEVMODEW& dm, const PrivateDevmode& p, int side);
bool IsHalfLengthPanel(const PrivateDevmode& p, int side, int panel);
bool IsYmckoFamily(LONG ribbon);
BYTE PanelCodeBase(const DEVMODEW& dm, const PrivateDevmode& p, int side);
// Code sent to the printer; -1 when the ribbon has none.
LONG RibbonCode(LONG ribbon);
// -1 when the ribbon has no heat class.
LONG RibbonHeatClass(LONG ribbon);
// Heat of a panel (index, or 4 for the overlay) on side 1 or 2, in -99..99.
LONG PanelHeat(const DEVMODEW& dm, const PrivateDevmode& p, int side, int panel);

}  // namespace t65::settings
