// A state directory of a test's own, which the programs it starts inherit,
// and an application object that reads a profile kept there.
#pragma once
#include <cstdlib>
#include <filesystem>
#include <string>

#include "t65/platform.h"
#include "win/afxwin.h"

namespace test {

struct TestHome {
  TestHome() {
    char path[] = "/tmp/t65-test-XXXXXX";
    if (mkdtemp(path)) dir = path;
    setenv("T65_HOME", dir.c_str(), 1);
  }
  ~TestHome() {
    unsetenv("T65_HOME");
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  std::string dir;
};

struct ProfileReader : CWinApp {
  explicit ProfileReader(const std::string& file) : name(t65::ToWindowsPath(file)) { m_pszProfileName = name.c_str(); }
  std::u16string name;
};

}  // namespace test
