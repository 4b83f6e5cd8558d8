// The toolbox's printer: the framework's printer data, its per-printer
// memory in the program's profile, and raw command records sent as a job.
#pragma once
#include <vector>

#include "apps/common/printer_access.h"
#include "win/afxwin.h"

class CToolboxPrinter : public CPrinter {
 public:
  using CPrinter::CPrinter;

  // Sends the bytes as a raw document "Support Services". True when the
  // document and its page were started; the writes do not change the answer.
  bool SendRawCommand(const BYTE* bytes, DWORD count);
  // Sends the command record of resource `id`; false when it is missing.
  bool SendCommandRecord(UINT id);

  // This printer's values in the program's profile, under its name.
  CString GetProfileText(LPCWSTR value, LPCWSTR fallback);
  BOOL WriteProfileText(LPCWSTR value, LPCWSTR text);
  int GetProfileInt(LPCWSTR value, int fallback);
  BOOL WriteProfileInt(LPCWSTR value, int number);
};

// The bytes of a command record resource of the program; empty when missing.
std::vector<BYTE> CommandRecord(UINT id);
