// Following this machine's jobs in the printer's queue.
#include "apps/monitor/print_job.h"

#include "win/winspool.h"

namespace {

// Machine names compare without the "\\" a spooler may put before them, and
// without regard to letter case, as machine names are.
bool SameMachine(LPCWSTR jobMachine, LPCWSTR machine) {
  // A null or empty machine name never matches, so if the computer name is unknown, no job counts
  // as this machine's own.
  if (!jobMachine || !machine || !*machine) return false;
  while (*jobMachine == u'\\') ++jobMachine;
  return lstrcmpiW(jobMachine, machine) == 0;
}

}  // namespace

void CPrintJob::ListOwnJobs(std::vector<DWORD>& jobIds, bool& printing) {
  jobIds.clear();
  printing = false;
  // The computer name is fetched once and cached in m_strMachine; if GetComputerNameW fails, the
  // list stays empty and printing stays false.
  if (m_strMachine.IsEmpty()) {
    WCHAR name[256];
    DWORD size = 256;
    if (!GetComputerNameW(name, &size)) return;
    m_strMachine = CString(name, static_cast<int>(size));
  }
  HANDLE printer = Open(FALSE);
  if (!printer) return;
  DWORD needed = 0, count = 0;
  // This first call passes no buffer and only learns the byte count needed; the second call fills
  // m_buffer, which is sized to exactly that count.
  EnumJobsW(printer, 0, 0xFFFFFFFF, 1, nullptr, 0, &needed, &count);
  if (needed > 0) {
    m_buffer.assign(needed, 0);
    if (EnumJobsW(printer, 0, 0xFFFFFFFF, 1, m_buffer.data(), needed, &needed, &count)) {
      const auto* jobs = reinterpret_cast<const JOB_INFO_1W*>(m_buffer.data());
      for (DWORD i = 0; i < count; ++i) {
        if (!SameMachine(jobs[i].pMachineName, m_strMachine)) continue;
        jobIds.push_back(jobs[i].JobId);
        // Position 1 is the head of the queue, so printing tells whether one of this machine's
        // jobs is the one at the head.
        if (jobs[i].Position == 1) printing = true;
      }
    }
  }
  ClosePrinter(printer);
}

bool CPrintJob::CancelJob(DWORD jobId) {
  HANDLE printer = Open(FALSE);
  if (!printer) return false;
  OSVERSIONINFOW version{};
  version.dwOSVersionInfoSize = sizeof version;
  // On NT platforms the job is deleted outright; on other platforms it is cancelled.
  bool nt = GetVersionExW(&version) && version.dwPlatformId == VER_PLATFORM_WIN32_NT;
  BOOL done = SetJobW(printer, jobId, 0, nullptr, nt ? JOB_CONTROL_DELETE : JOB_CONTROL_CANCEL);
  ClosePrinter(printer);
  return done != FALSE;
}

bool CPrintJob::CancelFirstOwnJob() {
  std::vector<DWORD> jobs;
  bool printing = false;
  ListOwnJobs(jobs, printing);
  // Only the first of this machine's jobs in queue order is cancelled; the result is false when
  // none is queued.
  return !jobs.empty() && CancelJob(jobs.front());
}
