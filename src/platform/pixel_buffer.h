// A growable array of 32-bit pixels (TPixelBuffer) or bytes (TByteBuffer, palette indexes) for
// decoded pictures. It behaves like std::vector where callers use it (resize and assign fill like
// the vector does), and adds ResizeForOverwrite: new elements left uncleared, for decoders that
// write every element anyway. Large buffers come from AllocateLarge (2 MB-aligned, huge pages),
// so the first touch of a big picture costs one page fault per 2 MB and no clearing pass.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <type_traits>
#include <vector>

namespace brm {

template <class T>
class TLargeArray {
  static_assert(std::is_trivially_copyable_v<T>);

 public:
  using value_type = T;
  using size_type = size_t;
  using difference_type = std::ptrdiff_t;
  using reference = T&;
  using const_reference = const T&;
  using pointer = T*;
  using const_pointer = const T*;
  using iterator = T*;
  using const_iterator = const T*;

  TLargeArray() noexcept = default;
  TLargeArray(std::initializer_list<T> values) { assign(values.begin(), values.end()); }
  TLargeArray(const std::vector<T>& values) { assign(values.begin(), values.end()); }  // NOLINT
  TLargeArray(const TLargeArray& other) { assign(other.begin(), other.end()); }
  TLargeArray(TLargeArray&& other) noexcept { swap(other); }
  ~TLargeArray();

  TLargeArray& operator=(const TLargeArray& other) {
    if (this != &other) assign(other.begin(), other.end());
    return *this;
  }
  TLargeArray& operator=(TLargeArray&& other) noexcept {
    TLargeArray(std::move(other)).swap(*this);
    return *this;
  }
  TLargeArray& operator=(const std::vector<T>& values) {
    assign(values.begin(), values.end());
    return *this;
  }
  TLargeArray& operator=(std::initializer_list<T> values) {
    assign(values.begin(), values.end());
    return *this;
  }
  // A copy as a vector, for callers that keep pixels in one.
  operator std::vector<T>() const { return std::vector<T>(begin(), end()); }  // NOLINT

  T* data() noexcept { return data_; }
  const T* data() const noexcept { return data_; }
  size_t size() const noexcept { return size_; }
  size_t capacity() const noexcept { return capacity_; }
  bool empty() const noexcept { return size_ == 0; }
  T& operator[](size_t i) noexcept { return data_[i]; }
  const T& operator[](size_t i) const noexcept { return data_[i]; }
  T& front() noexcept { return data_[0]; }
  T& back() noexcept { return data_[size_ - 1]; }
  iterator begin() noexcept { return data_; }
  iterator end() noexcept { return data_ + size_; }
  const_iterator begin() const noexcept { return data_; }
  const_iterator end() const noexcept { return data_ + size_; }
  const_iterator cbegin() const noexcept { return data_; }
  const_iterator cend() const noexcept { return data_ + size_; }

  // Room for n elements without moving; throws std::bad_alloc when there is no memory.
  void reserve(size_t n);
  // As std::vector: new elements get `value` (0 by default).
  void resize(size_t n, T value = 0);
  // n elements, the new ones left as the memory holds them: every one must be written before it is
  // read. Exactly n are reserved when the buffer grows (no doubling).
  void ResizeForOverwrite(size_t n);
  // n elements, all 0. When the buffer grows, the new memory comes cleared from the system
  // (AllocateLargeZeroed) instead of being filled, so pages that are never written are never
  // touched; the old contents are dropped.
  void AssignZeros(size_t n);
  void clear() noexcept { size_ = 0; }
  void push_back(T value) {
    if (size_ == capacity_) Grow(size_ + 1);
    data_[size_++] = value;
  }
  void assign(size_t n, T value);
  template <class It>
  requires(!std::is_integral_v<It>) void assign(It first, It last) {
    const size_t n = size_t(std::distance(first, last));
    clear();
    if (n > capacity_) Reallocate(n);
    std::copy(first, last, data_);
    size_ = n;
  }
  // Hands the memory over to the caller, who frees it with std::free (it came from
  // AllocateLarge); the array is left empty. nullptr when it had no memory.
  [[nodiscard]] T* release() noexcept {
    T* p = data_;
    data_ = nullptr;
    size_ = capacity_ = 0;
    return p;
  }
  void swap(TLargeArray& other) noexcept {
    std::swap(data_, other.data_);
    std::swap(size_, other.size_);
    std::swap(capacity_, other.capacity_);
  }

  friend bool operator==(const TLargeArray& a, const TLargeArray& b) {
    return a.size_ == b.size_ && std::equal(a.begin(), a.end(), b.begin());
  }
  friend bool operator==(const TLargeArray& a, const std::vector<T>& b) {
    return a.size_ == b.size() && std::equal(a.begin(), a.end(), b.begin());
  }

 private:
  void Grow(size_t atLeast);         // doubles, for push_back
  void Reallocate(size_t capacity);  // keeps the first size_ elements

  T* data_ = nullptr;
  size_t size_ = 0;
  size_t capacity_ = 0;
};

extern template class TLargeArray<uint32_t>;
extern template class TLargeArray<uint8_t>;
using TPixelBuffer = TLargeArray<uint32_t>;
using TByteBuffer = TLargeArray<uint8_t>;

}  // namespace brm
