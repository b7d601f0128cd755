// Layered paint-program images and animator pictures.
#include "codecs/paint_formats.h"

#include <zlib.h>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>

#include "codecs/picture_io_internal.h"
#include "platform/exceptions.h"

namespace brm {

using namespace picture_detail;

namespace {

// Decodes two picture formats held in memory into 32-bit pixels with alpha in the top byte.
// TPspReader walks a file of nested blocks: image attributes set the size, depth and compression,
// a colour block sets the palette, and the layer and composite banks are decoded through Channels
// and ChannelBytes with that state, so the attributes and any palette have to come before the
// banks. A full-size composite wins over the first usable layer. ReadAnimatorPicStream handles a
// fixed layout of header, palette and raw indexes. Both give every failure to Fail and rely on it
// not returning.
constexpr const char* kPsp = "PSP";
constexpr const char* kPic = "PIC";

constexpr char kPspSignature[] = "Paint Shop Pro Image File\n\x1a";
constexpr size_t kPspHeader = 36;  // 32-byte signature, major and minor version

enum : uint16_t {
  bkImage = 0,
  bkColor = 2,
  bkLayerStart = 3,
  bkLayer = 4,
  bkChannel = 5,
  bkCompositeBank = 16,
  bkCompositeAttributes = 17,
};

enum : uint16_t { cmpNone = 0, cmpRle = 1, cmpLz77 = 2 };
// A run takes two stored bytes and gives at most 127, just under 64 for one. Deflate's best is 258
// bytes from two bits, which is 1032 for one.
constexpr uint64_t kRleRatio = 64, kBestRatio = 1032;  // most bytes a stored byte gives (run-length, deflate)

// One block: its id, where its own data start, where its sub-blocks or payload start (version 3
// keeps an initial data length for that; later versions a chunk length at the data's start) and
// where it ends.
struct TPspBlock {
  uint16_t Id = 0;
  // All three are offsets from the start of the file, and Block makes sure that Data <= Payload <=
  // End.
  size_t Data = 0, Payload = 0, End = 0;
};

// Reads one file and is then done with: Read fills the members as blocks arrive, and the const
// methods below depend on them. The data are borrowed, so they must outlive the reader.
class TPspReader {
 public:
  TPspReader(const uint8_t* data, size_t size) : d_(data), n_(size) {}

  TRawImage Read(TPictureFacts* facts) {
    // The size is tested first, so the signature and version can be read without further checks.
    // Only the 27 bytes of the signature text are compared, not the whole 32-byte field.
    if (n_ < kPspHeader || std::memcmp(d_, kPspSignature, sizeof kPspSignature - 1) != 0)
      Fail(kPsp, "the file has no paint-program signature");
    major_ = LoadU16LE(d_ + 32);
    if (major_ < 3) Fail(kPsp, "file version " + std::to_string(major_) + " is not supported");
    bool haveImage = false;
    std::optional<TRawImage> composite, layer;
    // A block's End lies past its header, so each turn moves forward even when a block is empty.
    // Unknown ids are stepped over.
    for (size_t pos = kPspHeader; pos < n_;) {
      const TPspBlock b = Block(pos, n_);
      if (b.Id == bkImage) {
        ReadImageAttributes(b);
        haveImage = true;
      } else if (b.Id == bkColor) {
        palette_ = ReadPalette(b);
      } else if (b.Id == bkLayerStart && haveImage && !layer) {
        // Decoding a layer needs the canvas size, depth and compression, so a bank before the
        // image attributes is passed over. Once a bank has given a picture, later ones are not
        // decoded.
        layer = FirstLayer(b);
      } else if (b.Id == bkCompositeBank && haveImage && !composite) {
        composite = Composite(b);
      }
      pos = b.End;
    }
    if (!haveImage) Fail(kPsp, "the file has no image attributes");
    TRawImage img;
    if (composite)
      img = std::move(*composite);
    else if (layer)
      img = std::move(*layer);
    else
      Fail(kPsp, "the file holds no picture");
    if (facts) {
      TPictureFacts f;
      f.BitsPerSample = 8;
      f.SamplesPerPixel = depth_ == 24 ? 3 : 1;
      if (depth_ == 8 && !grey_) f.Palette = palette_;
      // The range keeps NaN, zero and negative values out, and keeps the rounded result well
      // inside 32 bits.
      if (resolution_ > 0 && resolution_ < 1e6) {
        // Metric 2 is scaled from centimetres to inches: 100 becomes 254.
        const double perInch = metric_ == 2 ? resolution_ * 2.54 : resolution_;
        f.DpiX = f.DpiY = int32_t(std::lround(perInch));
      }
      *facts = std::move(f);
    }
    // This reports the depth in the file, 8 or 24; the pixels themselves take 32 bits either way.
    img.BitsPerPixel = depth_;
    return img;
  }

