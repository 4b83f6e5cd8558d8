// One printer-error text as the language monitor publishes it ("PrinterError",
// a decimal code, 1 for none) and the messages the monitor shows for it.
#pragma once
#include "apps/common/localize.h"

class CStatusString {
 public:
  CStatusString() = default;
  explicit CStatusString(LPCWSTR text) : m_text(text) {}
  virtual ~CStatusString() = default;

  // The title, description, action and help topic numbers of a code.
  virtual void LookupMessage(LONG code, UINT& title, UINT& description, UINT& action, UINT& helpMap) const;

  bool ParseCode(LONG& code) const;
  bool IsError() const;
  bool IsPasswordRequest() const;
  // The texts of the code through `texts`; false when the text is no number.
  bool MessageTexts(CLocalize& texts, CString& title, CString& description, CString& action, CString& helpMap,
                    LONG& code) const;

  CString m_text;
};

constexpr LONG kPrinterNoError = 1;
constexpr LONG kPrinterPasswordRequest = 100;
