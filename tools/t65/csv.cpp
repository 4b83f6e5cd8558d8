// Rows of data for batches of cards (see csv.h).
#include "tools/t65/csv.h"

#include <set>

#include "apps/common/files.h"

namespace t65::tool {

namespace {

constexpr size_t kMaxCsvFile = 16 * 1024 * 1024;
constexpr size_t kMaxRows = 10000;

// Splits the text into records of fields; false with the line of a quote
// that never closes.
bool Records(const std::string& text, std::vector<std::vector<std::string>>& records, std::vector<size_t>& lines,
             size_t& badLine) {
  // record always holds at least one field, the one being filled; recordLine is where the record
  // began, kept for messages even when quoted fields span lines.
  std::vector<std::string> record(1);
  size_t line = 1, recordLine = 1;
  bool quoted = false, any = false;
  auto end = [&] {
    // A blank line is no record.
    if (any || record.size() > 1 || !record[0].empty()) {
      records.push_back(std::move(record));
      lines.push_back(recordLine);
    }
    record.assign(1, {});
    any = false;
  };
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (quoted) {
      // Inside quotes a doubled quote is one literal quote, and line breaks stay in the field
      // while still being counted.
      if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
        record.back() += '"';
        ++i;
      } else if (c == '"') {
        quoted = false;
      } else {
        if (c == '\n') ++line;
        record.back() += c;
      }
    } else if (c == '"') {
      // A quote outside quotes opens quoting even in mid-field, so a"b,c"d reads as the single
      // field ab,cd; any keeps a line holding only "" as one empty field instead of a blank line.
      quoted = any = true;
    } else if (c == ',') {
      record.emplace_back();
    } else if (c == '\n' || c == '\r') {
      // CRLF is one break, and a lone CR also ends a record.
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      end();
      recordLine = ++line;
    } else {
      record.back() += c;
    }
  }
  if (quoted) {
    badLine = recordLine;
    return false;
  }
  // The last record needs no trailing line break; a trailing blank line adds no record.
  end();
  return true;
}

}  // namespace

bool ReadCsv(const std::string& path, DataRows& data, std::string& error) {
  std::vector<BYTE> bytes;
  if (!client::ReadFileBytes(path, "data file", kMaxCsvFile, bytes, error)) return false;
  std::string text(bytes.begin(), bytes.end());
  // A byte order mark some spreadsheet programs write first.
  if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) text.erase(0, 3);
  std::vector<std::vector<std::string>> records;
  std::vector<size_t> lines;
  size_t badLine = 0;
  if (!Records(text, records, lines, badLine))
    return error = path + ":" + std::to_string(badLine) + ": a quoted field never ends", false;
  if (records.size() < 2) return error = path + ": needs a line naming the columns and a row or more", false;
  // The limit counts data rows; the header line is not included.
  if (records.size() - 1 > kMaxRows)
    return error = path + ": has more than " + std::to_string(kMaxRows) + " rows; print it in parts", false;
  data.columns = records[0];
  std::set<std::string> seen;
  for (const std::string& c : data.columns)
    if (c.empty() || !seen.insert(c).second)
      return error = path + ":" + std::to_string(lines[0]) + ": column names must be given and distinct", false;
  for (size_t r = 1; r < records.size(); ++r) {
    if (records[r].size() != data.columns.size())
      return error = path + ":" + std::to_string(lines[r]) + ": " + std::to_string(records[r].size()) +
                     " fields where there are " + std::to_string(data.columns.size()) + " columns",
             false;
    std::map<std::string, std::string> row;
    // Each row's fields are moved out of records into a map keyed by column name.
    for (size_t c = 0; c < data.columns.size(); ++c) row[data.columns[c]] = std::move(records[r][c]);
    data.rows.push_back(std::move(row));
  }
  return true;
}

}  // namespace t65::tool
