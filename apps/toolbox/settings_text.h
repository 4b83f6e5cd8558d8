// The printer's settings text, as the language monitor reads it and takes it
// back: records "name=value,minimum,maximum,flag;" of 8-bit characters, the
// four numbers in decimal.
#pragma once
#include <string>
#include <vector>

#include "win/afxwin.h"

// One record that parsed completely.
struct SettingRow {
  int index = 0;  // the record's position in the text
  CString name;
  CString value;  // the current value, in decimal
  int minimum = 0;
  int maximum = 0;
  int flag = 0;  // 1: shown and editable
};

// Record `index`: the index-th piece ended by ';' (without it); false when
// the text has no such record.
bool SettingRecord(LPCSTR text, int index, std::string& record);
// A record's name, before '=', and its four numbers; false unless all parse.
bool ParseSettingRecord(const std::string& record, SettingRow& row);
// Every record that parses, in order, up to the first index without one.
std::vector<SettingRow> ParseSettingRows(LPCSTR text);
// The value of record `index`.
bool SettingValue(LPCSTR text, int index, int& value);
// Appends the record of `row` with a new value, each UTF-16 unit cut to its
// low byte.
void AppendSettingRecord(std::string& out, const SettingRow& row, LPCWSTR value);

// A complete decimal integer: an optional sign and digits, within an int.
bool ParseDecimal(LPCWSTR text, int& value);
bool HasDigit(LPCWSTR text);
