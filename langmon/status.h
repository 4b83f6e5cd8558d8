// The printer's status answer and the numbers made from it: the printer-error
// code that the status monitor shows, the raw device error, the printer-status
// code and the card counter.
#pragma once
#include "data.h"

// Printer-error code of a printer without an error.
#define PRINTER_ERROR_NONE 1

// The printer-error code of a printer error number; PRINTER_ERROR_NONE for a
// number the table does not know.
int PrinterErrorForNumber(int number);

class CDataStatus : public CData {
 public:
  const BYTE* Command(DWORD* count) override;
  bool Parse() override;
  const char* FieldName(int index) override;

  virtual bool IsPrinting() const;
  virtual bool GetError(int* error) const;
  virtual bool IsBusy() const;
  virtual bool GetPrint(int* print) const;
  virtual int PrinterErrorCode() const;
  virtual int PrinterStatusCode() const;

  // Ready when there is no printer error and the printer is not busy. Without
  // an "Error" value the outputs are left as they are and the printer counts
  // as ready.
  bool Evaluate(int* printerError, int* deviceError, int* printerStatus) const;

 private:
  std::string m_Command = PrinterCommand("Nr");
};

// The card counter alone.
class CDataCardCount : public CDataStatus {
 public:
  bool Format() override;
};

// One of the numbers of Evaluate as the text of a query.
class CDataStatusInfo : public CData {
 public:
  enum Mode { PrinterError = 0, DeviceError = 1, PrinterStatus = 2 };

  explicit CDataStatusInfo(Mode mode);
  ~CDataStatusInfo() override;
  const BYTE* Command(DWORD* count) override;
  bool Prepare(LPCWSTR valueName) override;
  DWORD Delay() override;
  bool SetText(const char* bytes, DWORD count) override;

 private:
  CDataStatus* m_pStatus;
  Mode m_Mode;
};
