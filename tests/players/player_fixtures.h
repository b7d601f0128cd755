// Pictures, icons and albums the player tests are built from.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "codecs/picture_io.h"
#include "codecs/raster_formats.h"
#include "common/sandbox.h"
#include "publish/album/album_format.h"

namespace brm::players_test {

namespace fs = std::filesystem;

inline std::vector<uint8_t> ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// A w x h picture whose channels all differ from pixel to pixel.
inline std::vector<uint32_t> Gradient(int32_t w, int32_t h, uint32_t seed = 0) {
  std::vector<uint32_t> px(size_t(w) * size_t(h));
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x)
      px[size_t(y) * size_t(w) + size_t(x)] = 0xFF000000u | uint32_t((x * 7 + seed) & 0xFF) << 16 |
                                              uint32_t((y * 11 + seed * 3) & 0xFF) << 8 | uint32_t((x * y + 5) & 0xFF);
  return px;
}

// A fresh folder under the sandbox.
inline std::string FreshDir(const std::string& name) {
  const fs::path dir = fs::path(testing_tools::SandboxDir()) / name;
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir.string();
}

struct TAlbumItem {
  std::string Name;
  std::vector<uint8_t> Data;
  uint8_t Effect = 0, StepDelay = 0, Flags = 0;
};

// Writes the items into `dir` and an album of them behind a small stand-in program; the album's path.
inline std::string MakeAlbum(const std::string& dir, const std::vector<TAlbumItem>& items, AlbumTrailer trailer) {
  const std::string program = dir + "/player.bin";
  WriteBytes(program, std::vector<uint8_t>(1000, 0x90));
  std::vector<AlbumItemSource> sources;
  fs::create_directories(dir + "/items");
  for (const TAlbumItem& item : items) {
    const std::string path = dir + "/items/" + item.Name;
    WriteBytes(path, item.Data);
    sources.push_back({path, item.Effect, item.StepDelay, item.Flags});
  }
  const std::string album = dir + "/album.bin";
  WriteAlbum(program, album, sources, trailer);
  return album;
}

inline std::vector<uint8_t> PngBytes(int32_t w, int32_t h, uint32_t seed = 0) {
  const std::vector<uint32_t> px = Gradient(w, h, seed);
  return EncodePng(px.data(), w, h);
}

// Formats without a signature of their own: the players know them by the item's name.
inline std::vector<uint8_t> PcxBytes(int32_t w, int32_t h, uint32_t seed = 0) {
  const std::vector<uint32_t> px = Gradient(w, h, seed);
  return EncodePcx(px.data(), w, h);
}

inline std::vector<uint8_t> TgaBytes(int32_t w, int32_t h, uint32_t seed = 0) {
  const std::vector<uint32_t> px = Gradient(w, h, seed);
  return EncodeTga(px.data(), w, h);
}

inline std::vector<uint8_t> BmpBytes(int32_t w, int32_t h, uint32_t seed = 0) {
  const std::vector<uint32_t> px = Gradient(w, h, seed);
  TBitmapWriteOptions options;
  options.BitsPerPixel = 24;
  return EncodeBitmap(px.data(), w, h, options);
}

}  // namespace brm::players_test
