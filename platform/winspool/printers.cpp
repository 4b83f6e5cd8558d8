// Printers: open, close, add, delete, get, set, enumerate.
#include <cstring>

#include "client.h"

using namespace t65::spooler;
using namespace t65::spooler::client;

namespace t65::spooler::client {

// A DEVMODE is copied as its public part plus the driver's private tail, dmSize + dmDriverExtra
// bytes from its start; a null pointer gives no DEVMODE rather than an empty one.
std::optional<std::vector<BYTE>> DevModeBytes(const DEVMODEW* dm) {
  if (!dm) return std::nullopt;
  const BYTE* p = reinterpret_cast<const BYTE*>(dm);
  return std::vector<BYTE>(p, p + dm->dmSize + dm->dmDriverExtra);
}

// Size of the fixed structure each returned entry takes at the front of the caller's buffer;
// levels other than 2 and 5 give 0.
size_t PrinterInfoSize(DWORD level) {
  return level == 2 ? sizeof(PRINTER_INFO_2W) : level == 5 ? sizeof(PRINTER_INFO_5W) : 0;
}

// Runs twice per record: first with at null on a measuring Packer, only to count the variable
// data, then with at on the record's fixed slot. The pointers the packer returns go into a local
// structure that memcpy copies into place whole.
void PackPrinter(const PrinterRecord& r, DWORD level, BYTE* at, Packer& packer) {
  if (level == 5) {
    PRINTER_INFO_5W info{};
    info.pPrinterName = packer.String(r.name);
    info.pPortName = packer.String(r.portName);
    info.Attributes = r.attributes;
    // The level 5 timeouts are fixed values, not taken from the record.
    info.DeviceNotSelectedTimeout = 15000;
    info.TransmissionRetryTimeout = 45000;
    if (at) std::memcpy(at, &info, sizeof info);
    return;
  }
  PRINTER_INFO_2W info{};
  info.pPrinterName = packer.String(r.name);
  info.pShareName = packer.String(r.shareName);
  info.pPortName = packer.String(r.portName);
  info.pDriverName = packer.String(r.driverName);
  info.pComment = packer.String(r.comment);
  info.pLocation = packer.String(r.location);
  info.pDevMode = packer.DevMode(r.devMode);
  info.pSepFile = packer.String(r.sepFile);
  info.pPrintProcessor = packer.String(r.printProcessor);
  info.pDatatype = packer.String(r.datatype);
  info.pParameters = packer.String(r.parameters);
  info.Attributes = r.attributes;
  info.Priority = r.priority;
  info.DefaultPriority = r.defaultPriority;
  info.StartTime = r.startTime;
  info.UntilTime = r.untilTime;
  info.Status = r.status;
  info.cJobs = r.jobs;
  if (at) std::memcpy(at, &info, sizeof info);
}

}  // namespace t65::spooler::client

