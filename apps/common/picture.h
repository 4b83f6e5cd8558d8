// Pictures read for cards: PNG artwork decoded into 32-bit rows.
#pragma once
#include <string>
#include <vector>

#include "win/types.h"

namespace t65::client {

// A 32-bit image, rows top-down, each pixel B, G, R, A.
struct Image {
  LONG width = 0;
  LONG height = 0;
  std::vector<BYTE> pixels;
};

// Decodes a PNG file; false with a message when it is missing or not a PNG.
bool ReadPng(const std::string& path, Image& image, std::string& error);

}  // namespace t65::client
