// Every test program runs in a sandbox of its own: a temporary folder holding the settings file,
// the user's config, data and cache folders and the private work folder, so that no test reads
// or writes the user's own. Tests that change an environment value do it through TScopedEnv.
#pragma once

#include <cstdlib>
#include <optional>
#include <string>

namespace brm::testing_tools {

// The sandbox folder of this test program (made before the first test, removed after the last).
const std::string& SandboxDir();

// Sets (or, with nullopt, removes) an environment value for the life of the object, then puts
// back what was there, also when an assertion ends the test early.
class TScopedEnv {
 public:
  TScopedEnv(const char* name, const std::optional<std::string>& value) : name_(name) {
    if (const char* old = std::getenv(name)) saved_ = old;
    if (value)
      setenv(name, value->c_str(), 1);
    else
      unsetenv(name);
  }
  ~TScopedEnv() {
    if (saved_)
      setenv(name_.c_str(), saved_->c_str(), 1);
    else
      unsetenv(name_.c_str());
  }
  TScopedEnv(const TScopedEnv&) = delete;
  TScopedEnv& operator=(const TScopedEnv&) = delete;

 private:
  std::string name_;
  std::optional<std::string> saved_;
};

}  // namespace brm::testing_tools
