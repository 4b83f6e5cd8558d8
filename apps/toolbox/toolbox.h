// The toolbox's functions: each one shows the dialog its command line asks
// for, for one printer, and ends.
#pragma once
#include "apps/common/localize.h"
#include "apps/toolbox/toolbox_printer.h"

// The result of a dialog whose printer could not be read or reached.
constexpr INT_PTR kPrinterUnreachable = 3;

// Runs the function named `function` (in any case) for the printer; the
// names the toolbox does not know do nothing. Returns false for those.
bool RunToolboxFunction(LPCWSTR function, CToolboxPrinter& printer, CLocalize& texts);
