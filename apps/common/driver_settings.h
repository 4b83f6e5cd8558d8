// The printer driver's own conversion of settings records, reached as the
// spooler reaches it: through the configuration library the printer's driver
// record names.
#pragma once
#include <string>
#include <vector>

#include "win/devmode.h"
#include "win/kernel.h"

namespace t65::client {

// The printer driver's configuration library, loaded (FreeLibrary when
// done); null with the last error set and `step` naming the call that failed.
HMODULE LoadConfigModule(const std::u16string& printer, std::string& step);

// DrvConvertDevMode of the printer's driver with `mode` (CDM_DRIVER_DEFAULT,
// CDM_CONVERT); `in` is the caller's record or nullptr. `out` receives the
// driver's record. FALSE with the last error set and `step` naming the call
// that failed.
BOOL ConvertDevMode(const std::u16string& printer, const DEVMODEW* in, DWORD mode, std::vector<BYTE>& out,
                    std::string& step);

}  // namespace t65::client
