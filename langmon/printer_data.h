// One exchange with the printer for a record: write its command through the
// lower port, wait its delay, read the answer and hand it to the record.
#pragma once
#include "win/types.h"

class CData;
struct PortRecord;

// The answer buffer holds this much text and its NUL.
#define ANSWER_CHUNK 2048
// Answers that fill the buffer are joined, up to this much in all.
#define ANSWER_LIMIT 65536
// Milliseconds an answer may take to arrive.
#define ANSWER_TIMEOUT 3000

class CPrinterData {
 public:
  CPrinterData() = default;
  CPrinterData(const CPrinterData&) = delete;
  CPrinterData& operator=(const CPrinterData&) = delete;
  virtual ~CPrinterData();
  virtual bool Send(PortRecord* port, CData* record);
  virtual bool Receive(PortRecord* port, CData* record);
  bool Exchange(PortRecord* port, CData* record);

 private:
  char* m_pBuffer = nullptr;
};

// Polls the lower ReadPort every 10 ms until something arrives or limit ms
// have passed.
bool PortReadWait(PortRecord* port, BYTE* buffer, DWORD size, DWORD* count, DWORD limit);
