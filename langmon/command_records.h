// The records of the information and action commands: configuration, front
// panel, magnetic data, ribbon, serial number, version, cancel, and the
// commands that take a "/" parameter from the value name.
#pragma once
#include <string>

#include "data.h"

// A record with a fixed command and answer tag.
class CDataTagged : public CData {
 public:
  CDataTagged(const char* letters, const char* tag) : m_Command(PrinterCommand(letters)), m_pTag(tag) {}
  const BYTE* Command(DWORD* count) override;
  bool Parse() override;

 protected:
  std::string m_Command;
  const char* m_pTag;
};

class CDataDeviceInfo : public CDataTagged {
 public:
  CDataDeviceInfo() : CDataTagged("NM", "Module Status:") {}
  const char* FieldName(int index) override;
};

class CDataLCDDump : public CData {
 public:
  const BYTE* Command(DWORD* count) override;
  bool Format() override;

 private:
  std::string m_Command = PrinterCommand("NL");
};

class CDataLCDDumpCard : public CDataLCDDump {
 public:
  bool Parse() override;
};

class CDataMag : public CData {
 public:
  const BYTE* Command(DWORD* count) override;
  const char* FieldName(int index) override;
};

class CDataMagCard : public CDataMag {
 public:
  const BYTE* Command(DWORD* count) override;
  bool Parse() override;

 private:
  std::string m_Command = PrinterCommand("N0");
};

class CDataRibbon : public CData {
 public:
  explicit CDataRibbon(int kind) : m_Kind(kind) {}
  const BYTE* Command(DWORD* count) override;
  bool Parse() override;
  const char* FieldName(int index) override;
  bool Format() override;

 private:
  int m_Kind;
  std::string m_Command;
};

// Not asked with a command: the "SN:" key of the IEEE 1284 device ID.
class CDataSerialNumber : public CData {
 public:
  const BYTE* Command(DWORD* count) override;
  DWORD WriteMode() override { return DATA_WRITE_NONE; }
  DWORD ReadMode() override { return DATA_READ_DEVICE_ID; }
  bool Parse() override;
};

class CDataVersionInfo : public CDataTagged {
 public:
  CDataVersionInfo() : CDataTagged("NV", "Ver:") {}
  const char* FieldName(int index) override;
};

class CDataCancel : public CData {
 public:
  CDataCancel();
  const BYTE* Command(DWORD* count) override;
  DWORD ReadMode() override { return DATA_READ_NONE; }

 private:
  std::string m_Command;
};

// Utility commands 1, 2 and 9, chosen by the value name's parameter
// ("UtilityCommand/9"); an unknown number sends nothing.
class CDataSendCommand : public CData {
 public:
  const BYTE* Command(DWORD* count) override;
  bool Prepare(LPCWSTR valueName) override;
  DWORD Delay() override { return m_Delay; }
  DWORD ReadMode() override { return DATA_READ_NONE; }
  bool Format() override;
  // The k-th "/"-separated number of the parameter, or -1 when there are fewer.
  virtual int Parameter(int k);

 protected:
  // The whole parameter string as a number.
  int WholeParameter() const;
  const BYTE* Use(const std::string& command, DWORD* count);

  std::u16string m_Parameter;
  std::string m_Command;
  DWORD m_Delay = DATA_DEFAULT_DELAY;
};

class CDataButtonPress : public CDataSendCommand {
 public:
  const BYTE* Command(DWORD* count) override;
};

class CDataMoveTo : public CDataSendCommand {
 public:
  const BYTE* Command(DWORD* count) override;
};
