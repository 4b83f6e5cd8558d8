// The printer's adjustable settings and those of its card-flipper module:
// reading them (current and factory default) as name=value,minimum,maximum,flag
// text, and writing stored values back with one command per setting.
#pragma once
#include "data.h"

struct SettingRow {
  int index;
  const char* name;
  int minimum;
  int maximum;
  int flag;
};

extern const SettingRow g_MainSettings[];
extern const SettingRow g_FlipperSettings[];

class CDataSettings : public CData {
 public:
  explicit CDataSettings(const SettingRow* table = nullptr, const char* letters = "NE")
      : m_pTable(table), m_Command(PrinterCommand(letters)) {}
  const BYTE* Command(DWORD* count) override;
  bool Format() override;
  const char* FieldName(int index) override;

 protected:
  // Chains a Next record unless one is there, and prepares it.
  template <class Next>
  bool PrepareChained(LPCWSTR valueName);

  const SettingRow* m_pTable;
  std::string m_Command;
};

class CDataSettingsCard : public CDataSettings {
 public:
  CDataSettingsCard() : CDataSettings(g_MainSettings, "NE") {}
  bool Prepare(LPCWSTR valueName) override;
  bool Parse() override;

 protected:
  explicit CDataSettingsCard(const char* letters) : CDataSettings(g_MainSettings, letters) {}
};

class CDataSettingsCardDefault : public CDataSettingsCard {
 public:
  CDataSettingsCardDefault() : CDataSettingsCard("Ne") {}
  bool Prepare(LPCWSTR valueName) override;
};

class CDataSettingsFlip : public CDataSettings {
 public:
  CDataSettingsFlip() : CDataSettings(g_FlipperSettings, "NF") {}
  bool Parse() override;

 protected:
  explicit CDataSettingsFlip(const char* letters) : CDataSettings(g_FlipperSettings, letters) {}
};

class CDataSettingsFlipDefault : public CDataSettingsFlip {
 public:
  CDataSettingsFlipDefault() : CDataSettingsFlip("Nf") {}
};

// Writes the settings stored as the printer data "CurrentSettings" of the
// printer named after the "/" of the value name.
class CDataSettingsInit : public CDataSettings {
 public:
  CDataSettingsInit(const SettingRow* table, const char* letters, int firstNumber)
      : CDataSettings(table, letters), m_FirstNumber(firstNumber) {}
  const BYTE* Command(DWORD* count) override;
  bool Prepare(LPCWSTR valueName) override;
  DWORD Delay() override { return 0; }
  DWORD ReadMode() override { return DATA_READ_NONE; }

 protected:
  // One write command per setting named in the loaded text, in table order.
  bool BuildCommand();

 private:
  int m_FirstNumber;
  std::string m_Write;
};

class CDataSettingsInitCard : public CDataSettingsInit {
 public:
  CDataSettingsInitCard() : CDataSettingsInit(g_MainSettings, "TE", 0) {}
  const BYTE* Command(DWORD* count) override;
  bool Prepare(LPCWSTR valueName) override;
};

class CDataSettingsInitFlip : public CDataSettingsInit {
 public:
  // The printer numbers flipper settings from 2.
  CDataSettingsInitFlip() : CDataSettingsInit(g_FlipperSettings, "TF", 2) {}
};
