/*
 * Manages the storage of TLargeArray: growth goes through Reallocate, which takes new memory,
 * copies the live elements and frees the old block, except in AssignZeros, which needs memory that
 * is already cleared.
 */
#include "platform/pixel_buffer.h"

#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>

#include "platform/huge_pages.h"

namespace brm {

namespace {

// The bytes of n elements of T; absurd counts fail like a refused allocation.
template <class T>
size_t BytesOf(size_t n) {
  // Halving the limit leaves room for the allocator to round the size up without overflow.
  if (n > std::numeric_limits<size_t>::max() / sizeof(T) / 2) throw std::bad_alloc();
  return n * sizeof(T);
}

}  // namespace

template <class T>
TLargeArray<T>::~TLargeArray() {
  std::free(data_);
}

template <class T>
void TLargeArray<T>::Reallocate(size_t capacity) {
  auto* p = static_cast<T*>(AllocateLarge(BytesOf<T>(capacity)));
  if (!p) throw std::bad_alloc();
  if (size_) std::memcpy(p, data_, size_ * sizeof(T));
  std::free(data_);
  data_ = p;
  capacity_ = capacity;
}

template <class T>
void TLargeArray<T>::Grow(size_t atLeast) {
  Reallocate(std::max({atLeast, capacity_ * 2, size_t(16)}));
}

template <class T>
void TLargeArray<T>::reserve(size_t n) {
  if (n > capacity_) Reallocate(n);
}

template <class T>
void TLargeArray<T>::ResizeForOverwrite(size_t n) {
  if (n > capacity_) Reallocate(n);
  size_ = n;
}

template <class T>
void TLargeArray<T>::resize(size_t n, T value) {
  // Growing by half keeps repeated small resizes cheap: at capacity 100, a resize to 101 reserves
  // 150.
  if (n > capacity_) Reallocate(std::max(n, capacity_ + capacity_ / 2));
  if (n > size_) std::fill(data_ + size_, data_ + n, value);
  size_ = n;
}

template <class T>
void TLargeArray<T>::assign(size_t n, T value) {
  // Emptied first so that Reallocate copies nothing that is about to be overwritten.
  clear();
  if (n > capacity_) Reallocate(n);
  std::fill(data_, data_ + n, value);
  size_ = n;
}

template <class T>
void TLargeArray<T>::AssignZeros(size_t n) {
  if (n <= capacity_) {
    std::fill(data_, data_ + n, T(0));
    size_ = n;
    return;
  }
  auto* p = static_cast<T*>(AllocateLargeZeroed(BytesOf<T>(n)));
  if (!p) throw std::bad_alloc();
  std::free(data_);
  data_ = p;
  size_ = capacity_ = n;
}

// The members are defined only here, so another element type needs its own line.
template class TLargeArray<uint32_t>;
template class TLargeArray<uint8_t>;

}  // namespace brm
