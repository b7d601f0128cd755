#include "platform/pixel_buffer.h"

#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>

#include "platform/huge_pages.h"

namespace brm {

TPixelBuffer::~TPixelBuffer() { std::free(data_); }

void TPixelBuffer::Reallocate(size_t capacity) {
  if (capacity > std::numeric_limits<size_t>::max() / sizeof(uint32_t) / 2) throw std::bad_alloc();
  auto* p = static_cast<uint32_t*>(AllocateLarge(capacity * sizeof(uint32_t)));
  if (!p) throw std::bad_alloc();
  if (size_) std::memcpy(p, data_, size_ * sizeof(uint32_t));
  std::free(data_);
  data_ = p;
  capacity_ = capacity;
}

void TPixelBuffer::Grow(size_t atLeast) { Reallocate(std::max({atLeast, capacity_ * 2, size_t(16)})); }

void TPixelBuffer::reserve(size_t n) {
  if (n > capacity_) Reallocate(n);
}

void TPixelBuffer::ResizeForOverwrite(size_t n) {
  if (n > capacity_) Reallocate(n);
  size_ = n;
}

void TPixelBuffer::resize(size_t n, uint32_t value) {
  if (n > capacity_) Reallocate(std::max(n, capacity_ + capacity_ / 2));
  if (n > size_) std::fill(data_ + size_, data_ + n, value);
  size_ = n;
}

void TPixelBuffer::assign(size_t n, uint32_t value) {
  clear();
  if (n > capacity_) Reallocate(n);
  std::fill(data_, data_ + n, value);
  size_ = n;
}

}  // namespace brm
