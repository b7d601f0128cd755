// Helpers of the icon-format tests: small icon, cursor and animated-cursor files built in memory,
// a private temporary folder, and the outside tools the results are compared with.
#pragma once

#include <unistd.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "common/outside_tools.h"

namespace brm::icontest {

using Bytes = std::vector<uint8_t>;

inline void Put16(Bytes& b, uint32_t v) {
  b.push_back(uint8_t(v));
  b.push_back(uint8_t(v >> 8));
}
inline void Put32(Bytes& b, uint32_t v) {
  Put16(b, v & 0xFFFF);
  Put16(b, v >> 16);
}
inline void PutTag(Bytes& b, const char* t) { b.insert(b.end(), t, t + 4); }
inline uint16_t Get16(const Bytes& b, size_t at) { return uint16_t(b[at] | (b[at + 1] << 8)); }
inline uint32_t Get32(const Bytes& b, size_t at) { return uint32_t(Get16(b, at)) | (uint32_t(Get16(b, at + 2)) << 16); }

// One icon image to build: pixels are palette indexes for 1, 4 and 8 bits, else 0xAARRGGBB.
// mask holds 1 for transparent pixels (row 0 at the top); empty means no pixel is masked.
struct TestImage {
  int32_t w = 0, h = 0;
  int bits = 32;
  std::vector<uint32_t> palette;  // 0x00RRGGBB, written as blue, green, red, 0
  std::vector<uint32_t> px;       // row 0 at the top
  std::vector<uint8_t> mask;
  uint32_t clrUsed = 0;
  // A byte written into every padding position of the pixel rows, to see that it is skipped.
  uint8_t padByte = 0;
};

inline TestImage Solid(int32_t w, int32_t h, int bits, uint32_t value, std::vector<uint32_t> palette = {}) {
  TestImage t;
  t.w = w;
  t.h = h;
  t.bits = bits;
  t.palette = std::move(palette);
  if (bits <= 8 && t.palette.empty()) t.palette.assign(size_t(1) << bits, 0);
  t.px.assign(size_t(w) * size_t(h), value);
  return t;
}

inline Bytes ImageBytes(const TestImage& t) {
  Bytes b;
  Put32(b, 40);
  Put32(b, uint32_t(t.w));
  Put32(b, uint32_t(2 * t.h));
  Put16(b, 1);
  Put16(b, uint32_t(t.bits));
  for (int i = 0; i < 4; ++i) Put32(b, 0);
  Put32(b, t.clrUsed);
  Put32(b, 0);
  if (t.bits <= 8) {
    const size_t entries = t.clrUsed ? t.clrUsed : (size_t(1) << t.bits);
    for (size_t i = 0; i < entries; ++i) {
      const uint32_t c = i < t.palette.size() ? t.palette[i] : 0;
      b.push_back(uint8_t(c));
      b.push_back(uint8_t(c >> 8));
      b.push_back(uint8_t(c >> 16));
      b.push_back(0);
    }
  }
  auto pad = [&](size_t start) {
    while ((b.size() - start) % 4) b.push_back(t.padByte);
  };
  for (int32_t y = t.h - 1; y >= 0; --y) {
    const size_t start = b.size();
    const uint32_t* row = &t.px[size_t(y) * size_t(t.w)];
    if (t.bits == 1 || t.bits == 4 || t.bits == 8) {
      const int per = 8 / t.bits;
      for (int32_t x = 0; x < t.w; x += per) {
        uint8_t v = 0;
        for (int k = 0; k < per; ++k)
          v |= uint8_t(((x + k < t.w ? row[x + k] : 0) & ((1u << t.bits) - 1)) << (8 - t.bits * (k + 1)));
        b.push_back(v);
      }
    } else {
      for (int32_t x = 0; x < t.w; ++x) {
        b.push_back(uint8_t(row[x]));
        b.push_back(uint8_t(row[x] >> 8));
        b.push_back(uint8_t(row[x] >> 16));
        if (t.bits == 32) b.push_back(uint8_t(row[x] >> 24));
      }
    }
    pad(start);
  }
  for (int32_t y = t.h - 1; y >= 0; --y) {
    const size_t start = b.size();
    for (int32_t x = 0; x < t.w; x += 8) {
      uint8_t v = 0;
      for (int k = 0; k < 8 && x + k < t.w; ++k)
        if (!t.mask.empty() && t.mask[size_t(y) * size_t(t.w) + size_t(x + k)]) v |= uint8_t(0x80 >> k);
      b.push_back(v);
    }
    while ((b.size() - start) % 4) b.push_back(0);
  }
  return b;
}

// An icon (type 1) or cursor (type 2) file of the images, stored one after the other.
inline Bytes IconFile(const std::vector<TestImage>& images, uint16_t type = 1) {
  Bytes b;
  Put16(b, 0);
  Put16(b, type);
  Put16(b, uint32_t(images.size()));
  std::vector<Bytes> data;
  for (const auto& t : images) data.push_back(ImageBytes(t));
  uint32_t offset = uint32_t(6 + 16 * images.size());
  for (size_t i = 0; i < images.size(); ++i) {
    const auto& t = images[i];
    b.push_back(uint8_t(t.w));
    b.push_back(uint8_t(t.h));
    b.push_back(t.bits <= 8 ? uint8_t(1u << t.bits) : 0);
    b.push_back(0);
    Put16(b, 1);
    Put16(b, uint32_t(t.bits));
    Put32(b, uint32_t(data[i].size()));
    Put32(b, offset);
    offset += uint32_t(data[i].size());
  }
  for (const auto& d : data) b.insert(b.end(), d.begin(), d.end());
  return b;
}

// A private folder removed with its files at the end of the test.
class TempDir {
 public:
  TempDir() {
    char tmpl[] = "/tmp/brm_icon_test_XXXXXX";
    path_ = mkdtemp(tmpl);
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

inline void WriteFile(const std::string& name, const Bytes& b) {
  std::ofstream f(name, std::ios::binary);
  f.write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
}

inline Bytes ReadFile(const std::string& name) {
  std::ifstream f(name, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(f), {});
}

// A group directory naming the given icons, each entry as a resource compiler writes it.
struct GroupEntry {
  uint8_t w, h, colours;
  uint16_t bits;
  uint32_t size;
  uint16_t id;
};
// A group resource of the entries; countWord, when not 0, is written as the entry count instead.
inline Bytes GroupOf(const std::vector<GroupEntry>& entries, uint16_t countWord = 0) {
  Bytes g;
  Put16(g, 0);
  Put16(g, 1);
  Put16(g, countWord ? countWord : uint32_t(entries.size()));
  for (const GroupEntry& e : entries) {
    g.insert(g.end(), {e.w, e.h, e.colours, 0});
    Put16(g, 1);
    Put16(g, e.bits);
    Put32(g, e.size);
    Put16(g, e.id);
  }
  return g;
}

// A 32-bit program made here byte by byte: a code section first, then a resource section whose
// resource tree does not start at the section's beginning. Resources of each type are named 1, 2,
// ... in their order; treeOffset receives the file offset of the tree.
inline Bytes ThirtyTwoBitProgram(const std::map<int, std::vector<Bytes>>& resources, uint32_t* treeOffset) {
  const uint32_t rsrcVa = 0x2000, rsrcRaw = 0x400, lead = 0x30;
  // The tree: root, type directories, name directories, language directories, data entries, data.
  Bytes tree;
  std::vector<std::pair<int, std::vector<Bytes>>> types(resources.begin(), resources.end());
  size_t size = 16 + 8 * types.size();
  std::vector<size_t> typeDir, nameDirs, dataEntries;
  for (auto& t : types) {
    typeDir.push_back(size);
    size += 16 + 8 * t.second.size();
  }
  for (auto& t : types)
    for (size_t k = 0; k < t.second.size(); ++k) {
      nameDirs.push_back(size);
      size += 16 + 8;
    }
  for (auto& t : types)
    for (size_t k = 0; k < t.second.size(); ++k) {
      dataEntries.push_back(size);
      size += 16;
    }
  tree.assign(size, 0);
  std::vector<size_t> dataAt;
  for (auto& t : types)
    for (const Bytes& d : t.second) {
      dataAt.push_back(tree.size());
      tree.insert(tree.end(), d.begin(), d.end());
      while (tree.size() % 4) tree.push_back(0);
    }
  auto put32 = [&](size_t at, uint32_t v) {
    for (int k = 0; k < 4; ++k) tree[at + size_t(k)] = uint8_t(v >> (8 * k));
  };
  tree[14] = uint8_t(types.size());
  size_t n = 0;
  for (size_t ti = 0; ti < types.size(); ++ti) {
    put32(16 + 8 * ti, uint32_t(types[ti].first));
    put32(16 + 8 * ti + 4, 0x80000000u | uint32_t(typeDir[ti]));
    tree[typeDir[ti] + 14] = uint8_t(types[ti].second.size());
    for (size_t k = 0; k < types[ti].second.size(); ++k, ++n) {
      put32(typeDir[ti] + 16 + 8 * k, uint32_t(k + 1));
      put32(typeDir[ti] + 16 + 8 * k + 4, 0x80000000u | uint32_t(nameDirs[n]));
      tree[nameDirs[n] + 14] = 1;
      put32(nameDirs[n] + 16, 1033);
      put32(nameDirs[n] + 16 + 4, uint32_t(dataEntries[n]));
      put32(dataEntries[n], rsrcVa + lead + uint32_t(dataAt[n]));
      put32(dataEntries[n] + 4, uint32_t(types[ti].second[k].size()));
    }
  }
  Bytes b(rsrcRaw, 0);
  b[0] = 'M';
  b[1] = 'Z';
  b[60] = 64;
  Bytes pe;
  PutTag(pe, "PE\0\0");
  Put16(pe, 0x14C);
  Put16(pe, 2);  // sections
  for (int i = 0; i < 3; ++i) Put32(pe, 0);
  Put16(pe, 224);  // optional header size
  Put16(pe, 0x2102);
  Bytes opt(224, 0);
  opt[0] = 0x0B;
  opt[1] = 0x01;
  opt[92] = 16;  // data-directory entries
  for (int k = 0; k < 4; ++k) opt[112 + size_t(k)] = uint8_t((rsrcVa + lead) >> (8 * k));
  for (int k = 0; k < 4; ++k) opt[116 + size_t(k)] = uint8_t(tree.size() >> (8 * k));
  pe.insert(pe.end(), opt.begin(), opt.end());
  auto section = [&](const char* name, uint32_t va, uint32_t rawSize, uint32_t raw) {
    Bytes s(8, 0);
    std::copy(name, name + std::strlen(name), s.begin());
    Put32(s, rawSize);
    Put32(s, va);
    Put32(s, rawSize);
    Put32(s, raw);
    for (int i = 0; i < 3; ++i) Put32(s, 0);
    Put32(s, 0x40000040u);
    pe.insert(pe.end(), s.begin(), s.end());
  };
  const uint32_t rsrcSize = uint32_t(lead + tree.size() + 0x1FF) & ~0x1FFu;
  section(".text", 0x1000, 0x200, 0x200);
  section(".rsrc", rsrcVa, rsrcSize, rsrcRaw);
  std::copy(pe.begin(), pe.end(), b.begin() + 64);
  b.resize(rsrcRaw + rsrcSize, 0);
  std::copy(tree.begin(), tree.end(), b.begin() + rsrcRaw + lead);
  *treeOffset = rsrcRaw + lead;
  return b;
}

using testing_tools::HaveTool;
using testing_tools::MagickRgba;
using testing_tools::RunTool;

}  // namespace brm::icontest
