// Fuzz entry: the language monitor's reading of the printer's answers. The
// first byte chooses the query (or the job poll's status record); the rest
// is the answer each record of the query's chain is given, as the transport
// hands it over.
#include <cstddef>
#include <cstdint>
#include <iterator>

#include "print_monitor.h"
#include "status.h"

namespace {

constexpr const char16_t* kValueNames[] = {
    u"CardCount",
    u"ConfigInfo",
    u"RibbonInfo",
    u"PrinterError",
    u"SerialNumber",
    u"CurrentSettings",
    u"DefaultSettings",
    u"LCDInfo",
    u"MagData",
    u"versioninfo/3",
    u"CancelPrint",
    u"MoveTo/1",
    u"SimulateButtonPress/0",
    u"UtilityCommand/9",
    u"InitializeSettings",
    u"DeviceError",
    u"PrinterStatus",
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const std::size_t which = data[0] % (std::size(kValueNames) + 1);
  const auto* answer = reinterpret_cast<const char*>(data + 1);
  const auto count = static_cast<DWORD>(size - 1);
  CPrintMonitorCard cache;
  if (which == std::size(kValueNames)) {
    CDataStatus* status = cache.StatusRecord();
    if (status && status->Deliver(answer, count)) {
      int printerError = 0, deviceError = 0, printerStatus = 0;
      status->Evaluate(&printerError, &deviceError, &printerStatus);
    }
    return 0;
  }
  CData* record = cache.RecordForValueName(kValueNames[which]);
  for (; record; record = record->Chained()) {
    DWORD sent = 0;
    if (record->Command(&sent)) record->Sent(sent);
    if (!record->Deliver(answer, count)) break;
  }
  return 0;
}
