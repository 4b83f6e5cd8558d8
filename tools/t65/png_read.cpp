// PNG artwork decoded with libpng into 32-bit B, G, R, A rows.
#include <png.h>

#include <cstdio>
#include <cstring>

#include "tools/t65/layout.h"

namespace t65::tool {

bool ReadPng(const std::string& path, Image& image, std::string& error) {
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) {
    error = "cannot open image " + path;
    return false;
  }
  // The first eight bytes are checked before libpng opens the file, so a file of another kind gets
  // a plain "not a PNG" message.
  unsigned char signature[8] = {};
  size_t n = std::fread(signature, 1, sizeof signature, f);
  std::fclose(f);
  if (n != sizeof signature || png_sig_cmp(signature, 0, sizeof signature) != 0) {
    error = "image " + path + " is not a PNG file";
    return false;
  }
  png_image png;
  std::memset(&png, 0, sizeof png);
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&png, path.c_str())) {
    error = "image " + path + ": " + png.message;
    return false;
  }
  // Set after the header is read, the format makes finish_read convert any PNG to four bytes per
  // pixel, B, G, R, A; a 10 by 2 image needs 80 bytes, and stride 0 packs the rows.
  png.format = PNG_FORMAT_BGRA;
  image.width = static_cast<LONG>(png.width);
  image.height = static_cast<LONG>(png.height);
  image.pixels.assign(PNG_IMAGE_SIZE(png), 0);
  if (!png_image_finish_read(&png, nullptr, image.pixels.data(), 0, nullptr)) {
    error = "image " + path + ": " + png.message;
    png_image_free(&png);
    return false;
  }
  return true;
}

}  // namespace t65::tool
