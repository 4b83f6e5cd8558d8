// t65-ipp: every T65 printer of the spooler service as an IPP Everywhere
// printer, so that any program (and CUPS, and the machines it shares
// printers with) prints cards to it. Jobs become GDI documents on the T65
// printer of the same name.
#include <pappl/pappl.h>

#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "apps/common/error_text.h"
#include "apps/common/install.h"
#include "apps/common/printers.h"
#include "apps/ipp/card_driver.h"
#include "apps/ipp/pdf_filter.h"
#include "apps/ipp/png_filter.h"
#include "t65/platform.h"
#include "win/kernel.h"

namespace {

using namespace t65;

// Printed to standard output, exit status 0, for --help, and to standard error after the error
// text for a bad command line.
constexpr char kUsage[] =
    "usage: t65-ipp [--port N] [--listen HOST] [--log FILE] [--add NAME [--printer-port PORT]]\n"
    "\n"
    "Serves every T65 printer of the spooler service as an IPP Everywhere printer at\n"
    "ipp://HOST:N/ipp/print/NAME until it is stopped (SIGTERM or SIGINT).\n"
    "  --port N            the IPP port (default 8631)\n"
    "  --listen HOST       the address to listen on (default localhost; * for every network)\n"
    "  --log FILE          the log (default: standard error)\n"
    "  --add NAME          install a T65 printer NAME first when there is none of that name\n"
    "  --printer-port P    its port (default T65EMU:, the emulator of the state directory)\n";

constexpr int kDefaultPort = 8631;

// Exit status 2 marks a bad command line, apart from status 1 for a failure once the options are
// read.
int Usage(const std::string& error) {
  std::cerr << "t65-ipp: " << error << "\n" << kUsage;
  return 2;
}

struct Options {
  int port = kDefaultPort;
  std::string listen = "localhost", log = "-", add;
  std::u16string printerPort = client::kDefaultPort;
};

// Every option but --help takes the next argument as its value. The function returns false with an
// empty error for --help, so that main prints the usage and exits with 0, and false with the error
// text otherwise. An option in last place, having no value, is reported as unknown.
bool Parse(int argc, char** argv, Options& o, std::string& error) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--help") return error.clear(), false;
    if (i + 1 >= argc) return error = "unknown option " + arg, false;
    const std::string value = argv[++i];
    if (arg == "--port") {
      char* end = nullptr;
      long port = std::strtol(value.c_str(), &end, 10);
      // strtol leaves end on the first character it did not read, so "86x" fails on the 'x'. An
      // empty value is checked apart, and "0" or "70000" fail the range.
      if (value.empty() || *end || port < 1 || port > 65535)
        return error = "--port takes a number from 1 to 65535", false;
      o.port = static_cast<int>(port);
    } else if (arg == "--listen") {
      o.listen = value;
    } else if (arg == "--log") {
      o.log = value;
    } else if (arg == "--add") {
      o.add = value;
    } else if (arg == "--printer-port") {
      o.printerPort = FromUtf8(value);
    } else {
      return error = "unknown option " + arg, false;
    }
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  std::string error;
  if (!Parse(argc, argv, o, error)) {
    if (!error.empty()) return Usage(error);
    std::cout << kUsage;
    return 0;
  }
  const std::string state = StateDirectory();
  const std::string spool = state + "/ipp";
  // The spool directory lies inside the state directory, so the state directory is checked first.
  // If either check fails, nothing is served.
  if (!PrivateDirectory(state, true, error) || !PrivateDirectory(spool, false, error)) {
    std::cerr << "t65-ipp: refusing the state directory: " << error << "\n";
    return 1;
  }
  std::vector<client::PrinterEntry> printers;
  if (!client::ListPrinters(printers)) {
    std::cerr << "t65-ipp: the spooler service: " << client::ErrorText(GetLastError()) << "\n";
    return 1;
  }
  // Names are compared in UTF-8. A printer of that name with another driver counts as there, so
  // nothing is installed, and the driver filter below then drops it. After an install the list is
  // read again so the new printer is served.
  if (!o.add.empty()) {
    bool there = false;
    for (const auto& p : printers) there |= ToUtf8(p.name) == o.add;
    std::string step;
    if (!there && !client::InstallPrinter(FromUtf8(o.add), o.printerPort, step)) {
      std::cerr << "t65-ipp: cannot install printer \"" << o.add << "\" (" << step << ": "
                << client::ErrorText(GetLastError()) << ")\n";
      return 1;
    }
    if (!there) client::ListPrinters(printers);
  }
  const std::string driver = ToUtf8(client::kDriverName);
  // Only printers whose spooler driver is the T65 driver are served.
  std::erase_if(printers, [&](const client::PrinterEntry& p) { return p.driver != driver; });
  if (printers.empty()) {
    std::cerr << "t65-ipp: the spooler service has no T65 printer; add one with --add NAME (or t65 printer add)\n";
    return 1;
  }

  pappl_system_t* system = papplSystemCreate(
      PAPPL_SOPTIONS_MULTI_QUEUE | PAPPL_SOPTIONS_WEB_INTERFACE | PAPPL_SOPTIONS_NO_TLS, "T65 Card Printers", o.port,
      "_print,_universal", spool.c_str(), o.log.c_str(), PAPPL_LOGLEVEL_INFO, nullptr, false);
  if (!system) {
    std::cerr << "t65-ipp: cannot create the printer application\n";
    return 1;
  }
  // With "*" PAPPL gets no host name and listens on every address.
  if (!papplSystemAddListeners(system, o.listen == "*" ? nullptr : o.listen.c_str())) {
    std::cerr << "t65-ipp: cannot listen on " << o.listen << ":" << o.port << "\n";
    papplSystemDelete(system);
    return 1;
  }
  pappl_pr_driver_t drivers[] = {{ipp::kDriverName, "T65 Card Printer", nullptr, nullptr}};
  // There is one driver, so PAPPL calls CardDriver for every printer created below.
  papplSystemSetPrinterDrivers(system, 1, drivers, nullptr, nullptr, ipp::CardDriver, nullptr);
  // PDF, PNG and unknown content are all turned into the driver's own format by this program's
  // filters.
  papplSystemAddMIMEFilter(system, "application/pdf", ipp::kCardFormat, ipp::PrintPdf, nullptr);
  // PAPPL's own PNG reader never ends on some damaged files.
  papplSystemAddMIMEFilter(system, "image/png", ipp::kCardFormat, ipp::PrintPng, nullptr);
  papplSystemAddMIMEFilter(system, "application/octet-stream", ipp::kCardFormat, ipp::RefuseUnknownDocument, nullptr);
  // The scheme must be registered before the printers whose device URIs use it are created.
  ipp::AddDeviceScheme();
  int id = 0;
  for (const client::PrinterEntry& p : printers) {
    const std::string name = ToUtf8(p.name), uri = std::string(ipp::kDeviceScheme) + ":///" + std::to_string(++id);
    // A printer that cannot be created is reported and skipped, and the others are still served.
    if (!papplPrinterCreate(system, 0, name.c_str(), ipp::kDriverName, "MFG:T65;MDL:T65 Card Printer;CMD:PWGRaster;",
                            uri.c_str()))
      std::cerr << "t65-ipp: cannot serve printer \"" << name << "\"\n";
  }
  // Blocks until the system is stopped.
  papplSystemRun(system);
  papplSystemDelete(system);
  return 0;
}
