// Fuzz entry: the window manager's picture reader: PNG and BMP files and the
// bare DIBs that bitmap resources hold.
#include <cstddef>
#include <cstdint>

#include "image_codec.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  t65::user::Rgba image;
  t65::user::DecodeImage(data, size, &image);
  return 0;
}
