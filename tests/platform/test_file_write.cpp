/*
 * Runs the file-writing helpers on a real disk and checks both what they return and what they
 * leave there. Each test starts in an empty folder that is removed afterwards. Counting that
 * folder's entries shows whether a temporary file stayed beside the target.
 */
#include "platform/file_write.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "common/outside_tools.h"

namespace brm {
namespace {

namespace fs = std::filesystem;

class FileWrite : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test programs running at the same time out of each other's folder.
    dir_ = fs::temp_directory_path() / ("brm_file_write_" + std::to_string(getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::string Text(const fs::path& p) {
    auto bytes = testing_tools::ReadFileBytes(p);
    return std::string(bytes.begin(), bytes.end());
  }
  // Counts direct children only: "taken" with "inside" in it is one entry.
  size_t Entries() const { return size_t(std::distance(fs::directory_iterator(dir_), fs::directory_iterator())); }
  fs::path dir_;
};

TEST_F(FileWrite, ReplacesWholeWithTheModeAndLeavesNoTemporaryFile) {
  const fs::path target = dir_ / "settings";
  ASSERT_TRUE(ReplaceFileContents(target.string(), "first", 5, 0600));
  // The target now exists with mode 0600, so 0644 below proves that the new mode replaces the old
  // one.
  ASSERT_TRUE(ReplaceFileContents(target.string(), "second, longer", 14, 0644));
  EXPECT_EQ(Text(target), "second, longer");
  struct stat st {};
  ASSERT_EQ(stat(target.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0644u);
  EXPECT_EQ(Entries(), 1u);
  // Zero bytes is a valid length and leaves an empty file.
  ASSERT_TRUE(ReplaceFileContents(target.string(), "", 0, 0600));
  EXPECT_EQ(Text(target), "");
}

TEST_F(FileWrite, AFailureKeepsTheOldContentsAndLeavesNothingBehind) {
  // A folder in the target's place cannot be replaced by a file: the rename fails last.
  const fs::path folder = dir_ / "taken";
  fs::create_directories(folder / "inside");
  int error = 0;
  EXPECT_FALSE(ReplaceFileContents(folder.string(), "x", 1, 0600, &error));
  EXPECT_NE(error, 0);
  EXPECT_TRUE(fs::is_directory(folder / "inside"));
  EXPECT_EQ(Entries(), 1u);
  // A missing folder fails before anything is written.
  EXPECT_FALSE(ReplaceFileContents((dir_ / "missing" / "file").string(), "x", 1, 0600, &error));
  // The variable still holds the first failure's code, so ENOENT must come from this second call.
  EXPECT_EQ(error, ENOENT);
  EXPECT_EQ(Entries(), 1u);
}

TEST_F(FileWrite, MakeDirectoriesMakesEveryLevelAndRefusesAFileInTheWay) {
  const fs::path deep = dir_ / "a" / "b" / "c";
  EXPECT_TRUE(MakeDirectories(deep.string(), 0700));
  EXPECT_TRUE(fs::is_directory(deep));
  EXPECT_TRUE(MakeDirectories(deep.string(), 0700));  // already there
  struct stat st {};
  // Looks at the outermost level, since the mode must reach the parents too.
  ASSERT_EQ(stat((dir_ / "a").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  ASSERT_TRUE(ReplaceFileContents((dir_ / "file").string(), "x", 1, 0600));
  EXPECT_FALSE(MakeDirectories((dir_ / "file" / "below").string(), 0700));
  EXPECT_FALSE(MakeDirectories("", 0700));
}

}  // namespace
}  // namespace brm