 private:
  const uint8_t* d_;
  size_t n_;
  uint16_t major_ = 0;
  int32_t width_ = 0, height_ = 0;
  double resolution_ = 0;
  uint8_t metric_ = 0;
  uint16_t compression_ = 0, depth_ = 0;
  bool grey_ = false;
  std::vector<uint32_t> palette_;

  void Need(size_t pos, size_t count, size_t end) const {
    // Written as a subtraction because pos + count could wrap for a huge stored length; the first
    // test keeps end - pos from going below zero.
    if (pos > end || count > end - pos) Fail(kPsp, "a block ends early");
  }

  // The block at `pos`, which must end by `end`.
  TPspBlock Block(size_t pos, size_t end) const {
    // Version 3 has marker 4, id 2, initial length 4 and total length 4, so 14 bytes. Later
    // versions lack the initial length and have 10. The total is the last field in both, which is
    // why it is read at head - 4.
    const size_t head = major_ == 3 ? 14 : 10;
    Need(pos, head, end);
    if (std::memcmp(d_ + pos, "~BK\0", 4) != 0) Fail(kPsp, "a block has no block marker");
    TPspBlock b;
    b.Id = LoadU16LE(d_ + pos + 4);
    b.Data = pos + head;
    const uint32_t total = LoadU32LE(d_ + pos + head - 4);
    // The limit is the enclosing block's end, so a sub-block cannot reach past its parent.
    Need(b.Data, total, end);
    b.End = b.Data + total;
    if (major_ == 3) {
      const uint32_t initial = LoadU32LE(d_ + pos + 6);
      if (initial > total) Fail(kPsp, "a block's initial data are longer than the block");
      b.Payload = b.Data + initial;
    } else if (b.Id == bkLayerStart) {
      b.Payload = b.Data;  // the layer bank holds its layer blocks alone
    } else {
      Need(b.Data, 4, b.End);
      const uint32_t chunk = LoadU32LE(d_ + b.Data);
      // The chunk length counts its own four bytes, so less than 4 cannot be right.
      if (chunk < 4 || chunk > total) Fail(kPsp, "a block's chunk length is damaged");
      b.Payload = b.Data + chunk;
    }
    return b;
  }

  // The fields of a block's first chunk (after its length in versions after 3).
  size_t Fields(const TPspBlock& b) const { return major_ == 3 ? b.Data : b.Data + 4; }

  void ReadImageAttributes(const TPspBlock& b) {
    const size_t p = Fields(b);
    Need(p, 31, major_ == 3 ? b.End : b.Payload);
    width_ = int32_t(LoadU32LE(d_ + p));
    height_ = int32_t(LoadU32LE(d_ + p + 4));
    // The double is loaded as an integer and its bits copied over, which works at any alignment
    // and whatever the host's byte order.
    uint64_t bits = LoadU64LE(d_ + p + 8);
    std::memcpy(&resolution_, &bits, sizeof resolution_);
    metric_ = d_[p + 16];
    compression_ = LoadU16LE(d_ + p + 17);
    depth_ = LoadU16LE(d_ + p + 19);
    grey_ = d_[p + 27] != 0;
    // A stored side above 2147483647 turns negative in the cast, so the sides are checked before
    // they are multiplied.
    CheckDimensions(kPsp, width_, height_);
    // The canvas is allocated whole even when its layers are small: a canvas larger than the file
    // could describe at the best ratio of any of its coders is damage.
    if (!FitsBudget(uint64_t(width_) * uint64_t(height_), n_, kBestRatio))
      Fail(kPsp, "the canvas is too large for the file");
    if (depth_ != 8 && depth_ != 24) Fail(kPsp, "a depth of " + std::to_string(depth_) + " bits is not supported");
    if (compression_ != cmpNone && compression_ != cmpRle && compression_ != cmpLz77)
      Fail(kPsp, "compression " + std::to_string(compression_) + " is not supported");
  }

