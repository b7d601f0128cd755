#include "codecs/gif_image.h"

#include <algorithm>
#include <cstring>

#include "codecs/color_quantize.h"
#include "codecs/gif_lzw.h"
#include "codecs/picture_io_internal.h"
#include "platform/exceptions.h"
#include "platform/huge_pages.h"
#include "platform/stream.h"

namespace brm {

namespace {

constexpr int64_t kMaxTotalFramePixels = MaxPicturePixels * 4;

// The most pixels one byte of LZW data can give: a code takes at least 3 bits and stands for at
// most 4096 pixels (the longest string the 12-bit dictionary holds).
constexpr uint64_t kBestPixelsPerByte = 4096 * 8 / 3 + 1;

[[noreturn]] void FailGif(const std::string& why) { throw EInvalidGraphic("Invalid GIF image: " + why); }

class Cursor {
 public:
  Cursor(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  size_t Pos() const { return pos_; }
  void SetPos(size_t p) { pos_ = p; }
  bool AtEnd() const { return pos_ >= size_; }
  uint8_t U8() {
    if (pos_ + 1 > size_) FailGif("the file ends early");
    return data_[pos_++];
  }
  uint16_t U16() {
    if (pos_ + 2 > size_) FailGif("the file ends early");
    uint16_t v = uint16_t(data_[pos_] | (data_[pos_ + 1] << 8));
    pos_ += 2;
    return v;
  }
  const uint8_t* Take(size_t n) {
    if (n > size_ - std::min(pos_, size_)) FailGif("the file ends early");
    const uint8_t* p = data_ + pos_;
    pos_ += n;
    return p;
  }
  // Skips data sub-blocks up to and including the terminator; collects them when out is given.
  void SubBlocks(std::string* out = nullptr) {
    for (;;) {
      uint8_t len = U8();
      if (len == 0) return;
      const uint8_t* p = Take(len);
      if (out) out->append(reinterpret_cast<const char*>(p), len);
    }
  }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t pos_ = 0;
};

std::vector<uint32_t> ReadPalette(Cursor& c, int entries) {
  const uint8_t* p = c.Take(size_t(entries) * 3);
  std::vector<uint32_t> pal(static_cast<size_t>(entries));
  for (int i = 0; i < entries; ++i)
    pal[size_t(i)] = 0xFF000000u | uint32_t(p[i * 3]) << 16 | uint32_t(p[i * 3 + 1]) << 8 | p[i * 3 + 2];
  return pal;
}

// A file without any colour table shows its indexes as grey levels.
std::vector<uint32_t> GreyPalette() {
  std::vector<uint32_t> pal(256);
  for (uint32_t i = 0; i < 256; ++i) pal[i] = 0xFF000000u | i << 16 | i << 8 | i;
  return pal;
}

}  // namespace

TGifFile ReadGif(const uint8_t* data, size_t size, const TLzwHooks& hooks) {
  if (size < 13 || std::memcmp(data, "GIF", 3) != 0 ||
      (std::memcmp(data + 3, "87a", 3) != 0 && std::memcmp(data + 3, "89a", 3) != 0))
    FailGif("not a GIF file");
  if (!hooks.GifDecode) throw EInvalidGraphic("GIF support is not installed");
  TGifFile gif;
  Cursor c(data, size);
  c.SetPos(6);
  gif.ScreenWidth = c.U16();
  gif.ScreenHeight = c.U16();
  uint8_t packed = c.U8();
  gif.BackgroundIndex = c.U8();
  c.U8();  // aspect ratio
  if (packed & 0x80) gif.GlobalPalette = ReadPalette(c, 2 << (packed & 7));

  TByteViewStream stream(data, size);
  int64_t totalPixels = 0;
  // Control values of the next image.
  int32_t transparent = -1, delay = 0;
  uint8_t disposal = gdNone;
  bool done = false;
  // Set once a stray byte after complete frames was passed over: what follows is read as far as
  // it goes, and a block that does not read ends the file there instead of refusing it.
  bool passedStray = false;
  while (!done && !c.AtEnd()) {
    uint8_t block = c.U8();
    try {
      switch (block) {
        case 0x21: {
          uint8_t label = c.U8();
          if (label == 0xF9) {
            size_t start = c.Pos();
            uint8_t len = c.U8();
            if (len >= 4) {
              uint8_t flags = c.U8();
              delay = c.U16();
              uint8_t index = c.U8();
              disposal = uint8_t((flags >> 2) & 7);
              transparent = (flags & 1) ? index : -1;
              c.SetPos(start + 1 + len);
              c.SubBlocks();
            } else {
              c.SetPos(start);
              c.SubBlocks();
            }
          } else if (label == 0xFF) {
            std::string app;
            uint8_t len = c.U8();
            if (len > 0) app.assign(reinterpret_cast<const char*>(c.Take(len)), len);
            std::string rest;
            c.SubBlocks(&rest);
            if ((app == "NETSCAPE2.0" || app == "ANIMEXTS1.0") && rest.size() >= 3 && rest[0] == 1 && gif.LoopCount < 0)
              gif.LoopCount = uint8_t(rest[1]) | (uint8_t(rest[2]) << 8);
          } else if (label == 0xFE) {
            c.SubBlocks(&gif.Comment);
          } else {
            c.SubBlocks();
          }
          break;
        }
        case 0x2C: {
          TGifFrame f;
          f.Left = c.U16();
          f.Top = c.U16();
          f.Width = c.U16();
          f.Height = c.U16();
          uint8_t flags = c.U8();
          f.Interlaced = (flags & 0x40) != 0;
          if (flags & 0x80) {
            f.Palette = ReadPalette(c, 2 << (flags & 7));
            f.LocalPalette = true;
          } else {
            f.Palette = gif.GlobalPalette.empty() ? GreyPalette() : gif.GlobalPalette;
          }
          f.TransparentIndex = transparent;
          f.DelayCs = delay;
          f.Disposal = disposal;
          transparent = -1;
          delay = 0;
          disposal = gdNone;
          int64_t pixels = int64_t(f.Width) * f.Height;
          if (pixels > MaxPicturePixels || totalPixels + pixels > kMaxTotalFramePixels)
            FailGif("the picture is too large");
          // The data after the code size byte must be able to fill the frame.
          if (!picture_detail::FitsBudget(uint64_t(pixels), size - std::min(size, c.Pos() + 1), kBestPixelsPerByte))
            FailGif("the data are far too short for a frame of " + std::to_string(f.Width) + " x " +
                    std::to_string(f.Height));
          totalPixels += pixels;
          // Indexes the data leave out are 0. The memory comes cleared, so a frame whose data are
          // short touches no more of it than the decoder writes.
          f.Indexes.AssignZeros(size_t(pixels));
          stream.SetPosition(int64_t(c.Pos()));
          hooks.GifDecode(stream, f.Height, f.Width, f.Indexes.data(), f.Interlaced);
          if (stream.Position() == int64_t(c.Pos())) {
            if (gif.Frames.empty()) FailGif("the image data are damaged");
            done = true;  // keep the frames read so far
            break;
          }
          c.SetPos(size_t(stream.Position()));
          if (f.Width > 0 && f.Height > 0) gif.Frames.push_back(std::move(f));
          break;
        }
        case 0x3B: done = true; break;
        case 0x00: break;  // stray padding between blocks
        default:
          if (gif.Frames.empty()) FailGif("unknown block");
          // Bytes between blocks after complete frames are passed over, as other readers do:
          // a frame may follow them.
          passedStray = true;
          break;
      }
    } catch (const EInvalidGraphic&) {
      if (!passedStray) throw;
      done = true;
    }
  }
  if (gif.Frames.empty()) FailGif("the file holds no picture");
  if (gif.ScreenWidth == 0 || gif.ScreenHeight == 0) {
    gif.ScreenWidth = gif.Frames[0].Left + gif.Frames[0].Width;
    gif.ScreenHeight = gif.Frames[0].Top + gif.Frames[0].Height;
  }
  if (int64_t(gif.ScreenWidth) * gif.ScreenHeight > MaxPicturePixels) FailGif("the picture is too large");
  // The whole file's image data must be able to cover the logical screen.
  if (!picture_detail::FitsBudget(uint64_t(gif.ScreenWidth) * uint64_t(gif.ScreenHeight), size, kBestPixelsPerByte))
    FailGif("the file is far too short for a screen of " + std::to_string(gif.ScreenWidth) + " x " +
            std::to_string(gif.ScreenHeight));
  return gif;
}

bool GifDataComplete(const uint8_t* data, size_t size) {
  if (!data || size < 13) return false;
  size_t pos = 13;
  if (data[10] & 0x80) pos += size_t(3) << ((data[10] & 7) + 1);
  // Skips a chain of sub-blocks; false when it runs past the end.
  auto skipBlocks = [&]() {
    while (pos < size) {
      const size_t n = data[pos++];
      if (n == 0) return true;
      if (n > size - pos) return false;
      pos += n;
    }
    return false;
  };
  while (pos < size) {
    const uint8_t b = data[pos++];
    if (b == 0x3B) return true;
    if (b == 0x21) {
      if (pos >= size) return false;
      ++pos;  // label
      if (!skipBlocks()) return false;
    } else if (b == 0x2C) {
      if (size - pos < 9) return false;
      const uint8_t flags = data[pos + 8];
      pos += 9;
      if (flags & 0x80) {
        const size_t table = size_t(3) << ((flags & 7) + 1);
        if (table > size - pos) return false;
        pos += table;
      }
      if (pos >= size) return false;
      ++pos;  // code size
      if (!skipBlocks()) return false;
    } else if (b != 0x00) {
      return true;  // trailing bytes after complete blocks
    }
  }
  return pos <= size;
}

void ComposeGifFrames(const TGifFile& gif, const std::function<void(size_t, TRawImage&)>& visit) {
  const int32_t W = std::max(gif.ScreenWidth, 0), H = std::max(gif.ScreenHeight, 0);
  const size_t screenPixels = size_t(W) * size_t(H);
  TRawImage canvas;
  canvas.Width = W;
  canvas.Height = H;
  canvas.BitsPerPixel = 8;
  // Pixels of the canvas whose alpha is 0, kept up to date as pixels change, so that no frame
  // needs a pass over the whole screen to tell whether it has transparent pixels.
  size_t transparent = 0;
  auto isClear = [](uint32_t p) { return size_t((p >> 24) == 0); };
  // A first frame that covers the screen without transparency is written straight into the
  // canvas; anything else is drawn over a cleared one.
  const TGifFrame* first = gif.Frames.empty() ? nullptr : &gif.Frames.front();
  const bool firstCovers = first && first->Left == 0 && first->Top == 0 && first->Width == W && first->Height == H &&
                           (first->TransparentIndex < 0 || first->TransparentIndex > 255) &&
                           first->Disposal != gdPrevious && first->Indexes.size() >= screenPixels;
  if (firstCovers) {
    canvas.Pixels.ResizeForOverwrite(screenPixels);
  } else {
    canvas.Pixels.AssignZeros(screenPixels);
    transparent = screenPixels;
  }
  // What a frame disposed "to previous" covered before it was drawn: its rectangle only.
  TPixelBuffer saved;
  for (size_t i = 0; i < gif.Frames.size(); ++i) {
    const TGifFrame& f = gif.Frames[i];
    const bool last = i + 1 == gif.Frames.size();
    // The frame's rectangle on the screen, in screen coordinates and in the frame's own.
    const int64_t left = std::clamp<int64_t>(f.Left, 0, W), top = std::clamp<int64_t>(f.Top, 0, H);
    const int64_t right = std::clamp<int64_t>(int64_t(f.Left) + std::max(f.Width, 0), left, W);
    const int64_t bottom = std::clamp<int64_t>(int64_t(f.Top) + std::max(f.Height, 0), top, H);
    // A frame wholly off the screen covers no rows at all.
    const size_t spanW = size_t(right - left), spanH = spanW > 0 ? size_t(bottom - top) : 0;
    uint32_t* const rect = spanH > 0 ? canvas.Pixels.data() + size_t(top) * size_t(W) + size_t(left) : nullptr;
    const bool restore = f.Disposal == gdPrevious && !last && spanH > 0;
    if (restore) {
      saved.ResizeForOverwrite(spanW * spanH);
      for (size_t y = 0; y < spanH; ++y)
        std::memcpy(saved.data() + y * spanW, rect + y * size_t(W), spanW * sizeof(uint32_t));
    }
    // Every index's colour, opaque black past the palette's end.
    uint32_t colours[256];
    for (size_t c = 0; c < 256; ++c) colours[c] = c < f.Palette.size() ? f.Palette[c] : 0xFF000000u;
    if (firstCovers && i == 0) {
      const uint8_t* idx = f.Indexes.data();
      uint32_t* out = canvas.Pixels.data();
      for (size_t p = 0; p < screenPixels; ++p) {
        out[p] = colours[idx[p]];
        transparent += isClear(out[p]);
      }
    } else {
      const bool keyed = f.TransparentIndex >= 0 && f.TransparentIndex <= 255;
      const uint8_t key = uint8_t(keyed ? f.TransparentIndex : 0);
      for (size_t y = 0; y < spanH; ++y) {
        const uint8_t* idx = f.Indexes.data() + (size_t(top - f.Top) + y) * size_t(f.Width) + size_t(left - f.Left);
        uint32_t* out = rect + y * size_t(W);
        for (size_t x = 0; x < spanW; ++x) {
          if (keyed && idx[x] == key) continue;
          const uint32_t c = colours[idx[x]];
          transparent = transparent + isClear(c) - isClear(out[x]);
          out[x] = c;
        }
      }
    }
    canvas.HasAlpha = transparent > 0;
    // The last frame may be taken by the visitor: nothing is disposed after it.
    visit(i, canvas);
    if (last) break;
    if (f.Disposal == gdBackground) {
      for (size_t y = 0; y < spanH; ++y) {
        uint32_t* out = rect + y * size_t(W);
        for (size_t x = 0; x < spanW; ++x) transparent += 1 - isClear(out[x]);
        std::memset(out, 0, spanW * sizeof(uint32_t));
      }
    } else if (restore) {
      for (size_t y = 0; y < spanH; ++y) {
        uint32_t* out = rect + y * size_t(W);
        const uint32_t* from = saved.data() + y * spanW;
        for (size_t x = 0; x < spanW; ++x) transparent = transparent + isClear(from[x]) - isClear(out[x]);
        std::memcpy(out, from, spanW * sizeof(uint32_t));
      }
    }
  }
}

std::vector<TRawImage> ComposeGifFrames(const TGifFile& gif) {
  std::vector<TRawImage> out;
  out.reserve(gif.Frames.size());
  // Each frame keeps a copy of the canvas; the last one takes the canvas itself, so a one-frame
  // read never holds two copies.
  ComposeGifFrames(gif, [&](size_t i, TRawImage& frame) {
    if (i + 1 == gif.Frames.size())
      out.push_back(std::move(frame));
    else
      out.push_back(frame);
  });
  return out;
}

TRawImage ReadGifStream(const uint8_t* data, size_t size) {
  TGifFile gif = ReadGif(data, size);
  gif.Frames.resize(1);
  TRawImage first;
  ComposeGifFrames(gif, [&](size_t, TRawImage& frame) { first = std::move(frame); });
  return first;
}

namespace {

int PaletteBits(size_t entries) {
  int bits = 1;
  while ((size_t(1) << bits) < entries && bits < 8) ++bits;
  return bits;
}

void WritePalette(TMemoryStream& s, const std::vector<uint32_t>& pal, int bits) {
  for (size_t i = 0; i < (size_t(1) << bits); ++i) {
    uint32_t c = i < pal.size() ? pal[i] : 0;
    uint8_t rgb[3] = {uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c)};
    s.WriteBuffer(rgb, 3);
  }
}

}  // namespace

std::vector<uint8_t> EncodeGif(const TGifFile& gif, const TLzwHooks& hooks) {
  if (!hooks.GifEncode) throw EInvalidGraphic("GIF support is not installed");
  TMemoryStream s;
  // Room for the usual outcome (LZW seldom needs more than a byte a pixel), reserved once so the
  // output is not copied as it grows; pages untouched stay free.
  size_t expected = 4096;
  for (const TGifFrame& f : gif.Frames) expected += f.Indexes.size() + 1024;
  ReserveLarge(s.Bytes(), expected);
  s.WriteBuffer("GIF89a", 6);
  s.WriteU16(uint16_t(gif.ScreenWidth));
  s.WriteU16(uint16_t(gif.ScreenHeight));
  int globalBits = gif.GlobalPalette.empty() ? 0 : PaletteBits(gif.GlobalPalette.size());
  s.WriteU8(gif.GlobalPalette.empty() ? 0 : uint8_t(0x80 | 0x70 | (globalBits - 1)));
  s.WriteU8(uint8_t(gif.BackgroundIndex));
  s.WriteU8(0);
  if (globalBits) WritePalette(s, gif.GlobalPalette, globalBits);
  if (gif.LoopCount >= 0) {
    s.WriteBuffer("\x21\xFF\x0BNETSCAPE2.0\x03\x01", 16);
    s.WriteU16(uint16_t(gif.LoopCount));
    s.WriteU8(0);
  }
  if (!gif.Comment.empty()) {
    s.WriteBuffer("\x21\xFE", 2);
    for (size_t i = 0; i < gif.Comment.size(); i += 255) {
      size_t n = std::min<size_t>(255, gif.Comment.size() - i);
      s.WriteU8(uint8_t(n));
      s.WriteBuffer(gif.Comment.data() + i, n);
    }
    s.WriteU8(0);
  }
  for (const TGifFrame& f : gif.Frames) {
    if (f.DelayCs != 0 || f.Disposal != gdNone || f.TransparentIndex >= 0) {
      s.WriteBuffer("\x21\xF9\x04", 3);
      s.WriteU8(uint8_t((f.Disposal & 7) << 2 | (f.TransparentIndex >= 0 ? 1 : 0)));
      s.WriteU16(uint16_t(f.DelayCs));
      s.WriteU8(uint8_t(f.TransparentIndex >= 0 ? f.TransparentIndex : 0));
      s.WriteU8(0);
    }
    s.WriteU8(0x2C);
    s.WriteU16(uint16_t(f.Left));
    s.WriteU16(uint16_t(f.Top));
    s.WriteU16(uint16_t(f.Width));
    s.WriteU16(uint16_t(f.Height));
    int bits = globalBits;
    if (f.LocalPalette || globalBits == 0) {
      bits = PaletteBits(f.Palette.size());
      s.WriteU8(uint8_t(0x80 | (f.Interlaced ? 0x40 : 0) | (bits - 1)));
      WritePalette(s, f.Palette, bits);
    } else {
      s.WriteU8(f.Interlaced ? 0x40 : 0);
    }
    if (f.Indexes.size() < size_t(f.Width) * size_t(f.Height)) throw EInvalidGraphic("GIF frame without its pixels");
    hooks.GifEncode(s, f.Height, f.Width, f.Interlaced, f.Indexes.data(), bits);
  }
  s.WriteU8(0x3B);
  return std::move(s.Bytes());
}

TGifFrame MakeGifFrame(const uint32_t* bits, int32_t width, int32_t height, const TGifWriteOptions& options) {
  if (width <= 0 || height <= 0 || width > 65535 || height > 65535)
    throw EInvalidGraphic("A GIF picture must be 1 to 65535 pixels wide and high");
  const size_t n = size_t(width) * size_t(height);
  const int maxColors = 1 << std::clamp(options.BitsPerPixel, 1, 8);
  const uint32_t key = options.TransparentColor & 0xFFFFFFu;
  auto isKey = [&](uint32_t p) { return options.Transparent && (p & 0xFFFFFFu) == key; };

  TGifFrame f;
  f.Width = width;
  f.Height = height;
  f.Interlaced = options.Interlaced;
  if (!options.Palette.empty()) {
    f.Palette.assign(
        options.Palette.begin(),
        options.Palette.begin() + std::ptrdiff_t(std::min<size_t>(options.Palette.size(), size_t(maxColors))));
    f.Indexes = MapToPalette(bits, n, f.Palette);
    if (options.Transparent) {
      uint32_t k = key;
      f.TransparentIndex = MapToPalette(&k, 1, f.Palette)[0];
      for (size_t i = 0; i < n; ++i)
        if (isKey(bits[i])) f.Indexes[i] = uint8_t(f.TransparentIndex);
    }
  } else {
    // Choose the colours from the pixels that are not the transparent colour, keeping one slot
    // for that colour.
    std::vector<uint32_t> opaque;
    opaque.reserve(n);
    for (size_t i = 0; i < n; ++i)
      if (!isKey(bits[i])) opaque.push_back(bits[i]);
    f.Palette = ChoosePalette(opaque.data(), opaque.size(), options.Transparent ? maxColors - 1 : maxColors);
    if (f.Palette.empty()) f.Palette.push_back(0xFF000000u);
    std::vector<uint8_t> mapped = MapToPalette(bits, n, f.Palette);
    if (options.Transparent) {
      f.TransparentIndex = int32_t(f.Palette.size());
      f.Palette.push_back(0xFF000000u | key);
      for (size_t i = 0; i < n; ++i)
        if (isKey(bits[i])) mapped[i] = uint8_t(f.TransparentIndex);
    }
    f.Indexes = mapped;
  }
  return f;
}

std::vector<uint8_t> EncodeGifImage(const uint32_t* bits, int32_t width, int32_t height,
                                    const TGifWriteOptions& options) {
  TGifFrame f = MakeGifFrame(bits, width, height, options);
  TGifFile gif;
  gif.ScreenWidth = width;
  gif.ScreenHeight = height;
  gif.GlobalPalette = f.Palette;
  gif.Frames.push_back(std::move(f));
  return EncodeGif(gif);
}

void SaveGifFile(const std::string& fileName, const uint32_t* bits, int32_t width, int32_t height,
                 const TGifWriteOptions& options) {
  std::vector<uint8_t> bytes = EncodeGifImage(bits, width, height, options);
  TFileStream out(fileName, fmCreate);
  out.WriteBuffer(bytes.data(), bytes.size());
}

}  // namespace brm
