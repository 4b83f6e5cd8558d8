// The record of one exchange with the printer: the command it sends, how it
// is sent and read, and how the printer's answer becomes the text a query
// returns. Records can be chained; a chain is exchanged record by record.
#pragma once
#include <string>

#include "win/types.h"

// Write modes.
#define DATA_WRITE_NONE 0
#define DATA_WRITE_PORT 1
// Read modes.
#define DATA_READ_NONE 0
#define DATA_READ_PORT 1
#define DATA_READ_DEVICE_ID 3

#define DATA_DEFAULT_DELAY 250

class CData {
 public:
  CData() = default;
  CData(const CData&) = delete;
  CData& operator=(const CData&) = delete;

  virtual ~CData();
  virtual const char* Text() const;
  // The command bytes, or null when there is nothing to send.
  virtual const BYTE* Command(DWORD* count) = 0;
  virtual bool Prepare(LPCWSTR valueName);
  virtual DWORD Delay();
  virtual void ClearText();
  virtual DWORD WriteMode();
  virtual void Sent(DWORD count);
  virtual DWORD ReadMode();
  virtual bool Format();
  virtual bool SetText(const char* bytes, DWORD count);
  virtual bool Parse();
  virtual const char* FieldName(int index);
  virtual bool NameField(int index, const char* name);

  // SetText, Parse, Format; false at the first that fails.
  bool Deliver(const char* bytes, DWORD count);
  // The value of "name=value" ended by ',' or ';'.
  bool FindValue(const char* name, std::string& value) const;
  bool GetInt(const char* name, int* value) const;
  bool GetCount(int* value) const { return GetInt("Count", value); }

  CData* Chained() const { return m_pChained; }
  // Takes ownership; replaces (and deletes) a chained record already there.
  void Chain(CData* next);
  DWORD BytesSent() const { return m_cbSent; }
  size_t TextLength() const { return m_Text.size(); }

 protected:
  // Erases everything up to and including the first occurrence of tag.
  bool StripTag(const char* tag);

  std::string m_Text;
  CData* m_pChained = nullptr;
  DWORD m_cbSent = 0;
};

// Builds a printer command: the 1B 00 02 prefix and the letters.
std::string PrinterCommand(const char* letters);
// A command string as the bytes and count a record's Command returns.
const BYTE* CommandBytes(const std::string& command, DWORD* count);
