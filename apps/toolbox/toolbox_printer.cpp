// The toolbox's printer: raw command records and per-printer profile values.
#include "apps/toolbox/toolbox_printer.h"

#include "win/kernel.h"
#include "win/winspool.h"

bool CToolboxPrinter::SendRawCommand(const BYTE* bytes, DWORD count) {
  PRINTER_DEFAULTSW use{nullptr, nullptr, PRINTER_ACCESS_USE};
  HANDLE printer = nullptr;
  // The raw job needs only use access, and the handle is closed on every path after this open
  // succeeds.
  if (!OpenPrinterW(const_cast<LPWSTR>(Name()), &printer, &use)) return false;
  WCHAR document[] = u"Support Services", datatype[] = u"RAW";
  DOC_INFO_1W info{document, nullptr, datatype};
  bool started = StartDocPrinterW(printer, 1, reinterpret_cast<LPBYTE>(&info)) != 0;
  if (started) {
    // The result is true only when both the document and the page started; EndPagePrinter and
    // EndDocPrinter are called only for what was started.
    started = StartPagePrinter(printer) != FALSE;
    if (started) {
      DWORD done = 0;
      while (done < count) {
        DWORD written = 0;
        // WritePrinter may take fewer bytes than offered, so writing resumes at `done`; a failure
        // or a zero-byte write stops the loop instead of spinning.
        if (!WritePrinter(printer, const_cast<BYTE*>(bytes) + done, count - done, &written) || written == 0) break;
        done += written;
      }
      EndPagePrinter(printer);
    }
    EndDocPrinter(printer);
  }
  ClosePrinter(printer);
  return started;
}

bool CToolboxPrinter::SendCommandRecord(UINT id) {
  std::vector<BYTE> record = CommandRecord(id);
  // A missing or empty resource starts no job at all and gives false.
  return !record.empty() && SendRawCommand(record.data(), static_cast<DWORD>(record.size()));
}

CString CToolboxPrinter::GetProfileText(LPCWSTR value, LPCWSTR fallback) {
  // The profile section is the printer's name, so each printer keeps its own values.
  return AfxGetApp()->GetProfileStringW(Name(), value, fallback);
}

BOOL CToolboxPrinter::WriteProfileText(LPCWSTR value, LPCWSTR text) {
  return AfxGetApp()->WriteProfileStringW(Name(), value, text);
}

int CToolboxPrinter::GetProfileInt(LPCWSTR value, int fallback) {
  return static_cast<int>(AfxGetApp()->GetProfileIntW(Name(), value, fallback));
}

BOOL CToolboxPrinter::WriteProfileInt(LPCWSTR value, int number) {
  return AfxGetApp()->WriteProfileIntW(Name(), value, number);
}

std::vector<BYTE> CommandRecord(UINT id) {
  HMODULE module = AfxGetResourceHandle();
  // The command record is an RT_RCDATA resource looked up in the current resource handle. Its
  // bytes are copied out, and their length comes from SizeofResource.
  HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(id), RT_RCDATA);
  HGLOBAL loaded = found ? LoadResource(module, found) : nullptr;
  const BYTE* bytes = loaded ? static_cast<const BYTE*>(LockResource(loaded)) : nullptr;
  if (!bytes) return {};
  return std::vector<BYTE>(bytes, bytes + SizeofResource(module, found));
}
