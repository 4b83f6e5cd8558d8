/*
 * Gives the language monitor's query records the bytes they send to the printer and the way they
 * read its answers. Command returns bytes built from printer commands through CommandBytes, or
 * null with *count set to 0 when a record sends nothing. Parse strips the tag an answer starts
 * with, Format reshapes the kept text, and FieldName names answer fields by index, returning null
 * past the end. Records that take parameters read them from the value name after its first slash,
 * as Prepare stores them.
 */
#include <algorithm>
#include <string>

#include "command_records.h"
#include "win/kernel.h"

namespace {

// Utility command 9 keeps the printer busy for a while.
constexpr DWORD kLongCommandDelay = 10000;

}  // namespace

const BYTE* CDataTagged::Command(DWORD* count) { return CommandBytes(m_Command, count); }

bool CDataTagged::Parse() { return StripTag(m_pTag); }

const char* CDataDeviceInfo::FieldName(int index) {
  static const char* const names[] = {"MagModule", "FlipperModule"};
  return index >= 0 && index < 2 ? names[index] : nullptr;
}

const BYTE* CDataLCDDump::Command(DWORD* count) { return CommandBytes(m_Command, count); }

bool CDataLCDDump::Format() {
  std::string lines;
  lines.reserve(m_Text.size() + 16);
  for (char c : m_Text) {
    // Each semicolon becomes a line break, so "A;B" becomes "A\r\nB".
    if (c == ';')
      lines += "\r\n";
    else
      lines += c;
  }
  m_Text.swap(lines);
  return true;
}

bool CDataLCDDumpCard::Parse() { return StripTag("LCD:"); }

const BYTE* CDataMag::Command(DWORD* count) {
  *count = 0;
  return nullptr;
}

const char* CDataMag::FieldName(int index) {
  static const char* const names[] = {"Track1", "Track2", "Track3"};
  return index >= 0 && index < 3 ? names[index] : nullptr;
}

const BYTE* CDataMagCard::Command(DWORD* count) { return CommandBytes(m_Command, count); }

bool CDataMagCard::Parse() { return StripTag("MAG:"); }

const BYTE* CDataRibbon::Command(DWORD* count) {
  // Kind 0 sends the NR printer command, kinds 1 and 2 a single zero byte, and kind 3 a single
  // byte 1; any other kind sends nothing.
  switch (m_Kind) {
    case 0:
      m_Command = PrinterCommand("NR");
      break;
    case 1:
    case 2:
      m_Command.assign(1, '\x00');
      break;
    case 3:
      m_Command.assign(1, '\x01');
      break;
    default:
      *count = 0;
      return nullptr;
  }
  return CommandBytes(m_Command, count);
}

bool CDataRibbon::Parse() {
  // Kinds 2 and 3 expect the same tag, and a kind outside 0 to 3 fails without touching the text.
  static const char* const tags[] = {"Ribbon Info:", "Film Info:", "Lam Info:", "Lam Info:"};
  return m_Kind >= 0 && m_Kind <= 3 && StripTag(tags[m_Kind]);
}

const char* CDataRibbon::FieldName(int index) {
  static const char* const names[] = {"PartNumber", "OEMPartNumber", "Grade", "Type", "Material", "PercentRemaining"};
  return index >= 0 && index < 6 ? names[index] : nullptr;
}

bool CDataRibbon::Format() {
  // Older ribbons report fewer items; what is there is still worth having.
  CData::Format();
  return true;
}

const BYTE* CDataSerialNumber::Command(DWORD* count) {
  *count = 0;
  return nullptr;
}

bool CDataSerialNumber::Parse() {
  if (!StripTag("SN:")) return false;
  // Only the text before the first semicolon is kept, so "123;X" leaves "123".
  size_t end = m_Text.find(';');
  if (end != std::string::npos) m_Text.erase(end);
  return true;
}

const char* CDataVersionInfo::FieldName(int index) { return index == 0 ? "Firmware" : nullptr; }

CDataCancel::CDataCancel() : m_Command(std::string(512, '\x00') + PrinterCommand("XC")) {}

const BYTE* CDataCancel::Command(DWORD* count) { return CommandBytes(m_Command, count); }

bool CDataSendCommand::Prepare(LPCWSTR valueName) {
  CData::Prepare(valueName);
  // A null value name is accepted with no parameter, and a name without a slash is refused;
  // "MoveTo/1" stores "1".
  if (!valueName) return true;
  std::u16string_view name(valueName);
  size_t slash = name.find(u'/');
  if (slash == std::u16string_view::npos) return false;
  m_Parameter.assign(name.substr(slash + 1));
  return true;
}

int CDataSendCommand::Parameter(int k) {
  size_t start = 0;
  // Skips k slash-separated parts, so for "9/4/2" and k 1 the read starts at "4"; fewer than k
  // slashes gives -1.
  for (int i = 0; i < k; ++i) {
    size_t slash = m_Parameter.find(u'/', start);
    if (slash == std::u16string::npos) return -1;
    start = slash + 1;
  }
  size_t end = m_Parameter.find(u'/', start);
  // For the last part, end is npos, so end - start is huge and the minimum caps the read at 31
  // characters.
  std::u16string number = m_Parameter.substr(start, std::min<size_t>(end - start, 31));
  return _wtoi(number.c_str());
}

int CDataSendCommand::WholeParameter() const { return _wtoi(m_Parameter.c_str()); }

// The command is kept in m_Command so that the bytes CommandBytes points at outlive the temporary
// string passed in.
const BYTE* CDataSendCommand::Use(const std::string& command, DWORD* count) {
  m_Command = command;
  return CommandBytes(m_Command, count);
}

const BYTE* CDataSendCommand::Command(DWORD* count) {
  *count = 0;
  // The delay is reset on every call so that the long delay of utility command 9 does not carry
  // over to the next command.
  m_Delay = DATA_DEFAULT_DELAY;
  switch (Parameter(0)) {
    case 1:
      return Use(PrinterCommand("TRT"), count);
    case 2:
      return Use(PrinterCommand("TCT"), count);
    case 9:
      m_Delay = kLongCommandDelay;
      return Use(PrinterCommand("TLT"), count);
    default:
      return nullptr;
  }
}

bool CDataSendCommand::Format() {
  m_Text.clear();
  return true;
}

const BYTE* CDataButtonPress::Command(DWORD* count) {
  *count = 0;
  // Only parameters 0 and 2 send a button command; any other value sends nothing.
  switch (WholeParameter()) {
    case 0:
      return Use(PrinterCommand("B1"), count);
    case 2:
      return Use(PrinterCommand("B2"), count);
    default:
      return nullptr;
  }
}

const BYTE* CDataMoveTo::Command(DWORD* count) {
  *count = 0;
  // Cases 2 to 6 join two printer commands into one send, in the order shown.
  switch (WholeParameter()) {
    case 0:
      return Use(PrinterCommand("e"), count);
    case 1:
      return Use(PrinterCommand("d"), count);
    case 2:
      return Use(PrinterCommand("i") + PrinterCommand("S1"), count);
    case 3:
      return Use(PrinterCommand("PPL") + PrinterCommand("i"), count);
    case 4:
      return Use(PrinterCommand("PIL") + PrinterCommand("i"), count);
    case 5:
      return Use(PrinterCommand("PML") + PrinterCommand("i"), count);
    case 6:
      return Use(PrinterCommand("i") + PrinterCommand("r"), count);
    default:
      return nullptr;
  }
}
