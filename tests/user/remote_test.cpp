// The dialog of another process, driven through its automation socket.
#include <gtest/gtest.h>

#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "t65/automation.h"
#include "t65/platform.h"
#include "test_dialog.h"
#include "win/kernel.h"

// Start passes environ to posix_spawn, so the child inherits this process's environment, including
// the variables the unattended test sets just before starting it.
extern char** environ;

namespace {

namespace ui = t65::automation;
using Rows = std::vector<std::vector<std::string>>;

// One spawned dialog program: its pid and the read end of the pipe carrying its standard output.
// The destructor kills and reaps a child that was never waited for, so a failed assertion leaves
// no process running.
struct Child {
  pid_t pid = -1;
  int out = -1;
  // Reads until end of file, so it returns only once every writer has closed the pipe, normally
  // when the child exits; the tests call it after Wait.
  std::string Output() {
    std::string s;
    char buf[256];
    ssize_t n;
    while ((n = read(out, buf, sizeof buf)) > 0) s.append(buf, static_cast<size_t>(n));
    return s;
  }
  int Wait() {
    int status = 0;
    waitpid(pid, &status, 0);
    // Clearing pid marks the child as reaped, so the destructor neither kills it nor waits for it
    // again.
    pid = -1;
    // A child ended by a signal reports -1 instead of an exit code.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  ~Child() {
    if (pid > 0) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
    if (out >= 0) close(out);
  }
};

// Spawns the dialog program with the caption and an optional mode as arguments; a null mode ends
// argv early, serving as its terminator. A pid of -1 means the pipe or the spawn failed.
Child Start(const char* caption, const char* mode = nullptr) {
  int fds[2];
  Child c;
  if (pipe(fds) != 0) return c;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // In the child, the pipe's write end becomes standard output and the read end is closed, so only
  // the parent keeps the reading side.
  posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  char* argv[] = {const_cast<char*>(USER_DIALOG_PROCESS), const_cast<char*>(caption), const_cast<char*>(mode), nullptr};
  if (posix_spawn(&c.pid, USER_DIALOG_PROCESS, &actions, nullptr, argv, environ) != 0) c.pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  // The parent closes its copy of the write end; otherwise Output would never see end of file
  // after the child exits.
  close(fds[1]);
  c.out = fds[0];
  return c;
}

// The child's dialog, once its socket answers.
std::string WaitForDialog(pid_t pid, const char* caption) {
  // The child's socket may not exist yet, so requests are retried every 50 ms for up to 30 s. Each
  // "wait" asks the child to wait up to 1000 ms for the caption. The first field of the single row
  // is the window handle; an empty string means the deadline passed.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (std::chrono::steady_clock::now() < deadline) {
    Rows rows;
    if (ui::Request(static_cast<DWORD>(pid), {"wait", caption, "1000"}, &rows) && rows.size() == 1) return rows[0][0];
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return {};
}

TEST(RemoteAutomation, UserFillsInTheDialogOfAnotherProcess) {
  Child child = Start("Remote card");
  ASSERT_GT(child.pid, 0);
  auto pid = static_cast<DWORD>(child.pid);
  std::string dlg = WaitForDialog(child.pid, "Remote card");
  ASSERT_FALSE(dlg.empty());

  Rows rows;
  ASSERT_TRUE(ui::Request(pid, {"windows"}, &rows));
  ASSERT_EQ(rows.size(), 1u);
  // The only top-level window, given as its handle, its caption and "0".
  EXPECT_EQ(rows[0], (std::vector<std::string>{dlg, "Remote card", "0"}));
  rows.clear();
  ASSERT_TRUE(ui::Request(pid, {"inspect", dlg}, &rows));
  EXPECT_TRUE(std::any_of(rows.begin(), rows.end(), [](auto& r) { return r[0] == "110" && r[2] == "fixed"; }));

  // Sends one request that must succeed; on failure, the verb and the error the child returned are
  // printed.
  auto act = [&](std::vector<std::string> fields) {
    std::string error;
    bool ok = ui::Request(pid, fields, nullptr, &error);
    EXPECT_TRUE(ok) << fields[0] << ": " << error;
  };
  act({"type", dlg, std::to_string(test::kName), "C:\\cards\\front"});
  act({"choose", dlg, std::to_string(test::kList), "Custom 1"});
  // The check box ("Laminate", 10, 10 to 90, 20 in dialog units) ticked
  // with the pointer, as a person's press and release over it.
  act({"move", dlg, "40", "24"});
  // Move, press and release go in that order at one point, so the dialog sees the pointer arrive
  // before the button goes down and comes up.
  act({"press", dlg, "40", "24"});
  act({"release", dlg, "40", "24"});
  rows.clear();
  ASSERT_TRUE(ui::Request(pid, {"text", dlg, std::to_string(test::kName)}, &rows));
  EXPECT_EQ(rows, (Rows{{"C:\\cards\\front"}}));  // backslashes survive the escaping

  std::string error;
  // Each refusal carries an error string. Control 110 takes no typing, "123" names no window, an
  // unknown verb fails, and press with only one coordinate is a bad request.
  EXPECT_FALSE(ui::Request(pid, {"type", dlg, "110", "x"}, nullptr, &error));
  EXPECT_EQ(error, "the control cannot be used");  // read-only
  EXPECT_FALSE(ui::Request(pid, {"click", "123", "1"}, nullptr, &error));
  EXPECT_EQ(error, "no such window");
  EXPECT_FALSE(ui::Request(pid, {"explode"}, nullptr, &error));
  EXPECT_FALSE(ui::Request(pid, {"press", dlg, "40"}, nullptr, &error));
  EXPECT_EQ(error, "bad request");

  act({"click", dlg, "1"});
  // OK ends the child's dialog, and the child exits with the dialog's result. Its output line
  // gives the name, the list choice and the check box state, separated by bars.
  EXPECT_EQ(child.Wait(), IDOK);
  EXPECT_EQ(child.Output(), "C:\\cards\\front|Custom 1|1\n");
  // Once the child is gone, its socket no longer answers.
  EXPECT_FALSE(ui::Request(pid, {"windows"}, nullptr));
}

}  // namespace

