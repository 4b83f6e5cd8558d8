#include "despooler.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>

#include "win/kernel.h"
#include "win/winspool.h"

namespace t65::spooler {

namespace {

// What WritePort is handed at a time.
constexpr size_t kChunk = 64 * 1024;
// Wait before trying a port again that could not take a job, doubled after
// each failure in a row up to the bound.
constexpr unsigned kRetryMs = 1000;
constexpr unsigned kRetryMaxMs = 8000;
// A language monitor takes a buffer in a few calls that report nothing taken
// (it stages a unit, sends it, then reports it), so such calls are answered
// at once. Only a run of them longer than that means the monitor is making
// no progress; the thread then waits before each further call. A monitor
// holding a job while the printer reports an error paces itself.
constexpr unsigned kNothingTakenCalls = 8;
constexpr unsigned kIdleMs = 10;

struct Fd {
  int fd;
  explicit Fd(const std::string& path) : fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {}
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
  ssize_t Read(BYTE* buffer, size_t size) {
    ssize_t n;
    do n = ::read(fd, buffer, size);
    while (n < 0 && errno == EINTR);
    return n;
  }
};

}  // namespace

Despooler::Despooler(PrinterId printer, Store& store, JobQueue& jobs, Ports& ports, const ServiceOptions& options)
    : printer_(printer), store_(store), jobs_(jobs), ports_(ports), options_(options) {
  thread_ = std::thread([this] { Run(); });
}

Despooler::~Despooler() {
  RequestStop();
  if (thread_.joinable()) thread_.join();
}

void Despooler::RequestStop() {
  stop_ = true;
  jobs_.WakeAll();
}

void Despooler::Run() {
  JobRow job;
  while (jobs_.NextToPrint(printer_, stop_, job)) {
    try {
      Print(job);
    } catch (...) {
      // No memory for this job now: it stays queued.
      jobs_.Unfinished(job.id);
      jobs_.Pause(job.id, stop_, kRetryMs);
    }
  }
}

void Despooler::Retry(const JobRow& job) {
  jobs_.SetError(job.id, true);
  jobs_.Pause(job.id, stop_, std::min(kRetryMs << std::min(failures_, 8u), kRetryMaxMs));
  ++failures_;
  jobs_.Unfinished(job.id);
}

void Despooler::Print(const JobRow& job) {
  PrinterRecord printer;
  if (store_.GetPrinter(printer_, printer) != ERROR_SUCCESS) {
    jobs_.Done(job.id);  // the printer is gone with its jobs
    return;
  }
  if (options_.jobSink) {
    std::vector<BYTE> bytes;
    Fd file(jobs_.SpoolFile(job.id));
    BYTE buffer[4096];
    for (ssize_t n; file.fd >= 0 && (n = file.Read(buffer, sizeof buffer)) > 0;)
      bytes.insert(bytes.end(), buffer, buffer + n);
    options_.jobSink(*printer.name, job.document.value_or(u""), bytes);
    jobs_.Control(printer_, job.id, JOB_CONTROL_LAST_PAGE_EJECTED, [](int64_t) { return true; });
    jobs_.Done(job.id);
    return;
  }
  DriverRecord driver;
  if (printer.driverName) store_.GetDriver(*printer.driverName, driver);
  std::shared_ptr<Port> port;
  if (ports_.Get(printer, driver, port) != ERROR_SUCCESS) return Retry(job);

  const MONITOR2& table = port->Table();
  std::u16string printerName = *printer.name, document = job.document.value_or(u""),
                 outputFile = job.outputFile.value_or(u""), datatype = job.datatype.value_or(u"RAW");
  DOC_INFO_1W doc{document.data(), job.outputFile ? outputFile.data() : nullptr, datatype.data()};
  if (!table.pfnStartDocPort(port->Handle(), printerName.data(), job.id, 1, reinterpret_cast<LPBYTE>(&doc)))
    return Retry(job);
  jobs_.SetError(job.id, false);
  Sent sent = Send(job, *port);
  // The monitor may wait here until the printer has finished the job.
  table.pfnEndDocPort(port->Handle());
  if (sent == Sent::kPortLost) return Retry(job);
  if (sent == Sent::kAll || !stop_)
    jobs_.Done(job.id);
  else
    jobs_.Unfinished(job.id);
}

Despooler::Sent Despooler::Send(const JobRow& job, const Port& port) {
  Fd file(jobs_.SpoolFile(job.id));
  if (file.fd < 0) return Sent::kAll;  // nothing left to send
  const MONITOR2& table = port.Table();
  // The monitor may keep pointing into this buffer between calls: it changes
  // only once every byte in it was taken.
  std::vector<BYTE> buffer(kChunk);
  unsigned nothingTaken = 0;  // calls in a row
  for (;;) {
    if (!jobs_.MayGoOn(job.id, stop_)) return Sent::kStopped;
    ssize_t n = file.Read(buffer.data(), buffer.size());
    if (n <= 0) return Sent::kAll;
    DWORD size = static_cast<DWORD>(n), offset = 0;
    while (offset < size) {
      if (!jobs_.MayGoOn(job.id, stop_)) return Sent::kStopped;
      DWORD written = 0;
      if (!table.pfnWritePort(port.Handle(), buffer.data() + offset, size - offset, &written)) {
        // The printer may have lost what it had of the job: the port is
        // opened anew and the monitor takes the job up at the card the
        // printer did not finish. Without a monitor the same bytes go again
        // once the port recovers. A job never times out.
        if (port.HasLanguageMonitor()) return Sent::kPortLost;
        jobs_.SetError(job.id, true);
        jobs_.Pause(job.id, stop_, kRetryMs);
        continue;
      }
      jobs_.SetError(job.id, false);
      failures_ = 0;
      if (written == 0) {
        if (++nothingTaken > kNothingTakenCalls) jobs_.Pause(job.id, stop_, kIdleMs);
        continue;
      }
      nothingTaken = 0;
      offset += std::min(written, size - offset);
    }
  }
}

}  // namespace t65::spooler
