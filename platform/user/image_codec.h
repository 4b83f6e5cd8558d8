// Pictures in files and resources: PNG and BMP read into RGBA pixels, PNG
// written from them.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "win/types.h"

namespace t65::user {

struct Rgba {
  LONG width = 0;
  LONG height = 0;
  std::vector<uint8_t> pixels;  // R, G, B, A per pixel, rows top-down
};

// A PNG file, a BMP file or a bare DIB (as bitmap resources hold); false
// when the bytes are none of these or are damaged.
bool DecodeImage(const uint8_t* data, size_t size, Rgba* out);
bool EncodePng(const Rgba& image, std::vector<uint8_t>* out);

// A bitmap of the picture (alpha dropped) or an icon bitmap (premultiplied
// alpha), stretched to cx x cy when those are not 0.
HBITMAP BitmapFromImage(const Rgba& image, int cx, int cy, bool keepAlpha);

}  // namespace t65::user
