// Samples of decoded TIFF rows (host byte order for 8, 16, 24, 32 and 64 bits; packed from the
// most significant bit for other sizes) and their scaling to 16 bits.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>

namespace brm::tiff_detail {

// The integer bits of sample `index` of a row (sizes up to 32 bits).
inline uint32_t RawSample(const uint8_t* row, int64_t index, int bps) {
  switch (bps) {
    case 8: return row[index];
    case 16: {
      uint16_t v;
      std::memcpy(&v, row + index * 2, 2);
      return v;
    }
    case 24: {
      const uint8_t* p = row + index * 3;
      return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16;
    }
    case 32: {
      uint32_t v;
      std::memcpy(&v, row + index * 4, 4);
      return v;
    }
    default: {
      // Up to 32 bits starting anywhere in a byte: gather the bytes they span, then cut them out.
      const int64_t bit = index * bps;
      const uint8_t* p = row + (bit >> 3);
      const int skip = int(bit & 7);
      const int bytes = (skip + bps + 7) / 8;
      uint64_t v = 0;
      for (int i = 0; i < bytes; ++i) v = v << 8 | p[i];
      v >>= bytes * 8 - skip - bps;
      return uint32_t(v & ((uint64_t(1) << bps) - 1));
    }
  }
}

// An IEEE half-precision value.
inline float HalfToFloat(uint16_t h) {
  const uint32_t sign = uint32_t(h >> 15) << 31;
  const int exponent = (h >> 10) & 0x1F;
  uint32_t mantissa = h & 0x3FF;
  uint32_t bits;
  if (exponent == 0x1F) {
    bits = sign | 0x7F800000u | mantissa << 13;
  } else if (exponent != 0) {
    bits = sign | uint32_t(exponent - 15 + 127) << 23 | mantissa << 13;
  } else if (mantissa == 0) {
    bits = sign;
  } else {
    int e = -14;
    while (!(mantissa & 0x400)) {
      mantissa <<= 1;
      --e;
    }
    bits = sign | uint32_t(e + 127) << 23 | (mantissa & 0x3FF) << 13;
  }
  float f;
  std::memcpy(&f, &bits, 4);
  return f;
}

enum class TSampleKind { Unsigned, Signed, Float };

// A sample scaled to 0..65535. Integer samples keep their bits, signed or not (a signed 16-bit grey
// picture is shifted by the caller); floating-point samples map 0..1 to the whole range.
inline uint32_t Sample16(const uint8_t* row, int64_t index, int bps, TSampleKind kind) {
  if (kind == TSampleKind::Float) {
    double f;
    if (bps == 16) {
      uint16_t h;
      std::memcpy(&h, row + index * 2, 2);
      f = HalfToFloat(h);
    } else if (bps == 32) {
      float v;
      std::memcpy(&v, row + index * 4, 4);
      f = v;
    } else {
      std::memcpy(&f, row + index * 8, 8);
    }
    if (!(f > 0)) return 0;  // NaN too
    if (f >= 1) return 65535;
    return uint32_t(std::lround(f * 65535.0));
  }
  const uint32_t v = RawSample(row, index, bps);
  if (bps > 16) return uint32_t(uint64_t(v) * 65535 / ((uint64_t(1) << bps) - 1));
  const uint32_t max = (1u << bps) - 1;
  return (v * 65535u + max / 2) / max;
}

inline uint32_t To8(uint32_t v16) { return (v16 + 128) / 257; }

}  // namespace brm::tiff_detail
