// Card layouts for `t65 render`: a JSON file naming the settings and, for
// each side, a background image, rectangles, texts and magnetic tracks.
#pragma once
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "win/types.h"

namespace t65::tool {

// A 32-bit image, rows top-down, each pixel B, G, R, A.
struct Image {
  LONG width = 0;
  LONG height = 0;
  std::vector<BYTE> pixels;
};

struct LayoutRect {
  LONG x, y, width, height;
  COLORREF color;
};

struct LayoutText {
  LONG x, y;
  std::string font = "DejaVu Sans";
  double size = 10;  // points
  COLORREF color = 0;
  bool bold = false;
  std::string text;
};

struct LayoutSide {
  std::optional<Image> background;
  std::vector<LayoutRect> rectangles;
  std::vector<LayoutText> texts;
  std::map<int, std::string> tracks;  // magnetic track 1..3
};

struct Layout {
  std::string recordFile;  // a settings record; empty: the printer's default with the overrides
  std::optional<LONG> ribbon;
  std::optional<bool> duplex;
  std::optional<SHORT> copies;
  std::optional<bool> landscape;
  std::optional<LayoutSide> front;
  std::optional<LayoutSide> back;
};

// Reads and checks a layout; relative file names are taken from the layout's
// directory. False with one message naming the problem.
bool ReadLayout(const std::string& path, Layout& layout, std::string& error);

// Decodes a PNG file; false with a message when it is missing or not a PNG.
bool ReadPng(const std::string& path, Image& image, std::string& error);

}  // namespace t65::tool
