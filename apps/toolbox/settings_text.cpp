// The printer's settings text: finding, parsing and writing its records.
#include "apps/toolbox/settings_text.h"

#include <climits>
#include <cstring>

namespace {

// A complete decimal integer of 8-bit or 16-bit characters.
template <class Char>
bool Decimal(const Char* begin, const Char* end, int& value) {
  // Reads an optional sign, then at least one digit; "+" is consumed but leaves the value
  // positive, and a lone sign or an empty range fails.
  const Char* p = begin;
  bool negative = false;
  if (p != end && (*p == '-' || *p == '+')) negative = *p++ == '-';
  if (p == end) return false;
  long long n = 0;
  for (; p != end; ++p) {
    if (*p < '0' || *p > '9') return false;
    n = n * 10 + (*p - '0');
    // Stopping once n passes INT_MAX + 1 keeps the long long from overflowing on long input, while
    // still letting "-2147483648" through.
    if (n > static_cast<long long>(INT_MAX) + 1) return false;
  }
  n = negative ? -n : n;
  // "2147483648" survives the loop with n equal to INT_MAX + 1 and fails here, because it has no
  // minus sign.
  if (n > INT_MAX || n < INT_MIN) return false;
  value = static_cast<int>(n);
  return true;
}

}  // namespace

bool SettingRecord(LPCSTR text, int index, std::string& record) {
  if (!text || index < 0) return false;
  const char* start = text;
  // Each call walks from the start of the text and skips `index` semicolons, and text after the
  // last ';' is never a record: "a=1,0,5,1;b" yields only record 0.
  for (int i = 0;; ++i) {
    const char* end = std::strchr(start, ';');
    if (!end) return false;
    if (i == index) {
      record.assign(start, end);
      return true;
    }
    start = end + 1;
  }
}

// Needs a name of at least one character; `row` is written only after all four numbers parse.
bool ParseSettingRecord(const std::string& record, SettingRow& row) {
  const size_t equals = record.find('=');
  if (equals == std::string::npos || equals == 0) return false;
  int numbers[4];
  size_t start = equals + 1;
  for (int i = 0; i < 4; ++i) {
    // The first three numbers end at commas and the fourth runs to the end of the record, so
    // "x=1,0,9,1,2" fails because "1,2" is not decimal.
    size_t end = i < 3 ? record.find(',', start) : record.size();
    if (end == std::string::npos) return false;
    if (!Decimal(record.data() + start, record.data() + end, numbers[i])) return false;
    start = end + 1;
  }
  row.name = CString(record.substr(0, equals).c_str());
  row.value.Format(u"%d", numbers[0]);
  row.minimum = numbers[1];
  row.maximum = numbers[2];
  row.flag = numbers[3];
  return true;
}

std::vector<SettingRow> ParseSettingRows(LPCSTR text) {
  std::vector<SettingRow> rows;
  std::string record;
  for (int i = 0; SettingRecord(text, i, record); ++i) {
    SettingRow row;
    row.index = i;
    // A record that fails to parse is skipped but still uses up its position, so `index` stays the
    // record's place in the text.
    if (ParseSettingRecord(record, row)) rows.push_back(row);
  }
  return rows;
}

bool SettingValue(LPCSTR text, int index, int& value) {
  std::string record;
  SettingRow row;
  // The value goes through Format and back through ParseDecimal, so a record yields the same int
  // that ParseSettingRecord parsed.
  return SettingRecord(text, index, record) && ParseSettingRecord(record, row) && ParseDecimal(row.value, value);
}

void AppendSettingRecord(std::string& out, const SettingRow& row, LPCWSTR value) {
  CString record;
  record.Format(u"%s=%s,%d,%d,%d;", row.name.GetString(), value ? value : u"", row.minimum, row.maximum, row.flag);
  // Each UTF-16 unit keeps only its low byte, and a null value is written as an empty field.
  for (int i = 0; i < record.GetLength(); ++i) out += static_cast<char>(record[i] & 0xFF);
}

bool ParseDecimal(LPCWSTR text, int& value) { return text && Decimal(text, text + lstrlenW(text), value); }

bool HasDigit(LPCWSTR text) {
  for (; text && *text; ++text)
    if (*text >= u'0' && *text <= u'9') return true;
  return false;
}