  std::vector<uint32_t> ReadPalette(const TPspBlock& b) const {
    const size_t p = Fields(b);
    Need(p, 4, b.End);
    const uint32_t count = LoadU32LE(d_ + p);
    // In version 3 the colours follow the count directly; later versions keep the count in the
    // first chunk and the colours after it.
    const size_t entries = major_ == 3 ? p + 4 : b.Payload;
    if (count > 256) Fail(kPsp, std::to_string(count) + " palette entries");
    Need(entries, size_t(count) * 4, b.End);
    std::vector<uint32_t> pal;
    for (uint32_t i = 0; i < count; ++i) {
      const uint8_t* e = d_ + entries + 4 * size_t(i);
      // Entries are stored blue, green, red and a fourth byte that is ignored: hex 10 20 30 00
      // gives 0xFF302010.
      pal.push_back(0xFF000000u | uint32_t(e[2]) << 16 | uint32_t(e[1]) << 8 | e[0]);
    }
    return pal;
  }

  // One channel's bytes, decoded to exactly `count` bytes.
  std::vector<uint8_t> ChannelBytes(size_t src, uint32_t stored, size_t count, size_t end, uint16_t compression) const {
    Need(src, stored, end);
    const uint8_t* s = d_ + src;
    std::vector<uint8_t> out(count);
    if (compression == cmpNone) {
      // A raw channel may be longer than needed, and the rest is ignored.
      if (stored < count) Fail(kPsp, "a channel is shorter than its layer");
      std::memcpy(out.data(), s, count);
    } else if (compression == cmpRle) {
      size_t i = 0, o = 0;
      while (o < count) {
        if (i >= stored) Fail(kPsp, "a run-length channel ends early");
        const uint8_t c = s[i++];
        // A byte above 128 repeats the next byte c - 128 times, and any other value copies that
        // many bytes as they are: 131, 7 gives 7, 7, 7, while 2, 5, 9 gives 5, 9. A zero copies
        // nothing but still uses up its byte, so the loop ends.
        if (c > 128) {
          if (i >= stored) Fail(kPsp, "a run-length channel ends early");
          // The last run is cut to the room left, so it cannot write past the channel.
          const size_t run = std::min<size_t>(c - 128, count - o);
          std::memset(out.data() + o, s[i++], run);
          o += run;
        } else {
          if (c > stored - i) Fail(kPsp, "a run-length channel ends early");
          const size_t take = std::min<size_t>(c, count - o);
          std::memcpy(out.data() + o, s + i, take);
          o += take;
          i += c;
        }
      }
    } else {
      z_stream z{};
      if (inflateInit(&z) != Z_OK) Fail(kPsp, "cannot start decompression");
      z.next_in = const_cast<Bytef*>(s);
      z.avail_in = stored;
      z.next_out = out.data();
      z.avail_out = uInt(count);
      const int rc = inflate(&z, Z_FINISH);
      const size_t got = count - z.avail_out;
      inflateEnd(&z);
      // Z_BUF_ERROR is accepted because a stream that holds more than count bytes stops with it
      // once the output is full. The byte count is the real test, and inflateEnd has already run,
      // so a failure here leaks nothing.
      if ((rc != Z_STREAM_END && rc != Z_BUF_ERROR && rc != Z_OK) || got != count)
        Fail(kPsp, "a compressed channel is damaged");
    }
    return out;
  }

