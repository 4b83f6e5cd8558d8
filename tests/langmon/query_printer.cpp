// Reads printer data through the spooler as a program of its own would:
//   t65lmquery PRINTER NAME...
// prints one line per name: the name, the error code and the text.
#include <cstdio>
#include <string>
#include <vector>

#include "t65/platform.h"
#include "win/winspool.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: t65lmquery PRINTER NAME...\n");
    return 2;
  }
  std::u16string printerName = t65::FromUtf8(argv[1]);
  HANDLE printer = nullptr;
  if (!OpenPrinterW(printerName.data(), &printer, nullptr)) {
    std::fprintf(stderr, "cannot open the printer: %u\n", static_cast<unsigned>(GetLastError()));
    return 1;
  }
  for (int i = 2; i < argc; ++i) {
    std::u16string name = t65::FromUtf8(argv[i]);
    DWORD type = 0, needed = 0;
    DWORD error = GetPrinterDataW(printer, name.data(), &type, nullptr, 0, &needed);
    std::string text;
    if (error == ERROR_MORE_DATA) {
      std::vector<BYTE> buffer(needed + 1);
      error = GetPrinterDataW(printer, name.data(), &type, buffer.data(), needed, &needed);
      if (error == ERROR_SUCCESS) text = reinterpret_cast<const char*>(buffer.data());
    }
    std::printf("%s\t%u\t%s\n", argv[i], static_cast<unsigned>(error), text.c_str());
  }
  ClosePrinter(printer);
  return 0;
}
