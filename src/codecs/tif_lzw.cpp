#include "codecs/tif_lzw.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "codecs/gif_lzw.h"
#include "codecs/lzw_hash.h"
#include "platform/stream.h"

namespace brm {

namespace {

constexpr int kClear = 256, kEnd = 257, kFirstFree = 258;
constexpr int kTiffTableSize = 4096;

// The strip's bytes are not copied: every call hands them in again. The code table is not
// cleared either: an entry is always written before it is read (the 256 single bytes are set
// here, the others as codes are added), so a strip of a few bytes touches a few entries only.
class TiffDecoder : public TLzwState {
 public:
  explicit TiffDecoder(int32_t rowBytes) {
    for (int i = 0; i < 256; ++i) {
      prefix_[size_t(i)] = 0;
      suffix_[size_t(i)] = uint8_t(i);
      first_[size_t(i)] = uint8_t(i);
      length_[size_t(i)] = 1;
    }
    Start(rowBytes);
  }

  // Gives back the row buffer when it grew past a megabyte (a kept decoder holds no more).
  void Park() {
    if (out_.capacity() > (size_t(1) << 20)) std::vector<uint8_t>().swap(out_);
  }

  // Starts on a new strip: everything but the 256 single-byte entries, which never change.
  void Start(int32_t rowBytes) {
    rowBytes_ = size_t(rowBytes > 0 ? rowBytes : 0);
    out_.clear();
    start_ = 0;
    bitPos_ = 0;
    finished_ = error_ = handedOut_ = false;
    data_ = nullptr;
    size_ = 0;
    Reset();
  }

  const uint8_t* NextRow(const uint8_t* data, size_t size) {
    if (error_) return nullptr;
    data_ = data;
    size_ = size;
    // Drop the row handed out last time, keeping bytes decoded beyond it.
    if (handedOut_) {
      start_ += std::min(rowBytes_, out_.size() - start_);
      handedOut_ = false;
      if (start_ == out_.size()) {
        out_.clear();
        start_ = 0;
      }
    }
    while (out_.size() - start_ < rowBytes_ && !finished_) {
      if (!Step()) {
        error_ = true;
        return nullptr;
      }
    }
    // What is left over is moved to the front once the buffer holds more than a row or two.
    if (start_ > 0 && start_ >= rowBytes_ + 4096) {
      out_.erase(out_.begin(), out_.begin() + std::ptrdiff_t(start_));
      start_ = 0;
    }
    if (out_.size() - start_ < rowBytes_) out_.resize(start_ + rowBytes_, 0);  // strip ended early
    handedOut_ = true;
    return out_.data() + start_;
  }

 private:
  void Reset() {
    next_ = kFirstFree;
    bits_ = 9;
    prev_ = -1;
  }
  int ReadCode() {
    if (bitPos_ + uint64_t(bits_) > uint64_t(size_) * 8) return -1;
    // A code of at most 12 bits spans at most 3 bytes.
    const size_t at = size_t(bitPos_ >> 3);
    uint32_t window = uint32_t(data_[at]) << 16;
    if (at + 1 < size_) window |= uint32_t(data_[at + 1]) << 8;
    if (at + 2 < size_) window |= data_[at + 2];
    const int skip = int(bitPos_ & 7);
    bitPos_ += uint64_t(bits_);
    return int((window >> (24 - skip - bits_)) & ((1u << bits_) - 1));
  }
  void Emit(int code) {
    const size_t len = length_[size_t(code)];
    const size_t at = out_.size();
    out_.resize(at + len);
    for (size_t i = len; i-- > 0;) {
      out_[at + i] = suffix_[size_t(code)];
      code = prefix_[size_t(code)];
    }
  }
  bool Add(int pre, uint8_t ch) {
    if (next_ >= kTiffTableSize) return false;  // more entries than the table holds
    prefix_[size_t(next_)] = uint16_t(pre);
    suffix_[size_t(next_)] = ch;
    first_[size_t(next_)] = first_[size_t(pre)];
    length_[size_t(next_)] = uint16_t(length_[size_t(pre)] + 1);
    ++next_;
    if (next_ == 511)
      bits_ = 10;
    else if (next_ == 1023)
      bits_ = 11;
    else if (next_ == 2047)
      bits_ = 12;
    return true;
  }
  // Decodes one code; false on damaged data.
  bool Step() {
    int code = ReadCode();
    if (code < 0 || code == kEnd) {
      finished_ = true;
      return true;
    }
    if (code == kClear) {
      Reset();
      code = ReadCode();
      if (code < 0 || code == kEnd) {
        finished_ = true;
        return true;
      }
      if (code >= 256) return false;
      Emit(code);
      prev_ = code;
      return true;
    }
    if (prev_ < 0) {
      // A strip that starts without a clear code: its first code stands alone.
      if (code >= 256) return false;
      Emit(code);
      prev_ = code;
      return true;
    }
    if (code < next_) {
      Emit(code);
      if (!Add(prev_, first_[size_t(code)])) return false;
    } else if (code == next_) {
      if (!Add(prev_, first_[size_t(prev_)])) return false;
      Emit(code);
    } else {
      return false;  // refers to an entry not yet defined
    }
    prev_ = code;
    return true;
  }

