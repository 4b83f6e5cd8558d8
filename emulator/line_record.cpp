#include "line_record.h"

#include "hex.h"

namespace t65emu {

namespace {
constexpr std::size_t kHighCopyAt = 2;   // 15 bytes: dots 368..382 in the high nibble
constexpr std::size_t kPackedAt = 17;    // 384 bytes: dot x low, dot 384 + x high
constexpr std::size_t kLowCopyAt = 401;  // 75 bytes: dots 384..458 in the low nibble

}  // namespace

UnpackedLine UnpackLineRecord(const std::uint8_t* rec) {
  UnpackedLine out;
  if (rec[0] != kLineRecordMarker) {
    out.error = "line record marker " + Hex(rec[0]) + ", expected 0x8F";
    return out;
  }
  out.repeat = rec[1] + 1;
  for (int x = 0; x < 384; ++x) {
    std::uint8_t b = rec[kPackedAt + x];
    out.dots[x] = b & 0x0F;
    out.dots[384 + x] = b >> 4;
  }
  // The two copies around the packed part repeat dots the printer reads
  // twice; a copy that disagrees means the writer packed the line wrongly.
  for (int i = 0; i < 15; ++i) {
    std::uint8_t want = static_cast<std::uint8_t>(out.dots[368 + i] << 4);
    if (rec[kHighCopyAt + i] != want) {
      out.error = "line record byte " + Hex(rec[kHighCopyAt + i]) + " does not repeat dot " + std::to_string(368 + i) +
                  " (expected " + Hex(want) + ")";
      out.errorAt = kHighCopyAt + i;
      return out;
    }
  }
  for (int i = 0; i < 75; ++i) {
    std::uint8_t want = out.dots[384 + i];
    if (rec[kLowCopyAt + i] != want) {
      out.error = "line record byte " + Hex(rec[kLowCopyAt + i]) + " does not repeat dot " + std::to_string(384 + i) +
                  " (expected " + Hex(want) + ")";
      out.errorAt = kLowCopyAt + i;
      return out;
    }
  }
  return out;
}

}  // namespace t65emu
