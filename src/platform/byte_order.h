// Little- and big-endian integers in byte buffers: the one place that reads and writes file
// fields byte by byte, whatever the host's order.
#pragma once

#include <cstdint>
#include <vector>

namespace brm {

inline uint16_t LoadU16LE(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
inline uint32_t LoadU32LE(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
inline uint64_t LoadU64LE(const uint8_t* p) { return uint64_t(LoadU32LE(p)) | uint64_t(LoadU32LE(p + 4)) << 32; }
inline uint16_t LoadU16BE(const uint8_t* p) { return uint16_t(p[0] << 8 | p[1]); }
inline uint32_t LoadU32BE(const uint8_t* p) {
  return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

inline void StoreU16LE(uint8_t* p, uint32_t v) {
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
}
inline void StoreU32LE(uint8_t* p, uint32_t v) {
  StoreU16LE(p, v & 0xFFFF);
  StoreU16LE(p + 2, v >> 16);
}

inline void AppendU16LE(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(uint8_t(v));
  out.push_back(uint8_t(v >> 8));
}
inline void AppendU32LE(std::vector<uint8_t>& out, uint32_t v) {
  AppendU16LE(out, v & 0xFFFF);
  AppendU16LE(out, v >> 16);
}

}  // namespace brm
