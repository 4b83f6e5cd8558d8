// Reaching printers through the spooler for the verbs that print and ask:
// which printer is meant, its printer data, its jobs.
#pragma once
#include <string>
#include <vector>

#include "win/types.h"

namespace t65::client {

// A printer opened for as long as the object lives (`access` 0: no
// defaults, as OpenPrinterW with none).
class OpenedPrinter {
 public:
  explicit OpenedPrinter(const std::u16string& name, DWORD access = 0);
  ~OpenedPrinter();
  OpenedPrinter(const OpenedPrinter&) = delete;
  OpenedPrinter& operator=(const OpenedPrinter&) = delete;
  explicit operator bool() const { return h_ != nullptr; }
  HANDLE get() const { return h_; }
  LPWSTR name() { return name_.data(); }

 private:
  std::u16string name_;
  HANDLE h_ = nullptr;
};

// The printer's PRINTER_INFO_2W with its strings, in `buffer`; false with the
// last error set.
bool ReadPrinterInfo2(HANDLE printer, std::vector<BYTE>& buffer);

struct PrinterEntry {
  std::u16string name;
  std::string port;
  std::string driver;
};

// The installed printers; false with the last error set.
bool ListPrinters(std::vector<PrinterEntry>& printers);

// The printer a verb works on: the named one, else the one on the emulator's
// port "T65EMU:", else the only one. False with a message saying what to do.
bool ChoosePrinter(const std::string& requested, PrinterEntry& printer, std::string& error);

// Reads a printer-data value as the text it holds (the spooler asks the
// language monitor when it does not hold it, and for the printer's state
// whenever no job's status poll keeps it current). Returns the error code.
DWORD ReadPrinterData(const std::u16string& printer, const std::string& valueName, std::string& text);

// Why the printer gave no printer-data answer, and what to do.
std::string QueryTrouble(DWORD error);
// The same for a value every T65 answers, such as "PrinterError".
std::string StatusTrouble(DWORD error);

struct JobEntry {
  DWORD id = 0;
  std::string document, user;
  DWORD status = 0;
  DWORD position = 0;
};

// The printer's jobs in queue order; false with the last error set.
bool ListJobs(const std::u16string& printer, std::vector<JobEntry>& jobs);

// A job of the queue, or how one that left it lately ended
// (JOB_STATUS_PRINTED, JOB_STATUS_COMPLETE or JOB_STATUS_DELETED); false with
// the last error set.
bool GetJob(const std::u16string& printer, DWORD id, JobEntry& job);

// "printing", "held", "waiting for the port", ... from JOB_STATUS_* bits.
std::string JobStateText(DWORD status);

// A printer-error code of the printer (1: no error) with its title and what
// to do about it, from the client library's string table (the status monitor
// shows the same texts).
struct PrinterErrorMeaning {
  std::string title;
  std::string description;
  std::string action;
};
PrinterErrorMeaning MeaningOfPrinterError(long code);

}  // namespace t65::client