  // The picture of the channel blocks found from `pos` to `end`, width x height.
  std::optional<TRawImage> Channels(size_t pos, size_t end, int32_t w, int32_t h, uint16_t compression) const {
    const size_t count = size_t(w) * size_t(h);
    std::vector<uint8_t> planes[4];  // composite or red, green, blue; [3] transparency
    bool any = false;
    for (; pos < end;) {
      const TPspBlock b = Block(pos, end);
      pos = b.End;
      if (b.Id != bkChannel) continue;
      const size_t f = Fields(b);
      Need(f, 12, major_ == 3 ? b.End : b.Payload);
      const uint32_t stored = LoadU32LE(d_ + f);
      const uint16_t bitmap = LoadU16LE(d_ + f + 8), channel = LoadU16LE(d_ + f + 10);
      int slot = -1;
      // At 24 bits, channels 1, 2 and 3 go to planes 0, 1 and 2, and channel 0 is dropped. At 8
      // bits only channel 0 is used.
      if (bitmap == 0 && channel <= 3) slot = depth_ == 24 ? int(channel) - 1 : channel == 0 ? 0 : -1;
      if (bitmap == 1) slot = 3;
      // The first channel for a plane wins; duplicates and channels of other kinds are skipped.
      if (slot < 0 || !planes[slot].empty()) continue;
      // Decompression can make much of little, but not more than the coder's best ratio.
      if (compression != cmpNone && !FitsBudget(count, stored, compression == cmpRle ? kRleRatio : kBestRatio))
        Fail(kPsp, "a channel is too short for its layer");
      planes[slot] = ChannelBytes(b.Payload, stored, count, b.End, compression);
      // Transparency alone does not make a picture, so it leaves any unset.
      any = any || slot < 3;
    }
    if (!any) return std::nullopt;
    const int colourPlanes = depth_ == 24 ? 3 : 1;
    for (int c = 0; c < colourPlanes; ++c)
      if (planes[c].empty()) Fail(kPsp, "a layer lacks one of its colour channels");
    if (depth_ == 8 && !grey_ && palette_.empty()) Fail(kPsp, "a paletted picture without its palette");
    TRawImage img;
    img.Width = w;
    img.Height = h;
    img.Pixels.resize(count);
    for (size_t i = 0; i < count; ++i) {
      uint32_t c;
      if (depth_ == 24) {
        c = uint32_t(planes[0][i]) << 16 | uint32_t(planes[1][i]) << 8 | planes[2][i];
      } else if (grey_) {
        // The multiplication copies the level into all three colours: 0x80 becomes 0x808080.
        c = uint32_t(planes[0][i]) * 0x010101u;
      } else {
        const uint8_t idx = planes[0][i];
        // The palette may hold fewer than 256 colours, so each index is checked.
        if (idx >= palette_.size()) Fail(kPsp, "a pixel names a colour past the palette");
        c = palette_[idx] & 0x00FFFFFFu;
      }
      // Without a transparency channel the pixels are opaque.
      const uint32_t a = planes[3].empty() ? 0xFFu : planes[3][i];
      img.Pixels[i] = a << 24 | c;
    }
    img.HasAlpha = !planes[3].empty();
    return img;
  }

  // The first layer of the layer bank with pixels, placed on a transparent canvas.
  std::optional<TRawImage> FirstLayer(const TPspBlock& bank) const {
    for (size_t pos = bank.Payload; pos < bank.End;) {
      const TPspBlock b = Block(pos, bank.End);
      pos = b.End;
      if (b.Id != bkLayer) continue;
      size_t rect;
      if (major_ == 3) {
        rect = b.Data + 257;  // after a 256-byte name and the layer type
      } else {
        Need(b.Data, 6, b.Payload);
        // The name is preceded by its 16-bit length: with a 5-byte name the rectangle starts at
        // Data + 4 + 2 + 5 + 1 = Data + 12.
        rect = b.Data + 6 + LoadU16LE(d_ + b.Data + 4) + 1;  // after the name and the layer type
      }
      Need(rect, 16, b.Payload);
      const int32_t left = int32_t(LoadU32LE(d_ + rect)), top = int32_t(LoadU32LE(d_ + rect + 4));
      const int32_t right = int32_t(LoadU32LE(d_ + rect + 8)), bottom = int32_t(LoadU32LE(d_ + rect + 12));
      if (right <= left || bottom <= top) continue;  // a layer without pixels
      // Right and bottom are exclusive. The row copies below rely on this check to stay inside the
      // canvas, and it also bounds the size Channels allocates.
      if (left < 0 || top < 0 || right > width_ || bottom > height_) Fail(kPsp, "a layer lies outside the canvas");
      size_t channels = b.Payload;
      if (major_ > 3) {  // the bitmap information chunk comes first
        Need(channels, 4, b.End);
        const uint32_t chunk = LoadU32LE(d_ + channels);
        Need(channels, chunk, b.End);
        channels += chunk;
      }
      std::optional<TRawImage> pixels = Channels(channels, b.End, right - left, bottom - top, compression_);
      // A layer without colour channels is passed over, and the next one is tried.
      if (!pixels) continue;
      TRawImage img;
      img.Width = width_;
      img.Height = height_;
      img.Pixels.assign(size_t(width_) * size_t(height_), 0x00FFFFFFu);
      for (int32_t y = top; y < bottom; ++y)
        std::copy_n(pixels->Pixels.data() + size_t(y - top) * size_t(right - left), size_t(right - left),
                    img.Pixels.data() + size_t(y) * size_t(width_) + size_t(left));
      // A layer smaller than the canvas leaves transparent pixels around it, so the picture has
      // alpha even when the layer has none.
      img.HasAlpha = pixels->HasAlpha || left > 0 || top > 0 || right < width_ || bottom < height_;
      return img;
    }
    return std::nullopt;
  }

