#include "platform/user_paths.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace brm {
namespace {

// The user's data folder in a temporary folder for the length of a test.
class UserPathsTest : public testing::Test {
 protected:
  void SetUp() override {
    const char* old = getenv("XDG_DATA_HOME");
    if (old) saved_ = old, hadValue_ = true;
    root_ = std::filesystem::temp_directory_path() / ("brm_user_paths_" + std::to_string(getpid()));
    std::filesystem::create_directories(root_ / "brightmere");
    setenv("XDG_DATA_HOME", root_.c_str(), 1);
  }
  void TearDown() override {
    if (hadValue_) setenv("XDG_DATA_HOME", saved_.c_str(), 1);
    else unsetenv("XDG_DATA_HOME");
    std::filesystem::remove_all(root_);
  }
  std::filesystem::path root_;
  std::string saved_;
  bool hadValue_ = false;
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

}  // namespace
}  // namespace brm
