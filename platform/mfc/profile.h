// The private profile file: sections of name=value lines in UTF-8. Readers
// see a whole file; writers take a lock file, write a temporary copy, flush
// it and rename it over the profile, so that two processes writing at the
// same time lose nothing and a crash leaves the old or the new file.
#pragma once
#include <optional>
#include <string>

namespace t65::mfc {

std::optional<std::u16string> ReadProfileValue(const std::string& path, std::u16string_view section,
                                               std::u16string_view key);
// A null key removes the section, a null value the key. False with the last
// error set when the file cannot be written or a name or value would not
// survive in the file (line ends, '=' in a key).
bool WriteProfileValue(const std::string& path, std::u16string_view section, const std::u16string* key,
                       const std::u16string* value);

}  // namespace t65::mfc