namespace {

// Width and height from a PNG's header.
std::pair<int, int> PngSize(const std::vector<unsigned char>& png) {
  // A PNG starts with an 8-byte signature whose bytes 1 to 3 are "PNG". The IHDR chunk follows,
  // with width and height stored big-endian at bytes 16 and 20. Fewer than 24 bytes, or a missing
  // signature, gives 0 by 0.
  if (png.size() < 24 || png[1] != 'P' || png[2] != 'N' || png[3] != 'G') return {0, 0};
  auto be = [&](size_t at) { return png[at] << 24 | png[at + 1] << 16 | png[at + 2] << 8 | png[at + 3]; };
  return {be(16), be(20)};
}

TEST(RemoteAutomation, TheDialogOfAnotherProcessIsDrawnToAPicture) {
  Child child = Start("Remote picture");
  ASSERT_GT(child.pid, 0);
  std::string dlg = WaitForDialog(child.pid, "Remote picture");
  ASSERT_FALSE(dlg.empty());
  auto pid = static_cast<DWORD>(child.pid);
  Rows rows;
  ASSERT_TRUE(ui::Request(pid, {"draw", dlg}, &rows));
  ASSERT_EQ(rows.size(), 1u);
  int width = std::stoi(rows[0][0]), height = std::stoi(rows[0][1]);
  EXPECT_GT(width, 300);
  EXPECT_GT(height, 200);
  std::vector<unsigned char> png;
  // Window handles travel as hexadecimal text, so the handle string is parsed in base 16 before
  // being given to RequestPicture.
  ASSERT_TRUE(ui::RequestPicture(pid, reinterpret_cast<HWND>(std::stoull(dlg, nullptr, 16)), &png));
  EXPECT_EQ(PngSize(png), std::make_pair(width, height));

  // The terminal program writes the same picture, of the window in front by default.
  const char* build = std::getenv("T65_BUILD_DIR");
  ASSERT_NE(build, nullptr);
  std::string out = testing::TempDir() + "remote-picture.png";
  // The command-line tool t65win draws the process given by its pid into the file named after -o;
  // both paths are single-quoted for the shell.
  std::string command =
      "'" + std::string(build) + "/bin/t65win' draw " + std::to_string(child.pid) + " -o '" + out + "'";
  ASSERT_EQ(std::system(command.c_str()), 0);
  FILE* f = std::fopen(out.c_str(), "rb");
  ASSERT_NE(f, nullptr);
  // Only the first 64 bytes are read, since PngSize needs just 24.
  std::vector<unsigned char> file(64);
  file.resize(std::fread(file.data(), 1, file.size(), f));
  std::fclose(f);
  std::remove(out.c_str());
  EXPECT_EQ(PngSize(file), std::make_pair(width, height));
  std::string error;
  EXPECT_FALSE(ui::Request(pid, {"draw", "123"}, nullptr, &error));
  EXPECT_EQ(error, "no such window");

  ASSERT_TRUE(ui::Request(pid, {"click", dlg, "1"}, nullptr));
  EXPECT_EQ(child.Wait(), IDOK);
}

// Showing a window opens no socket: a process serves others once it asks to.
TEST(RemoteAutomation, AProcessAnswersOnlyOnceItListens) {
  HWND shown = CreateWindowExW(0, u"Static", u"Not served", WS_POPUP | WS_VISIBLE, 0, 0, 100, 40, nullptr, nullptr,
                               nullptr, nullptr);
  ASSERT_NE(shown, nullptr);
  DWORD self = GetCurrentProcessId();
  std::string error;
  // Creating a window opened no socket, so the request fails with a message naming this process
  // id.
  EXPECT_FALSE(ui::Request(self, {"log"}, nullptr, &error));
  EXPECT_EQ(error, "cannot reach process " + std::to_string(self));

  ASSERT_TRUE(ui::Listen());
  Rows rows;
  ASSERT_TRUE(ui::Request(self, {"log"}, &rows, &error)) << error;
  ASSERT_FALSE(rows.empty());
  // The log also holds what happened before Listen, so its last row is the window created earlier.
  EXPECT_EQ(rows.back()[0], "window \"Not served\"");
  DestroyWindow(shown);
}

// A program that ends while it is asked (its socket closed before it read
// the request) is a failed request, not a signal that ends the asker.
TEST(RemoteAutomation, AProgramThatEndsWhileAskedIsAFailedRequest) {
  const DWORD gone = 0x7FFFFFF0;  // no process has this id
  // Fakes the socket that an asker uses for the id gone. The directory is made and any stale file
  // is removed, because bind fails on an existing path.
  const std::string dir = t65::StateDirectory() + "/windows", path = dir + "/" + std::to_string(gone) + ".sock";
  std::filesystem::create_directories(dir);
  std::filesystem::remove(path);
  int listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  ASSERT_GE(listener, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  // sun_path must hold the path plus its terminating zero byte, which the memcpy copies as well.
  ASSERT_LT(path.size(), sizeof addr.sun_path);
  std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
  ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  ASSERT_EQ(::listen(listener, 1), 0);
  // The thread accepts one connection and closes it at once, without reading anything.
  std::thread ending([listener] { ::close(::accept(listener, nullptr, nullptr)); });
  // More than the socket holds, so that the asker is still writing when the
  // program is gone.
  std::string error;
  // 8 << 20 is 8388608 bytes. The request must come back false rather than ending this process
  // with a signal when it writes to the closed socket.
  EXPECT_FALSE(ui::Request(gone, {"type", "1", "1", std::string(8 << 20, 'a')}, nullptr, &error));
  ending.join();
  ::close(listener);
  std::filesystem::remove(path);
}

// With no automation client, a modal dialog takes its default button after
// the unattended wait, the window log says what was shown and answered, and
// the program goes on to its end.
TEST(Unattended, AModalDialogNobodyCanAnswerTakesItsDefaultAndTheProgramEnds) {
  std::string log = (std::filesystem::temp_directory_path() / ("t65-unattended-" + std::to_string(getpid()))).string();
  std::filesystem::remove(log);
  // Set just before Start so the spawned child inherits them, and removed right after so later
  // tests run without them.
  setenv("T65_UNATTENDED_SECONDS", "0", 1);
  setenv("T65_WINDOW_LOG", log.c_str(), 1);
  Child child = Start("Nobody here", "unattended");
  unsetenv("T65_UNATTENDED_SECONDS");
  unsetenv("T65_WINDOW_LOG");
  ASSERT_GT(child.pid, 0);
  // A pidfd becomes readable when the process ends, so poll waits up to 30000 ms for the end
  // without reaping it; Wait collects the exit status afterwards.
  int pidfd = static_cast<int>(syscall(SYS_pidfd_open, child.pid, 0));
  ASSERT_GE(pidfd, 0);
  pollfd ended{pidfd, POLLIN, 0};
  EXPECT_EQ(poll(&ended, 1, 30000), 1) << "the program is still waiting";
  close(pidfd);
  EXPECT_EQ(child.Wait(), IDOK);
  // Nothing was filled in: the name and the choice are empty and the check box is 0.
  EXPECT_EQ(child.Output(), "||0\n");
  std::ifstream in(log);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  std::filesystem::remove(log);
  ASSERT_EQ(lines.size(), 2u);
  // rfind from position 0 matches only at the start, so this checks that the line begins with the
  // prefix.
  EXPECT_EQ(lines[0].rfind("window \"Nobody here\" [", 0), 0u) << lines[0];
  EXPECT_NE(lines[0].find("\"OK\""), std::string::npos) << lines[0];
  EXPECT_EQ(lines[1].rfind("answered \"Nobody here\"", 0), 0u) << lines[1];
  EXPECT_NE(lines[1].find("answer=1 (nobody at the screen)"), std::string::npos) << lines[1];
}

}  // namespace
