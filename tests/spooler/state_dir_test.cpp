// The service's state directory: private to its user, and refused where
// another user could change what is in it.
#include <sys/stat.h>

#include "spooler_fixture.h"

namespace spooler_test {
namespace {

mode_t Mode(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

TEST(StateDirectoryTest, WhatTheServiceMakesIsItsUsersAlone) {
  TempDir dir;
  const std::string state = dir.Path() + "/t65";
  {
    t65::spooler::EmbeddedService service(state);
    ASSERT_TRUE(service.Ok()) << service.Error();
    // Something to write: the store's journal comes into being.
    ASSERT_TRUE(InstallFakeDriver()) << GetLastError();
    HANDLE printer = AddFakePrinter(u"Card One");
    ASSERT_NE(printer, nullptr) << GetLastError();
    ClosePrinter(printer);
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
  ASSERT_EQ(::mkdir(state.c_str(), 0710), 0);
  ASSERT_EQ(::chown(state.c_str(), 0, printing), 0);
  ASSERT_EQ(::chmod(state.c_str(), 0710), 0);
  t65::spooler::EmbeddedService service(state);
  ASSERT_TRUE(service.Ok()) << service.Error();
  struct stat st {};
  ASSERT_EQ(::lstat((state + "/spoold.sock").c_str(), &st), 0);
  EXPECT_EQ(st.st_gid, printing);
  EXPECT_EQ(st.st_mode & 07777, 0660u);
  EXPECT_EQ(Mode(state), 0710u);
  EXPECT_EQ(Mode(state + "/spooler.db"), 0600u);
}

TEST(StateDirectoryTest, AFolderOthersCanChangeIsRefused) {
  TempDir dir;
  const std::string state = dir.Path() + "/t65";
  for (const std::string& open : {state, state + "/spool"}) {
    SCOPED_TRACE(open);
    std::filesystem::create_directories(state + "/spool");
    ASSERT_EQ(::chmod(state.c_str(), 0700), 0);
    ASSERT_EQ(::chmod((state + "/spool").c_str(), 0700), 0);
    ASSERT_EQ(::chmod(open.c_str(), 0777), 0);
    t65::spooler::EmbeddedService service(state);
    EXPECT_FALSE(service.Ok());
    EXPECT_NE(service.Error().find(open + " can be changed by other users"), std::string::npos) << service.Error();
    EXPECT_FALSE(std::filesystem::exists(state + "/spooler.db"));
  }
}

}  // namespace
}  // namespace spooler_test
