// The status monitor's view of the printer's queue: the jobs that came from
// this machine, and deleting the first of them.
#pragma once
#include <vector>

#include "apps/common/printer_access.h"
#include "win/afxwin.h"

class CPrintJob : public CPrinter {
 public:
  explicit CPrintJob(LPCWSTR printerName) : CPrinter(printerName) {}

  // The ids of this machine's jobs in queue order; `printing` when one of
  // them is at the head of the queue. Empty when the queue cannot be read.
  void ListOwnJobs(std::vector<DWORD>& jobIds, bool& printing);
  bool CancelJob(DWORD jobId);
  bool CancelFirstOwnJob();

 protected:
  // The machine whose jobs are followed: this one, whatever machines share
  // the printer.
  CString m_strMachine;
};
