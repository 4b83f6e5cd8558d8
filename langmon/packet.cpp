#include "packet.h"

namespace {

const BYTE kDataCommand[] = {0x1B, 0x00, 0x02, 'D'};
constexpr DWORD kDigits = 4;

}  // namespace

bool CPacketCard::ParseHeader(const BYTE* bytes, DWORD count, DWORD* consumed) {
  if (count <= 1) return true;
  if (bytes[0] == 0x1B && bytes[1] == 0x00) return ParseDataCommand(bytes, count, consumed);
  if (bytes[0] != 0x1B || bytes[1] != 0x5F) return false;
  if (count < PACKET_HEADER_SIZE) return true;
  m_Remaining = (DWORD(bytes[4]) << 24) | (DWORD(bytes[5]) << 16) | (DWORD(bytes[6]) << 8) | DWORD(bytes[7]);
  m_Opaque = false;
  *consumed += PACKET_HEADER_SIZE;
  return true;
}

// The data command is as long as a block header; its UTF-16 data may hold
// any byte, including what would read as a command, so it is stepped over
// whole.
bool CPacketCard::ParseDataCommand(const BYTE* bytes, DWORD count, DWORD* consumed) {
  for (DWORD i = 0; i < sizeof kDataCommand && i < count; ++i)
    if (bytes[i] != kDataCommand[i]) return false;
  if (count < PACKET_HEADER_SIZE) {
    for (DWORD i = sizeof kDataCommand; i < count; ++i)
      if (bytes[i] < '0' || bytes[i] > '9') return false;
    return true;
  }
  DWORD length = 0;
  for (DWORD i = sizeof kDataCommand; i < sizeof kDataCommand + kDigits; ++i) {
    if (bytes[i] < '0' || bytes[i] > '9') return false;
    length = length * 10 + (bytes[i] - '0');
  }
  m_Remaining = length;
  m_Opaque = true;
  *consumed += PACKET_HEADER_SIZE;
  return true;
}
