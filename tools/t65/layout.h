// Card layouts for `t65 print` and `t65 render`: a JSON file naming the
// settings and the cards of a document, each side with a background image,
// rectangles, texts, pass-through escapes and magnetic tracks.
#pragma once
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "apps/common/picture.h"
#include "tools/t65/csv.h"
#include "win/types.h"

namespace t65::tool {

using client::Image;

struct LayoutRect {
  LONG x = 0, y = 0, width = 0, height = 0;
  COLORREF color = 0;
};

struct LayoutText {
  LONG x = 0, y = 0;
  std::string font = "DejaVu Sans";
  double size = 10;  // points
  COLORREF color = 0;
  bool bold = false;
  bool glyphs = false;  // drawn as the font's glyph indices (ETO_GLYPH_INDEX)
  std::string text;
};

// The data bytes of one PASSTHROUGH escape.
struct LayoutPassThrough {
  std::string bytes;
};

// One drawing call of a side, in the order the side lists them.
using LayoutStep = std::variant<LayoutRect, LayoutText, LayoutPassThrough>;

// A settings record file and/or changes to the record.
struct LayoutSettings {
  std::string recordFile;  // empty: the printer's default (or, for a side, the document's record)
  std::optional<LONG> ribbon;
  std::optional<bool> duplex;
  std::optional<SHORT> copies;
  std::optional<bool> landscape;
};

struct LayoutSide {
  // Settings the device is reset to (ResetDCW) before the side is drawn.
  std::optional<LayoutSettings> reset;
  std::optional<Image> background;
  std::vector<LayoutStep> steps;      // the rectangles, the texts, then the "draw" list
  std::map<int, std::string> tracks;  // magnetic track 1..3, drawn last
};

struct LayoutCard {
  std::optional<LayoutSide> front;
  std::optional<LayoutSide> back;
};

// The document's settings and its cards.
struct Layout : LayoutSettings {
  std::vector<LayoutCard> cards;
};

// Reads and checks a layout; relative file names are taken from the layout's
// directory. False with one message naming the problem.
// With `data` the layout is a template: its cards are repeated for every row,
// each text of them ("{{column}}" in texts, tracks, picture file names, ...)
// with the row's values in place of the columns it names.
bool ReadLayout(const std::string& path, Layout& layout, std::string& error, const DataRows* data = nullptr);

}  // namespace t65::tool
