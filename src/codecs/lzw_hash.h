// The hash table of the LZW encoders: 5003 slots keyed by (pixel << 12) + prefix code, probed
// with the secondary step 5003 - slot (1 for slot 0), as in the classic compress-style encoder.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

namespace brm {

class TLzwHashTable {
 public:
  static constexpr int kSize = 5003;

  TLzwHashTable() : keys_(kSize, -1), codes_(kSize) {}

  // The code of the string prefix + c, or -1; then slot is where that string would go.
  int Find(int c, int prefix, int& slot) const {
    const int32_t key = (int32_t(c) << 12) + prefix;
    int i = (c << 4) ^ prefix;
    if (keys_[size_t(i)] == key) return codes_[size_t(i)];
    if (keys_[size_t(i)] >= 0) {
      const int disp = i == 0 ? 1 : kSize - i;
      do {
        i -= disp;
        if (i < 0) i += kSize;
        if (keys_[size_t(i)] == key) return codes_[size_t(i)];
      } while (keys_[size_t(i)] >= 0);
    }
    slot = i;
    return -1;
  }
  void Insert(int slot, int c, int prefix, int code) {
    keys_[size_t(slot)] = (int32_t(c) << 12) + prefix;
    codes_[size_t(slot)] = uint16_t(code);
  }
  void Clear() { std::fill(keys_.begin(), keys_.end(), -1); }

 private:
  std::vector<int32_t> keys_;
  std::vector<uint16_t> codes_;
};

}  // namespace brm
