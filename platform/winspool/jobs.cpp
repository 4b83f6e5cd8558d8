// Documents and jobs: spooling a document, listing and controlling jobs.
#include <algorithm>
#include <cstring>
#include <ctime>

#include "client.h"

using namespace t65::spooler;
using namespace t65::spooler::client;

namespace {

// Five string counts and six 32-bit numbers.
constexpr size_t kMinJobBytes = 11 * 4;
// Larger writes travel in pieces, each well inside a frame.
constexpr DWORD kWriteChunk = 1u << 20;

// Converts seconds since the epoch as UTC. If gmtime_r fails, a zeroed SYSTEMTIME is returned, and
// milliseconds are always 0.
SYSTEMTIME ToSystemTime(int64_t seconds) {
  SYSTEMTIME st{};
  time_t t = static_cast<time_t>(seconds);
  tm utc{};
  if (!gmtime_r(&t, &utc)) return st;
  // tm_year counts from 1900 and tm_mon from 0, while SYSTEMTIME counts years in full and months
  // from 1.
  st.wYear = static_cast<WORD>(utc.tm_year + 1900);
  st.wMonth = static_cast<WORD>(utc.tm_mon + 1);
  st.wDayOfWeek = static_cast<WORD>(utc.tm_wday);
  st.wDay = static_cast<WORD>(utc.tm_mday);
  st.wHour = static_cast<WORD>(utc.tm_hour);
  st.wMinute = static_cast<WORD>(utc.tm_min);
  st.wSecond = static_cast<WORD>(utc.tm_sec);
  return st;
}

// Used first with a null at and a measuring packer, then to write. Priority is always reported as
// 1, whatever the service holds.
void PackJob(const JobRecord& r, BYTE* at, Packer& packer) {
  JOB_INFO_1W info{};
  info.JobId = r.id;
  info.pPrinterName = packer.String(r.printerName);
  info.pMachineName = packer.String(r.machineName);
  info.pUserName = packer.String(r.userName);
  info.pDocument = packer.String(r.document);
  info.pDatatype = packer.String(r.datatype);
  info.Status = r.status;
  info.Priority = 1;
  info.Position = r.position;
  info.Submitted = ToSystemTime(r.submitted);
  if (at) std::memcpy(at, &info, sizeof info);
}

// A request on the handle that answers with nothing but its error code.
BOOL Simple(HANDLE hPrinter, wire::Request code) {
  // The answer body is not read; only the error code matters.
  std::vector<BYTE> body;
  wire::Reader in;
  return Result(CallOnHandle(
      hPrinter, code, [](wire::Writer&) {}, body, in));
}

}  // namespace

DWORD StartDocPrinterW(HANDLE hPrinter, DWORD Level, LPBYTE pDocInfo) {
  return Guarded<DWORD>(0, [&]() -> DWORD {
    // The comma expression sets the last error and then returns 0, which here means failure.
    if (Level != 1) return Result(ERROR_INVALID_LEVEL), 0;
    if (!pDocInfo) return Result(ERROR_INVALID_PARAMETER), 0;
    const auto* doc = reinterpret_cast<const DOC_INFO_1W*>(pDocInfo);
    std::vector<BYTE> body;
    wire::Reader in;
    DWORD error = CallOnHandle(
        hPrinter, wire::Request::StartDocPrinter,
        [&](wire::Writer& w) { w.Str(doc->pDocName).Str(doc->pOutputFile).Str(doc->pDatatype); }, body, in);
    if (error != ERROR_SUCCESS) return Result(error), 0;
    DWORD job = in.U32();
    // A job id of 0 would read as failure to the caller, so it is treated as a bad answer.
    if (!in.Ok() || job == 0) return Result(ERROR_INVALID_DATA), 0;
    // Success is set explicitly so that no earlier error is left behind with a valid job id.
    Result(ERROR_SUCCESS);
    return job;
  });
}

BOOL StartPagePrinter(HANDLE hPrinter) {
  return Guarded<BOOL>(FALSE, [&] { return Simple(hPrinter, wire::Request::StartPagePrinter); });
}

BOOL EndPagePrinter(HANDLE hPrinter) {
  return Guarded<BOOL>(FALSE, [&] { return Simple(hPrinter, wire::Request::EndPagePrinter); });
}

// Data goes in pieces of at most kWriteChunk bytes. For example, 2.5 MiB travels as 1 MiB, 1 MiB
// and 0.5 MiB. Because the loop is do-while, a zero-length write still makes one call.
BOOL WritePrinter(HANDLE hPrinter, LPVOID pBuf, DWORD cbBuf, LPDWORD pcWritten) {
  return Guarded<BOOL>(FALSE, [&] {
    if (!pcWritten) return Result(ERROR_INVALID_PARAMETER);
    *pcWritten = 0;
    // A null buffer is accepted only with a zero count.
    if (!pBuf && cbBuf) return Result(ERROR_INVALID_PARAMETER);
    const BYTE* data = static_cast<const BYTE*>(pBuf);
    DWORD done = 0;
    do {
      DWORD piece = std::min(cbBuf - done, kWriteChunk);
      std::vector<BYTE> body;
      wire::Reader in;
      DWORD error = CallOnHandle(
          hPrinter, wire::Request::WritePrinter, [&](wire::Writer& w) { w.Bytes(data + done, piece); }, body, in);
      if (error != ERROR_SUCCESS) return Result(error);
      // A short write reports how far it got and why it stopped.
      DWORD written = in.U32();
      DWORD stopped = in.U32();
      // The service may not claim more bytes than it was sent.
      if (!in.Ok() || written > piece) return Result(ERROR_INVALID_DATA);
      done += written;
      *pcWritten = done;
      // A short write ends the call with the service's reason, or ERROR_WRITE_FAULT if it reported
      // success.
      if (written < piece) return Result(stopped != ERROR_SUCCESS ? stopped : ERROR_WRITE_FAULT);
    } while (done < cbBuf);
    return Result(ERROR_SUCCESS);
  });
}

