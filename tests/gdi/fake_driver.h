// What the recording test driver exposes to the tests, found by name in the
// loaded library.
#pragma once
#include <string>
#include <vector>

#include "win/winddi.h"

namespace gdi_test {

// The device surface the fake driver makes: 200 x 100 pixels (landscape: 100 x 200).
constexpr LONG kPageWidth = 200;
constexpr LONG kPageHeight = 100;
// Its stored default DEVMODE carries this copy count.
constexpr SHORT kDefaultCopies = 7;

struct TextCall {
  int calls = 0;
  std::u16string text;  // pwszOrg, cGlyphs units
  ULONG glyphs = 0;
  FLONG accel = 0;
  RECTL box{};
  ULONG fore = 0xFFFFFFFF;
  bool hasOpaque = false;
  RECTL opaque{};
  ULONG opaqueColor = 0xFFFFFFFF;
  bool hasExtra = false;
  BYTE clipComplexity = 0xFF;
  MIX mix = 0;
};

struct EscapeCall {
  ULONG iEsc = 0;
  std::vector<BYTE> input;
  ULONG cjOut = 0;
};

struct Controls {
  SHORT copiesSeen = 0;    // dmCopies of the last DrvEnablePDEV
  bool lockedOld = false;  // DrvResetPDEV could lock the old surface
  int failSendPages = 0;   // DrvSendPage fails this many times
  int failSurfaces = 0;    // DrvEnableSurface fails this many times
  TextCall text;
  EscapeCall escape;
};

typedef Controls* (*PFN_FakeControls)();

}  // namespace gdi_test
