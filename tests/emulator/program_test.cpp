// t65-printer as a person runs it: a printer started in error, and a second
// invocation that clears and raises errors on it.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "control_client.h"
#include "tests/support/processes.h"
#include "tests/support/temp_dir.h"

// Declared here so that posix_spawn can hand the test's own environment on to the printer it
// starts.
extern char** environ;

namespace {

std::string Program() { return t65::test::BuildProgram("t65-printer").string(); }

// Runs the program to its end; its standard output and exit code.
std::pair<std::string, int> RunProgram(const std::string& args) {
  // With 2>&1 the program's error messages are read along with its output, so a failed connect can
  // be found in the text; a popen failure gives an empty text and -1.
  FILE* p = ::popen((Program() + " " + args + " 2>&1").c_str(), "r");
  if (!p) return {"", -1};
  std::string out;
  char buf[256];
  while (std::size_t n = std::fread(buf, 1, sizeof buf, p)) out.append(buf, n);
  // pclose gives a wait status: the exit code is read only on a normal exit, and a program ended
  // by a signal counts as -1.
  const int status = ::pclose(p);
  return {out, WIFEXITED(status) ? WEXITSTATUS(status) : -1};
}

class ProgramTest : public testing::Test {
 protected:
  void SetUp() override {
    if (Program().empty() || !std::filesystem::exists(Program())) GTEST_SKIP() << "t65-printer not built";
    ASSERT_FALSE(dir_.Path().empty());
  }
  void TearDown() override {
    // server_ is nonzero only while a spawned printer has not been stopped, so a test that failed
    // midway still has its printer killed and reaped here.
    if (server_ > 0) {
      ::kill(server_, SIGKILL);
      ::waitpid(server_, nullptr, 0);
    }
  }

  // Starts a printer and waits (10 s at most) until it takes control lines.
  bool StartPrinter(std::vector<std::string> args) {
    const std::string program = Program(), socket = dir_.Path() + "/port";
    // The program path becomes argv[0] and the socket option goes ahead of the caller's arguments.
    args.insert(args.begin(), {program, "--socket", socket});
    std::vector<char*> argv;
    // The argv pointers point into the strings of args, so args must stay alive until posix_spawn
    // returns; execution needs the closing nullptr.
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Standard output is thrown away; standard error goes to a fresh log file in the temporary
    // directory, which Log reads back.
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, (dir_.Path() + "/log").c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int rc = ::posix_spawn(&server_, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return false;
    // 200 tries 50 ms apart make the 10 s limit; the first accepted control line shows the printer
    // is listening.
    for (int i = 0; i < 200; ++i) {
      if (t65emu::SendControlLines(socket, {"set status=0"}, nullptr, nullptr)) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }

  int StopPrinter() {
    ::kill(server_, SIGTERM);
    // SIGTERM lets the printer end on its own, so its exit code can be checked.
    int status = 0;
    ::waitpid(server_, &status, 0);
    server_ = 0;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  std::string Log() const {
    std::ifstream in(dir_.Path() + "/log");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  t65::test::TempDir dir_;
  pid_t server_ = 0;
};

// Garbage and a job cut off in its middle are logged while the printer runs.
TEST_F(ProgramTest, FaultsAreLoggedAsTheyArrive) {
  ASSERT_TRUE(StartPrinter({}));
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string socket = dir_.Path() + "/port";
  std::memcpy(address.sun_path, socket.c_str(), socket.size() + 1);
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  // sizeof counts the embedded zero bytes but also the literal's closing NUL, hence the minus one:
  // 18 bytes, of which 7 are garbage and 11 an unfinished command.
  const char bytes[] = "garbage\x1B_00\x00\x00\x00\x10\x1B\x00\x02";
  ASSERT_EQ(::send(fd, bytes, sizeof bytes - 1, MSG_NOSIGNAL), ssize_t(sizeof bytes - 1));
  ::close(fd);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  // The "at close" line is logged only after the connection ends, so waiting for it means both
  // faults are logged.
  while (Log().find("at close") == std::string::npos && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  const std::string log = Log();
  EXPECT_NE(log.find("offset 0: unexpected byte 0x67 and 6 more"), std::string::npos) << log;
  EXPECT_NE(log.find("offset 7: 11 bytes of an unfinished command or block at close"), std::string::npos) << log;
  EXPECT_EQ(StopPrinter(), 1);
}

TEST_F(ProgramTest, ErrorsRaisedAndClearedFromTheCommandLine) {
  ASSERT_TRUE(StartPrinter({"--error", "card-jam", "--slow", "5"}));
  const std::string socket = dir_.Path() + "/port";
  // Each option is answered in order on its own line, and one refused option makes the exit code
  // 1.
  auto [out, code] = RunProgram("--socket " + socket + " --clear --raise no-ribbon --set busy=1 --raise bogus");
  EXPECT_EQ(out,
            "clear: OK\n"
            "raise no-ribbon: OK\n"
            "set busy=1: OK\n"
            "raise bogus: ERROR unknown printer error bogus\n");
  EXPECT_EQ(code, 1);
  EXPECT_EQ(StopPrinter(), 0);

  // The printer has been stopped, so nothing listens on the socket and the client fails with exit
  // code 2.
  auto [missing, missingCode] = RunProgram("--socket " + socket + " --clear");
  EXPECT_EQ(missingCode, 2);
  EXPECT_NE(missing.find("connect"), std::string::npos) << missing;
}

TEST_F(ProgramTest, RefusesBadStartsAndShowsTheErrorNames) {
  auto [help, helpCode] = RunProgram("--help");
  EXPECT_EQ(helpCode, 0);
  EXPECT_NE(help.find("ribbon-out             24   43"), std::string::npos) << help;
  // An unknown error name at start, or --raise given together with --state, is refused with exit
  // code 2.
  EXPECT_EQ(RunProgram("--socket " + dir_.Path() + "/port --error bogus").second, 2);
  EXPECT_EQ(RunProgram("--socket " + dir_.Path() + "/port --raise card-jam --state busy=1").second, 2);
}

}  // namespace
