/*
 * Reads and writes the printer's settings. A read record sends its command and strips a tag off
 * the answer. In Format it adds each known setting's minimum, maximum and flag from its table
 * after that setting's value. The card records chain a flipper record behind themselves in
 * Prepare, so one transaction fetches both tables. The init records load the text stored as the
 * printer's CurrentSettings data. Their Command turns each value found for a table row into one
 * numbered write command; the card one then clears its copy so only the chained flipper record
 * keeps the text.
 */
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "printer_settings.h"
#include "win/winspool.h"

// A row with index -1 ends each table; FieldName and every loop below stop there.
const SettingRow g_MainSettings[] = {
    {0, "Image Darkness", -128, 127, 1},
    {1, "Print Top of Form", -128, 127, 1},
    {2, "Print End of Form", -128, 127, 1},
    {3, "Print Left of Form", -75, 15, 1},
    {4, "Mag Hi-Co Voltage Offset", -55, 55, 1},
    {5, "Mag Lo-Co Voltage Offset", -55, 55, 1},
    {6, "Mag Top of Form", -128, 127, 1},
    {7, "Mag End of Form", -128, 127, 0},
    {8, "BlueLED", -128, 127, 0},
    {9, "YellowLED", -128, 127, 0},
    {10, "RibbonOffset", -128, 127, 0},
    {11, "FeedPWM", -128, 127, 0},
    {12, "Ribbon Tension", -128, 127, 1},
    {13, "HeadLiftPWM", -128, 127, 0},
    {14, "ReWinderPWM", -128, 127, 0},
    {15, "StepperPWM", -128, 127, 0},
    {16, "LCD Contrast", -128, 127, 0},
    {17, "RibYellowOnly", -128, 127, 0},
    {18, "Resin Heat Adjust", -128, 127, 1},
    {19, "TransitionDeltaOverlayYellow", 0, 127, 1},
    {20, "TransitionDeltaYellowMagenta", 0, 127, 1},
    {-1, nullptr, 0, 0, 0},
};

const SettingRow g_FlipperSettings[] = {
    {0, "Flipper Home Offset", -5, 5, 1},           {1, "Flipper Center Offset", -128, 127, 1},
    {2, "Flipper Smart Angle Offset", -5, 5, 1},    {3, "Flipper Prox Offset", -128, 127, 1},
    {4, "Flipper Prox Angle Offset", -128, 127, 1}, {-1, nullptr, 0, 0, 0},
};

namespace {

// The stored settings text of a printer, or false when it cannot be read.
bool LoadStoredSettings(const std::u16string& printerName, std::string& text) {
  std::u16string name = printerName;
  HANDLE printer = nullptr;
  // OpenPrinterW takes a non-const name, hence the copy.
  if (!OpenPrinterW(name.data(), &printer, nullptr)) return false;
  WCHAR valueName[] = u"CurrentSettings";
  DWORD type = 0, needed = 0;
  // The first call passes no buffer and only asks for the size; ERROR_MORE_DATA is its usual
  // reply.
  DWORD error = GetPrinterDataW(printer, valueName, &type, nullptr, 0, &needed);
  bool ok = false;
  if (error == ERROR_SUCCESS || error == ERROR_MORE_DATA) {
    try {
      // The spare zero byte keeps the text terminated, and strnlen stops at the first NUL or at
      // the bytes read.
      std::vector<BYTE> buffer(static_cast<size_t>(needed) + 1, 0);
      DWORD read = 0;
      if (GetPrinterDataW(printer, valueName, &type, buffer.data(), needed, &read) == ERROR_SUCCESS) {
        const char* bytes = reinterpret_cast<const char*>(buffer.data());
        text.assign(bytes, strnlen(bytes, read));
        ok = true;
      }
    } catch (const std::bad_alloc&) {
    }
  }
  ClosePrinter(printer);
  return ok;
}

}  // namespace

const BYTE* CDataSettings::Command(DWORD* count) { return CommandBytes(m_Command, count); }

