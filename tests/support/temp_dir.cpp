// A directory of a test's own (see temp_dir.h).
#include "tests/support/temp_dir.h"

#include <stdlib.h>

#include <filesystem>

namespace t65::test {

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "t65-test-XXXXXX").string();
  path_ = ::mkdtemp(pattern.data()) ? pattern : std::string();
}

TempDir::~TempDir() {
  if (path_.empty()) return;
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

}  // namespace t65::test
