// Reads the block headers of the outgoing card job stream: ESC '_', two bytes
// not examined, then the payload length as a 32-bit big-endian number.
#pragma once
#include "win/types.h"

#define PACKET_HEADER_SIZE 8

class CPacket {
 public:
  virtual ~CPacket() = default;
  // True when a header was read (consumed grows by its size) or when too few
  // bytes are there to decide (consumed unchanged); false when the data does
  // not start with a header.
  virtual bool ParseHeader(const BYTE* bytes, DWORD count, DWORD* consumed) = 0;

  DWORD Remaining() const { return m_Remaining; }
  void SetRemaining(DWORD remaining) { m_Remaining = remaining; }

 protected:
  DWORD m_Remaining = 0;  // payload bytes still to come in the current block
};

class CPacketCard : public CPacket {
 public:
  bool ParseHeader(const BYTE* bytes, DWORD count, DWORD* consumed) override;
};
