#include "render/line_record.h"

#include <cstring>

namespace t65::render {

void StartLineRecord(BYTE* record) {
  record[0] = kLineRecordMark;
  record[1] = 0;
  std::memset(record + kPackedAt, 0, kPackedBytes);
}

void PackLineRecord(const BYTE* record, BYTE* wire) {
  wire[0] = kWireRecordMark;
  wire[1] = record[1];
  // Dots 368.. are low nibbles of the packed bytes, dots 384.. their high
  // nibbles: whole bytes shifted, which the compiler does 16 at a time.
  const BYTE* packed = record + kPackedAt;
  for (DWORD i = 0; i < kWireHighCopyDots; ++i) wire[kWireHighCopyAt + i] = static_cast<BYTE>(packed[368 + i] << 4);
  std::memcpy(wire + kWirePackedAt, packed, kPackedBytes);
  for (DWORD i = 0; i < kWireLowCopyDots; ++i) wire[kWireLowCopyAt + i] = static_cast<BYTE>(packed[i] >> 4);
}

}  // namespace t65::render
