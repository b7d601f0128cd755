// Entry point of every test executable: the sandbox and a headless application object first
// (fonts, painting and widgets need one), then GoogleTest.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "common/sandbox.h"

namespace brm::testing_tools {

namespace {

std::string MakeSandbox() {
  std::string pattern = (std::filesystem::temp_directory_path() / "brm_test_XXXXXX").string();
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back(0);
  if (!mkdtemp(buffer.data())) std::abort();
  const std::string root = buffer.data();
  for (const char* sub : {"/config", "/data", "/cache", "/runtime", "/work"}) mkdir((root + sub).c_str(), 0700);
  setenv("XDG_CONFIG_HOME", (root + "/config").c_str(), 1);
  setenv("XDG_DATA_HOME", (root + "/data").c_str(), 1);
  setenv("XDG_CACHE_HOME", (root + "/cache").c_str(), 1);
  setenv("XDG_RUNTIME_DIR", (root + "/runtime").c_str(), 1);
  setenv("BRM_REGISTRY_FILE", (root + "/config/registry").c_str(), 1);
  setenv("BRM_WORK_DIR", (root + "/work").c_str(), 1);
  return root;
}

// The program changes its working folder as folder choosers do; a test that leaves it in a
// folder it then deletes would break every later test that starts a program. Each test begins in
// the folder the run began in.
class TWorkingFolderKeeper : public ::testing::EmptyTestEventListener {
 public:
  TWorkingFolderKeeper() : start_(std::filesystem::current_path()) {}
  void OnTestStart(const ::testing::TestInfo&) override {
    std::error_code ec;
    std::filesystem::current_path(start_, ec);
  }

 private:
  std::filesystem::path start_;
};

}  // namespace

const std::string& SandboxDir() {
  static const std::string root = MakeSandbox();
  return root;
}

}  // namespace brm::testing_tools

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  const std::string sandbox = brm::testing_tools::SandboxDir();
  int result;
  {
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new brm::testing_tools::TWorkingFolderKeeper);
    result = RUN_ALL_TESTS();
  }
  std::error_code ec;
  std::filesystem::remove_all(sandbox, ec);
  return result;
}
