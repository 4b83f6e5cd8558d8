/*
 * Wraps the spooler calls the client verbs need. OpenedPrinter holds a printer handle for one
 * scope, and the printer-data and job functions each open their own through it. The list, read and
 * job functions copy what the spooler returns into plain entries with UTF-8 strings. Their
 * enumerate and get calls share one pattern: call, grow the buffer to the size the spooler
 * reports, and give up on any other error or when that size does not grow. QueryTrouble,
 * StatusTrouble and JobStateText turn error codes and job status bits into the texts the verbs
 * show.
 */
#include "apps/common/printers.h"

#include <cstring>

#include "apps/common/error_text.h"
#include "t65/platform.h"
#include "win/kernel.h"
#include "win/registry.h"
#include "win/winspool.h"

namespace t65::client {

namespace {

// Used by QueryTrouble for the three no-answer errors, and by StatusTrouble for every error but
// ERROR_BUSY.
constexpr char kNoAnswer[] = "the printer does not answer (for the emulator: t65 print starts it)";

}  // namespace

OpenedPrinter::OpenedPrinter(const std::u16string& name, DWORD access) : name_(name) {
  PRINTER_DEFAULTSW defaults{nullptr, nullptr, access};
  // A failed open leaves the handle null, which operator bool reports and the destructor skips.
  // With access 0 no defaults structure is passed at all.
  if (!OpenPrinterW(name_.data(), &h_, access ? &defaults : nullptr)) h_ = nullptr;
}

OpenedPrinter::~OpenedPrinter() {
  if (h_) ClosePrinter(h_);
}

bool ReadPrinterInfo2(HANDLE printer, std::vector<BYTE>& buffer) {
  DWORD needed = 0;
  // The first call has no buffer and only asks for the size. Its failure with
  // ERROR_INSUFFICIENT_BUFFER is expected; any other error ends the read.
  if (!GetPrinterW(printer, 2, nullptr, 0, &needed) && GetLastError() != ERROR_INSUFFICIENT_BUFFER) return false;
  buffer.assign(needed, 0);
  // The strings of PRINTER_INFO_2W point into this same buffer, so the buffer must outlive their
  // use.
  return GetPrinterW(printer, 2, buffer.data(), needed, &needed);
}

bool ListPrinters(std::vector<PrinterEntry>& printers) {
  // The size probe gets a buffer too: with nothing to list it is the only call.
  DWORD needed = 0, count = 0;
  std::vector<BYTE> buffer(1);
  // A loop rather than two calls: each ERROR_INSUFFICIENT_BUFFER retries with the size just
  // reported.
  while (!EnumPrintersW(PRINTER_ENUM_LOCAL, nullptr, 2, buffer.data(), static_cast<DWORD>(buffer.size()), &needed,
                        &count)) {
    // A reported size no larger than the buffer would repeat the same failing call, so the loop
    // ends here instead of spinning.
    if (GetLastError() != ERROR_INSUFFICIENT_BUFFER || needed <= buffer.size()) return false;
    buffer.resize(needed);
  }
  // The count records lie at the start of the buffer, and their string pointers point into it;
  // each string is copied before the buffer goes.
  auto* info = reinterpret_cast<const PRINTER_INFO_2W*>(buffer.data());
  printers.clear();
  for (DWORD i = 0; i < count; ++i)
    printers.push_back({info[i].pPrinterName ? info[i].pPrinterName : u"",
                        info[i].pPortName ? ToUtf8(info[i].pPortName) : std::string(),
                        info[i].pDriverName ? ToUtf8(info[i].pDriverName) : std::string()});
  return true;
}

// For example, with no name asked and printers A on LPT1: and B on T65EMU:, B is chosen. With A
// alone, A is chosen. With two printers on other ports, the error asks for --printer.
bool ChoosePrinter(const std::string& requested, PrinterEntry& printer, std::string& error) {
  std::vector<PrinterEntry> printers;
  if (!ListPrinters(printers)) {
    error = "cannot list the printers (error " + std::to_string(GetLastError()) + ")";
    return false;
  }
  if (!requested.empty()) {
    for (const PrinterEntry& p : printers)
      if (lstrcmpiW(p.name.c_str(), FromUtf8(requested).c_str()) == 0) {
        printer = p;
        return true;
      }
    error = "no printer \"" + requested + "\" is installed (t65 printer list shows them)";
    return false;
  }
  for (const PrinterEntry& p : printers)
    if (p.port == "T65EMU:") {
      printer = p;
      return true;
    }
  if (printers.size() == 1) {
    printer = printers[0];
    return true;
  }
  error = printers.empty() ? "no printer is installed (t65 print installs one on the emulator)"
                           : "several printers are installed; name one with --printer (t65 printer list)";
  return false;
}

DWORD ReadPrinterData(const std::u16string& printer, const std::string& valueName, std::string& text) {
  OpenedPrinter p(printer);
  if (!p) return GetLastError();
  std::u16string name = FromUtf8(valueName);
  // Room for any usual answer: a reading asked of the printer is asked again
  // at every call, so a size probe first would cost an exchange of its own.
  DWORD type = 0, needed = 0, error = ERROR_MORE_DATA;
  std::vector<BYTE> value(4096);
  // Each ERROR_MORE_DATA grows the buffer to the reported size and asks again. For example, a
  // 6000-byte value fails the 4096-byte call with needed 6000, and the second call gets it. After
  // three tries the last error is returned.
  for (int attempt = 0; attempt < 3 && error == ERROR_MORE_DATA; ++attempt) {
    if (needed > value.size()) value.resize(needed);
    error = GetPrinterDataW(p.get(), name.data(), &type, value.data(), static_cast<DWORD>(value.size()), &needed);
  }
  if (error != ERROR_SUCCESS) return error;
  const char* bytes = reinterpret_cast<const char*>(value.data());
  if (type == REG_SZ)
    text = ToUtf8(std::u16string(reinterpret_cast<const char16_t*>(value.data()), needed / 2).c_str());
  else
    text.assign(bytes, strnlen(bytes, needed));
  return ERROR_SUCCESS;
}

bool ListJobs(const std::u16string& printer, std::vector<JobEntry>& jobs) {
  OpenedPrinter p(printer);
  if (!p) return false;
  DWORD needed = 0, count = 0;
  std::vector<BYTE> buffer(1);
  // First job 0 and count 0xFFFFFFFF ask for every job at level 1.
  while (!EnumJobsW(p.get(), 0, 0xFFFFFFFF, 1, buffer.data(), static_cast<DWORD>(buffer.size()), &needed, &count)) {
    if (GetLastError() != ERROR_INSUFFICIENT_BUFFER || needed <= buffer.size()) return false;
    buffer.resize(needed);
  }
  auto* info = reinterpret_cast<const JOB_INFO_1W*>(buffer.data());
  jobs.clear();
  for (DWORD i = 0; i < count; ++i)
    jobs.push_back({info[i].JobId, info[i].pDocument ? ToUtf8(info[i].pDocument) : std::string(),
                    info[i].pUserName ? ToUtf8(info[i].pUserName) : std::string(), info[i].Status, info[i].Position});
  return true;
}

bool GetJob(const std::u16string& printer, DWORD id, JobEntry& job) {
  OpenedPrinter p(printer);
  if (!p) return false;
  DWORD needed = 0;
  std::vector<BYTE> buffer(sizeof(JOB_INFO_1W));
  // This is the same grow-and-retry loop as ListJobs, starting from the bare record's size.
  while (!GetJobW(p.get(), id, 1, buffer.data(), static_cast<DWORD>(buffer.size()), &needed)) {
    if (GetLastError() != ERROR_INSUFFICIENT_BUFFER || needed <= buffer.size()) return false;
    buffer.resize(needed);
  }
  auto* info = reinterpret_cast<const JOB_INFO_1W*>(buffer.data());
  job = {info->JobId, info->pDocument ? ToUtf8(info->pDocument) : std::string(),
         info->pUserName ? ToUtf8(info->pUserName) : std::string(), info->Status, info->Position};
  return true;
}

// Why a printer did not answer, and what to do.
std::string QueryTrouble(DWORD error) {
  switch (error) {
    case ERROR_INVALID_PARAMETER:
      // The language monitor refuses an unknown name and a failed exchange alike.
      return "the printer does not know that value name (or it needs a parameter after '/'), or it does not "
             "answer";
    case ERROR_FILE_NOT_FOUND:
      return "no such value";
    case ERROR_BUSY:
      return "the printer is busy answering another request; try again";
    case ERROR_TIMEOUT:
    // All three mean no answer came, so they share kNoAnswer.
    case ERROR_DEVICE_NOT_AVAILABLE:
    case ERROR_PATH_NOT_FOUND:
      return kNoAnswer;
    default:
      // Codes without a text of their own get ErrorText's text.
      return ErrorText(error);
  }
}

// Every T65 answers this value, so a refusal cannot mean an unknown name. Every error but
// ERROR_BUSY therefore reads as no answer.
std::string StatusTrouble(DWORD error) { return error == ERROR_BUSY ? QueryTrouble(error) : kNoAnswer; }

// The bits are tested in a fixed order, and a status with several bits gives the first that
// matches. For example, PAUSED with PRINTING reads "held", and PRINTED with COMPLETE reads
// "printed".
std::string JobStateText(DWORD status) {
  if (status & JOB_STATUS_DELETING) return "being deleted";
  if (status & JOB_STATUS_PAUSED) return "held";
  if (status & JOB_STATUS_ERROR) return "waiting for the printer's port";
  if (status & JOB_STATUS_PRINTED) return "printed";
  if (status & JOB_STATUS_COMPLETE) return "sent to the printer";
  if (status & JOB_STATUS_PRINTING) return "printing";
  if (status & JOB_STATUS_SPOOLING) return "spooling";
  return "waiting";
}

}  // namespace t65::client
