// Files the whole-process benchmarks write and read: whole files, a written output that reports a
// failed write, and the small photo-like pixels their album fixtures are made from.
#pragma once

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace bench_files {

inline void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path);
}

inline std::vector<uint8_t> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A photo-like picture of w x h opaque pixels: smooth gradients with a little noise.
inline std::vector<uint32_t> PhotoPixels(int w, int h) {
  std::vector<uint32_t> px(size_t(w) * size_t(h));
  std::mt19937 gen(7);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const uint32_t n = gen() % 9;
      px[size_t(y) * size_t(w) + size_t(x)] =
          0xFF000000u | ((x / 16 + n) & 0xFF) << 16 | ((y / 12 + n) & 0xFF) << 8 | (((x + y) / 24 + n) & 0xFF);
    }
  return px;
}

// An output file written in pieces; a failed open or write raises.
class TOutput {
 public:
  explicit TOutput(const std::string& name) : f_(std::fopen(name.c_str(), "wb")) {
    if (!f_) throw std::runtime_error("cannot write " + name);
  }
  ~TOutput() { std::fclose(f_); }
  TOutput(const TOutput&) = delete;
  TOutput& operator=(const TOutput&) = delete;
  void Write(const void* p, size_t n) {
    if (std::fwrite(p, 1, n, f_) != n) throw std::runtime_error("write failed");
  }

 private:
  std::FILE* f_;
};

}  // namespace bench_files
