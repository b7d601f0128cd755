#include "codecs/gif_lzw.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "codecs/lzw_hash.h"
#include "platform/huge_pages.h"
#include "platform/stream.h"

namespace brm {

namespace {

constexpr int kMaxBits = 12;
constexpr int kTableSize = 1 << kMaxBits;

// Walks the rows of an image in stored order (straight or interlaced) and drops pixels that fall
// below the last row.
class PixelSink {
 public:
  PixelSink(uint8_t* out, int32_t width, int32_t height, bool interlaced)
      : out_(out), width_(width), height_(height), interlaced_(interlaced) {}
  void Put(uint8_t v) {
    if (row_ >= height_ || width_ <= 0) return;
    out_[size_t(row_) * size_t(width_) + size_t(col_)] = v;
    ++written_;
    if (++col_ == width_) {
      col_ = 0;
      NextRow();
    }
  }
  // Puts n pixels held in reverse order (the string as the code table unwinds it).
  void PutReversed(const uint8_t* s, size_t n) {
    while (n > 0) {
      if (row_ >= height_ || width_ <= 0) return;
      size_t room = size_t(width_ - col_);
      size_t k = n < room ? n : room;
      uint8_t* dst = out_ + size_t(row_) * size_t(width_) + size_t(col_);
      for (size_t i = 0; i < k; ++i) dst[i] = s[n - 1 - i];
      written_ += k;
      n -= k;
      col_ += int32_t(k);
      if (col_ == width_) {
        col_ = 0;
        NextRow();
      }
    }
  }
  // Pixels written so far, counted in stored order.
  size_t Written() const { return written_; }

 private:
  void NextRow() {
    if (!interlaced_) {
      ++row_;
      return;
    }
    row_ += step_;
    while (row_ >= height_ && pass_ < 4) {
      ++pass_;
      if (pass_ >= 3) step_ /= 2;
      row_ = step_ / 2;
    }
  }
  uint8_t* out_;
  int32_t width_, height_;
  bool interlaced_;
  int32_t row_ = 0, col_ = 0;
  int32_t step_ = 8, pass_ = 1;
  size_t written_ = 0;
};

}  // namespace

void GifInterlaceOrder(int32_t height, int32_t* rows) {
  int32_t n = 0;
  const int32_t starts[4] = {0, 4, 2, 1}, steps[4] = {8, 8, 4, 2};
  for (int pass = 0; pass < 4; ++pass)
    for (int32_t r = starts[pass]; r < height; r += steps[pass]) rows[n++] = r;
}

size_t GifLzwDecode(TStream& source, int32_t height, int32_t width, uint8_t* output, bool interlaced) {
  const int64_t start = source.Position();
  uint8_t minSize = 0;
  if (source.Read(&minSize, 1) != 1 || minSize < 2 || minSize > 9) {
    source.SetPosition(start);
    return 0;
  }
  // Collect every data sub-block up to the terminator into one buffer, sized first by walking
  // the block lengths (no growth per block); the stream's end bounds what a damaged chain claims.
  const int64_t blocksStart = source.Position();
  uint64_t claimed = 0;
  for (;;) {
    uint8_t len = 0;
    if (source.Read(&len, 1) != 1 || len == 0) break;
    claimed += len;
    source.Seek(len, soCurrent);
  }
  const int64_t size = source.Size();
  const uint64_t room = size > blocksStart ? uint64_t(size - blocksStart) : 0;
  // Not cleared: the blocks fill it, and the 8 bytes after the data are zeroed below. Large data
  // get huge pages, so that filling them costs few page faults.
  const size_t capacity = size_t(std::min(claimed, room));
  const std::unique_ptr<uint8_t, void (*)(void*)> data(static_cast<uint8_t*>(AllocateLarge(capacity + 8)), std::free);
  if (!data) throw std::bad_alloc();
  source.SetPosition(blocksStart);
  size_t used = 0;
  for (;;) {
    uint8_t len = 0;
    if (source.Read(&len, 1) != 1 || len == 0) break;
    const size_t want = std::min(size_t(len), capacity - used);
    const size_t got = source.Read(data.get() + used, want);
    used += got;
    if (got < len) break;
  }
  if (used == 0) return 0;

  const int clear = 1 << minSize, end = clear + 1;
  const uint64_t totalBits = uint64_t(used) * 8;
  uint64_t bitPos = 0;
  int width_bits = minSize + 1;
  // Codes are read least significant bit first through a 64-bit window over the data.
  std::memset(data.get() + used, 0, 8);
  auto haveCode = [&] { return bitPos + uint64_t(width_bits) <= totalBits; };
  auto readCode = [&] {
    uint64_t window;
    std::memcpy(&window, data.get() + (bitPos >> 3), 8);
    int code = int((window >> (bitPos & 7)) & ((1u << width_bits) - 1));
    bitPos += uint64_t(width_bits);
    return code;
  };

  std::vector<uint16_t> prefix(kTableSize);
  std::vector<uint8_t> suffix(kTableSize), first(kTableSize);
  for (int i = 0; i < clear; ++i) {
    suffix[i] = uint8_t(i);
    first[i] = uint8_t(i);
  }
  std::vector<uint8_t> stack(kTableSize + 1);
  PixelSink sink(output, width, height, interlaced);
  auto emit = [&](int code) {
    size_t sp = 0;
    while (code >= clear) {
      stack[sp++] = suffix[code];
      code = prefix[code];
    }
    stack[sp++] = uint8_t(code);
    sink.PutReversed(stack.data(), sp);
  };

  int next = clear + 2;
  bool full = false;
  int prev = -1;
  auto damaged = [&] {
    source.SetPosition(start);
    return sink.Written();
  };
  auto addEntry = [&](int pre, uint8_t ch) {
    if (full) return;
    prefix[next] = uint16_t(pre);
    suffix[next] = ch;
    first[next] = first[pre];
    ++next;
    if (next == (1 << width_bits)) {
      if (width_bits < kMaxBits)
        ++width_bits;
      else
        full = true;
    }
  };

  if (!haveCode()) return sink.Written();
  int code = readCode();
  for (;;) {
    if (code == end) return sink.Written();
    if (code == clear) {
      width_bits = minSize + 1;
      next = clear + 2;
      full = false;
      do {
        if (!haveCode()) return sink.Written();
        code = readCode();
      } while (code == clear);
      if (code == end) return damaged();
      if (code >= next) code = 0;
      emit(code);
      prev = code;
    } else if (prev < 0) {
      // Data that starts without a clear code: the first code stands alone.
      if (code >= next) return damaged();
      emit(code);
      prev = code;
    } else if (code < next) {
      emit(code);
      addEntry(prev, first[code]);
      prev = code;
    } else if (code == next) {
      // (A full table's next slot is 4096, beyond every 12-bit code.)
      addEntry(prev, first[prev]);
      emit(code);
      prev = code;
    } else {
      return damaged();
    }
    if (!haveCode()) return sink.Written();
    // A full table takes no more entries; the codes after it go on with the table as it is
    // until a clear code (an encoder may put the clear code off).
    code = readCode();
  }
}

namespace {

// Packs codes least significant bit first into sub-blocks of at most 254 bytes.
class GifBitWriter {
 public:
  explicit GifBitWriter(TStream& target) : target_(target) {}
  void Put(int code, int bits) {
    acc_ |= uint32_t(code) << accBits_;
    accBits_ += bits;
    while (accBits_ >= 8) {
      Byte(uint8_t(acc_));
      acc_ >>= 8;
      accBits_ -= 8;
    }
  }
  void Finish() {
    if (accBits_ > 0) Byte(uint8_t(acc_));
    acc_ = 0;
    accBits_ = 0;
    FlushBlock();
    uint8_t zero = 0;
    target_.WriteBuffer(&zero, 1);
  }

