// A growable array of 32-bit pixels for decoded pictures. It behaves like std::vector<uint32_t>
// where callers use it (resize and assign fill like the vector does), and adds ResizeForOverwrite:
// new elements left uncleared, for decoders that write every pixel anyway. Large buffers come
// from AllocateLarge (2 MB-aligned, huge pages), so the first touch of a big picture costs one
// page fault per 2 MB and no clearing pass.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <type_traits>
#include <vector>

namespace brm {

class TPixelBuffer {
 public:
  using value_type = uint32_t;
  using size_type = size_t;
  using difference_type = std::ptrdiff_t;
  using reference = uint32_t&;
  using const_reference = const uint32_t&;
  using pointer = uint32_t*;
  using const_pointer = const uint32_t*;
  using iterator = uint32_t*;
  using const_iterator = const uint32_t*;

  TPixelBuffer() noexcept = default;
  TPixelBuffer(std::initializer_list<uint32_t> values) { assign(values.begin(), values.end()); }
  TPixelBuffer(const std::vector<uint32_t>& values) { assign(values.begin(), values.end()); }  // NOLINT
  TPixelBuffer(const TPixelBuffer& other) { assign(other.begin(), other.end()); }
  TPixelBuffer(TPixelBuffer&& other) noexcept { swap(other); }
  ~TPixelBuffer();

  TPixelBuffer& operator=(const TPixelBuffer& other) {
    if (this != &other) assign(other.begin(), other.end());
    return *this;
  }
  TPixelBuffer& operator=(TPixelBuffer&& other) noexcept {
    TPixelBuffer(std::move(other)).swap(*this);
    return *this;
  }
  TPixelBuffer& operator=(const std::vector<uint32_t>& values) {
    assign(values.begin(), values.end());
    return *this;
  }
  TPixelBuffer& operator=(std::initializer_list<uint32_t> values) {
    assign(values.begin(), values.end());
    return *this;
  }
  // A copy as a vector, for callers that keep pixels in one.
  operator std::vector<uint32_t>() const { return std::vector<uint32_t>(begin(), end()); }  // NOLINT

  uint32_t* data() noexcept { return data_; }
  const uint32_t* data() const noexcept { return data_; }
  size_t size() const noexcept { return size_; }
  size_t capacity() const noexcept { return capacity_; }
  bool empty() const noexcept { return size_ == 0; }
  uint32_t& operator[](size_t i) noexcept { return data_[i]; }
  const uint32_t& operator[](size_t i) const noexcept { return data_[i]; }
  uint32_t& front() noexcept { return data_[0]; }
  uint32_t& back() noexcept { return data_[size_ - 1]; }
  iterator begin() noexcept { return data_; }
  iterator end() noexcept { return data_ + size_; }
  const_iterator begin() const noexcept { return data_; }
  const_iterator end() const noexcept { return data_ + size_; }
  const_iterator cbegin() const noexcept { return data_; }
  const_iterator cend() const noexcept { return data_ + size_; }

  // Room for n pixels without moving; throws std::bad_alloc when there is no memory.
  void reserve(size_t n);
  // As std::vector: new elements get `value` (0 by default).
  void resize(size_t n, uint32_t value = 0);
  // n pixels, the new ones left as the memory holds them: every one must be written before it is
  // read. Exactly n are reserved when the buffer grows (no doubling).
  void ResizeForOverwrite(size_t n);
  void clear() noexcept { size_ = 0; }
  void push_back(uint32_t value) {
    if (size_ == capacity_) Grow(size_ + 1);
    data_[size_++] = value;
  }
  void assign(size_t n, uint32_t value);
  template <class It>
    requires(!std::is_integral_v<It>)
  void assign(It first, It last) {
    const size_t n = size_t(std::distance(first, last));
    clear();
    if (n > capacity_) Reallocate(n);
    std::copy(first, last, data_);
    size_ = n;
  }
  void swap(TPixelBuffer& other) noexcept {
    std::swap(data_, other.data_);
    std::swap(size_, other.size_);
    std::swap(capacity_, other.capacity_);
  }

  friend bool operator==(const TPixelBuffer& a, const TPixelBuffer& b) {
    return a.size_ == b.size_ && std::equal(a.begin(), a.end(), b.begin());
  }
  friend bool operator==(const TPixelBuffer& a, const std::vector<uint32_t>& b) {
    return a.size_ == b.size() && std::equal(a.begin(), a.end(), b.begin());
  }

 private:
  void Grow(size_t atLeast);        // doubles, for push_back
  void Reallocate(size_t capacity);  // keeps the first size_ pixels

  uint32_t* data_ = nullptr;
  size_t size_ = 0;
  size_t capacity_ = 0;
};

}  // namespace brm
