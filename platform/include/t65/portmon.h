// The port monitor below the language monitor: a MONITOR2 table whose ports
// are byte channels to the printer.
//
// A port name selects its channel; names never carry a path of their own, so
// whoever may name a printer's port cannot make the service open other files:
//   "T65EMU:<name>"   the Unix-domain socket <port directory>/<name> (a printer
//                     emulator); "T65EMU:" alone is <port directory>/t65emu.sock
//   "FILE:<name>"     the file <port directory>/<name>, appended to; it cannot
//                     answer, so reads and the device ID fail with
//                     ERROR_NOT_SUPPORTED
//   "/dev/usb/lp<N>"  a USB printer-class device node
// <name> is 1 to 100 characters of A-Z a-z 0-9 . _ - and does not begin with '.'.
//
// The channel is opened by StartDocPort (a job or a query's channel document)
// and closed by EndDocPort. ReadPort never blocks (TRUE with 0 bytes when
// nothing waits); WritePort gives up after the write time-out.
// GetPrinterDataFromPort answers IOCTL_PAR_QUERY_DEVICE_ID only.
#pragma once
#include <string>
#include <string_view>

#include "win/winsplp.h"

namespace t65::portmon {

// Milliseconds a WritePort call waits for the printer to take its bytes.
inline constexpr DWORD kWriteTimeout = 30000;
// Milliseconds the device-ID request waits for the printer's answer.
inline constexpr DWORD kDeviceIdTimeout = 3000;

// Whether a port of that name can be opened: one of the forms above.
bool IsPortName(std::u16string_view name);

// The table and, in *phMonitor, the monitor handle to pass to its OpenPort.
// Each call makes a monitor of its own over the given directory (a Linux path).
LPMONITOR2 InitializePortMonitor(const std::string& portDirectory, PHANDLE phMonitor);

}  // namespace t65::portmon
