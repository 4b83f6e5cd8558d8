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
  for (DWORD i = 0; i < kWireHighCopyDots; ++i)
    wire[kWireHighCopyAt + i] = static_cast<BYTE>(GetDot(record, 368 + i) << 4);
  std::memcpy(wire + kWirePackedAt, record + kPackedAt, kPackedBytes);
  for (DWORD i = 0; i < kWireLowCopyDots; ++i) wire[kWireLowCopyAt + i] = GetDot(record, 384 + i);
}

}  // namespace t65::render
