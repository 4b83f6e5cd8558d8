// Folders only their user can change: what is made, what is refused.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "t65/platform.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

class PrivateDirectoryTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_FALSE(dir_.Path().empty()); }
  void TearDown() override {
    std::error_code ec;
    fs::permissions(dir_.Path(), fs::perms::owner_all, ec);
  }
  static mode_t Mode(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
  }
  t65::test::TempDir dir_;
};

TEST_F(PrivateDirectoryTest, MakesAMissingFolderForItsUserAlone) {
  const std::string state = dir_.Path() + "/home/t65";
  std::string error;
  ASSERT_TRUE(t65::PrivateDirectory(state, true, error)) << error;
  EXPECT_EQ(Mode(state), 0700u);
  // Once there, it is taken as it is, a group that may reach it included.
  ASSERT_EQ(::chmod(state.c_str(), 0710), 0);
  EXPECT_TRUE(t65::PrivateDirectory(state, true, error)) << error;
  EXPECT_EQ(Mode(state), 0710u);
}

TEST_F(PrivateDirectoryTest, RefusesWhatAnotherUserCouldChange) {
  fs::create_directories(dir_.Path() + "/real");
  fs::create_directory_symlink(dir_.Path() + "/real", dir_.Path() + "/link");
  ::close(::creat((dir_.Path() + "/file").c_str(), 0600));
  fs::create_directory(dir_.Path() + "/open");
  ::chmod((dir_.Path() + "/open").c_str(), 0777);
  fs::create_directory(dir_.Path() + "/group");
  ::chmod((dir_.Path() + "/group").c_str(), 0770);
  fs::create_directory(dir_.Path() + "/shared");
  ::chmod((dir_.Path() + "/shared").c_str(), 0777);
  fs::create_directory(dir_.Path() + "/sticky");
  ::chmod((dir_.Path() + "/sticky").c_str(), 01777);
  const struct {
    std::string dir;
    bool ancestors;
    bool accepted;
    const char* reason;
  } cases[] = {
      {dir_.Path() + "/link", false, false, "is a symbolic link"},
      {dir_.Path() + "/file", false, false, "is not a directory"},
      {dir_.Path() + "/open", false, false, "can be changed by other users (mode 0777)"},
      {dir_.Path() + "/group", false, false, "can be changed by other users (mode 0770)"},
      // Anyone may rename a folder inside one that all may write to...
      {dir_.Path() + "/shared/t65", true, false, "above"},
      {dir_.Path() + "/shared/t65", false, true, ""},
      // ...unless it is sticky, as /tmp is.
      {dir_.Path() + "/sticky/t65", true, true, ""},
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
  fs::create_directory(dir_.Path() + "/theirs");
  ASSERT_EQ(::chown((dir_.Path() + "/theirs").c_str(), nobody, nobody), 0);
  std::string error;
  EXPECT_FALSE(t65::PrivateDirectory(dir_.Path() + "/theirs", false, error));
  EXPECT_NE(error.find("belongs to another user (uid 65534)"), std::string::npos) << error;
  EXPECT_FALSE(t65::PrivateDirectory(dir_.Path() + "/theirs/t65", true, error));
  EXPECT_NE(error.find("above"), std::string::npos) << error;
}

}  // namespace
