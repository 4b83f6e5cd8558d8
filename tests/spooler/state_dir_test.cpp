// The service's state directory: private to its user, and refused where
// another user could change what is in it.
#include <grp.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <map>
#include <sstream>

#include "spooler_fixture.h"

namespace spooler_test {
namespace {

// Permission bits including setuid, setgid and sticky, of the path itself through lstat, so a
// symbolic link is not followed; 0 when the path is missing, which equals no expected mode.
mode_t Mode(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

TEST(StateDirectoryTest, WhatTheServiceMakesIsItsUsersAlone) {
  TempDir dir;
  const std::string state = dir.Path() + "/t65";
  {
    // Only the parent exists, so the service creates the state directory itself.
    t65::spooler::EmbeddedService service(state);
    ASSERT_TRUE(service.Ok()) << service.Error();
    // Something to write: the store's journal comes into being.
    ASSERT_TRUE(InstallFakeDriver()) << GetLastError();
    HANDLE printer = AddFakePrinter(u"Card One");
    ASSERT_NE(printer, nullptr) << GetLastError();
    ClosePrinter(printer);
    // Directories allow only their owner in, files only owner read and write, and the socket adds
    // group read and write so a group-owned state directory can share it, as the next test checks.
    const std::pair<std::string, mode_t> expected[] = {
        {state, 0700},
        {state + "/ports", 0700},
        {state + "/spool", 0700},
        {state + "/spooler.db", 0600},
        {state + "/spooler.db-wal", 0600},
        {state + "/spoold.lock", 0600},
        {state + "/spoold.sock", 0660},
    };
    for (const auto& [path, mode] : expected) EXPECT_EQ(Mode(path), mode) << path;
  }
}

// A service for other users: those of the state directory's group reach
// its socket, and nothing else.
TEST(StateDirectoryTest, TheSocketIsOfferedToTheStateDirectorysGroup) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to give the folder a group";
  TempDir dir;
  const std::string state = dir.Path() + "/t65";
  const gid_t printing = 65534;
  // The directory exists before the service starts, group-owned and 0710, so the service takes it
  // as it finds it.
  ASSERT_EQ(::mkdir(state.c_str(), 0710), 0);
  ASSERT_EQ(::chown(state.c_str(), 0, printing), 0);
  ASSERT_EQ(::chmod(state.c_str(), 0710), 0);
  t65::spooler::EmbeddedService service(state);
  ASSERT_TRUE(service.Ok()) << service.Error();
  struct stat st {};
  ASSERT_EQ(::lstat((state + "/spoold.sock").c_str(), &st), 0);
  // The socket takes the directory's group and mode 0660, while the directory keeps 0710, letting
  // the group pass through without listing, and the database stays 0600.
  EXPECT_EQ(st.st_gid, printing);
  EXPECT_EQ(st.st_mode & 07777, 0660u);
  EXPECT_EQ(Mode(state), 0710u);
  EXPECT_EQ(Mode(state + "/spooler.db"), 0600u);
}

// Runs the other-user client as `uid` and gathers its lines "request error";
// empty when it could not run or did not end within the time-out.
std::map<std::string, DWORD> RunAsUser(uid_t uid, gid_t gid, const std::string& state) {
  int out[2];
  if (::pipe(out) != 0) return {};
  pid_t pid = ::fork();
  // The child sends its stdout into the pipe and drops supplementary groups, then the group, then
  // the user, since after setuid it could no longer change its groups; any failure, or a failed
  // execl, ends it with 127.
  if (pid == 0) {
    ::dup2(out[1], STDOUT_FILENO);
    if (::setgroups(0, nullptr) == 0 && ::setgid(gid) == 0 && ::setuid(uid) == 0)
      ::execl(T65_OTHER_USER_CLIENT, T65_OTHER_USER_CLIENT, state.c_str(), "Card One", "Fake Card Driver", nullptr);
    ::_exit(127);
  }
  ::close(out[1]);
  std::string text;
  char buffer[256];
  pollfd p{out[0], POLLIN, 0};
  ssize_t n = 1;
  // Reads until end of file (n == 0), a read error, or 30 seconds with no data from poll.
  while (n > 0 && ::poll(&p, 1, 30000) == 1)
    if ((n = ::read(out[0], buffer, sizeof buffer)) > 0) text.append(buffer, n);
  ::close(out[0]);
  // n is still nonzero after a poll timeout or a read error, so the child is killed and the
  // waitpid below cannot block on it.
  if (pid > 0 && n != 0) ::kill(pid, SIGKILL);
  int status = 0;
  // Only a normal exit with status 0 counts; anything else gives an empty map, which never equals
  // the expected one.
  if (pid < 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return {};
  std::map<std::string, DWORD> results;
  std::istringstream lines(text);
  std::string request;
  DWORD error;
  while (lines >> request >> error) results[request] = error;
  return results;
}

// A user who is no administrator, from a process of their own, prints; they
// change no printer, install no driver, and nothing they name is written
// outside the state directory.
TEST(StateDirectoryTest, AnotherUserPrintsButAdministersNothing) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to run a process as another user";
  TempDir dir;
  const std::string state = dir.Path() + "/t65";
  const uid_t nobody = 65534;
  const gid_t printing = 65534;
  // 0711 lets the other user pass through the temporary directory into the state directory without
  // listing it.
  ASSERT_EQ(::chmod(dir.Path().c_str(), 0711), 0);
  ASSERT_EQ(::mkdir(state.c_str(), 0710), 0);
  ASSERT_EQ(::chown(state.c_str(), 0, printing), 0);
  ASSERT_EQ(::chmod(state.c_str(), 0710), 0);
  t65::spooler::KeptJobs kept;
  t65::spooler::ServiceOptions options;
  // kept gathers printed jobs; Next below waits for the other user's.
  options.jobSink = kept.Sink();
  t65::spooler::EmbeddedService service(state, options);
  ASSERT_TRUE(service.Ok()) << service.Error();
  ASSERT_TRUE(InstallFakeDriver()) << GetLastError();
  HANDLE printer = AddFakePrinter(u"Card One");
  ASSERT_NE(printer, nullptr) << GetLastError();

  const std::map<std::string, DWORD> expected = {
      {"OpenPrinterAdminister", ERROR_ACCESS_DENIED},
      {"OpenPrinterUse", ERROR_SUCCESS},
      {"SetPrinter", ERROR_ACCESS_DENIED},
      {"SetPrinterData", ERROR_ACCESS_DENIED},
      {"DeletePrinter", ERROR_ACCESS_DENIED},
      {"AddPrinter", ERROR_ACCESS_DENIED},
      {"AddPrinterDriver", ERROR_ACCESS_DENIED},
      {"Print", ERROR_SUCCESS},
  };
  EXPECT_EQ(RunAsUser(nobody, printing, state), expected);

  auto job = kept.Next(std::chrono::seconds(30));
  ASSERT_TRUE(job.has_value());
  EXPECT_EQ(*job, (std::vector<BYTE>{'c', 'a', 'r', 'd'}));
  // The printer keeps its port, no comment and no "Comment" value, and no "Another Printer"
  // exists, though the other user's client ran the calls reported as denied.
  std::vector<BYTE> info = GetPrinterBytes(printer, 2);
  ASSERT_FALSE(info.empty());
  auto* p = reinterpret_cast<const PRINTER_INFO_2W*>(info.data());
  EXPECT_EQ(std::u16string(p->pPortName), u"T65EMU:");
  EXPECT_EQ(p->pComment, nullptr);
  DWORD value = 0;
  EXPECT_EQ(GetDword(printer, u"Comment", value), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  EXPECT_EQ(Open(u"Another Printer", PRINTER_ACCESS_USE), nullptr);
  ClosePrinter(printer);
  std::vector<std::string> beside;
  // Only the state directory may stand in the temporary directory, so nothing the other user named
  // was created beside it.
  for (const auto& entry : std::filesystem::directory_iterator(dir.Path())) beside.push_back(entry.path().string());
  EXPECT_EQ(beside, std::vector<std::string>{state});
}

TEST(StateDirectoryTest, AFolderOthersCanChangeIsRefused) {
  TempDir dir;
  const std::string state = dir.Path() + "/t65";
  // Runs twice: once with the state directory itself open to all, once with its spool
  // subdirectory.
  for (const std::string& open : {state, state + "/spool"}) {
    SCOPED_TRACE(open);
    // Each pass recreates the directories if needed and resets both to 0700, so only the one under
    // test is left 0777.
    std::filesystem::create_directories(state + "/spool");
    ASSERT_EQ(::chmod(state.c_str(), 0700), 0);
    ASSERT_EQ(::chmod((state + "/spool").c_str(), 0700), 0);
    ASSERT_EQ(::chmod(open.c_str(), 0777), 0);
    t65::spooler::EmbeddedService service(state);
    EXPECT_FALSE(service.Ok());
    EXPECT_NE(service.Error().find(open + " can be changed by other users"), std::string::npos) << service.Error();
    // The refusal must come before the database is created.
    EXPECT_FALSE(std::filesystem::exists(state + "/spooler.db"));
  }
}

}  // namespace
}  // namespace spooler_test