  // The full-size composite of the composite bank, when it is kept as channels.
  std::optional<TRawImage> Composite(const TPspBlock& bank) const {
    // An attributes block describes the block right after it, and wanted carries that decision
    // from one turn to the next.
    bool wanted = false;
    uint16_t compression = 0;
    for (size_t pos = bank.Payload; pos < bank.End;) {
      const TPspBlock b = Block(pos, bank.End);
      pos = b.End;
      if (b.Id == bkCompositeAttributes) {
        const size_t f = Fields(b);
        Need(f, 20, b.Payload);
        const int32_t w = int32_t(LoadU32LE(d_ + f)), h = int32_t(LoadU32LE(d_ + f + 4));
        const uint16_t depth = LoadU16LE(d_ + f + 8);
        compression = LoadU16LE(d_ + f + 10);
        const uint16_t type = LoadU16LE(d_ + f + 18);
        // Only a composite of the canvas's own size and depth will do, which rules out thumbnails.
        // An unsuitable one is skipped rather than refused, since a layer may still serve.
        wanted = type == 0 && w == width_ && h == height_ && depth == depth_ &&
                 (compression == cmpNone || compression == cmpRle || compression == cmpLz77);
      } else if (wanted) {
        // The composite is decoded with the compression from its own attributes, not the image's.
        std::optional<TRawImage> img = Channels(b.Payload, b.End, width_, height_, compression);
        if (img) return img;
        wanted = false;
      }
    }
    return std::nullopt;
  }
};

}  // namespace

TRawImage ReadPspStream(const uint8_t* data, size_t size, TPictureFacts* facts) {
  return TPspReader(data, size).Read(facts);
}

TRawImage ReadAnimatorPicStream(const uint8_t* data, size_t size, TPictureFacts* facts) {
  constexpr size_t kHeader = 32, kPalette = 768;
  // This check covers the header and palette reads below and keeps the subtraction in the later
  // length test from wrapping.
  if (size < kHeader + kPalette) Fail(kPic, "the file is shorter than its header and palette");
  if (LoadU16LE(data) != 0x9119) Fail(kPic, "the file has no picture signature");
  const int32_t width = LoadU16LE(data + 2), height = LoadU16LE(data + 4);
  if (data[10] != 8) Fail(kPic, "a depth of " + std::to_string(data[10]) + " bits is not supported");
  if (data[11] != 0) Fail(kPic, "compression " + std::to_string(data[11]) + " is not supported");
  CheckDimensions(kPic, width, height);
  const size_t count = size_t(width) * size_t(height);
  if (LoadU32LE(data + 12) != count) Fail(kPic, "the data size does not match the picture");
  // The indexes are stored raw, one byte a pixel, so this check bounds both the allocation and the
  // pixel loop.
  if (size - kHeader - kPalette < count) Fail(kPic, "the data end early");
  std::vector<uint32_t> palette(256);
  for (size_t i = 0; i < 256; ++i) {
    uint32_t c = 0xFF000000u;
    for (size_t k = 0; k < 3; ++k) {
      const uint8_t v = data[kHeader + 3 * i + k];
      if (v > 63) Fail(kPic, "a palette level above 63");
      // The three levels are stored red, green, blue and shifted by 16, 8 and 0 bits, below the
      // opaque alpha.
      c |= ExpandTo8(v, 6) << (16 - 8 * k);
    }
    palette[i] = c;
  }
  TRawImage img;
  img.Width = width;
  img.Height = height;
  img.BitsPerPixel = 8;
  img.Pixels.resize(count);
  const uint8_t* px = data + kHeader + kPalette;
  // The palette has all 256 entries, so no byte can index past it.
  for (size_t i = 0; i < count; ++i) img.Pixels[i] = palette[px[i]];
  if (facts) {
    TPictureFacts f;
    f.BitsPerSample = 8;
    f.SamplesPerPixel = 1;
    // The palette is moved out only now, after the pixels have been looked up in it.
    f.Palette = std::move(palette);
    *facts = std::move(f);
  }
  return img;
}

}  // namespace brm
