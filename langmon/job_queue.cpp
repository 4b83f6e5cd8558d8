/*
 * Enumerate fills a reused buffer with level-1 entries from the head of the queue, up to the
 * number asked for. The two queries read either its count or its first entry's status.
 */
#include <new>

#include "job_queue.h"
#include "win/winspool.h"

DWORD CPrintJob::Enumerate(DWORD jobs) {
  DWORD needed = 0, returned = 0;
  if (!m_hPrinter) return 0;
  // The size first; the queue may change between the two calls.
  EnumJobsW(m_hPrinter, 0, jobs, 1, nullptr, 0, &needed, &returned);
  // With an empty queue, needed stays 0 and no jobs are reported.
  if (needed == 0) return 0;
  try {
    if (m_Buffer.size() < needed) m_Buffer.resize(needed);
  } catch (const std::bad_alloc&) {
    return 0;
  }
  if (!EnumJobsW(m_hPrinter, 0, jobs, 1, m_Buffer.data(), static_cast<DWORD>(m_Buffer.size()), &needed, &returned))
    return 0;
  return returned;
}

bool CPrintJob::FirstJobDeleting() {
  if (Enumerate(1) == 0) return false;
  const auto* job = reinterpret_cast<const JOB_INFO_1W*>(m_Buffer.data());
  return (job->Status & (JOB_STATUS_DELETED | JOB_STATUS_DELETING)) != 0;
}

// Asking for two entries is enough to see one waiting behind the first.
bool CPrintJob::MoreThanOneJob() { return Enumerate(2) > 1; }
