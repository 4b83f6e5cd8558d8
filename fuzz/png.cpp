// Fuzz entry: the PNG reader of card pictures (layout backgrounds).
#include <cstddef>
#include <cstdint>
#include <string>

#include "apps/common/picture.h"
#include "fuzz/temp_files.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const t65fuzz::InputFile file("picture.png");
  t65::client::Image image;
  std::string error;
  t65::client::ReadPng(file.Write(data, size), image, error);
  return 0;
}
