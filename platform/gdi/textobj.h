// The engine's string, font and clip objects handed to drivers, and the
// text drawing every surface falls back on.
#pragma once
#include <string>
#include <vector>

#include "platform/gdi/fonts.h"
#include "win/winddi.h"

namespace t65::gdi {

// A laid-out string. Registered while alive so that a STROBJ coming back
// from a driver can be checked.
class StrObj {
 public:
  // Glyph origins are placed at start (a baseline point) plus each glyph's origin.
  StrObj(TextRun run, POINTL start, std::u16string text, bool glyphIndex, const RECTL& box);
  ~StrObj();
  StrObj(const StrObj&) = delete;
  StrObj& operator=(const StrObj&) = delete;

  STROBJ* get() { return &so_; }
  static StrObj* From(STROBJ* pstro);

  void EnumStart() { cursor_ = 0; }
  BOOL Enum(ULONG* pc, PGLYPHPOS* ppgpos);

 private:
  STROBJ so_{};
  TextRun run_;
  std::u16string text_;
  std::vector<GLYPHDEF> defs_;
  std::vector<GLYPHPOS> pos_;
  size_t cursor_ = 0;
};

// A clip region given as rectangles; one rectangle inside bounds is DC_RECT,
// none at all is DC_TRIVIAL (the whole surface).
class ClipObj {
 public:
  explicit ClipObj(std::vector<RECTL> rects = {});
  ~ClipObj();
  ClipObj(const ClipObj&) = delete;
  ClipObj& operator=(const ClipObj&) = delete;

  CLIPOBJ* get() { return &co_; }
  static ClipObj* From(CLIPOBJ* pco);

  ULONG EnumStart(BOOL bAll);
  BOOL Enum(ULONG cj, ULONG* pul);

 private:
  CLIPOBJ co_{};
  std::vector<RECTL> rects_;
  size_t cursor_ = 0;
};

// The rectangles a CLIPOBJ lets through on a surface (any CLIPOBJ a driver
// may build: trivial, one rectangle, or one of ours); false for a
// complexity this engine does not know.
bool ClipRects(CLIPOBJ* pco, const SURFOBJ& so, std::vector<RECTL>& rects);

}  // namespace t65::gdi
