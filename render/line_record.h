// Printhead line records: 768 four-bit dot levels with a repeat count, as
// kept in memory (386 bytes) and as sent in a panel block (476 bytes).
#pragma once
#include "win/types.h"

namespace t65::render {

constexpr int kHeadDots = 768;
constexpr int kLineImageMax = 672;  // image pixels a line can carry
constexpr DWORD kLineRecordSize = 386;
constexpr DWORD kWireRecordSize = 476;
constexpr BYTE kLineRecordMark = 0x8C;
constexpr BYTE kWireRecordMark = 0x8F;
constexpr DWORD kPackedAt = 2;  // 384 packed bytes: dot x low nibble, dot 384 + x high
constexpr DWORD kPackedBytes = 384;

// Layout of the wire record around the packed dots: the printer reads dots
// 368..382 and 384..458 a second time from these copies.
constexpr DWORD kWireHighCopyAt = 2;
constexpr DWORD kWireHighCopyDots = 15;
constexpr DWORD kWirePackedAt = 17;
constexpr DWORD kWireLowCopyAt = 401;
constexpr DWORD kWireLowCopyDots = 75;
static_assert(kWirePackedAt == kWireHighCopyAt + kWireHighCopyDots);
static_assert(kWireLowCopyAt == kWirePackedAt + kPackedBytes);
static_assert(kWireRecordSize == kWireLowCopyAt + kWireLowCopyDots);
static_assert(kLineRecordSize == kPackedAt + kPackedBytes);

// Empties a record: mark, repeat byte 0, every dot 0.
void StartLineRecord(BYTE* record);
// Dots past the head are dropped.
inline void SetDot(BYTE* record, int dot, BYTE level) {
  if (dot < 0 || dot >= kHeadDots) return;
  BYTE& b = record[kPackedAt + (dot % 384)];
  b = dot < 384 ? static_cast<BYTE>((b & 0xF0) | (level & 0x0F)) : static_cast<BYTE>((b & 0x0F) | (level << 4));
}
inline BYTE GetDot(const BYTE* record, int dot) {
  BYTE b = record[kPackedAt + (dot % 384)];
  return dot < 384 ? (b & 0x0F) : (b >> 4);
}
// 386-byte record to its 476-byte wire form.
void PackLineRecord(const BYTE* record, BYTE* wire);

}  // namespace t65::render
