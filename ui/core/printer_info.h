// The printer's own name and attributes, as the spooler reports them.
#pragma once
#include <string>

#include "win/types.h"

namespace t65::ui {

// PRINTER_INFO_5 of the handle's printer; false when it cannot be read.
bool ReadPrinterNameAndAttributes(HANDLE printer, std::u16string* name, DWORD* attributes);

}  // namespace t65::ui
