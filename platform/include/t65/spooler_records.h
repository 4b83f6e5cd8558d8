// Printer, driver and form records as the service keeps them and as they
// travel between service and client.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "t65/spooler_wire.h"

namespace t65::spooler {

using OptString = std::optional<std::u16string>;

struct PrinterRecord {
  OptString name, shareName, portName, driverName, comment, location, sepFile, printProcessor, datatype, parameters;
  DWORD attributes = 0, priority = 0, defaultPriority = 0, startTime = 0, untilTime = 0, status = 0, jobs = 0;
  std::optional<std::vector<BYTE>> devMode;  // dmSize + dmDriverExtra bytes
};

struct DriverRecord {
  DWORD version = 0;
  OptString name, environment, driverPath, dataFile, configFile, helpFile, monitorName, defaultDataType;
  OptString dependentFiles;  // a list of NUL-terminated names ending in an empty one
};

struct FormRecord {
  DWORD flags = 0;
  std::u16string name;
  LONG width = 0, length = 0;  // thousandths of a millimetre
  LONG left = 0, top = 0, right = 0, bottom = 0;
};

// A job as EnumJobsW reports it.
struct JobRecord {
  DWORD id = 0;
  OptString printerName, machineName, userName, document, datatype;
  DWORD status = 0;       // JOB_STATUS_*
  DWORD position = 0;     // 1-based queue order; 1 is the job printing
  DWORD size = 0;         // bytes spooled
  int64_t submitted = 0;  // seconds since 1970, UTC
};

void Write(wire::Writer& w, const PrinterRecord& r);
void Write(wire::Writer& w, const DriverRecord& r);
void Write(wire::Writer& w, const FormRecord& r);
PrinterRecord ReadPrinter(wire::Reader& r);
DriverRecord ReadDriver(wire::Reader& r);
FormRecord ReadForm(wire::Reader& r);
void Write(wire::Writer& w, const JobRecord& r);
JobRecord ReadJob(wire::Reader& r);

}  // namespace t65::spooler
