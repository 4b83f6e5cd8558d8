// A state directory of a test's own, which the programs it starts inherit,
// and an application object that reads a profile kept there.
#pragma once
#include <cstdlib>
#include <string>

#include "t65/platform.h"
#include "tests/support/temp_dir.h"
#include "win/afxwin.h"

namespace t65::test {

struct TestHome {
  TestHome() { setenv("T65_HOME", dir.c_str(), 1); }
  ~TestHome() { unsetenv("T65_HOME"); }
  TempDir temp;
  std::string dir = temp.Path();
};

struct ProfileReader : CWinApp {
  explicit ProfileReader(const std::string& file) : name(t65::ToWindowsPath(file)) { m_pszProfileName = name.c_str(); }
  std::u16string name;
};

}  // namespace t65::test
