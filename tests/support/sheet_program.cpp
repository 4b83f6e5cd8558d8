// `t65 properties` run by the end-to-end tests (see sheet_program.h).
#include "tests/support/sheet_program.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstring>
#include <vector>

#include "tests/support/processes.h"
#include "tests/support/run_program.h"

extern char** environ;

namespace t65::test {

SheetProgram::~SheetProgram() {
  // Kills outright and reaps, so no child outlives the test; pid_ is -1 after a failed Open or
  // once the program was reaped.
  if (pid_ <= 0) return;
  ::kill(pid_, SIGKILL);
  waitpid(pid_, nullptr, 0);
}

bool SheetProgram::Open(const std::string& home, const std::string& printer, bool onDesktop) {
  said_ = home + "/sheet.err";
  std::string program = BuildProgram("t65").string();
  std::string homeEntry = "T65_HOME=" + home, headless = "T65_DISPLAY=none";
  std::vector<char*> env;
  for (char** e = environ; *e; ++e)
    if (std::strncmp(*e, "T65_HOME=", 9) != 0 && std::strncmp(*e, "T65_DISPLAY=", 12) != 0) env.push_back(*e);
  env.push_back(homeEntry.data());
  if (!onDesktop) env.push_back(headless.data());
  env.push_back(nullptr);
  std::string command = "properties", option = "--printer", name = printer;
  // The argument strings are locals because posix_spawn takes non-const char pointers; they
  // outlive the call.
  char* argv[] = {program.data(), command.data(), option.data(), name.data(), nullptr};

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Each Open truncates the file, so Said reports only this run.
  posix_spawn_file_actions_addopen(&actions, 2, said_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  if (posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv, env.data()) != 0) pid_ = -1;
  posix_spawn_file_actions_destroy(&actions);
  if (pid_ <= 0) return false;

  // The line comes once the automation socket listens.
  bool ended = false;
  bool open = WaitFor([&] {
    // Reaping here notices a program that ended before saying the line, so the wait ends at once
    // instead of at the time limit.
    ended = waitpid(pid_, nullptr, WNOHANG) == pid_;
    return ended || Said().find("t65win drives it") != std::string::npos;
  });
  // The reaped id is forgotten so the destructor signals nothing.
  if (ended) pid_ = -1;
  return open && !ended;
}

int SheetProgram::Wait() {
  int status = 0;
  // On timeout pid_ stays set, so the destructor still kills the program.
  if (pid_ <= 0 || !WaitFor([&] { return waitpid(pid_, &status, WNOHANG) == pid_; })) return -1;
  pid_ = -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Empty before Open has named the file.
std::string SheetProgram::Said() const { return said_.empty() ? std::string() : Slurp(said_); }

}  // namespace t65::test
