#include "apps/common/picture.h"

#include <png.h>

#include <cstring>

#include "apps/common/files.h"

namespace t65::client {

namespace {

// A card is 1013 x 638 printer dots; a picture may have twice the printer's
// resolution each way, which is all the card can take of it.
constexpr uint64_t kMaxPicturePixels = 4ull * 1013 * 638;
// Such a picture stored without compression, 16 bits per channel.
constexpr size_t kMaxPictureFile = kMaxPicturePixels * 8 + 1024 * 1024;

}  // namespace

bool ReadPng(const std::string& path, Image& image, std::string& error) {
  std::vector<BYTE> file;
  if (!ReadFileBytes(path, "image", kMaxPictureFile, file, error)) return false;
  if (file.size() < 8 || png_sig_cmp(file.data(), 0, 8) != 0) {
    error = "image " + path + " is not a PNG file";
    return false;
  }
  png_image png;
  std::memset(&png, 0, sizeof png);
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&png, file.data(), file.size())) {
    error = "image " + path + ": " + png.message;
    return false;
  }
  // The header's size is checked before the pixels get any memory.
  if (uint64_t{png.width} * png.height > kMaxPicturePixels) {
    error = "image " + path + " is " + std::to_string(png.width) + " x " + std::to_string(png.height) +
            " pixels, more than the card can take (" + std::to_string(kMaxPicturePixels) + "); scale it down";
    png_image_free(&png);
    return false;
  }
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

}  // namespace t65::client
