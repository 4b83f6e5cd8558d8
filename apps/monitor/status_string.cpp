// Reading a printer-error text and finding its messages.
#include "apps/monitor/status_string.h"

#include "apps/common/printer_messages.h"

bool CStatusString::ParseCode(LONG& code) const {
  LPWSTR end = nullptr;
  code = wcstol(m_text, &end, 10);
  // Success needs wcstol to have consumed at least one character, and the last one must be a
  // digit. For "42", end points past the "2", so the result is true; for "abc", end equals the
  // start, so the result is false.
  return end && end != m_text.GetString() && end[-1] >= u'0' && end[-1] <= u'9';
}

bool CStatusString::IsError() const {
  LONG code = 0;
  // Any number other than 1 counts as an error, including the password request code 100.
  return ParseCode(code) && code != kPrinterNoError;
}

bool CStatusString::IsPasswordRequest() const {
  LONG code = 0;
  return ParseCode(code) && code == kPrinterPasswordRequest;
}

void CStatusString::LookupMessage(LONG code, UINT& title, UINT& description, UINT& action, UINT& helpMap) const {
  const t65::client::PrinterMessage& row = t65::client::FindPrinterMessage(code);
  title = row.title;
  // The description and action ids are not looked up separately; each is an offset added to the
  // title id of the row found for the code.
  description = row.title + t65::client::kMessageDescription;
  action = row.title + t65::client::kMessageAction;
  helpMap = row.helpMap;
}

bool CStatusString::MessageTexts(CLocalize& texts, CString& title, CString& description, CString& action,
                                 CString& helpMap, LONG& code) const {
  if (!ParseCode(code)) return false;
  UINT titleNumber = 0, descriptionNumber = 0, actionNumber = 0, map = 0;
  LookupMessage(code, titleNumber, descriptionNumber, actionNumber, map);
  title = texts.GetText(titleNumber);
  description = texts.GetText(descriptionNumber);
  action = texts.GetText(actionNumber);
  // The help topic number is handed on as decimal text.
  helpMap.Format(u"%d", static_cast<int>(map));
  return true;
}
