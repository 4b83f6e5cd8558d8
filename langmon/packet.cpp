#include "packet.h"

bool CPacketCard::ParseHeader(const BYTE* bytes, DWORD count, DWORD* consumed) {
  if (count <= 1) return true;
  if (bytes[0] != 0x1B || bytes[1] != 0x5F) return false;
  if (count < PACKET_HEADER_SIZE) return true;
  m_Remaining = (DWORD(bytes[4]) << 24) | (DWORD(bytes[5]) << 16) | (DWORD(bytes[6]) << 8) | DWORD(bytes[7]);
  *consumed += PACKET_HEADER_SIZE;
  return true;
}
