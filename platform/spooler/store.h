// The service's persistent state in SQLite: drivers, printers, printer data
// and forms. Every method is one transaction; results are Win32 error codes.
#pragma once
#include <sqlite3.h>

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "t65/spooler_records.h"

namespace t65::spooler {

using PrinterId = int64_t;

// A job as the store keeps it; its bytes are in the spool file named by id.
struct JobRow {
  DWORD id = 0;
  PrinterId printer = 0;
  OptString document, outputFile, datatype, userName, machineName;
  int64_t uid = -1;
  int64_t submitted = 0;  // seconds since 1970, UTC
  DWORD status = 0;       // the JOB_STATUS_* bits that outlive the service
  uint64_t size = 0;
};

class Store {
 public:
  // Opens or creates the store file; nullptr and a message on failure.
  static std::unique_ptr<Store> Open(const std::string& path, std::string& error);
  ~Store();

  // Installs a driver, replacing one of the same name.
  DWORD AddDriver(const DriverRecord& driver);
  DWORD GetDriver(const std::u16string& name, DriverRecord& driver);

  // ERROR_UNKNOWN_PRINTER_DRIVER, ERROR_PRINTER_ALREADY_EXISTS.
  DWORD AddPrinter(const PrinterRecord& printer, PrinterId& id);
  // ERROR_INVALID_PRINTER_NAME when no printer has that name.
  DWORD FindPrinter(const std::u16string& name, PrinterId& id);
  // ERROR_INVALID_HANDLE when the printer was deleted meanwhile.
  DWORD GetPrinter(PrinterId id, PrinterRecord& printer);
  DWORD ListPrinters(std::vector<PrinterRecord>& printers);
  // Replaces every field; a DEVMODE of nullopt keeps the stored one. A new
  // name renames the printer (ERROR_PRINTER_ALREADY_EXISTS if taken).
  DWORD UpdatePrinter(PrinterId id, const PrinterRecord& printer);
  DWORD SetDefaultDevMode(PrinterId id, const std::vector<BYTE>& devMode);
  // Removes the printer with its data.
  DWORD DeletePrinter(PrinterId id);

  // ERROR_FILE_NOT_FOUND when the value is not stored.
  DWORD GetData(PrinterId id, const std::u16string& name, DWORD& type, std::vector<BYTE>& value);
  DWORD SetData(PrinterId id, const std::u16string& name, DWORD type, const std::vector<BYTE>& value);
  DWORD DeleteData(PrinterId id, const std::u16string& name);

  // Jobs, in the order they were started. Ids are never reused. Deleting a
  // printer deletes its jobs.
  DWORD AddJob(JobRow& job);  // sets job.id
  DWORD UpdateJob(DWORD id, DWORD status, uint64_t size);
  DWORD DeleteJob(DWORD id);
  DWORD ListJobs(std::vector<JobRow>& jobs);

  // In their fixed order: position + 1 is the paper size number.
  DWORD Forms(std::vector<FormRecord>& forms);

 private:
  explicit Store(sqlite3* db) : db_(db) {}
  class Statement;
  class Transaction;
  bool Exec(const char* sql);
  bool PrinterExists(PrinterId id);
  sqlite3* db_;
  std::mutex lock_;
};

}  // namespace t65::spooler
