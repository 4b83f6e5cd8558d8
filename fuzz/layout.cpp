// Fuzz entry: `t65`'s reader of card layouts. The layout's directory holds
// the example picture, so that layouts naming it read a real one.
#include <cstddef>
#include <cstdint>
#include <filesystem>

#include "fuzz/temp_files.h"
#include "tools/t65/layout.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const t65fuzz::InputFile file("card.json");
  static const bool picture =
      std::filesystem::copy_file(T65_SOURCE_DIR "/examples/gradient.png", file.Directory() + "/gradient.png");
  (void)picture;
  t65::tool::Layout layout;
  std::string error;
  t65::tool::ReadLayout(file.Write(data, size), layout, error);
  return 0;
}
