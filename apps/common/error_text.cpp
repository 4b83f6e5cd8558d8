/*
 * Turns a Windows error code into short words for a program's messages. A code with no case of its
 * own comes back as "error " followed by its decimal value, so every code gives some text.
 */
#include "apps/common/error_text.h"

#include "win/kernel.h"

namespace t65::client {

std::string ErrorText(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
      return "not found";
    case ERROR_ACCESS_DENIED:
      return "access denied";
    case ERROR_INVALID_PRINTER_NAME:
      return "no printer of that name";
    case ERROR_PRINTER_ALREADY_EXISTS:
      return "a printer of that name exists already";
    case ERROR_UNKNOWN_PRINTER_DRIVER:
      return "the printer driver is not installed";
    case ERROR_MOD_NOT_FOUND:
      return "library not found";
    case ERROR_PROC_NOT_FOUND:
      return "function not found in the library";
    case ERROR_INSUFFICIENT_BUFFER:
      return "buffer too small";
    case ERROR_INVALID_PARAMETER:
      return "invalid parameter";
    case ERROR_INVALID_DATA:
      return "invalid data";
    default:
      // std::to_string prints the DWORD unsigned, so the text never carries a minus sign.
      return "error " + std::to_string(error);
  }
}

}  // namespace t65::client
