#include "common/sandbox.h"
#include "platform/user_paths.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace brm {
namespace {

// The user's data folder in a temporary folder for the length of a test.
class UserPathsTest : public testing::Test {
 protected:
  void SetUp() override {
    root_ = std::filesystem::path(testing_tools::SandboxDir()) / "user_paths";
    std::filesystem::create_directories(root_ / "brightmere");
    dataHome_.emplace("XDG_DATA_HOME", root_.string());
  }
  void TearDown() override {
    dataHome_.reset();
    std::filesystem::remove_all(root_);
  }
  std::filesystem::path root_;
  std::optional<testing_tools::TScopedEnv> dataHome_;
};

TEST_F(UserPathsTest, ProgramDataIsLookedUpByKind) {
  const std::string data = (root_ / "brightmere").string();
  ASSERT_EQ(UserDataDir(), data);
  std::ofstream(data + "/palette.pal") << "x";
  std::filesystem::create_directories(data + "/help");
  const std::string beside = ProgramDir() + "/";
  struct Case {
    std::string name;
    std::string file, dir;
  };
  const Case cases[] = {
      {"palette.pal", data + "/palette.pal", beside + "palette.pal"},  // a file is no folder
      {"help", beside + "help", data + "/help"},                       // a folder is no file
      {"missing", beside + "missing", beside + "missing"},
      {"../brightmere", beside + "../brightmere", beside + "../brightmere"},  // plain names only
      {"..", beside + "..", beside + ".."},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FindProgramDataFile(c.name), c.file) << c.name;
    EXPECT_EQ(FindProgramDataDir(c.name), c.dir) << c.name;
  }
}

// The installed layout: data in ../share/brightmere beside the program's folder, after the user's
// own and before the program's folder.
TEST_F(UserPathsTest, InstalledDataComesBetweenTheUsersAndTheProgramsFolder) {
  const std::vector<std::string> path = ProgramDataSearchPath();
  ASSERT_EQ(path.size(), 3u);
  EXPECT_EQ(path[0], UserDataDir());
  EXPECT_EQ(std::filesystem::path(path[1]).lexically_normal(),
            (std::filesystem::path(ProgramDir()).parent_path() / "share" / "brightmere").lexically_normal());
  EXPECT_EQ(path[2], ProgramDir());

  // A file only in the installed data is found there; the user's copy comes first once it exists.
  std::filesystem::create_directories(path[1]);
  const std::string name = "user_paths_test_" + std::to_string(::getpid()) + ".pal";
  std::ofstream(path[1] + "/" + name) << "installed";
  EXPECT_EQ(FindProgramDataFile(name), path[1] + "/" + name);
  std::ofstream(UserDataDir() + "/" + name) << "own";
  EXPECT_EQ(FindProgramDataFile(name), UserDataDir() + "/" + name);
  std::filesystem::remove(path[1] + "/" + name);
}

}  // namespace
}  // namespace brm
