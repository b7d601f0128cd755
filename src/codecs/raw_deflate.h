// Raw deflate (no zlib or gzip wrapper) at the normal compression level, and its inverse.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace brm {

std::vector<uint8_t> DeflateRaw(const uint8_t* data, size_t size);
// The most bytes InflateRaw has zlib write at once (its buffer is no larger).
constexpr size_t kRawInflateBuffer = size_t(64) << 10;
// The most bytes a raw deflate stream of size bytes can inflate to.
size_t MaxRawInflatedSize(size_t size);
// Stops at the end of the deflate stream; raises brm::Exception for damaged or cut-short data
// or when the output would exceed maxOutput bytes.
std::vector<uint8_t> InflateRaw(const uint8_t* data, size_t size, size_t maxOutput = size_t(1) << 31);

}  // namespace brm
