// The client is the platform module "winspool.drv", so that code looking it
// up by name (GetModuleHandleW, GetProcAddress) finds these functions.
#include "t65/platform.h"
#include "win/winspool.h"

namespace {

// Through the generic function type, which converts to any other unflagged.
template <class F>
auto Proc(F* function) {
  // Every entry is stored as the generic function type, and must be cast back to its own type
  // before it is called.
  return reinterpret_cast<void (*)()>(function);
}

// Registers the name-to-function table when this file's statics are initialised. GetProcAddress on
// the returned module resolves only the names listed here, spelled exactly as shown.
const HMODULE gModule = t65::RegisterPlatformModule(
    u"winspool.drv", {
                         {"OpenPrinterW", Proc(&OpenPrinterW)},
                         {"ClosePrinter", Proc(&ClosePrinter)},
                         {"AddPrinterW", Proc(&AddPrinterW)},
                         {"DeletePrinter", Proc(&DeletePrinter)},
                         {"GetPrinterW", Proc(&GetPrinterW)},
                         {"SetPrinterW", Proc(&SetPrinterW)},
                         {"EnumPrintersW", Proc(&EnumPrintersW)},
                         {"AddPrinterDriverW", Proc(&AddPrinterDriverW)},
                         {"GetPrinterDriverW", Proc(&GetPrinterDriverW)},
                         {"EnumFormsW", Proc(&EnumFormsW)},
                         {"GetPrinterDataW", Proc(&GetPrinterDataW)},
                         {"SetPrinterDataW", Proc(&SetPrinterDataW)},
                         {"DeletePrinterDataW", Proc(&DeletePrinterDataW)},
                         {"StartDocPrinterW", Proc(&StartDocPrinterW)},
                         {"StartPagePrinter", Proc(&StartPagePrinter)},
                         {"EndPagePrinter", Proc(&EndPagePrinter)},
                         {"WritePrinter", Proc(&WritePrinter)},
                         {"EndDocPrinter", Proc(&EndDocPrinter)},
                         {"AbortPrinter", Proc(&AbortPrinter)},
                         {"EnumJobsW", Proc(&EnumJobsW)},
                         {"SetJobW", Proc(&SetJobW)},
                         {"GetJobW", Proc(&GetJobW)},
                         {"DocumentPropertiesW", Proc(&DocumentPropertiesW)},
                         {"AdvancedDocumentPropertiesW", Proc(&AdvancedDocumentPropertiesW)},
                         {"PrinterPropertiesW", Proc(&PrinterPropertiesW)},
                         {"DeviceCapabilitiesW", Proc(&DeviceCapabilitiesW)},
                     });

}  // namespace
