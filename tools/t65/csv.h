// Rows of data for batches of cards: a CSV file whose first line names the
// columns (commas between fields, fields in double quotes may hold commas,
// line breaks and doubled quotes).
#pragma once
#include <map>
#include <string>
#include <vector>

namespace t65::tool {

struct DataRows {
  std::vector<std::string> columns;
  std::vector<std::map<std::string, std::string>> rows;  // column name -> the row's value
};

// Reads and checks the file: named, distinct columns, every row as many
// fields as there are columns, at least one row. False with one message
// naming the problem and its line.
bool ReadCsv(const std::string& path, DataRows& data, std::string& error);

}  // namespace t65::tool