namespace {

// Ten string counts, seven numbers and the DEVMODE flag.
constexpr size_t kMinPrinterBytes = 18 * 4;

// Status and cJobs are not read from the caller's structure, so they keep PrinterRecord's
// defaults.
PrinterRecord FromInfo2(const PRINTER_INFO_2W& info) {
  PrinterRecord r;
  r.name = OptStr(info.pPrinterName);
  r.shareName = OptStr(info.pShareName);
  r.portName = OptStr(info.pPortName);
  r.driverName = OptStr(info.pDriverName);
  r.comment = OptStr(info.pComment);
  r.location = OptStr(info.pLocation);
  r.sepFile = OptStr(info.pSepFile);
  r.printProcessor = OptStr(info.pPrintProcessor);
  r.datatype = OptStr(info.pDatatype);
  r.parameters = OptStr(info.pParameters);
  r.attributes = info.Attributes;
  r.priority = info.Priority;
  r.defaultPriority = info.DefaultPriority;
  r.startTime = info.StartTime;
  r.untilTime = info.UntilTime;
  r.devMode = DevModeBytes(info.pDevMode);
  return r;
}

// Writes the records of a reply into the caller's buffer, or reports the size.
BOOL PackPrinters(const std::vector<PrinterRecord>& records, DWORD level, LPBYTE buffer, DWORD cbBuf,
                  LPDWORD pcbNeeded) {
  // All fixed structures come first and the variable data follows them, so both Packers start at
  // the end of that array; for three records at level 2 that is 3 * sizeof(PRINTER_INFO_2W) bytes.
  size_t fixed = PrinterInfoSize(level) * records.size();
  Packer measure(nullptr, fixed);
  for (const auto& r : records) PackPrinter(r, level, nullptr, measure);
  // The size is known before any byte is written, so a buffer that is too small is left as it was.
  if (!CheckFits(measure.Used(), cbBuf, pcbNeeded)) return FALSE;
  if (records.empty()) return Result(ERROR_SUCCESS);  // nothing to write: no buffer needed
  // A null buffer is refused only when there is something to write.
  if (!buffer) return Result(ERROR_INVALID_PARAMETER);
  Packer packer(buffer, fixed);
  for (size_t i = 0; i < records.size(); ++i)
    PackPrinter(records[i], level, buffer + i * PrinterInfoSize(level), packer);
  return Result(ERROR_SUCCESS);
}

}  // namespace

// Each printer handle owns its own connection. *phPrinter is cleared first and set only after the
// service replies, so it is null after every failure past the pointer check.
BOOL OpenPrinterW(LPWSTR pPrinterName, LPHANDLE phPrinter, LPPRINTER_DEFAULTSW pDefault) {
  return Guarded<BOOL>(FALSE, [&] {
    if (!phPrinter) return Result(ERROR_INVALID_PARAMETER);
    *phPrinter = nullptr;
    if (!pPrinterName) return Result(ERROR_INVALID_PRINTER_NAME);
    auto printer = std::make_unique<PrinterHandle>();
    DWORD error = printer->connection.Open();
    if (error != ERROR_SUCCESS) return Result(error);
    wire::Writer request(wire::Request::OpenPrinter);
    // Without defaults, the access requested is 0.
    request.Str(pPrinterName).U32(pDefault ? pDefault->DesiredAccess : 0);
    std::vector<BYTE> body;
    wire::Reader in;
    error = printer->connection.Call(request, body, in);
    if (error != ERROR_SUCCESS) return Result(error);
    // The service's id for this printer, sent with later requests such as ClosePrinter.
    printer->remote = in.U32();
    *phPrinter = NewHandle(std::move(printer));
    return Result(ERROR_SUCCESS);
  });
}

BOOL ClosePrinter(HANDLE hPrinter) {
  return Guarded<BOOL>(FALSE, [&] {
    // The handle is released before the request, so it is gone even when the service reports an
    // error.
    auto printer = ReleaseHandle(hPrinter);
    if (!printer) return Result(ERROR_INVALID_HANDLE);
    // Closing the connection closes the service's handle as well; say so
    // first so that a service error surfaces.
    wire::Writer request(wire::Request::ClosePrinter);
    request.U32(printer->remote);
    std::vector<BYTE> body;
    wire::Reader in;
    std::lock_guard<std::mutex> guard(printer->lock);
    return Result(printer->connection.Call(request, body, in));
  });
}

HANDLE AddPrinterW(LPWSTR pName, DWORD Level, LPBYTE pPrinter) {
  return Guarded<HANDLE>(nullptr, [&]() -> HANDLE {
    // Each failure sets the last error through Result and, by the comma operator, returns a null
    // handle.
    if (!IsLocalServer(pName)) return Result(ERROR_INVALID_NAME), nullptr;
    if (Level == 2 && !pPrinter) return Result(ERROR_INVALID_PARAMETER), nullptr;
    auto printer = std::make_unique<PrinterHandle>();
    DWORD error = printer->connection.Open();
    if (error != ERROR_SUCCESS) return Result(error), nullptr;
    wire::Writer request(wire::Request::AddPrinter);
    request.U32(Level);
    if (Level == 2) Write(request, FromInfo2(*reinterpret_cast<const PRINTER_INFO_2W*>(pPrinter)));
    std::vector<BYTE> body;
    wire::Reader in;
    error = printer->connection.Call(request, body, in);
    if (error != ERROR_SUCCESS) return Result(error), nullptr;
    printer->remote = in.U32();
    HANDLE h = NewHandle(std::move(printer));
    // Result is called here only for its side effect; the handle is the return value.
    Result(ERROR_SUCCESS);
    return h;
  });
}

