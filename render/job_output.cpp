/*
 * Writes the card job stream to the spooler through WritePrinter. WriteRaw sends bytes.
 * WriteBlockHeader frames a payload length, and WriteBlock sends that header followed by the
 * payload. WriteCommandBlock builds a short command and wraps it in a block. Every layer returns
 * FALSE at the first failed write, so one failed write stops the rest of its block.
 */
#include "render/job_output.h"

#include <cstring>

#include "win/winspool.h"

namespace t65::render {

BOOL WriteRaw(PrinterDevice* dev, const void* bytes, DWORD cb) {
  DWORD written = 0;
  // A partial write also counts as failure, and the spooler's own error code is replaced by
  // ERROR_WRITE_FAULT.
  if (!WritePrinter(dev->printer, const_cast<void*>(bytes), cb, &written) || written != cb) {
    SetLastError(ERROR_WRITE_FAULT);
    return FALSE;
  }
  return TRUE;
}

BOOL WriteBlockHeader(PrinterDevice* dev, DWORD payload) {
  // The length goes most significant byte first, so a 300-byte payload gives 00 00 01 2C.
  const BYTE header[kJobBlockHeaderSize] = {ESC,
                                            '_',
                                            '0',
                                            '0',
                                            static_cast<BYTE>(payload >> 24),
                                            static_cast<BYTE>(payload >> 16),
                                            static_cast<BYTE>(payload >> 8),
                                            static_cast<BYTE>(payload)};
  return WriteRaw(dev, header, sizeof header);
}

BOOL WriteBlock(PrinterDevice* dev, const void* payload, DWORD cb) {
  if (cb == 0) return TRUE;
  return WriteBlockHeader(dev, cb) && WriteRaw(dev, payload, cb);
}

BOOL WriteCommandBlock(PrinterDevice* dev, char op, const char* args) {
  BYTE command[16] = {ESC, NUL, STX, static_cast<BYTE>(op)};
  const DWORD argc = static_cast<DWORD>(std::strlen(args));
  // At most twelve argument bytes fit after the four-byte prefix; longer arguments are refused
  // rather than cut.
  if (argc > sizeof command - 4) {
    SetLastError(ERROR_INVALID_DATA);
    return FALSE;
  }
  std::memcpy(command + 4, args, argc);
  return WriteBlock(dev, command, 4 + argc);
}

}  // namespace t65::render
