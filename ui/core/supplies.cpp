// Supplies: reading the printer's supply texts, taking fields out of them and
// mapping the printer's type codes.
#include "ui/core/supplies.h"

#include <cstring>

#include "settings/fields.h"
#include "win/kernel.h"
#include "win/winspool.h"

namespace t65::ui {

namespace {

// One key per field number modulo 6, so the ribbon, film and laminate groups share keys: field 9
// (kFilmFields + kFieldType) looks up "Type".
constexpr LPCSTR kFieldKeys[6] = {"PartNumber", "OEMPartNumber", "Grade", "Type", "Material", "PercentRemaining"};
// The highest field number: the last laminate field, 12 + 5.
constexpr int kLastField = 17;

// Reads the value into buffer[0 .. size-2] and terminates it.
BOOL ReadValue(HANDLE printer, LPCWSTR valueName, LPSTR buffer, DWORD size) {
  DWORD type = 0, needed = 0;
  // Zeroing the whole buffer and reading at most size-1 bytes leaves a terminating zero after any
  // value.
  std::memset(buffer, 0, size);
  DWORD error = GetPrinterDataW(printer, const_cast<LPWSTR>(valueName), &type, reinterpret_cast<LPBYTE>(buffer),
                                size - 1, &needed);
  return error == ERROR_SUCCESS;
}

}  // namespace

int ReadSupplyInfo(LPCWSTR printerName, LPCWSTR valueName, LPSTR buffer, DWORD size, int mode) {
  if (!buffer || size == 0) return 0;
  buffer[0] = '\0';
  HANDLE printer = nullptr;
  // Both modes try administrator access first; if that open fails, a fresh read gives up with -1
  // while a cached read falls back to a plain open answering 2.
  if (mode == kSupplyFresh || mode == kSupplyCached) {
    PRINTER_DEFAULTSW admin{nullptr, nullptr, PRINTER_ACCESS_ADMINISTER};
    if (OpenPrinterW(const_cast<LPWSTR>(printerName), &printer, &admin)) {
      // Without the kept value the spooler asks the printer again.
      if (mode == kSupplyFresh) DeletePrinterDataW(printer, const_cast<LPWSTR>(valueName));
      BOOL ok = ReadValue(printer, valueName, buffer, size);
      ClosePrinter(printer);
      return ok ? 1 : 0;
    }
    if (mode == kSupplyFresh) return -1;
  }
  if (!OpenPrinterW(const_cast<LPWSTR>(printerName), &printer, nullptr)) return 0;
  BOOL ok = ReadValue(printer, valueName, buffer, size);
  ClosePrinter(printer);
  return ok ? 2 : 0;
}

int ReadRibbonInfo(LPCWSTR printerName, LPSTR buffer, DWORD size, int mode) {
  return ReadSupplyInfo(printerName, u"RibbonInfo", buffer, size, mode);
}

int ReadFilmInfo(LPCWSTR printerName, LPSTR buffer, DWORD size, int mode) {
  return ReadSupplyInfo(printerName, u"FilmInfo", buffer, size, mode);
}

int ReadLaminateInfo(LPCWSTR printerName, int laminator, LPSTR buffer, DWORD size, int mode) {
  if (laminator == 0) return ReadSupplyInfo(printerName, u"LaminateInfo_0", buffer, size, mode);
  if (laminator == 1) return ReadSupplyInfo(printerName, u"LaminateInfo_1", buffer, size, mode);
  return 0;
}

bool SupplyField(int field, LPCSTR supplyText, LONG* number, LPSTR text) {
  if (field < 0 || field > kLastField || !supplyText) return false;
  const char* key = kFieldKeys[field % 6];
  const size_t keyLength = std::strlen(key);
  // A key counts only where an item starts and only as the whole key, so
  // "PartNumber" is never found inside "OEMPartNumber" or inside a value.
  const char* value = nullptr;
  // Each pass tests the key at an item start; on a miss, strpbrk moves to the next ',' or ';' and
  // the loop's increment steps past it, so a text without the key ends with false.
  for (const char* item = supplyText;; ++item) {
    if (std::strncmp(item, key, keyLength) == 0 && item[keyLength] == '=') {
      value = item + keyLength + 1;
      break;
    }
    item = std::strpbrk(item, ",;");
    if (!item) return false;
  }
  // The value runs to the next separator or the end of the text; one of kSupplyValueChars or more
  // is refused, which keeps both copies below within 32 bytes.
  const size_t length = std::strcspn(value, ",;");
  if (length >= kSupplyValueChars) return false;
  if (text) {
    size_t cut = length;
    // Searching from the end finds the last '-'; with none, the whole value is copied. For
    // "Type=3-A" the text is "3".
    for (size_t i = length; i-- > 0;)
      if (value[i] == '-') {
        cut = i;
        break;
      }
    std::memcpy(text, value, cut);
    text[cut] = '\0';
  }
  if (number) {
    char digits[kSupplyValueChars] = {};
    size_t n = 0;
    // Only digits and signs are kept, in order, then read by strtol: "3-A" gives "3-", which reads
    // as 3; "85%" gives 85; a value with no digits gives 0.
    for (size_t i = 0; i < length; ++i)
      if ((value[i] >= '0' && value[i] <= '9') || value[i] == '+' || value[i] == '-') digits[n++] = value[i];
    *number = std::strtol(digits, nullptr, 10);
  }
  return true;
}

namespace {

struct CodePair {
  LONG printer;
  LONG setting;
};
// Printer code -> settings value, and settings value -> printer code: the
// two directions differ (film code 1 and lamination code 7 are only written).
constexpr CodePair kFilmFromPrinter[] = {{0, 0}, {2, -2}};
constexpr CodePair kFilmToPrinter[] = {{0, 0}, {1, -1}, {2, -2}};
// Printer code -1 reads as setting -3, but setting -3 has no code to write back.
constexpr CodePair kLaminationFromPrinter[] = {{0, 0}, {3, 3}, {4, 4}, {5, 5}, {6, -2}, {-1, -3}};
constexpr CodePair kLaminationToPrinter[] = {{0, 0}, {3, 3}, {4, 4}, {5, 5}, {6, -2}, {7, -1}};

// Linear search; the first pair whose printer code matches wins, and an unknown code gives no
// value.
template <size_t N>
std::optional<LONG> SettingOf(const CodePair (&table)[N], LONG printerCode) {
  for (const CodePair& p : table)
    if (p.printer == printerCode) return p.setting;
  return std::nullopt;
}
// The same search by settings value, used when writing codes back: film setting -1 gives code 1,
// lamination setting -1 gives code 7.
template <size_t N>
std::optional<LONG> PrinterCodeOf(const CodePair (&table)[N], LONG setting) {
  for (const CodePair& p : table)
    if (p.setting == setting) return p.printer;
  return std::nullopt;
}

}  // namespace

std::optional<LONG> FilmFromPrinterCode(LONG code) { return SettingOf(kFilmFromPrinter, code); }
std::optional<LONG> PrinterFilmCode(LONG film) { return PrinterCodeOf(kFilmToPrinter, film); }
std::optional<LONG> LaminationFromPrinterCode(LONG code) { return SettingOf(kLaminationFromPrinter, code); }
std::optional<LONG> PrinterLaminationCode(LONG type) { return PrinterCodeOf(kLaminationToPrinter, type); }

int ReadInstalledSupply(LPCWSTR printerName, int supply, int mode, LONG* setting) {
  CHAR info[256];
  int read = 0, field = 0;
  switch (supply) {
    case kSupplyRibbon:
      read = ReadRibbonInfo(printerName, info, sizeof info, mode);
      field = kFieldType;
      break;
    case kSupplyFilm:
      read = ReadFilmInfo(printerName, info, sizeof info, mode);
      field = kFilmFields + kFieldType;
      break;
    case kSupplyLaminator0:
    case kSupplyLaminator1:
      read = ReadLaminateInfo(printerName, supply - kSupplyLaminator0, info, sizeof info, mode);
      field = kLaminateFields + kFieldType;
      break;
    default:
      return -1;
  }
  // -1 from the read means the fresh read had no administrator handle; 0 means nothing was read,
  // so both 1 and 2 go on to parsing.
  if (read == -1) return -3;
  if (read <= 0) return -1;
  LONG code = 0;
  if (!SupplyField(field, info, &code, nullptr)) return -2;
  // A code missing from the supply's table leaves no value and answers -2, as a missing field
  // does.
  std::optional<LONG> mapped = supply == kSupplyRibbon ? settings::RibbonFromPrinterCode(code)
                               : supply == kSupplyFilm ? FilmFromPrinterCode(code)
                                                       : LaminationFromPrinterCode(code);
  if (!mapped) return -2;
  *setting = *mapped;
  return 0;
}

}  // namespace t65::ui
