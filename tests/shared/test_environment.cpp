// Every test of this program runs with its own settings file, user folders and work folder in a
// temporary folder, so that nothing touches the user's own.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

std::string MakeSandbox() {
  std::string pattern = (std::filesystem::temp_directory_path() / "brm_shared_env_XXXXXX").string();
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back(0);
  std::string root = mkdtemp(buffer.data());
  setenv("XDG_CONFIG_HOME", (root + "/config").c_str(), 1);
  setenv("XDG_DATA_HOME", (root + "/data").c_str(), 1);
  setenv("XDG_CACHE_HOME", (root + "/cache").c_str(), 1);
  setenv("BRM_REGISTRY_FILE", (root + "/config/registry").c_str(), 1);
  unsetenv("BRM_WORK_DIR");
  return root;
}

const std::string sandbox = MakeSandbox();

class TSandboxCleanup : public ::testing::Environment {
 public:
  void TearDown() override {
    std::error_code ec;
    std::filesystem::remove_all(sandbox, ec);
  }
};

[[maybe_unused]] ::testing::Environment* const cleanup = ::testing::AddGlobalTestEnvironment(new TSandboxCleanup);

}  // namespace
