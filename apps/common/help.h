// Help of the companion programs: the driver's help file opened at a topic.
#pragma once
#include "apps/common/localize.h"
#include "apps/common/printer_access.h"

// Opens the help viewer at the topic `mapNumber` (decimal text) of the
// printer's help file.
void ShowHelp(HWND owner, CPrinter& printer, CLocalize& texts, LPCWSTR mapNumber);
