// The requests of the service: every field is checked before anything is
// done, and each answer is a Win32 error code with the reply's fields.
#include <algorithm>
#include <cstring>

#include "service.h"
#include "win/devmode.h"
#include "win/kernel.h"
#include "win/winspool.h"

namespace t65::spooler {

namespace {

constexpr DWORD kDevModeMinSize = offsetof(DEVMODEW, dmFields) + sizeof(DWORD);

bool ValidName(const OptString& s) { return s && ValidText(s, kMaxName); }

// Control characters would break every listing that shows the name.
bool ValidPrinterName(const OptString& s) {
  return ValidName(s) && !s->empty() && s->find_first_of(u"\\,") == std::u16string::npos &&
         std::none_of(s->begin(), s->end(), [](char16_t c) { return c < u' ' || c == u'\x7F'; });
}

// The whole record: dmSize public bytes and dmDriverExtra private bytes.
bool ValidDevMode(const std::optional<std::vector<BYTE>>& dm) {
  if (!dm) return true;
  if (dm->size() < kDevModeMinSize) return false;
  DEVMODEW head{};
  std::memcpy(&head, dm->data(), kDevModeMinSize);
  return head.dmSize >= kDevModeMinSize && size_t{head.dmSize} + head.dmDriverExtra == dm->size();
}

DWORD CheckPrinterRecord(const PrinterRecord& p) {
  if (!ValidPrinterName(p.name)) return ERROR_INVALID_PRINTER_NAME;
  if (!ValidName(p.portName) || !ValidName(p.driverName)) return ERROR_INVALID_PARAMETER;
  for (const OptString* s :
       {&p.shareName, &p.comment, &p.location, &p.sepFile, &p.printProcessor, &p.datatype, &p.parameters})
    if (!ValidText(*s, kMaxText)) return ERROR_INVALID_PARAMETER;
  return ValidDevMode(p.devMode) ? ERROR_SUCCESS : ERROR_INVALID_PARAMETER;
}

uint32_t AddHandle(Session& s, PrinterId id, bool admin) {
  uint32_t h = s.nextHandle++;
  s.handles[h] = {id, admin};
  return h;
}

bool IsOneOf(const std::u16string& name, std::initializer_list<const char16_t*> names) {
  std::u16string base = name.substr(0, name.find(u'/'));
  for (const char16_t* n : names)
    if (lstrcmpiW(base.c_str(), n) == 0) return true;
  return false;
}

// Value names that make the printer do something rather than answer; their
// answers are never kept, so every read does it again. "InitializeSettings"
// writes the stored settings to the printer each time it is read.
bool IsCommandValue(const std::u16string& name) {
  return IsOneOf(name, {u"CancelPrint", u"MoveTo", u"SimulateButtonPress", u"UtilityCommand", u"InitializeSettings"});
}

// The printer's state of the moment. Its answers are never kept; "PrinterError"
// and "CardCount" are also published by the language monitor's status poll,
// which runs only while a job prints.
bool IsReading(const std::u16string& name) {
  return IsOneOf(name, {u"PrinterError", u"CardCount", u"RibbonInfo", u"MagData", u"LCDInfo"});
}

// Secrets on their way to the printer side: only a handle that may write them
// reads them back; every other user of the printer is refused.
bool IsSecret(const std::u16string& name) { return IsOneOf(name, {u"Password"}); }

}  // namespace

std::vector<BYTE> Service::Dispatch(Session& session, const std::vector<BYTE>& request) {
  using Handler = DWORD (Service::*)(Session&, wire::Reader&, wire::Writer&);
  static const std::map<wire::Request, Handler> handlers = {
      {wire::Request::OpenPrinter, &Service::OnOpenPrinter},
      {wire::Request::ClosePrinter, &Service::OnClosePrinter},
      {wire::Request::AddPrinterDriver, &Service::OnAddPrinterDriver},
      {wire::Request::AddPrinter, &Service::OnAddPrinter},
      {wire::Request::DeletePrinter, &Service::OnDeletePrinter},
      {wire::Request::GetPrinter, &Service::OnGetPrinter},
      {wire::Request::SetPrinter, &Service::OnSetPrinter},
      {wire::Request::EnumPrinters, &Service::OnEnumPrinters},
      {wire::Request::GetPrinterDriver, &Service::OnGetPrinterDriver},
      {wire::Request::EnumForms, &Service::OnEnumForms},
      {wire::Request::GetPrinterData, &Service::OnGetPrinterData},
      {wire::Request::SetPrinterData, &Service::OnSetPrinterData},
      {wire::Request::DeletePrinterData, &Service::OnDeletePrinterData},
      {wire::Request::StartDocPrinter, &Service::OnStartDocPrinter},
      {wire::Request::StartPagePrinter, &Service::OnPagePrinter},
      {wire::Request::EndPagePrinter, &Service::OnPagePrinter},
      {wire::Request::WritePrinter, &Service::OnWritePrinter},
      {wire::Request::EndDocPrinter, &Service::OnEndDocPrinter},
      {wire::Request::AbortPrinter, &Service::OnAbortPrinter},
      {wire::Request::EnumJobs, &Service::OnEnumJobs},
      {wire::Request::SetJob, &Service::OnSetJob},
      {wire::Request::GetJob, &Service::OnGetJob},
      {wire::Request::WaitForPrinterChange, &Service::OnWaitForPrinterChange},
  };
  try {
    wire::Reader in(request);
    auto code = static_cast<wire::Request>(in.U32());
    if (!in.Ok()) return wire::Writer(ERROR_INVALID_DATA).Body();
    auto it = handlers.find(code);
    if (it == handlers.end()) return wire::Writer(ERROR_INVALID_FUNCTION).Body();
    wire::Writer reply(ERROR_SUCCESS);
    DWORD error = (this->*(it->second))(session, in, reply);
    return error == ERROR_SUCCESS ? reply.Body() : wire::Writer(error).Body();
  } catch (...) {
    return wire::Writer(ERROR_NOT_ENOUGH_MEMORY).Body();
  }
}

DWORD Service::OnOpenPrinter(Session& s, wire::Reader& in, wire::Writer& out) {
  OptString name = in.Str();
  DWORD access = in.U32();
  if (!in.Done()) return ERROR_INVALID_DATA;
  if (!ValidName(name)) return ERROR_INVALID_PRINTER_NAME;
  if (access == 0) access = PRINTER_ACCESS_USE;
  bool admin = (access & PRINTER_ACCESS_ADMINISTER) != 0;
  PrinterId id;
  DWORD error = store_->FindPrinter(*name, id);
  if (error != ERROR_SUCCESS) return error;
  if (admin && !s.admin) return ERROR_ACCESS_DENIED;
  out.U32(AddHandle(s, id, admin));
  return ERROR_SUCCESS;
}

DWORD Service::OnClosePrinter(Session& s, wire::Reader& in, wire::Writer&) {
  uint32_t handle = in.U32();
  if (!in.Done()) return ERROR_INVALID_DATA;
  auto* printer = FindHandle(s, handle);
  if (!printer) return ERROR_INVALID_HANDLE;
  // Closing ends an open document, which then prints.
  DWORD job = printer->job;
  PrinterId id = printer->id;
  s.handles.erase(handle);
  if (job && jobs_.Finish(job) == ERROR_SUCCESS) EnsureDespooler(id);
  return ERROR_SUCCESS;
}

DWORD Service::OnAddPrinterDriver(Session& s, wire::Reader& in, wire::Writer&) {
  DWORD level = in.U32();
  DriverRecord d;
  if (level == 3) d = ReadDriver(in);
  if (!in.Done()) return ERROR_INVALID_DATA;
  if (level != 3) return ERROR_INVALID_LEVEL;
  if (!s.admin) return ERROR_ACCESS_DENIED;
  if (!ValidName(d.name) || d.name->empty() || !d.driverPath || !d.dataFile || !d.configFile)
    return ERROR_INVALID_PARAMETER;
  for (const OptString* t :
       {&d.environment, &d.driverPath, &d.dataFile, &d.configFile, &d.helpFile, &d.monitorName, &d.defaultDataType})
    if (!ValidText(*t, kMaxText)) return ERROR_INVALID_PARAMETER;
  if (d.dependentFiles && d.dependentFiles->size() > kMaxText) return ERROR_INVALID_PARAMETER;
  return store_->AddDriver(d);
}

DWORD Service::OnAddPrinter(Session& s, wire::Reader& in, wire::Writer& out) {
  DWORD level = in.U32();
  PrinterRecord p;
  if (level == 2) p = ReadPrinter(in);
  if (!in.Done()) return ERROR_INVALID_DATA;
  if (level != 2) return ERROR_INVALID_LEVEL;
  if (!s.admin) return ERROR_ACCESS_DENIED;
  DWORD error = CheckPrinterRecord(p);
  if (error != ERROR_SUCCESS) return error;
  p.attributes |= PRINTER_ATTRIBUTE_LOCAL;
  if (!p.printProcessor) p.printProcessor = u"WinPrint";
  if (!p.datatype) p.datatype = u"RAW";
  PrinterId id;
  DriverRecord driver;
  error = store_->GetDriver(*p.driverName, driver);
  if (error == ERROR_SUCCESS) error = store_->AddPrinter(p, id);
  if (error != ERROR_SUCCESS) return error;

  // The driver opens the new printer through the client like anyone else,
  // so it must already exist and nothing may be locked meanwhile.
  std::optional<std::vector<BYTE>> devMode = p.devMode;
  error = InitializePrinter(*p.name, driver, devMode);
  if (error == ERROR_SUCCESS && !p.devMode && devMode) error = store_->SetDefaultDevMode(id, *devMode);
  if (error != ERROR_SUCCESS) {
    // A printer the driver could not set up would fail every later use.
    store_->DeletePrinter(id);
    return error;
  }
  out.U32(AddHandle(s, id, true));
  return ERROR_SUCCESS;
}

DWORD Service::OnDeletePrinter(Session& s, wire::Reader& in, wire::Writer&) {
  uint32_t handle = in.U32();
  if (!in.Done()) return ERROR_INVALID_DATA;
  auto* printer = FindHandle(s, handle);
  if (!printer) return ERROR_INVALID_HANDLE;
  if (!printer->admin) return ERROR_ACCESS_DENIED;
  PrinterRecord p;
  DWORD error = store_->GetPrinter(printer->id, p);
  if (error == ERROR_SUCCESS) error = store_->DeletePrinter(printer->id);
  if (error != ERROR_SUCCESS) return error;
  jobs_.ForgetPrinter(printer->id);
  StopDespooler(printer->id);
  // The port closes unless another printer prints on it.
  std::vector<PrinterRecord> others;
  if (p.portName && store_->ListPrinters(others) == ERROR_SUCCESS &&
      std::none_of(others.begin(), others.end(), [&](const PrinterRecord& o) {
        return o.portName && lstrcmpiW(o.portName->c_str(), p.portName->c_str()) == 0;
      }))
    ports_.Forget(*p.portName);
  return ERROR_SUCCESS;
}

DWORD Service::OnGetPrinter(Session& s, wire::Reader& in, wire::Writer& out) {
  uint32_t handle = in.U32();
  DWORD level = in.U32();
  if (!in.Done()) return ERROR_INVALID_DATA;
  auto* printer = FindHandle(s, handle);
  if (!printer) return ERROR_INVALID_HANDLE;
  if (level != 2 && level != 5) return ERROR_INVALID_LEVEL;
  PrinterRecord p;
  DWORD error = store_->GetPrinter(printer->id, p);
  std::vector<DWORD> positions;
  p.jobs = static_cast<DWORD>(jobs_.List(printer->id, 0, ~DWORD{0}, positions).size());
  if (error == ERROR_SUCCESS) Write(out, p);
  return error;
}

DWORD Service::OnSetPrinter(Session& s, wire::Reader& in, wire::Writer&) {
  uint32_t handle = in.U32();
  DWORD level = in.U32();
  DWORD command = in.U32();
  PrinterRecord p;
  if (level == 2) p = ReadPrinter(in);
  if (!in.Done()) return ERROR_INVALID_DATA;
  auto* printer = FindHandle(s, handle);
  if (!printer) return ERROR_INVALID_HANDLE;
  if (level != 2) return ERROR_INVALID_LEVEL;
  if (command != 0) return ERROR_INVALID_PRINTER_COMMAND;
  if (!printer->admin) return ERROR_ACCESS_DENIED;
  // Fields left NULL keep their values; a different name renames.
  PrinterRecord current;
  DWORD error = store_->GetPrinter(printer->id, current);
  if (error != ERROR_SUCCESS) return error;
  if (!p.name) p.name = current.name;
  if (!p.portName) p.portName = current.portName;
  if (!p.driverName) p.driverName = current.driverName;
  error = CheckPrinterRecord(p);
  return error == ERROR_SUCCESS ? store_->UpdatePrinter(printer->id, p) : error;
}

DWORD Service::OnEnumPrinters(Session&, wire::Reader& in, wire::Writer& out) {
  DWORD flags = in.U32();
  DWORD level = in.U32();
  if (!in.Done()) return ERROR_INVALID_DATA;
  if (level != 2 && level != 5) return ERROR_INVALID_LEVEL;
  std::vector<PrinterRecord> printers;
  if (flags & PRINTER_ENUM_LOCAL) {
    DWORD error = store_->ListPrinters(printers);
    if (error != ERROR_SUCCESS) return error;
  }
  out.U32(static_cast<uint32_t>(printers.size()));
  for (const auto& p : printers) Write(out, p);
  return ERROR_SUCCESS;
}

DWORD Service::OnGetPrinterDriver(Session& s, wire::Reader& in, wire::Writer& out) {
  uint32_t handle = in.U32();
  OptString environment = in.Str();  // one environment is served
  DWORD level = in.U32();
  if (!in.Done()) return ERROR_INVALID_DATA;
  auto* printer = FindHandle(s, handle);
  if (!printer) return ERROR_INVALID_HANDLE;
  if (level != 2 && level != 3) return ERROR_INVALID_LEVEL;
  PrinterRecord p;
  DriverRecord d;
  DWORD error = store_->GetPrinter(printer->id, p);
  if (error == ERROR_SUCCESS) error = store_->GetDriver(*p.driverName, d);
  if (error == ERROR_SUCCESS) Write(out, d);
  return error;
}

DWORD Service::OnEnumForms(Session& s, wire::Reader& in, wire::Writer& out) {
  uint32_t handle = in.U32();
  DWORD level = in.U32();
  if (!in.Done()) return ERROR_INVALID_DATA;
  if (!FindHandle(s, handle)) return ERROR_INVALID_HANDLE;
  if (level != 1) return ERROR_INVALID_LEVEL;
  std::vector<FormRecord> forms;
  DWORD error = store_->Forms(forms);
  if (error != ERROR_SUCCESS) return error;
  out.U32(static_cast<uint32_t>(forms.size()));
  for (const auto& f : forms) Write(out, f);
  return ERROR_SUCCESS;
}

DWORD Service::OnGetPrinterData(Session& s, wire::Reader& in, wire::Writer& out) {
  uint32_t handle = in.U32();
  OptString name = in.Str();
  if (!in.Done()) return ERROR_INVALID_DATA;
  auto* printer = FindHandle(s, handle);
  if (!printer) return ERROR_INVALID_HANDLE;
  if (!ValidName(name)) return ERROR_INVALID_PARAMETER;
  if (IsSecret(*name) && !printer->admin) return ERROR_ACCESS_DENIED;
  DWORD type = REG_BINARY;
  std::vector<BYTE> value;
  const bool reading = IsReading(*name);
  // What the status poll published is the printer's state only while the
  // poll runs; after the last job it is as old as that job.
  const bool askFirst = reading && !JobOnPort(printer->id);
  DWORD error = askFirst ? AskPort(printer->id, *name, value) : ERROR_FILE_NOT_FOUND;
  // Without a language monitor only the store knows a value.
  if (error == ERROR_FILE_NOT_FOUND) error = store_->GetData(printer->id, *name, type, value);
  if (error == ERROR_FILE_NOT_FOUND && !askFirst) {
    // Asked of the port with the whole answer; kept for later reads, so that
    // a reader's size probe and its read cost one printer exchange, except
    // commands, which must reach the printer every time, and readings.
    type = REG_BINARY;
    error = AskPort(printer->id, *name, value);
    if (error == ERROR_SUCCESS && !IsCommandValue(*name) && !reading)
      error = store_->SetData(printer->id, *name, type, value);
  }
  if (error == ERROR_SUCCESS) out.U32(type).Bytes(value);
  return error;
}

bool Service::JobOnPort(PrinterId printer) {
  std::vector<DWORD> positions;
  std::vector<JobRow> first = jobs_.List(printer, 0, 1, positions);
  return !first.empty() && (first[0].status & (JOB_STATUS_PRINTING | JOB_STATUS_ERROR)) == JOB_STATUS_PRINTING;
}

DWORD Service::AskPort(PrinterId printer, const std::u16string& valueName, std::vector<BYTE>& value) {
  PrinterRecord p;
  if (DWORD error = store_->GetPrinter(printer, p); error != ERROR_SUCCESS) return error;
  if (options_.queryPort) return options_.queryPort(*p.name, p.portName.value_or(u""), valueName, value);
  // Only a language monitor knows named values.
  DriverRecord d;
  if (!p.driverName || store_->GetDriver(*p.driverName, d) != ERROR_SUCCESS || !d.monitorName || d.monitorName->empty())
    return ERROR_FILE_NOT_FOUND;
  std::shared_ptr<Port> port;
  DWORD error = ports_.Get(p, d, port);
  // On this thread and with no lock held: the monitor calls back into the
  // service while it answers.
  return error == ERROR_SUCCESS ? port->Query(valueName, value) : error;
}

DWORD Service::OnSetPrinterData(Session& s, wire::Reader& in, wire::Writer&) {
  uint32_t handle = in.U32();
  OptString name = in.Str();
  DWORD type = in.U32();
  std::vector<BYTE> value = in.Bytes();
  if (!in.Done()) return ERROR_INVALID_DATA;
  auto* printer = FindHandle(s, handle);
  if (!printer) return ERROR_INVALID_HANDLE;
  if (!printer->admin) return ERROR_ACCESS_DENIED;
  if (!ValidName(name)) return ERROR_INVALID_PARAMETER;
  if (type != REG_BINARY && type != REG_DWORD && type != REG_SZ) return ERROR_INVALID_PARAMETER;
  if (type == REG_DWORD && value.size() != sizeof(DWORD)) return ERROR_INVALID_PARAMETER;
  return store_->SetData(printer->id, *name, type, value);
}

DWORD Service::OnDeletePrinterData(Session& s, wire::Reader& in, wire::Writer&) {
  uint32_t handle = in.U32();
  OptString name = in.Str();
  if (!in.Done()) return ERROR_INVALID_DATA;
  auto* printer = FindHandle(s, handle);
  if (!printer) return ERROR_INVALID_HANDLE;
  if (!printer->admin) return ERROR_ACCESS_DENIED;
  if (!ValidName(name)) return ERROR_INVALID_PARAMETER;
  return store_->DeleteData(printer->id, *name);
}

}  // namespace t65::spooler
