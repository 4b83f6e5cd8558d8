// Fuzz entry: one connection to the emulated printer fed a byte stream in
// pieces of the sizes the first two bytes choose, then closed.
#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "printer.h"
#include "session.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const std::size_t piece = 1 + (data[0] | data[1] << 8);
  data += 2, size -= 2;
  t65emu::Printer printer;
  t65emu::Session session(printer);
  for (std::size_t at = 0; at < size; at += piece) session.Receive({data + at, std::min(piece, size - at)});
  session.Close();
  return 0;
}
