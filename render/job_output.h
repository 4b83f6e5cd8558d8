// Output of the card job stream to the spooler: raw bytes, and JobBlock
// frames (ESC '_' "00", 32-bit big-endian payload length, payload).
#pragma once
#include "render/device.h"

namespace t65::render {

constexpr BYTE ESC = 0x1B;
constexpr BYTE NUL = 0x00;
constexpr BYTE STX = 0x02;
constexpr DWORD kJobBlockHeaderSize = 8;
// Largest data command the printer takes: four decimal digits of length.
constexpr DWORD kDataCommandMax = 9999;

// FALSE with ERROR_WRITE_FAULT when the spooler does not take every byte.
BOOL WriteRaw(PrinterDevice* dev, const void* bytes, DWORD cb);
// The header of a block of `payload` bytes; the payload follows in further writes.
BOOL WriteBlockHeader(PrinterDevice* dev, DWORD payload);
// A whole block; nothing at all for an empty payload.
BOOL WriteBlock(PrinterDevice* dev, const void* payload, DWORD cb);
// A block holding one command: ESC NUL STX, the opcode, then `args`.
BOOL WriteCommandBlock(PrinterDevice* dev, char op, const char* args = "");

}  // namespace t65::render
