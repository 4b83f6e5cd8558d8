// The emulator's pictures of cards read back as RGB pixels (programs that
// include this link libpng).
#pragma once
#include <png.h>

#include <filesystem>
#include <vector>

namespace t65::test {

struct Picture {
  unsigned width = 0, height = 0;
  std::vector<png_byte> rgb;
  const png_byte* At(unsigned x, unsigned y) const { return &rgb[(size_t{y} * width + x) * 3]; }
};

inline bool ReadPicture(const std::filesystem::path& path, Picture& picture) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
  image.format = PNG_FORMAT_RGB;
  picture.width = image.width;
  picture.height = image.height;
  picture.rgb.resize(PNG_IMAGE_SIZE(image));
  return png_image_finish_read(&image, nullptr, picture.rgb.data(), 0, nullptr) != 0;
}

}  // namespace t65::test
