// Readable listing of a settings record, field by field.
#pragma once
#include <ostream>
#include <string>
#include <vector>

#include "win/types.h"

namespace t65::tool {

// Checks that `bytes` hold a settings record of this driver; otherwise
// `error` says what is wrong.
bool IsSettingsRecord(const std::vector<BYTE>& bytes, std::string& error);
// Lists every field of a record that passed IsSettingsRecord.
void PrintRecord(const std::vector<BYTE>& bytes, std::ostream& out);

}  // namespace t65::tool
