// Runs one of the build's programs as a user would from a shell, with its own
// state directory, and keeps what it printed.
#pragma once
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace t65::test {

struct Result {
  int status = -1;
  std::string out, err;
};

inline std::string Slurp(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// `args` is shell text (the tests quote what they pass); stdout and stderr go
// through files in `home`, stdin is empty.
inline Result RunProgram(const std::filesystem::path& program, const std::string& home, const std::string& args) {
  Result r;
  const std::filesystem::path out = std::filesystem::path(home) / "stdout";
  const std::filesystem::path err = std::filesystem::path(home) / "stderr";
  std::string command = "T65_HOME='" + home + "' '" + program.string() + "' " + args + " >'" + out.string() + "' 2>'" +
                        err.string() + "' </dev/null";
  int raw = std::system(command.c_str());
  r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  r.out = Slurp(out);
  r.err = Slurp(err);
  return r;
}

}  // namespace t65::test
