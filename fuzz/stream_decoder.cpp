// Fuzz entry: the emulator's strict reader of card job streams.
#include <cstddef>
#include <cstdint>

#include "stream_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  t65emu::DecodeCardJobStream({data, size});
  return 0;
}
