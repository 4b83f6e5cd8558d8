// Asks a spooler service, as whatever user it runs as, for each thing only an
// administrator may do, then prints a document naming an output file above
// the state directory: other_user_client STATE_DIR PRINTER DRIVER. Prints a
// line "request error" per request (0: done).
#include <cstdio>
#include <string>
#include <vector>

#include "t65/platform.h"
#include "t65/spooler.h"
#include "win/kernel.h"
#include "win/winspool.h"

namespace {

void Report(const char* request, DWORD error) { std::printf("%s %u\n", request, error); }
DWORD Result(BOOL ok) { return ok ? ERROR_SUCCESS : GetLastError(); }

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) return 2;
  t65::spooler::SetClientStateDirectory(argv[1], false);
  std::u16string printer = t65::FromUtf8(argv[2]), driver = t65::FromUtf8(argv[3]);

  HANDLE h = nullptr;
  PRINTER_DEFAULTSW all{nullptr, nullptr, PRINTER_ALL_ACCESS};
  BOOL ok = OpenPrinterW(printer.data(), &h, &all);
  Report("OpenPrinterAdminister", Result(ok));
  if (ok) ClosePrinter(h);

  PRINTER_DEFAULTSW use{nullptr, nullptr, PRINTER_ACCESS_USE};
  ok = OpenPrinterW(printer.data(), &h, &use);
  Report("OpenPrinterUse", Result(ok));
  if (!ok) return 1;

  std::u16string other = u"Another Printer", port = u"FILE:../../outside", comment = u"changed";
  PRINTER_INFO_2W info{};
  info.pPrinterName = printer.data();
  info.pPortName = port.data();
  info.pDriverName = driver.data();
  info.pComment = comment.data();
  Report("SetPrinter", Result(SetPrinterW(h, 2, reinterpret_cast<LPBYTE>(&info), 0)));
  DWORD value = 1;
  Report("SetPrinterData",
         SetPrinterDataW(h, const_cast<LPWSTR>(u"Comment"), REG_DWORD, reinterpret_cast<LPBYTE>(&value), sizeof value));
  Report("DeletePrinter", Result(DeletePrinter(h)));
  info.pPrinterName = other.data();
  HANDLE added = AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&info));
  Report("AddPrinter", Result(added != nullptr));
  if (added) ClosePrinter(added);
  std::u16string path = u"../../outside.so";
  DRIVER_INFO_3W newDriver{};
  newDriver.cVersion = 3;
  newDriver.pName = const_cast<LPWSTR>(u"Another Driver");
  newDriver.pDriverPath = newDriver.pDataFile = newDriver.pConfigFile = path.data();
  Report("AddPrinterDriver", Result(AddPrinterDriverW(nullptr, 3, reinterpret_cast<LPBYTE>(&newDriver))));

  // Ordinary users print; the output file they name is only a name.
  std::u16string document = u"card", output = u"../../outside.prn", datatype = u"RAW";
  DOC_INFO_1W doc{document.data(), output.data(), datatype.data()};
  BYTE bytes[] = {'c', 'a', 'r', 'd'};
  DWORD written = 0;
  ok = StartDocPrinterW(h, 1, reinterpret_cast<LPBYTE>(&doc)) != 0 && WritePrinter(h, bytes, sizeof bytes, &written);
  Report("Print", Result(EndDocPrinter(h) && ok));
  ClosePrinter(h);
  return 0;
}