  const uint8_t* data_ = nullptr;
  size_t size_ = 0;
  size_t rowBytes_ = 0;
  uint16_t prefix_[kTiffTableSize];
  uint8_t suffix_[kTiffTableSize];
  uint16_t length_[kTiffTableSize];
  uint8_t first_[kTiffTableSize];
  std::vector<uint8_t> out_;
  size_t start_ = 0;  // where the next row starts in out_
  uint64_t bitPos_ = 0;
  int next_ = kFirstFree, bits_ = 9, prev_ = -1;
  bool finished_ = false, error_ = false, handedOut_ = false;
};

class TiffEncoder : public TLzwState {
 public:
  explicit TiffEncoder(TStream& target) : target_(target) {}

  void Encode(const uint8_t* bytes, size_t count) {
    size_t i = 0;
    if (ent_ < 0) {
      if (count == 0) return;
      ent_ = bytes[0];
      Output(kClear);
      i = 1;
    }
    for (; i < count; ++i) {
      int c = bytes[i];
      int slot = 0;
      int found = table_.Find(c, ent_, slot);
      if (found >= 0) {
        ent_ = found;
        continue;
      }
      Output(ent_);
      const int prefix = ent_;
      ent_ = c;
      if (freeEnt_ <= 4093) {
        table_.Insert(slot, c, prefix, freeEnt_++);
      } else {
        table_.Clear();
        freeEnt_ = kFirstFree;
        Output(kClear);
        bits_ = 9;
        maxCode_ = 511;
      }
    }
  }

  void Finish() {
    if (ent_ >= 0)
      Output(ent_);
    else
      Output(kClear);  // an empty strip is still a valid code stream
    Output(kEnd);
    if (accBits_ > 0) Byte(uint8_t(acc_ << (8 - accBits_)));
    accBits_ = 0;
    Flush();
  }

 private:
  void Output(int code) {
    acc_ = (acc_ << bits_) | uint32_t(code);
    accBits_ += bits_;
    while (accBits_ >= 8) {
      Byte(uint8_t(acc_ >> (accBits_ - 8)));
      accBits_ -= 8;
    }
    acc_ &= (1u << accBits_) - 1;
    // Early change: the width grows when the next free code reaches the current width's largest.
    if (freeEnt_ >= maxCode_ && bits_ < 12) {
      ++bits_;
      maxCode_ = bits_ == 12 ? 4095 : (1 << bits_) - 1;
    }
  }
  void Byte(uint8_t b) {
    buf_[bufLen_++] = b;
    if (bufLen_ == 254) Flush();
  }
  void Flush() {
    if (bufLen_) target_.WriteBuffer(buf_, size_t(bufLen_));
    bufLen_ = 0;
  }

  TStream& target_;
  TLzwHashTable table_;
  int ent_ = -1;
  int freeEnt_ = kFirstFree;
  int bits_ = 9, maxCode_ = 511;
  uint32_t acc_ = 0;
  int accBits_ = 0;
  uint8_t buf_[256];
  int bufLen_ = 0;
};

}  // namespace

const uint8_t* TiffLzwDecode(const uint8_t* data, size_t dataSize, int32_t rowBytes,
                             std::unique_ptr<TLzwState>& state) {
  // The decoder of the strip last finished on this thread is kept for the next strip: a page of
  // many small strips sets up its code table once.
  thread_local std::unique_ptr<TiffDecoder> spare;
  if (data == nullptr) {
    if (dynamic_cast<TiffDecoder*>(state.get()) && !spare) {
      spare.reset(static_cast<TiffDecoder*>(state.release()));
      spare->Park();
    }
    state.reset();
    return nullptr;
  }
  if (!state) {
    if (spare) {
      spare->Start(rowBytes);
      state = std::move(spare);
    } else {
      state = std::make_unique<TiffDecoder>(rowBytes);
    }
  }
  auto* decoder = dynamic_cast<TiffDecoder*>(state.get());
  return decoder ? decoder->NextRow(data, dataSize) : nullptr;
}

void TiffLzwEncode(const uint8_t* row, size_t count, TStream& target, std::unique_ptr<TLzwState>& state) {
  if (row == nullptr) {
    if (auto* encoder = dynamic_cast<TiffEncoder*>(state.get())) encoder->Finish();
    state.reset();
    return;
  }
  if (!state) state = std::make_unique<TiffEncoder>(target);
  if (auto* encoder = dynamic_cast<TiffEncoder*>(state.get())) encoder->Encode(row, count);
}

void InstallLzwCodecs() {
  DefaultLzwHooks.GifDecode = GifLzwDecode;
  DefaultLzwHooks.GifEncode = GifLzwEncode;
  DefaultLzwHooks.TiffDecode = TiffLzwDecode;
  DefaultLzwHooks.TiffEncode = TiffLzwEncode;
}

}  // namespace brm
