// A fixed-size array of value-initialised elements whose memory is taken at the first write. A
// layer carries the point lists and mesh of an object in such arrays: most layers (every frame of
// an animation, every image layer) never use them, and each then costs a pointer, not tens of
// kilobytes. Reads of an array never written see value-initialised elements. Copies are deep.
#pragma once

#include <array>
#include <cstddef>
#include <memory>

namespace brm {

template <class T, size_t N>
class TLazyArray {
 public:
  TLazyArray() = default;
  TLazyArray(const TLazyArray& other) : items_(other.items_ ? std::make_unique<Items>(*other.items_) : nullptr) {}
  TLazyArray& operator=(const TLazyArray& other) {
    if (this != &other) items_ = other.items_ ? std::make_unique<Items>(*other.items_) : nullptr;
    return *this;
  }
  TLazyArray(TLazyArray&&) noexcept = default;
  TLazyArray& operator=(TLazyArray&&) noexcept = default;
  ~TLazyArray() = default;

  static constexpr size_t size() { return N; }
  // Whether the memory has been taken.
  bool Allocated() const { return items_ != nullptr; }

  T& operator[](size_t i) { return Taken()[i]; }
  const T& operator[](size_t i) const { return Seen()[i]; }
  T* data() { return Taken().data(); }
  const T* data() const { return Seen().data(); }
  T* begin() { return data(); }
  T* end() { return data() + N; }
  const T* begin() const { return data(); }
  const T* end() const { return data() + N; }

 private:
  using Items = std::array<T, N>;
  Items& Taken() {
    if (!items_) items_ = std::make_unique<Items>();
    return *items_;
  }
  const Items& Seen() const {
    static const Items kUnwritten{};
    return items_ ? *items_ : kUnwritten;
  }
  std::unique_ptr<Items> items_;
};

}  // namespace brm
