// Runs one of the build's programs as a user would from a shell, with its own
// state directory, and keeps what it printed.
#pragma once
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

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

// Starts `program` with `args` and this process's environment with
// `environment` added, its output dropped; the caller waits for it or ends
// it. 0 when it could not be started.
inline pid_t StartProgram(const std::filesystem::path& program, std::vector<std::string> args,
                          const std::vector<std::string>& environment) {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) env.emplace_back(*e);
  env.insert(env.end(), environment.begin(), environment.end());
  std::vector<char*> envp, argv;
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::string path = program.string();
  argv.push_back(path.data());
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const bool started = posix_spawn(&pid, path.c_str(), &actions, nullptr, argv.data(), envp.data()) == 0;
  posix_spawn_file_actions_destroy(&actions);
  return started ? pid : 0;
}

}  // namespace t65::test
