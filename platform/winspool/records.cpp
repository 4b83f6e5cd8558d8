/*
 * Serialises the spooler's printer, driver, form and job records field by field through the wire
 * Writer and Reader. Each Read function takes fields in exactly the order its Write puts them, so
 * adding or moving a field means changing both sides together. The Read functions check for no
 * errors themselves: a failed Reader yields zeros, absent strings and empty bytes, so a truncated
 * reply produces a record of defaults rather than a fault.
 */
#include "t65/spooler_records.h"

namespace t65::spooler {

void Write(wire::Writer& w, const PrinterRecord& r) {
  for (const OptString* s : {&r.name, &r.shareName, &r.portName, &r.driverName, &r.comment, &r.location, &r.sepFile,
                             &r.printProcessor, &r.datatype, &r.parameters})
    w.Str(*s);
  for (DWORD v : {r.attributes, r.priority, r.defaultPriority, r.startTime, r.untilTime, r.status, r.jobs}) w.U32(v);
  // A 0/1 flag tells whether DEVMODE bytes follow, so an absent DEVMODE stays distinct from an
  // empty one.
  w.U32(r.devMode ? 1 : 0);
  if (r.devMode) w.Bytes(*r.devMode);
}

PrinterRecord ReadPrinter(wire::Reader& in) {
  PrinterRecord r;
  for (OptString* s : {&r.name, &r.shareName, &r.portName, &r.driverName, &r.comment, &r.location, &r.sepFile,
                       &r.printProcessor, &r.datatype, &r.parameters})
    *s = in.Str();
  for (DWORD* v : {&r.attributes, &r.priority, &r.defaultPriority, &r.startTime, &r.untilTime, &r.status, &r.jobs})
    *v = in.U32();
  // Any nonzero flag counts as present.
  if (in.U32() != 0) r.devMode = in.Bytes();
  return r;
}

void Write(wire::Writer& w, const DriverRecord& r) {
  w.U32(r.version);
  for (const OptString* s : {&r.name, &r.environment, &r.driverPath, &r.dataFile, &r.configFile, &r.helpFile,
                             &r.monitorName, &r.defaultDataType, &r.dependentFiles})
    w.Str(*s);
}

DriverRecord ReadDriver(wire::Reader& in) {
  DriverRecord r;
  r.version = in.U32();
  for (OptString* s : {&r.name, &r.environment, &r.driverPath, &r.dataFile, &r.configFile, &r.helpFile, &r.monitorName,
                       &r.defaultDataType, &r.dependentFiles})
    *s = in.Str();
  return r;
}

void Write(wire::Writer& w, const FormRecord& r) {
  // The form name is always sent as a present string; a null one read back becomes empty.
  w.U32(r.flags).Str(OptString(r.name));
  for (LONG v : {r.width, r.length, r.left, r.top, r.right, r.bottom}) w.I32(v);
}

FormRecord ReadForm(wire::Reader& in) {
  FormRecord r;
  r.flags = in.U32();
  r.name = in.Str().value_or(u"");
  for (LONG* v : {&r.width, &r.length, &r.left, &r.top, &r.right, &r.bottom}) *v = in.I32();
  return r;
}

void Write(wire::Writer& w, const JobRecord& r) {
  w.U32(r.id);
  for (const OptString* s : {&r.printerName, &r.machineName, &r.userName, &r.document, &r.datatype}) w.Str(*s);
  w.U32(r.status).U32(r.position).U32(r.size);
  // The 64-bit submission time goes as the low and then the high 32 bits, so 0x100000002 is sent
  // as 2 then 1.
  w.U32(static_cast<uint32_t>(r.submitted)).U32(static_cast<uint32_t>(static_cast<uint64_t>(r.submitted) >> 32));
}

JobRecord ReadJob(wire::Reader& in) {
  JobRecord r;
  r.id = in.U32();
  for (OptString* s : {&r.printerName, &r.machineName, &r.userName, &r.document, &r.datatype}) *s = in.Str();
  r.status = in.U32();
  r.position = in.U32();
  r.size = in.U32();
  uint64_t low = in.U32();
  uint64_t high = in.U32();
  // It is reassembled through uint64_t, so negative times survive the round trip.
  r.submitted = static_cast<int64_t>(low | high << 32);
  return r;
}

}  // namespace t65::spooler
