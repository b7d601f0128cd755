// A shared library loaded by name at run time, and its entry points looked up into the fields
// of a table: for outside libraries that programs must start without.
#pragma once

#include <dlfcn.h>

#include <string>
#include <type_traits>

namespace brm {

class TLoadedLibrary {
 public:
  explicit TLoadedLibrary(const std::string& file) : file_(file), handle_(dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL)) {
    if (!handle_) {
      const char* why = dlerror();
      error_ = why ? why : file + " cannot be loaded";
    }
  }

  // Sets `entry` to the entry point `name`; the first one missing is kept as the error.
  template <typename F>
  void Find(F& entry, const char* name) {
    entry = handle_ ? reinterpret_cast<std::remove_reference_t<F>>(dlsym(handle_, name)) : nullptr;
    if (!entry && error_.empty()) error_ = file_ + " has no " + name;
  }

  // Empty when the library was loaded and every entry point asked for was found.
  const std::string& Error() const { return error_; }

  // Unloads a library that cannot be used; one in use stays to the end of the process.
  void CloseIfUnusable() {
    if (handle_ && !error_.empty()) dlclose(handle_);
    if (!error_.empty()) handle_ = nullptr;
  }

 private:
  std::string file_;
  void* handle_;
  std::string error_;
};

}  // namespace brm
