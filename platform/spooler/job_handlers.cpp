// The requests on documents and jobs.
#include <pwd.h>

#include <ctime>

#include "despooler.h"
#include "service.h"
#include "t65/platform.h"
#include "win/kernel.h"
#include "win/winspool.h"

namespace t65::spooler {

namespace {

// Looks up the account name with the reentrant call and a 4096-byte stack buffer. If the lookup
// fails, finds no entry, or the entry has no name, the decimal uid is used instead, so uid 1000
// with no entry gives "1000".
std::u16string UserName(uid_t uid) {
  passwd entry{};
  passwd* found = nullptr;
  char buffer[4096];
  if (::getpwuid_r(uid, &entry, buffer, sizeof buffer, &found) == 0 && found && found->pw_name)
    return FromUtf8(found->pw_name);
  return FromUtf8(std::to_string(uid));
}

// The handle, which must have a document open.
DWORD DocumentOf(Session& s, uint32_t handle, Session::Printer*& printer) {
  // The out pointer is set before any check, and it is null for an unknown handle.
  // ERROR_SPL_NO_STARTDOC means the handle is valid but records no job id (0).
  printer = FindHandle(s, handle);
  if (!printer) return ERROR_INVALID_HANDLE;
  return printer->job ? ERROR_SUCCESS : ERROR_SPL_NO_STARTDOC;
}

// Combines the queue's row with the printer's name from the store. The position is passed through
// unchanged: 1-based in the queue, 0 for a job that has ended.
JobRecord JobOf(const PrinterRecord& printer, const JobRow& row, DWORD position) {
  JobRecord r;
  r.id = row.id;
  r.printerName = printer.name;
  r.machineName = row.machineName;
  r.userName = row.userName;
  r.document = row.document;
  r.datatype = row.datatype;
  r.status = row.status;
  r.position = position;
  // Sizes are clamped, not wrapped. A 5 GiB job reports 0xFFFFFFFF rather than the 1 GiB its low
  // 32 bits would give.
  r.size = static_cast<DWORD>(std::min<uint64_t>(row.size, 0xFFFFFFFFu));
  r.submitted = row.submitted;
  return r;
}

}  // namespace

// Dropping comes before clearing, so no handle of the session is left naming a job that has been
// removed.
void Service::EndSession(Session& session) {
  // The caller went away in the middle of a document: it was never accepted.
  for (auto& [handle, printer] : session.handles)
    if (printer.job) jobs_.Drop(printer.job);
  session.handles.clear();
}

// The request must be fully consumed before anything is looked up. A handle that already has a
// document open is refused before its text is validated.
DWORD Service::OnStartDocPrinter(Session& s, wire::Reader& in, wire::Writer& out) {
  uint32_t handle = in.U32();
  OptString document = in.Str(), outputFile = in.Str(), datatype = in.Str();
  if (!in.Done()) return ERROR_INVALID_DATA;
  auto* printer = FindHandle(s, handle);
  if (!printer) return ERROR_INVALID_HANDLE;
  if (printer->job) return ERROR_INVALID_PRINTER_STATE;
  for (const OptString* t : {&document, &outputFile, &datatype})
    if (!ValidText(*t, kMaxText)) return ERROR_INVALID_PARAMETER;
  PrinterRecord p;
  DWORD error = store_->GetPrinter(printer->id, p);
  if (error != ERROR_SUCCESS) return error;
  // A missing datatype falls back to the printer's default and then to "RAW". A printer whose
  // default is another type therefore fails the check below. The comparison ignores case, so "raw"
  // passes.
  if (!datatype) datatype = p.datatype.value_or(u"RAW");
  // Jobs go to the printer as they are: raw bytes only.
  if (lstrcmpiW(datatype->c_str(), u"RAW") != 0) return ERROR_INVALID_DATATYPE;
  JobRow job;
  job.printer = printer->id;
  job.document = document;
  // Kept and handed to the port monitor as the document's; the service never
  // opens a file by this name.
  job.outputFile = outputFile;
  job.datatype = datatype;
  job.uid = s.uid;
  job.userName = UserName(s.uid);
  job.machineName = machineName_;
  job.submitted = static_cast<int64_t>(::time(nullptr));
  // Create assigns job.id and sets the status to spooling with size 0.
  error = jobs_.Create(job);
  if (error != ERROR_SUCCESS) return error;
  // The id is stored on the handle only after Create succeeds. This is the state that DocumentOf
  // checks.
  printer->job = job.id;
  out.U32(job.id);
  return ERROR_SUCCESS;
}

// Pages need a document; they mark nothing in the raw job.
DWORD Service::OnPagePrinter(Session& s, wire::Reader& in, wire::Writer&) {
  uint32_t handle = in.U32();
  if (!in.Done()) return ERROR_INVALID_DATA;
  Session::Printer* printer;
  return DocumentOf(s, handle, printer);
}

// Forwards the bytes to the job's spool file and replies with how many were written and why the
// write stopped.
DWORD Service::OnWritePrinter(Session& s, wire::Reader& in, wire::Writer& out) {
  uint32_t handle = in.U32();
  std::vector<BYTE> bytes = in.Bytes();
  if (!in.Done()) return ERROR_INVALID_DATA;
  Session::Printer* printer;
  DWORD error = DocumentOf(s, handle, printer);
  if (error != ERROR_SUCCESS) return error;
  size_t written = 0;
  error = jobs_.Append(printer->job, bytes.data(), bytes.size(), written);
  // The call fails only when nothing was written. For example, if 4096 bytes are sent and the disk
  // fills after 1000, the call succeeds and replies with 1000 and ERROR_WRITE_FAULT.
  if (written == 0 && error != ERROR_SUCCESS) return error;
  // The callback gets the bytes actually written, which may be fewer than were sent.
  if (options_.jobWritten) options_.jobWritten(written);
  // A short write: how far it got, and why it stopped there.
  out.U32(static_cast<uint32_t>(written)).U32(error);
  return ERROR_SUCCESS;
}

DWORD Service::OnEndDocPrinter(Session& s, wire::Reader& in, wire::Writer&) {
  uint32_t handle = in.U32();
  if (!in.Done()) return ERROR_INVALID_DATA;
  Session::Printer* printer;
  DWORD error = DocumentOf(s, handle, printer);
  if (error != ERROR_SUCCESS) return error;
  DWORD job = printer->job;
  // The handle is freed before Finish. Finish removes the job on every failure, so the handle can
  // start a new document either way.
  printer->job = 0;
  error = jobs_.Finish(job);
  // Finish also reports success for a job that was cancelled while spooling and has already been
  // removed, so the despooler is ensured in that case too.
  if (error == ERROR_SUCCESS) EnsureDespooler(printer->id);
  return error;
}

DWORD Service::OnAbortPrinter(Session& s, wire::Reader& in, wire::Writer&) {
  uint32_t handle = in.U32();
  if (!in.Done()) return ERROR_INVALID_DATA;
  Session::Printer* printer;
  DWORD error = DocumentOf(s, handle, printer);
  if (error != ERROR_SUCCESS) return error;
  // Drop leaves a printing job in place. The handle is freed regardless.
  jobs_.Drop(printer->job);
  printer->job = 0;
  return ERROR_SUCCESS;
}

// `first` is 0-based and `count` caps the reply, while the positions written are 1-based. With 4
// jobs, first=2 and count=5 gives the jobs at positions 3 and 4.
DWORD Service::OnEnumJobs(Session& s, wire::Reader& in, wire::Writer& out) {
  uint32_t handle = in.U32();
  DWORD first = in.U32();
  DWORD count = in.U32();
  if (!in.Done()) return ERROR_INVALID_DATA;
  auto* printer = FindHandle(s, handle);
  if (!printer) return ERROR_INVALID_HANDLE;
  PrinterRecord p;
  DWORD error = store_->GetPrinter(printer->id, p);
  if (error != ERROR_SUCCESS) return error;
  std::vector<DWORD> positions;
  std::vector<JobRow> rows = jobs_.List(printer->id, first, count, positions);
  out.U32(static_cast<uint32_t>(rows.size()));
  for (size_t i = 0; i < rows.size(); ++i) Write(out, JobOf(p, rows[i], positions[i]));
  return ERROR_SUCCESS;
}

// Also answers for jobs that recently left the queue, with position 0. An unknown id, or a job of
// another printer, gives ERROR_INVALID_PARAMETER.
DWORD Service::OnGetJob(Session& s, wire::Reader& in, wire::Writer& out) {
  uint32_t handle = in.U32();
  DWORD id = in.U32();
  if (!in.Done()) return ERROR_INVALID_DATA;
  auto* printer = FindHandle(s, handle);
  if (!printer) return ERROR_INVALID_HANDLE;
  PrinterRecord p;
  DWORD error = store_->GetPrinter(printer->id, p);
  if (error != ERROR_SUCCESS) return error;
  JobRow row;
  DWORD position = 0;
  if (!jobs_.Get(printer->id, id, row, position)) return ERROR_INVALID_PARAMETER;
  Write(out, JobOf(p, row, position));
  return ERROR_SUCCESS;
}

DWORD Service::OnSetJob(Session& s, wire::Reader& in, wire::Writer&) {
  uint32_t handle = in.U32();
  DWORD id = in.U32();
  DWORD command = in.U32();
  if (!in.Done()) return ERROR_INVALID_DATA;
  auto* printer = FindHandle(s, handle);
  if (!printer) return ERROR_INVALID_HANDLE;
  // Its owner may control a job through any handle; administrators any job.
  bool admin = printer->admin || s.admin;
  return jobs_.Control(printer->id, id, command,
                       [&](int64_t owner) { return admin || (s.uid != static_cast<uid_t>(-1) && owner == s.uid); });
}

// The connection waits here; one wait is bounded so that a stopping service
// answers its waiters soon, and the client asks again for longer waits.
DWORD Service::OnWaitForPrinterChange(Session& s, wire::Reader& in, wire::Writer& out) {
  uint32_t handle = in.U32();
  // The change count arrives as two 32-bit halves, low first. Low 5 and high 1 give 0x100000005.
  // The reply below uses the same layout, so the client can pass the count back as `seen`.
  uint64_t seen = in.U32();
  seen |= uint64_t{in.U32()} << 32;
  DWORD ms = in.U32();
  if (!in.Done()) return ERROR_INVALID_DATA;
  auto* printer = FindHandle(s, handle);
  if (!printer) return ERROR_INVALID_HANDLE;
  JobQueue::ChangesSince since =
      jobs_.WaitForChange(printer->id, seen, std::min<DWORD>(ms, wire::kMaxChangeWaitMs), stopping_);
  out.U32(static_cast<uint32_t>(since.count)).U32(static_cast<uint32_t>(since.count >> 32)).U32(since.kinds);
  return ERROR_SUCCESS;
}

}  // namespace t65::spooler
