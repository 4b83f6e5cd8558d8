// The T65's state as IPP shows it (see printer_state.h).
#include "apps/ipp/printer_state.h"

#include <cstdlib>
#include <cstring>

#include "apps/common/printers.h"
#include "apps/common/supply_text.h"
#include "t65/platform.h"

namespace t65::ipp {

namespace {

// Every reason this program sets; the others are PAPPL's own.
constexpr pappl_preason_t kOurReasons = PAPPL_PREASON_OTHER | PAPPL_PREASON_COVER_OPEN |
                                        PAPPL_PREASON_MARKER_SUPPLY_EMPTY | PAPPL_PREASON_MEDIA_EMPTY |
                                        PAPPL_PREASON_MEDIA_JAM | PAPPL_PREASON_MEDIA_NEEDED | PAPPL_PREASON_OFFLINE;

}  // namespace

pappl_preason_t ReasonsOfPrinterError(long code) {
  switch (code) {
    case 1:
      return PAPPL_PREASON_NONE;
    case 6:  // cover open
      return PAPPL_PREASON_COVER_OPEN;
    case 10:  // card hopper empty
      return PAPPL_PREASON_MEDIA_EMPTY;
    case 20:  // unable to feed a card
      return PAPPL_PREASON_MEDIA_NEEDED;
    case 21:  // card jams: in the printer, the encoder, the flipper; eject
    case 22:
    case 23:
    case 25:
    case 30:
      return PAPPL_PREASON_MEDIA_JAM;
    case 42:  // no ribbon, ribbon out
    case 43:
      return PAPPL_PREASON_MARKER_SUPPLY_EMPTY;
    default:
      return PAPPL_PREASON_OTHER;
  }
}

long RefreshPrinterState(pappl_printer_t* printer) {
  const std::u16string name = FromUtf8(papplPrinterGetName(printer));
  std::string text;
  long code = 1;
  pappl_preason_t reasons = PAPPL_PREASON_NONE;
  if (client::ReadPrinterData(name, "PrinterError", text) != ERROR_SUCCESS) {
    reasons = PAPPL_PREASON_OFFLINE;
  } else {
    char* end = nullptr;
    long value = std::strtol(text.c_str(), &end, 10);
    if (end != text.c_str()) code = value;
    reasons = ReasonsOfPrinterError(code);
  }
  papplPrinterSetReasons(printer, reasons, kOurReasons & ~reasons);

  if (client::ReadPrinterData(name, "RibbonInfo", text) == ERROR_SUCCESS) {
    pappl_supply_t ribbon{};
    ribbon.color = PAPPL_SUPPLY_COLOR_MULTIPLE;
    std::strncpy(ribbon.description, "Ribbon", sizeof ribbon.description - 1);
    ribbon.is_consumed = true;
    ribbon.level = client::PercentRemaining(text);
    ribbon.type = PAPPL_SUPPLY_TYPE_INK_RIBBON;
    papplPrinterSetSupplies(printer, 1, &ribbon);
  }
  return code;
}

}  // namespace t65::ipp
