// The dictionary of the LZW encoders: the code of each string, keyed by (byte << 12) + prefix
// code (bytes below 256, codes below 4096). The table is exact, so the codes written depend only
// on the strings, never on how they are found.
//
// It has four times as many slots as the 4096 codes, probed linearly from a multiplicative hash,
// so a lookup touches one or two slots. Every slot carries the generation it was written in;
// Clear starts a new generation instead of rewriting the table, which matters because encoders
// clear it every few thousand codes.
#pragma once

#include <cstdint>
#include <cstring>

namespace brm {

class TLzwHashTable {
 public:
  TLzwHashTable() { std::memset(slots_, 0, sizeof slots_); }

  // The code of the string prefix + c, or -1; then slot is where that string would go.
  int Find(int c, int prefix, int& slot) const {
    const uint32_t key = uint32_t(c) << 12 | uint32_t(prefix);
    const uint32_t want = generation_ << 20 | key;
    uint32_t i = (key * 0x9E3779B1u) >> (32 - kBits);
    for (;;) {
      const uint64_t s = slots_[i];
      if (uint32_t(s) == want) return int(s >> 32);
      if ((uint32_t(s) >> 20) != generation_) break;  // a free slot in this generation
      i = (i + 1) & (kSlots - 1);
    }
    slot = int(i);
    return -1;
  }
  void Insert(int slot, int c, int prefix, int code) {
    slots_[size_t(slot)] = uint64_t(uint32_t(code)) << 32 | generation_ << 20 | uint32_t(c) << 12 | uint32_t(prefix);
  }
  void Clear() {
    if (++generation_ == 1u << 12) {  // the stamps wrap: start again from a blank table
      std::memset(slots_, 0, sizeof slots_);
      generation_ = 1;
    }
  }

 private:
  static constexpr int kBits = 14;
  static constexpr uint32_t kSlots = 1u << kBits;
  // code << 32 | generation << 20 | byte << 12 | prefix, one load a probe; generation 0 marks a
  // slot never written.
  uint64_t slots_[kSlots];
  uint32_t generation_ = 1;
};

}  // namespace brm
