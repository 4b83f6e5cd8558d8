// Folders only their user can change: what is made, what is refused.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "t65/platform.h"

namespace {

namespace fs = std::filesystem;

class PrivateDirectoryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = ::testing::TempDir() + "t65pd-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override {
    std::error_code ec;
    fs::permissions(dir_, fs::perms::owner_all, ec);
    fs::remove_all(dir_, ec);
  }
  static mode_t Mode(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
  }
  std::string dir_;
};

TEST_F(PrivateDirectoryTest, MakesAMissingFolderForItsUserAlone) {
  const std::string state = dir_ + "/home/t65";
  std::string error;
  ASSERT_TRUE(t65::PrivateDirectory(state, true, error)) << error;
  EXPECT_EQ(Mode(state), 0700u);
  // Once there, it is taken as it is, a group that may reach it included.
  ASSERT_EQ(::chmod(state.c_str(), 0710), 0);
  EXPECT_TRUE(t65::PrivateDirectory(state, true, error)) << error;
  EXPECT_EQ(Mode(state), 0710u);
}

TEST_F(PrivateDirectoryTest, RefusesWhatAnotherUserCouldChange) {
  fs::create_directories(dir_ + "/real");
  fs::create_directory_symlink(dir_ + "/real", dir_ + "/link");
  ::close(::creat((dir_ + "/file").c_str(), 0600));
  fs::create_directory(dir_ + "/open");
  ::chmod((dir_ + "/open").c_str(), 0777);
  fs::create_directory(dir_ + "/group");
  ::chmod((dir_ + "/group").c_str(), 0770);
  fs::create_directory(dir_ + "/shared");
  ::chmod((dir_ + "/shared").c_str(), 0777);
  fs::create_directory(dir_ + "/sticky");
  ::chmod((dir_ + "/sticky").c_str(), 01777);
  const struct {
    std::string dir;
    bool ancestors;
    bool accepted;
    const char* reason;
  } cases[] = {
      {dir_ + "/link", false, false, "is a symbolic link"},
      {dir_ + "/file", false, false, "is not a directory"},
      {dir_ + "/open", false, false, "can be changed by other users (mode 0777)"},
      {dir_ + "/group", false, false, "can be changed by other users (mode 0770)"},
      // Anyone may rename a folder inside one that all may write to...
      {dir_ + "/shared/t65", true, false, "above"},
      {dir_ + "/shared/t65", false, true, ""},
      // ...unless it is sticky, as /tmp is.
      {dir_ + "/sticky/t65", true, true, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.dir);
    std::string error;
    EXPECT_EQ(t65::PrivateDirectory(c.dir, c.ancestors, error), c.accepted) << error;
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
  }
}

// As root: a state directory in another user's folder, or that user's own,
// is theirs to swap for links to root's files.
TEST_F(PrivateDirectoryTest, RefusesFoldersOfAnotherUser) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to give a folder away";
  const uid_t nobody = 65534;
  fs::create_directory(dir_ + "/theirs");
  ASSERT_EQ(::chown((dir_ + "/theirs").c_str(), nobody, nobody), 0);
  std::string error;
  EXPECT_FALSE(t65::PrivateDirectory(dir_ + "/theirs", false, error));
  EXPECT_NE(error.find("belongs to another user (uid 65534)"), std::string::npos) << error;
  EXPECT_FALSE(t65::PrivateDirectory(dir_ + "/theirs/t65", true, error));
  EXPECT_NE(error.find("above"), std::string::npos) << error;
}

}  // namespace