BOOL DeletePrinter(HANDLE hPrinter) {
  return Guarded<BOOL>(FALSE, [&] {
    std::vector<BYTE> body;
    wire::Reader in;
    // The request carries no fields of its own.
    return Result(CallOnHandle(
        hPrinter, wire::Request::DeletePrinter, [](wire::Writer&) {}, body, in));
  });
}

BOOL GetPrinterW(HANDLE hPrinter, DWORD Level, LPBYTE pPrinter, DWORD cbBuf, LPDWORD pcbNeeded) {
  return Guarded<BOOL>(FALSE, [&] {
    // pcbNeeded is required even when the call only asks for the size.
    if (!pcbNeeded) return Result(ERROR_INVALID_PARAMETER);
    std::vector<BYTE> body;
    wire::Reader in;
    DWORD error = CallOnHandle(
        hPrinter, wire::Request::GetPrinter, [&](wire::Writer& w) { w.U32(Level); }, body, in);
    if (error != ERROR_SUCCESS) return Result(error);
    // The single reply record is packed by the same code as in EnumPrintersW, so the size rules
    // and layout match.
    return PackPrinters({ReadPrinter(in)}, Level, pPrinter, cbBuf, pcbNeeded);
  });
}

BOOL SetPrinterW(HANDLE hPrinter, DWORD Level, LPBYTE pPrinter, DWORD Command) {
  return Guarded<BOOL>(FALSE, [&] {
    if (Level == 2 && !pPrinter) return Result(ERROR_INVALID_PARAMETER);
    std::vector<BYTE> body;
    wire::Reader in;
    return Result(CallOnHandle(
        hPrinter, wire::Request::SetPrinter,
        [&](wire::Writer& w) {
          // Level and Command are always sent; only level 2 carries printer data.
          w.U32(Level).U32(Command);
          if (Level == 2) Write(w, FromInfo2(*reinterpret_cast<const PRINTER_INFO_2W*>(pPrinter)));
        },
        body, in));
  });
}

BOOL EnumPrintersW(DWORD Flags, LPWSTR Name, DWORD Level, LPBYTE pPrinterEnum, DWORD cbBuf, LPDWORD pcbNeeded,
                   LPDWORD pcReturned) {
  return Guarded<BOOL>(FALSE, [&] {
    if (!pcbNeeded || !pcReturned) return Result(ERROR_INVALID_PARAMETER);
    *pcReturned = 0;
    // From here on *pcReturned is 0 on every failure; it takes the count only after packing
    // succeeds.
    if (!IsLocalServer(Name)) return Result(ERROR_INVALID_NAME);
    wire::Writer request(wire::Request::EnumPrinters);
    request.U32(Flags).U32(Level);
    std::vector<BYTE> body;
    wire::Reader in;
    DWORD error = CallOnce(request, body, in);
    if (error != ERROR_SUCCESS) return Result(error);
    // Count fails the Reader when the remaining bytes could not hold that many records of
    // kMinPrinterBytes each. For example, 720 bytes left allow at most 10, so a bad count cannot
    // size the vector.
    std::vector<PrinterRecord> records(in.Count(kMinPrinterBytes));
    if (!in.Ok()) return Result(ERROR_INVALID_DATA);
    for (auto& r : records) r = ReadPrinter(in);
    // PackPrinters has already set the last error when it fails.
    if (!PackPrinters(records, Level, pPrinterEnum, cbBuf, pcbNeeded)) return FALSE;
    *pcReturned = static_cast<DWORD>(records.size());
    return TRUE;
  });
}
