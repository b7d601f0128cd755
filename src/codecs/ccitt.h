// Bilevel fax coding (CCITT modified Huffman, Group 3 one- and two-dimensional, Group 4) as TIFF
// stores it. Decoded rows are packed one bit a pixel, most significant bit first, with black
// runs as 1 bits.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace brm {

enum TCcittMode { ccittModifiedHuffman, ccittGroup3, ccittGroup4 };

// Decodes up to rows rows of width pixels; returns the rows decoded (rows that could not be
// decoded are not added). group3Options: bit 0 two-dimensional coding, bit 2 fill bits before
// each end-of-line code.
size_t CcittDecode(const uint8_t* data, size_t size, int32_t width, int32_t rows, TCcittMode mode,
                   uint32_t group3Options, std::vector<uint8_t>& out);

// Encodes rows of packed bits (black runs as 1 bits) in the given mode; Group 3 writes an end-of-
// line code before every row, one-dimensional, with fill bits so each one ends a byte.
std::vector<uint8_t> CcittEncode(const uint8_t* rows, int32_t width, int32_t height, size_t rowBytes,
                                 TCcittMode mode);

}  // namespace brm
