// Fonts: a LOGFONTW realised with FreeType at a device resolution, and text
// laid out as 1 bpp glyph images on a baseline.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "win/winddi.h"

namespace t65::gdi {

// The font file for a face name, weight and slant: fontconfig's choice, else
// (no fonts configured) the closest DejaVu face.
std::string FontFileFor(const LOGFONTW& lf);

struct Glyph {
  HGLYPH index;
  POINTL origin;                  // on the baseline, relative to the start of the text
  std::unique_ptr<ULONG[]> bits;  // a GLYPHBITS, 4-byte aligned
  GLYPHBITS* image() const { return reinterpret_cast<GLYPHBITS*>(bits.get()); }
};

struct TextRun {
  std::vector<Glyph> glyphs;
  LONG advance = 0;       // pen movement over the whole text
  LONG ascent = 0;        // above the baseline
  LONG descent = 0;       // below the baseline
  LONG underlinePos = 0;  // top of the underline bar, below the baseline
  LONG strikePos = 0;     // top of the strike-out bar, above the baseline (negative)
  LONG barThickness = 1;
};

// Lays count units of text (glyph indices when glyphIndex) out from the
// baseline origin; dx, when given, holds each unit's advance. False with the
// last error set when the font cannot be realised.
bool LayoutText(const LOGFONTW& lf, LONG logPixelsY, const WCHAR* text, UINT count, bool glyphIndex, const INT* dx,
                TextRun& run);

// The font's glyph index of each of count characters; `missing` for a
// character the font lacks. False with the last error set when the font
// cannot be realised.
bool GlyphIndices(const LOGFONTW& lf, const WCHAR* text, UINT count, WORD missing, WORD* indices);

}  // namespace t65::gdi
