// A directory of a test's own under the system's temporary directory, removed
// with everything in it when the test is done.
#pragma once
#include <string>

namespace t65::test {

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  // Empty when the directory could not be made.
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

}  // namespace t65::test
