// An open update of a bitmap, layer list or control for the length of a block: BeginUpdate at
// the start, EndUpdate (and, when asked, Changed) at the end, also when the block throws.
#pragma once

#include <exception>
#include <optional>

namespace brm {

template <typename T>
class TUpdateScope {
 public:
  enum TEnd { EndOnly, ThenChanged };
  explicit TUpdateScope(T& target, TEnd end = EndOnly)
      : target_(target), end_(end), exceptions_(std::uncaught_exceptions()) {
    target_.BeginUpdate();
  }
  TUpdateScope(const TUpdateScope&) = delete;
  TUpdateScope& operator=(const TUpdateScope&) = delete;
  ~TUpdateScope() noexcept(false) {
    target_.EndUpdate();
    if (end_ != ThenChanged) return;
    if (std::uncaught_exceptions() == exceptions_) {
      target_.Changed();
      return;
    }
    // Unwinding already: a handler's own failure must not end the program.
    try {
      target_.Changed();
    } catch (...) {
    }
  }

 private:
  T& target_;
  TEnd end_;
  int exceptions_;
};

// The same for a target that may be missing (a layer outside any list): nothing without one.
template <typename T>
class TUpdateScopeIf {
 public:
  explicit TUpdateScopeIf(T* target) {
    if (target) scope_.emplace(*target);
  }

 private:
  std::optional<TUpdateScope<T>> scope_;
};

}  // namespace brm
