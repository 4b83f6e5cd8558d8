// The T65's state as IPP shows it: printer-state-reasons from the
// printer-error code the language monitor publishes, marker levels from the
// ribbon it reports.
#pragma once
#include <pappl/pappl.h>

namespace t65::ipp {

// The IPP reasons of a printer-error code (1: none).
pappl_preason_t ReasonsOfPrinterError(long code);

// Asks the spooler for the printer's error and ribbon and sets the IPP
// printer's reasons and supplies from them. Returns the printer-error code
// (1 when the printer gave none).
long RefreshPrinterState(pappl_printer_t* printer);

}  // namespace t65::ipp
