// Fuzz entry: a settings record from an application taken in by the
// driver's DrvConvertDevMode (which merges it into the printer's defaults),
// reached as the spooler reaches it, against a spooler on a thread with one
// printer. The record's own sizes are arbitrary; the buffer holds what they
// claim, zeros after the input's bytes.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "apps/common/driver_settings.h"
#include "apps/common/install.h"
#include "fuzz/driver_files.h"
#include "fuzz/leaks_at_exit.h"
#include "fuzz/temp_files.h"
#include "t65/spooler.h"

namespace {

constexpr char16_t kPrinter[] = u"Card Printer";

class PrinterSetup {
 public:
  PrinterSetup() {
    t65fuzz::KeepDriverFilesLoaded();
    std::string step;
    if (!service_.Ok() || !t65::client::InstallPrinter(kPrinter, t65::client::kDefaultPort, step)) {
      std::fprintf(stderr, "cannot set the printer up: %s %s\n", service_.Error().c_str(), step.c_str());
      std::abort();
    }
  }

 private:
  t65fuzz::TempDirectory dir_;
  t65::spooler::EmbeddedService service_{dir_.Path()};
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  t65fuzz::LeaksAtExitOnly(argc, argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static PrinterSetup setup;
  DEVMODEW head{};
  std::memcpy(&head, data, std::min(size, sizeof head));
  std::vector<BYTE> record(std::max<std::size_t>(size, std::size_t{head.dmSize} + head.dmDriverExtra));
  record.resize(std::max(record.size(), offsetof(DEVMODEW, dmDriverExtra) + sizeof head.dmDriverExtra));
  if (size) std::memcpy(record.data(), data, size);
  std::vector<BYTE> out;
  std::string step;
  t65::client::ConvertDevMode(kPrinter, reinterpret_cast<const DEVMODEW*>(record.data()), CDM_CONVERT, out, step);
  return 0;
}
