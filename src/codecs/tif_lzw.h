// LZW coding of TIFF strips (most significant bit first, early change), called row by row by the
// image pack through its hooks.
#pragma once

#include <cstdint>
#include <memory>

#include "codecs/lzw_hooks.h"

namespace brm {

class TStream;

// Returns the next row (rowBytes bytes) of the strip, or nullptr on damaged data. The first call
// (empty state) starts on the strip; every call passes the same strip bytes, which the state does
// not copy; a call with no data frees the state. A strip that ends before a row is complete gives
// the rest of that row as zeros.
const uint8_t* TiffLzwDecode(const uint8_t* data, size_t dataSize, int32_t rowBytes, std::unique_ptr<TLzwState>& state);

// Appends count bytes to the strip's code stream; the call with no data (row == nullptr) ends
// the stream and frees the state.
void TiffLzwEncode(const uint8_t* row, size_t count, TStream& target, std::unique_ptr<TLzwState>& state);

// Stores the four LZW routines into the image pack's hooks.
void InstallLzwCodecs();

}  // namespace brm
