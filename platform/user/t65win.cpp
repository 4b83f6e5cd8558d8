// t65win: lists the windows of the processes that show some, and acts on
// them as a user would.
//   t65win                          every process and its windows
//   t65win <pid> <request> [args]   one automation request (see automation.h)
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "t65/automation.h"

namespace ui = t65::automation;

static void Print(const std::vector<std::vector<std::string>>& rows) {
  for (const auto& row : rows) {
    for (size_t i = 0; i < row.size(); ++i) std::printf("%s%s", i ? "\t" : "", row[i].c_str());
    std::printf("\n");
  }
}

int main(int argc, char** argv) {
  if (argc == 1) {
    for (DWORD pid : ui::Processes()) {
      std::vector<std::vector<std::string>> rows;
      ui::Request(pid, {"windows"}, &rows);
      for (auto& row : rows) row.insert(row.begin(), std::to_string(pid));
      Print(rows);
    }
    return 0;
  }
  if (argc < 3) {
    std::fprintf(stderr, "usage: t65win [<pid> <request> [arguments...]]\n");
    return 2;
  }
  std::vector<std::string> fields(argv + 2, argv + argc);
  std::vector<std::vector<std::string>> rows;
  std::string error;
  if (!ui::Request(static_cast<DWORD>(std::strtoul(argv[1], nullptr, 10)), fields, &rows, &error)) {
    std::fprintf(stderr, "t65win: %s\n", error.c_str());
    return 1;
  }
  Print(rows);
  return 0;
}
