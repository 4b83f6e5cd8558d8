// The statement kinds of resource scripts. A statement parser is called with
// the parser positioned after its keyword and adds the resources it declares.
#pragma once
#include <string_view>

#include "script.h"

namespace rc {

using StatementParser = void (*)(Parser&, const Token& keyword);

struct Statement {
  std::string_view keyword;
  StatementParser parse;
};

// The table of statement kinds; null when the word is not a statement.
const Statement* FindStatement(std::string_view keyword);

// Resource type numbers.
constexpr uint16_t kTypeBitmap = 2;
constexpr uint16_t kTypeIcon = 3;
constexpr uint16_t kTypeDialog = 5;
constexpr uint16_t kTypeString = 6;
constexpr uint16_t kTypeRcData = 10;
constexpr uint16_t kTypeGroupIcon = 14;

void ParseString(Parser& p, const Token& keyword);
void ParseData(Parser& p, const Token& keyword);
void ParseDialog(Parser& p, const Token& keyword);
void ParseIcon(Parser& p, const Token& keyword);
void ParseBitmap(Parser& p, const Token& keyword);

}  // namespace rc