BOOL EndDocPrinter(HANDLE hPrinter) {
  return Guarded<BOOL>(FALSE, [&] { return Simple(hPrinter, wire::Request::EndDocPrinter); });
}

BOOL AbortPrinter(HANDLE hPrinter) {
  return Guarded<BOOL>(FALSE, [&] { return Simple(hPrinter, wire::Request::AbortPrinter); });
}

BOOL EnumJobsW(HANDLE hPrinter, DWORD FirstJob, DWORD NoJobs, DWORD Level, LPBYTE pJob, DWORD cbBuf, LPDWORD pcbNeeded,
               LPDWORD pcReturned) {
  return Guarded<BOOL>(FALSE, [&] {
    if (!pcbNeeded || !pcReturned) return Result(ERROR_INVALID_PARAMETER);
    *pcReturned = 0;
    // Only level 1 is supported; pcReturned has already been zeroed.
    if (Level != 1) return Result(ERROR_INVALID_LEVEL);
    std::vector<BYTE> body;
    wire::Reader in;
    DWORD error = CallOnHandle(
        hPrinter, wire::Request::EnumJobs, [&](wire::Writer& w) { w.U32(FirstJob).U32(NoJobs); }, body, in);
    if (error != ERROR_SUCCESS) return Result(error);
    // kMinJobBytes bounds the count by the body's length before records are read.
    std::vector<JobRecord> jobs(in.Count(kMinJobBytes));
    for (auto& j : jobs) j = ReadJob(in);
    if (!in.Ok()) return Result(ERROR_INVALID_DATA);
    // Records form an array at the buffer's start, and their strings follow it.
    size_t fixed = sizeof(JOB_INFO_1W) * jobs.size();
    Packer measure(nullptr, fixed);
    for (const auto& j : jobs) PackJob(j, nullptr, measure);
    if (!CheckFits(measure.Used(), cbBuf, pcbNeeded)) return FALSE;
    // A null buffer is accepted only when there are no jobs, since packing then writes nothing.
    if (!pJob && !jobs.empty()) return Result(ERROR_INVALID_PARAMETER);
    Packer packer(pJob, fixed);
    // Each record's fixed part goes in its own slot, and the one packer places all strings after
    // the array.
    for (size_t i = 0; i < jobs.size(); ++i) PackJob(jobs[i], pJob + i * sizeof(JOB_INFO_1W), packer);
    *pcReturned = static_cast<DWORD>(jobs.size());
    return Result(ERROR_SUCCESS);
  });
}

BOOL GetJobW(HANDLE hPrinter, DWORD JobId, DWORD Level, LPBYTE pJob, DWORD cbBuf, LPDWORD pcbNeeded) {
  return Guarded<BOOL>(FALSE, [&] {
    if (!pcbNeeded) return Result(ERROR_INVALID_PARAMETER);
    if (Level != 1) return Result(ERROR_INVALID_LEVEL);
    std::vector<BYTE> body;
    wire::Reader in;
    DWORD error = CallOnHandle(
        hPrinter, wire::Request::GetJob, [&](wire::Writer& w) { w.U32(JobId); }, body, in);
    if (error != ERROR_SUCCESS) return Result(error);
    JobRecord job = ReadJob(in);
    if (!in.Ok()) return Result(ERROR_INVALID_DATA);
    // A single record is measured and then written.
    Packer measure(nullptr, sizeof(JOB_INFO_1W));
    PackJob(job, nullptr, measure);
    if (!CheckFits(measure.Used(), cbBuf, pcbNeeded)) return FALSE;
    if (!pJob) return Result(ERROR_INVALID_PARAMETER);
    Packer packer(pJob, sizeof(JOB_INFO_1W));
    PackJob(job, pJob, packer);
    return Result(ERROR_SUCCESS);
  });
}

// The job buffer is never read, so only Level 0 is accepted.
BOOL SetJobW(HANDLE hPrinter, DWORD JobId, DWORD Level, LPBYTE, DWORD Command) {
  return Guarded<BOOL>(FALSE, [&] {
    // Only commands: no job fields are changed here.
    if (Level != 0) return Result(ERROR_INVALID_LEVEL);
    std::vector<BYTE> body;
    wire::Reader in;
    return Result(CallOnHandle(
        hPrinter, wire::Request::SetJob, [&](wire::Writer& w) { w.U32(JobId).U32(Command); }, body, in));
  });
}
