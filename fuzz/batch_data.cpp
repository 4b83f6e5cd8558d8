// Fuzz entry: `t65`'s reader of batch data (CSV rows), filling a template
// layout whose texts and track name columns, as t65 print --data does.
#include <cstddef>
#include <cstdint>
#include <fstream>

#include "fuzz/temp_files.h"
#include "tools/t65/csv.h"
#include "tools/t65/layout.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const t65fuzz::InputFile file("rows.csv");
  static const std::string layout = [] {
    const std::string path = file.Directory() + "/badge.json";
    std::ofstream(path) << R"({"front": {"texts": [{"x": 4, "y": 4, "text": "{{name}} {{title}}"}],)"
                           R"( "magnetic": {"1": "{{name}}"}}})";
    return path;
  }();
  t65::tool::DataRows rows;
  std::string error;
  if (!t65::tool::ReadCsv(file.Write(data, size), rows, error)) return 0;
  t65::tool::Layout cards;
  t65::tool::ReadLayout(layout, cards, error, &rows);
  return 0;
}
