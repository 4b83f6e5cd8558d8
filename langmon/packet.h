// Reads the block headers of the outgoing card job stream: ESC '_', two bytes
// not examined, then the payload length as a 32-bit big-endian number. The
// data command (ESC NUL STX 'D' and four decimal digits giving the length of
// its data) travels between blocks without a header of its own; the framer
// takes it as a block whose payload is not made of commands.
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
  // The current payload is data to pass on as it is, never to be scanned.
  bool Opaque() const { return m_Opaque; }

 protected:
  DWORD m_Remaining = 0;  // payload bytes still to come in the current block
  bool m_Opaque = false;
};

class CPacketCard : public CPacket {
 public:
  bool ParseHeader(const BYTE* bytes, DWORD count, DWORD* consumed) override;

 private:
  bool ParseDataCommand(const BYTE* bytes, DWORD count, DWORD* consumed);
};
