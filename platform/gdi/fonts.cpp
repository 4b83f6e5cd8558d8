// Font files and glyph images through FreeType.
#include "platform/gdi/fonts.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include <fontconfig/fontconfig.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>

#include "t65/platform.h"

namespace t65::gdi {

namespace {

// This directory is searched by DejaVuFile only when fontconfig yields no readable file.
constexpr char kDejaVuDir[] = "/usr/share/fonts/truetype/dejavu/";

// FreeType's library and faces are not thread-safe; one lock serves all.
std::mutex g_lock;

// Each char is passed to tolower as unsigned char, which keeps bytes above 127 valid input.
std::string Lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

// The DejaVu family nearest a face name, in the requested style when that
// file is installed, else the family's regular face, else DejaVu Sans.
std::string DejaVuFile(const std::string& face, bool bold, bool italic) {
  std::string f = Lower(face);
  auto has = [&](const char* word) { return f.find(word) != std::string::npos; };
  // The family is picked by substrings of the lowercased name. "Courier New" gives DejaVuSansMono
  // and "Times New Roman" gives DejaVuSerif. "Sans Serif" contains "sans", so it stays DejaVuSans.
  std::string family = has("mono") || has("courier")                                    ? "DejaVuSansMono"
                       : (has("serif") && !has("sans")) || has("times") || has("roman") ? "DejaVuSerif"
                                                                                        : "DejaVuSans";
  // Serif files name their slant Italic and the others Oblique. A bold italic serif request looks
  // for DejaVuSerif-BoldItalic.ttf; a bold italic sans request looks for
  // DejaVuSans-BoldOblique.ttf.
  std::string slant = family == "DejaVuSerif" ? "Italic" : "Oblique";
  std::string style = bold && italic ? "-Bold" + slant : bold ? "-Bold" : italic ? "-" + slant : "";
  // The first readable candidate wins. The empty string returned when none exists is later turned
  // into ERROR_FILE_NOT_FOUND by OpenFace.
  for (const std::string& name : {family + style, family + (bold ? "-Bold" : ""), family, std::string("DejaVuSans")}) {
    std::string path = kDejaVuDir + name + ".ttf";
    if (::access(path.c_str(), R_OK) == 0) return path;
  }
  return {};
}

// Fontconfig's best match for the face, weight and slant, as a file.
std::string FontconfigFile(const std::string& face, bool bold, bool italic) {
  // This lock is separate from g_lock, so fontconfig searches do not hold up FreeType work.
  static std::mutex lock;
  std::lock_guard guard(lock);
  // Loaded once; given back when the process ends.
  static const std::unique_ptr<FcConfig, void (*)(FcConfig*)> loaded(FcInitLoadConfigAndFonts(), &FcConfigDestroy);
  FcConfig* config = loaded.get();
  if (!config) return {};
  FcPattern* pattern = FcPatternCreate();
  if (!pattern) return {};
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(face.c_str()));
  if (bold) FcPatternAddInteger(pattern, FC_WEIGHT, FC_WEIGHT_BOLD);
  if (italic) FcPatternAddInteger(pattern, FC_SLANT, FC_SLANT_ITALIC);
  // Both substitution steps fill in the pattern before FcFontMatch runs, in the order fontconfig
  // expects.
  FcConfigSubstitute(config, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(config, pattern, &result);
  FcPatternDestroy(pattern);
  std::string file;
  FcChar8* name = nullptr;
  // The name points into match, so it is copied into file before match is destroyed.
  if (match && FcPatternGetString(match, FC_FILE, 0, &name) == FcResultMatch && name)
    file = reinterpret_cast<const char*>(name);
  if (match) FcPatternDestroy(match);
  // A matched file that cannot be read counts as no match, which sends the caller to the DejaVu
  // fallback.
  return !file.empty() && ::access(file.c_str(), R_OK) == 0 ? file : std::string();
}

FT_Library Library() {
  // The library is initialised on the first call only. A failure is kept as null, so every later
  // call fails too and none retries.
  static FT_Library library = [] {
    FT_Library l = nullptr;
    return FT_Init_FreeType(&l) == 0 ? l : nullptr;
  }();
  return library;
}

FT_Face FaceFor(const std::string& file) {
  // Faces are cached by path and never closed. A failed load is not cached, so it is tried again
  // next time. The map itself has no lock, so callers must hold g_lock.
  static auto* faces = new std::map<std::string, FT_Face>;
  if (auto it = faces->find(file); it != faces->end()) return it->second;
  FT_Face face = nullptr;
  if (!Library() || FT_New_Face(Library(), file.c_str(), 0, &face) != 0) return nullptr;
  (*faces)[file] = face;
  return face;
}

// The face of a font file, held open; null with the last error set. Callers
// hold g_lock while they use it.
FT_Face OpenFace(const std::string& file) {
  FT_Face face = file.empty() ? nullptr : FaceFor(file);
  if (!face) SetLastError(ERROR_FILE_NOT_FOUND);
  return face;
}

// Converts 26.6 fixed point to whole pixels, rounding halves up. For example, 96 (1.5 px) becomes
// (96 + 32) >> 6 = 2.
LONG Round26(FT_Pos v) { return static_cast<LONG>((v + 32) >> 6); }

}  // namespace

std::string FontFileFor(const LOGFONTW& lf) {
  size_t n = 0;
  while (n < LF_FACESIZE && lf.lfFaceName[n]) ++n;
  std::string face = ToUtf8(std::u16string_view(lf.lfFaceName, n));
  if (face.empty()) face = "DejaVu Sans";
  // A weight of 600 or more counts as bold. Any nonzero lfItalic counts as italic.
  bool bold = lf.lfWeight >= 600, italic = lf.lfItalic != 0;
  static std::mutex cacheLock;
  static auto* cache = new std::map<std::string, std::string>;
  // The key is the face name plus style flags: "Sans|bi" for bold italic, "Sans|" for regular.
  std::string key = face + (bold ? "|b" : "|") + (italic ? "i" : "");
  {
    std::lock_guard guard(cacheLock);
    // The lock is dropped during the slow search, so two threads may resolve the same key at once;
    // the later store wins. Empty results are cached too, so a missing font is not searched for
    // again.
    if (auto it = cache->find(key); it != cache->end()) return it->second;
  }
  std::string file = FontconfigFile(face, bold, italic);
  if (file.empty()) file = DejaVuFile(face, bold, italic);
  std::lock_guard guard(cacheLock);
  (*cache)[key] = file;
  return file;
}

bool GlyphIndices(const LOGFONTW& lf, const WCHAR* text, UINT count, WORD missing, WORD* indices) {
  std::string file = FontFileFor(lf);
  // The file is resolved before g_lock is taken, so the fontconfig search runs outside the
  // FreeType lock.
  std::lock_guard guard(g_lock);
  FT_Face face = OpenFace(file);
  if (!face) return false;
  for (UINT i = 0; i < count; ++i) {
    FT_UInt index = FT_Get_Char_Index(face, text[i]);
    // Index 0 is FreeType's missing glyph, and indices above 0xFFFF do not fit a WORD. Both become
    // `missing`.
    indices[i] = index && index <= 0xFFFF ? static_cast<WORD>(index) : missing;
  }
  return true;
}

bool LayoutText(const LOGFONTW& lf, LONG logPixelsY, const WCHAR* text, UINT count, bool glyphIndex, const INT* dx,
                TextRun& run) {
  std::string file = FontFileFor(lf);
  std::lock_guard guard(g_lock);
  FT_Face face = OpenFace(file);
  if (!face) return false;
  // Negative heights are the em size, positive ones the cell (ascent + descent).
  LONG em = lf.lfHeight < 0 ? -lf.lfHeight : lf.lfHeight;
  // A positive height is scaled from the cell to the em. Height 20 with 2048 units per em and a
  // cell of 2384 units gives 20 * 2048 / 2384 = 17.
  if (lf.lfHeight > 0 && face->ascender - face->descender > 0)
    em = static_cast<LONG>(static_cast<long long>(lf.lfHeight) * face->units_per_EM /
                           (face->ascender - face->descender));
  // A zero height means 12 points at the device resolution, rounded: at 96 dpi, (1152 + 36) / 72 =
  // 16.
  if (em == 0) em = (12 * (logPixelsY > 0 ? logPixelsY : 96) + 36) / 72;
  // A zero width leaves FreeType to match the height. For example, lfWidth 8 asks for a 16-pixel
  // em width.
  LONG width = lf.lfWidth > 0 ? lf.lfWidth * 2 : 0;  // average width is about half the em
  if (FT_Set_Pixel_Sizes(face, static_cast<FT_UInt>(width), static_cast<FT_UInt>(em)) != 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  const FT_Size_Metrics& m = face->size->metrics;
  run.ascent = Round26(m.ascender);
  run.descent = -Round26(m.descender);
  // Converts font units to pixels at the chosen em. The max guards against a face that reports
  // zero units per em.
  auto pixels = [&](FT_Short units) {
    return static_cast<LONG>(static_cast<long long>(units) * em / std::max<FT_UShort>(face->units_per_EM, 1));
  };
  // The bar is at least one pixel thick. underline_position is negative below the baseline, so it
  // is negated, with a floor of one pixel.
  run.barThickness = std::max<LONG>(1, pixels(face->underline_thickness));
  run.underlinePos = std::max<LONG>(1, -pixels(face->underline_position));
  // The strike-out sits at 30% of the ascent: ascent 15 gives -4.
  run.strikePos = -std::max<LONG>(1, run.ascent * 3 / 10);

  LONG pen = 0;
  run.glyphs.clear();
  run.glyphs.reserve(count);
  for (UINT i = 0; i < count; ++i) {
    // With glyphIndex, the text units are used as glyph indices directly.
    FT_UInt index = glyphIndex ? text[i] : FT_Get_Char_Index(face, text[i]);
    // A glyph that fails to load falls back to glyph 0. If that fails too, layout stops and run
    // keeps the glyphs laid out so far.
    if (FT_Load_Glyph(face, index, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO) != 0 &&
        FT_Load_Glyph(face, 0, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO) != 0) {
      SetLastError(ERROR_INVALID_DATA);
      return false;
    }
    const FT_GlyphSlot slot = face->glyph;
    const FT_Bitmap& bm = slot->bitmap;
    // Rows are packed to whole bytes, so width 13 gives a pitch of 2. FreeType's own pitch may be
    // wider, and only pitch bytes are copied per row.
    LONG w = static_cast<LONG>(bm.width), h = static_cast<LONG>(bm.rows), pitch = (w + 7) / 8;
    // At least one image byte is kept, so a blank glyph such as a space still gets a valid
    // GLYPHBITS. The ULONG buffer is zeroed, which lets the grey path only set bits.
    size_t bytes = offsetof(GLYPHBITS, aj) + std::max<size_t>(1, static_cast<size_t>(pitch) * h);
    Glyph g;
    g.index = index;
    g.origin = {pen, 0};
    g.bits.reset(new ULONG[(bytes + 3) / 4]());
    GLYPHBITS* gb = g.image();
    // bitmap_top counts upward from the baseline, so it is negated for a y-down origin.
    gb->ptlOrigin = {slot->bitmap_left, -slot->bitmap_top};
    gb->sizlBitmap = {w, h};
    for (LONG y = 0; y < h; ++y) {
      const unsigned char* src = bm.buffer + static_cast<ptrdiff_t>(y) * bm.pitch;
      if (bm.pixel_mode == FT_PIXEL_MODE_MONO) {
        std::memcpy(gb->aj + static_cast<ptrdiff_t>(y) * pitch, src, static_cast<size_t>(pitch));
      } else {  // grey bitmaps from fonts that ignore the mono hint
        for (LONG x = 0; x < w; ++x)
          if (src[x] >= 128) gb->aj[y * pitch + (x >> 3)] |= static_cast<BYTE>(0x80 >> (x & 7));
      }
    }
    run.glyphs.push_back(std::move(g));
    // A given dx replaces the font's advance. The running pen gives each glyph's origin and, at
    // the end, run.advance.
    pen += dx ? dx[i] : Round26(slot->advance.x);
  }
  run.advance = pen;
  return true;
}

}  // namespace t65::gdi
