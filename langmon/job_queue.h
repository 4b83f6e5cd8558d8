// Reads the printer's job queue through the spooler: whether the job printing
// is being deleted and whether another job waits behind it.
#pragma once
#include <vector>

#include "win/types.h"

class CPrintJob {
 public:
  explicit CPrintJob(HANDLE printer) : m_hPrinter(printer) {}

  // The first job of the queue is being deleted, or is deleted.
  bool FirstJobDeleting();
  bool MoreThanOneJob();

 private:
  // EnumJobsW level 1 from position 0; the number of jobs, 0 on failure.
  DWORD Enumerate(DWORD jobs);

  HANDLE m_hPrinter;
  std::vector<BYTE> m_Buffer;
};
