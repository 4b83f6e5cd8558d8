#include "statements.h"

namespace rc {

// One line per statement kind; its parser lives in a file of its own kind.
constexpr Statement kStatements[] = {
    {"STRING", ParseString}, {"DATA", ParseData}, {"DIALOG", ParseDialog}, {"ICON", ParseIcon}, {"BITMAP", ParseBitmap},
};

const Statement* FindStatement(std::string_view keyword) {
  for (const Statement& s : kStatements)
    if (s.keyword == keyword) return &s;
  return nullptr;
}

}  // namespace rc
