// Whole files read and written by the programs: layouts, pictures, settings
// records.
#pragma once
#include <string>
#include <vector>

#include "win/types.h"

namespace t65::client {

// Reads a regular file of at most `limit` bytes; a directory, a device, a
// pipe or a larger file is refused before anything is read, with a message
// that names the file as `what` ("layout") and says why.
bool ReadFileBytes(const std::string& path, const char* what, size_t limit, std::vector<BYTE>& bytes,
                   std::string& error);
bool WriteFileBytes(const std::string& path, const void* data, size_t size, std::string& error);

}  // namespace t65::client