const char* CDataSettings::FieldName(int index) {
  if (!m_pTable || index < 0) return nullptr;
  // Every row up to index is checked, so an index past the end marker returns null instead of
  // reading beyond the table.
  for (int row = 0; row <= index; ++row)
    if (m_pTable[row].index < 0) return nullptr;
  return m_pTable[index].name;
}

bool CDataSettings::Format() {
  // Names go in front of whatever values came; each present setting then
  // gets its range and flag.
  CData::Format();
  if (!m_pTable) return true;
  try {
    for (const SettingRow* row = m_pTable; row->index >= 0; ++row) {
      // The setting's range goes in front of the next ';' after its name; e.g. "Image Darkness=5;"
      // becomes "Image Darkness=5,-128,127,1;".
      size_t at = m_Text.find(row->name);
      if (at == std::string::npos) continue;
      size_t end = m_Text.find(';', at);
      // A name with no ';' after it fails the whole format.
      if (end == std::string::npos) return false;
      char range[48];
      std::snprintf(range, sizeof range, ",%d,%d,%d", row->minimum, row->maximum, row->flag);
      m_Text.insert(end, range);
    }
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

template <class Next>
bool CDataSettings::PrepareChained(LPCWSTR valueName) {
  // A record prepared again keeps the record it chained the first time and only prepares it anew.
  if (!Chained()) {
    CData* next = new (std::nothrow) Next;
    if (!next) return false;
    Chain(next);
  }
  return Chained()->Prepare(valueName);
}

bool CDataSettingsCard::Prepare(LPCWSTR valueName) {
  return CDataSettings::Prepare(valueName) && PrepareChained<CDataSettingsFlip>(valueName);
}

bool CDataSettingsCard::Parse() { return StripTag("EEprom Settings:") || StripTag("EEprom Defaults:"); }

bool CDataSettingsCardDefault::Prepare(LPCWSTR valueName) {
  return CDataSettings::Prepare(valueName) && PrepareChained<CDataSettingsFlipDefault>(valueName);
}

bool CDataSettingsFlip::Parse() {
  m_pTable = g_FlipperSettings;
  return StripTag("Flipper EE Settings:") || StripTag("Flipper EE Defaults:");
}

bool CDataSettingsInit::Prepare(LPCWSTR valueName) {
  CData::Prepare(valueName);
  // Without a value name nothing is loaded, and that still counts as success.
  if (!valueName) return true;
  const WCHAR* slash = valueName;
  while (*slash && *slash != u'/') ++slash;
  // A value name without '/' names no printer and fails.
  if (!*slash) return false;
  try {
    std::string text;
    if (!LoadStoredSettings(slash + 1, text)) return false;
    // The text is replaced only once the load has succeeded.
    m_Text.swap(text);
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

bool CDataSettingsInit::BuildCommand() {
  try {
    m_Write.clear();
    // Numbers run from m_FirstNumber in table order and count rows without a value too; e.g. the
    // flipper table's third row is written as number 4.
    int number = m_FirstNumber;
    for (const SettingRow* row = m_pTable; row->index >= 0; ++row, ++number) {
      int value = 0;
      if (!GetInt(row->name, &value)) continue;
      char setting[32];
      // E.g. card row 0 with the value 5 adds the command prefix followed by "0,5T\r".
      std::snprintf(setting, sizeof setting, "%d,%dT\r", number, value);
      m_Write += m_Command;
      m_Write += setting;
    }
    return true;
  } catch (const std::bad_alloc&) {
    m_Write.clear();
    return false;
  }
}

const BYTE* CDataSettingsInit::Command(DWORD* count) {
  // The command is rebuilt from the current text on every call; a failed build leaves m_Write
  // empty.
  BuildCommand();
  return CommandBytes(m_Write, count);
}

const BYTE* CDataSettingsInitCard::Command(DWORD* count) {
  const BYTE* bytes = CDataSettingsInit::Command(count);
  // The stored text is returned once, by the flipper record that follows.
  m_Text.clear();
  return bytes;
}

bool CDataSettingsInitCard::Prepare(LPCWSTR valueName) {
  return CDataSettingsInit::Prepare(valueName) && PrepareChained<CDataSettingsInitFlip>(valueName);
}