 private:
  void Byte(uint8_t b) {
    block_[blockLen_++] = b;
    if (blockLen_ == 254) FlushBlock();
  }
  void FlushBlock() {
    if (blockLen_ == 0) return;
    uint8_t len = uint8_t(blockLen_);
    target_.WriteBuffer(&len, 1);
    target_.WriteBuffer(block_, blockLen_);
    blockLen_ = 0;
  }
  TStream& target_;
  uint32_t acc_ = 0;
  int accBits_ = 0;
  uint8_t block_[256];
  int blockLen_ = 0;
};

}  // namespace

void GifLzwEncode(TStream& target, int32_t height, int32_t width, bool interlaced, const uint8_t* pixels,
                  int32_t bitsPerPixel) {
  const int B = bitsPerPixel <= 1 ? 2 : (bitsPerPixel > 8 ? 8 : bitsPerPixel);
  uint8_t codeSize = uint8_t(B);
  target.WriteBuffer(&codeSize, 1);
  const int initBits = B + 1, clear = 1 << B, eof = clear + 1;
  const uint8_t mask = uint8_t((1 << B) - 1);
  int nBits = initBits;
  int maxCode = (1 << nBits) - 1;
  int freeEnt = clear + 2;
  bool clearFlag = false;
  TLzwHashTable table;
  GifBitWriter out(target);

  auto output = [&](int code) {
    out.Put(code, nBits);
    if (freeEnt > maxCode || clearFlag) {
      if (clearFlag) {
        nBits = initBits;
        maxCode = (1 << nBits) - 1;
        clearFlag = false;
      } else {
        ++nBits;
        maxCode = nBits == kMaxBits ? kTableSize : (1 << nBits) - 1;
      }
    }
  };

  output(clear);
  const int64_t count = int64_t(width > 0 ? width : 0) * int64_t(height > 0 ? height : 0);
  if (count > 0) {
    std::vector<int32_t> order(static_cast<size_t>(height));
    if (interlaced)
      GifInterlaceOrder(height, order.data());
    else
      for (int32_t r = 0; r < height; ++r) order[size_t(r)] = r;
    int ent = -1;
    for (int32_t r = 0; r < height; ++r) {
      const uint8_t* row = pixels + size_t(order[size_t(r)]) * size_t(width);
      for (int32_t x = 0; x < width; ++x) {
        int c = row[x] & mask;
        if (ent < 0) {
          ent = c;
          continue;
        }
        int slot = 0;
        int found = table.Find(c, ent, slot);
        if (found >= 0) {
          ent = found;
          continue;
        }
        output(ent);
        const int prefix = ent;
        ent = c;
        if (freeEnt < kTableSize) {
          table.Insert(slot, c, prefix, freeEnt++);
        } else {
          table.Clear();
          freeEnt = clear + 2;
          clearFlag = true;
          output(clear);
        }
      }
    }
    output(ent);
  }
  output(eof);
  out.Finish();
}

}  // namespace brm
