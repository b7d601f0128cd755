#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "codecs/gif_lzw.h"
#include "codecs/tif_lzw.h"
#include "platform/stream.h"

namespace brm {
namespace {

std::vector<uint8_t> Picture(int w, int h, int bpp, unsigned seed, bool runs) {
  std::mt19937 gen(seed);
  std::vector<uint8_t> v(size_t(w) * size_t(h));
  uint8_t cur = 0;
  for (auto& p : v) {
    if (!runs || gen() % 9 == 0) cur = uint8_t(gen() % (1u << bpp));
    p = cur;
  }
  return v;
}

std::vector<uint8_t> GifRoundTrip(const std::vector<uint8_t>& pic, int w, int h, int bpp, bool interlaced,
                                  int64_t* endPos = nullptr) {
  TMemoryStream s;
  GifLzwEncode(s, h, w, interlaced, pic.data(), bpp);
  s.Write("\x3B", 1);  // something after the image, as a file would have
  s.SetPosition(0);
  std::vector<uint8_t> out(pic.size(), 0xEE);
  GifLzwDecode(s, h, w, out.data(), interlaced);
  if (endPos) *endPos = s.Position();
  return out;
}

TEST(GifLzw, RoundTripsAcrossDepthsSizesAndInterlace) {
  struct Case {
    int w, h, bpp;
    bool interlaced, runs;
  };
  const Case cases[] = {{1, 1, 1, false, false},     {7, 3, 1, false, false},     {64, 64, 2, false, true},
                        {33, 17, 4, true, false},    {300, 200, 8, false, false}, {300, 200, 8, true, true},
                        {1000, 600, 8, false, true}, {5, 10, 3, true, false},     {640, 480, 5, false, false}};
  unsigned seed = 1;
  for (const Case& c : cases) {
    auto pic = Picture(c.w, c.h, c.bpp, seed++, c.runs);
    int64_t end = 0;
    EXPECT_EQ(GifRoundTrip(pic, c.w, c.h, c.bpp, c.interlaced, &end), pic)
        << c.w << "x" << c.h << " bpp " << c.bpp << (c.interlaced ? " interlaced" : "");
    EXPECT_GT(end, 0);
  }
}

TEST(GifLzw, OneBitImagesUseCodeSizeTwo) {
  std::vector<uint8_t> pic = {0, 1, 1, 0};
  TMemoryStream s;
  GifLzwEncode(s, 2, 2, false, pic.data(), 1);
  EXPECT_EQ(s.Bytes()[0], 2);
  EXPECT_EQ(s.Bytes().back(), 0);  // block terminator
}

TEST(GifLzw, InterlacedRowsAreStoredInPassOrder) {
  const int w = 4, h = 10;
  std::vector<uint8_t> pic(size_t(w * h));
  for (int r = 0; r < h; ++r)
    for (int x = 0; x < w; ++x) pic[size_t(r * w + x)] = uint8_t(r);
  TMemoryStream s;
  GifLzwEncode(s, h, w, true, pic.data(), 4);
  // Read the stored rows straight: they come in the order the interlaced image was written.
  s.SetPosition(0);
  std::vector<uint8_t> stored(pic.size());
  GifLzwDecode(s, h, w, stored.data(), false);
  const int expected[] = {0, 8, 4, 2, 6, 1, 3, 5, 7, 9};
  for (int r = 0; r < h; ++r) EXPECT_EQ(stored[size_t(r * w)], expected[r]) << "stored row " << r;
  int32_t order[10];
  GifInterlaceOrder(10, order);
  EXPECT_EQ(std::vector<int32_t>(order, order + 10), std::vector<int32_t>(expected, expected + 10));
}

// Packs codes least significant bit first into GIF sub-blocks, with the widths the decoder uses.
std::vector<uint8_t> GifStream(int minSize, const std::vector<std::pair<int, int>>& codesAndWidths) {
  std::vector<uint8_t> bytes;
  uint32_t acc = 0;
  int bits = 0;
  for (auto [code, width] : codesAndWidths) {
    acc |= uint32_t(code) << bits;
    bits += width;
    while (bits >= 8) {
      bytes.push_back(uint8_t(acc));
      acc >>= 8;
      bits -= 8;
    }
  }
  if (bits) bytes.push_back(uint8_t(acc));
  std::vector<uint8_t> out = {uint8_t(minSize)};
  for (size_t i = 0; i < bytes.size(); i += 255) {
    size_t n = std::min<size_t>(255, bytes.size() - i);
    out.push_back(uint8_t(n));
    out.insert(out.end(), bytes.begin() + std::ptrdiff_t(i), bytes.begin() + std::ptrdiff_t(i + n));
  }
  out.push_back(0);
  return out;
}

TEST(GifLzw, RefusesBadStreamsWithPositionUnchanged) {
  uint8_t out[64] = {};
  for (uint8_t badSize : {0, 1, 10, 12}) {
    TMemoryStream s({0x11, 0x22, badSize, 2, 0x44, 0x01, 0});
    s.SetPosition(2);
    GifLzwDecode(s, 4, 4, out, false);
    EXPECT_EQ(s.Position(), 2) << int(badSize);
  }
  // A code beyond the next free slot.
  {
    TMemoryStream s(GifStream(2, {{4, 3}, {1, 3}, {7, 3}, {5, 3}}));
    GifLzwDecode(s, 4, 4, out, false);
    EXPECT_EQ(s.Position(), 0);
  }
  // An end code straight after a clear.
  {
    TMemoryStream s(GifStream(2, {{4, 3}, {5, 3}}));
    GifLzwDecode(s, 4, 4, out, false);
    EXPECT_EQ(s.Position(), 0);
  }
}

// A table that has filled may go on without a clear code (the encoder put it off): the codes
// after it are read with the table as it is, and a later clear code starts a new one.
TEST(GifLzw, CodesAfterAFullTableUseTheTableAsItIs) {
  // Codes of single zeros that fill the table; every entry they make holds two zeros.
  std::vector<std::pair<int, int>> codes = {{4, 3}, {0, 3}};
  size_t filled = 1;
  int next = 6, width = 3;
  while (next < 4096) {
    codes.push_back({0, width});
    filled += 1;
    ++next;
    if (next == (1 << width) && width < 12) ++width;
  }
  struct Case {
    const char* what;
    std::vector<std::pair<int, int>> tail;
    std::vector<uint8_t> pixels;  // after the filled part
  };
  const Case cases[] = {
      {"single pixels", {{1, 12}, {3, 12}, {5, 12}}, {1, 3}},
      {"a table entry made before it filled", {{2, 12}, {7, 12}, {5, 12}}, {2, 0, 0}},
      {"a clear code later starts a new table", {{3, 12}, {4, 12}, {1, 3}, {1, 3}, {6, 3}, {5, 4}}, {3, 1, 1, 1, 1}},
  };
  for (const Case& c : cases) {
    std::vector<std::pair<int, int>> all = codes;
    all.insert(all.end(), c.tail.begin(), c.tail.end());
    TMemoryStream s(GifStream(2, all));
    const size_t total = filled + c.pixels.size();
    std::vector<uint8_t> out(total + 8, 0xEE);
    const size_t written = GifLzwDecode(s, 1, int32_t(total), out.data(), false);
    EXPECT_EQ(s.Position(), int64_t(s.Bytes().size())) << c.what;
    EXPECT_EQ(written, total) << c.what;
    EXPECT_EQ(std::vector<uint8_t>(out.begin() + std::ptrdiff_t(filled), out.begin() + std::ptrdiff_t(total)), c.pixels)
        << c.what;
    EXPECT_EQ(out[total], 0xEE) << c.what;
  }
}

// The first code of the data, or the first after a clear code, stands alone: it makes no entry.
TEST(GifLzw, FirstCodeRules) {
  struct Case {
    const char* what;
    std::vector<std::pair<int, int>> codes;
    std::vector<uint8_t> pixels;
  };
  const Case cases[] = {
      // 1, 2 (entry 6 = "12"), 6 (entry 7 = "21", width grows to 4), end.
      {"no clear code at the start", {{1, 3}, {2, 3}, {6, 3}, {5, 4}}, {1, 2, 1, 2}},
      {"clear codes in a row are skipped", {{4, 3}, {4, 3}, {4, 3}, {3, 3}, {2, 3}, {5, 3}}, {3, 2}},
      {"a first code that is no slot yet is taken as 0", {{4, 3}, {7, 3}, {1, 3}, {5, 3}}, {0, 1}},
      {"a clear code in the middle starts a new table",
       {{4, 3}, {1, 3}, {1, 3}, {4, 3}, {6, 3}, {2, 3}, {5, 3}},
       {1, 1, 0, 2}},
  };
  for (const Case& c : cases) {
    TMemoryStream s(GifStream(2, c.codes));
    std::vector<uint8_t> out(c.pixels.size(), 0xEE);
    GifLzwDecode(s, 1, int32_t(out.size()), out.data(), false);
    EXPECT_EQ(s.Position(), int64_t(s.Bytes().size())) << c.what;
    EXPECT_EQ(out, c.pixels) << c.what;
  }
}

// A table that has just filled may be followed by the end code: the image is complete, and
// only further data would need a clear code first.
TEST(GifLzw, EndCodeRightAfterTheTableFills) {
  // Hand-made: codes that fill the table, then the end code at 12 bits.
  std::vector<std::pair<int, int>> codes = {{4, 3}, {0, 3}};
  int next = 6, width = 3;
  while (next < 4096) {
    codes.push_back({0, width});
    ++next;
    if (next == (1 << width) && width < 12) ++width;
  }
  codes.push_back({5, 12});
  std::vector<uint8_t> big(1 << 24, 0xEE);
  TMemoryStream hand(GifStream(2, codes));
  GifLzwDecode(hand, 4096, 4096, big.data(), false);
  EXPECT_EQ(hand.Position(), int64_t(hand.Bytes().size()));

  // Our own encoder: a run of zeros makes one entry per code, each string one pixel longer, so
  // the table fills after 4090 codes of 1 to 4090 pixels; the image then ends with one more
  // string (905 pixels) and the end code.
  const int w = 1000, h = 8367;  // 4090 * 4091 / 2 + 905 pixels
  std::vector<uint8_t> zeros(size_t(w) * size_t(h), 0);
  TMemoryStream s;
  GifLzwEncode(s, h, w, false, zeros.data(), 2);
  s.SetPosition(0);
  std::vector<uint8_t> out(zeros.size(), 0xEE);
  GifLzwDecode(s, h, w, out.data(), false);
  EXPECT_EQ(s.Position(), int64_t(s.Bytes().size()));
  EXPECT_TRUE(out == zeros);
}

TEST(GifLzw, PixelsPastTheLastRowAreDroppedAndEmptyDataLeavesTheStreamAfterIt) {
  // Encode 4x4, decode as 4x2: no write outside the smaller buffer (the sanitizer watches).
  auto pic = Picture(4, 4, 2, 9, false);
  TMemoryStream s;
  GifLzwEncode(s, 4, 4, false, pic.data(), 2);
  s.SetPosition(0);
  std::vector<uint8_t> small(8);
  GifLzwDecode(s, 2, 4, small.data(), false);
  EXPECT_EQ(small, std::vector<uint8_t>(pic.begin(), pic.begin() + 8));

  TMemoryStream empty({2, 0});
  GifLzwDecode(empty, 1, 1, small.data(), false);
  EXPECT_EQ(empty.Position(), 2);
}

TEST(GifLzw, DataCutInsideASubBlockDecodesWhatIsThere) {
  // The last sub-block claims more bytes than the stream holds: the codes that are there give
  // the picture's first pixels, the rest of the buffer is untouched, and the stream ends read.
  auto pic = Picture(300, 200, 8, 21, true);
  TMemoryStream whole;
  GifLzwEncode(whole, 200, 300, false, pic.data(), 8);
  for (size_t cut : {size_t(2 + 255 + 100), whole.Bytes().size() / 2, whole.Bytes().size() - 3}) {
    std::vector<uint8_t> part(whole.Bytes().begin(), whole.Bytes().begin() + ptrdiff_t(cut));
    TMemoryStream s(part);
    std::vector<uint8_t> out(pic.size(), 0xEE);
    GifLzwDecode(s, 200, 300, out.data(), false);
    EXPECT_EQ(s.Position(), int64_t(cut));
    size_t same = 0;
    while (same < pic.size() && out[same] == pic[same]) ++same;
    EXPECT_GT(same, cut) << cut;  // more pixels than bytes: the codes were decoded
    // Past the decoded pixels (and the string being written when the data ran out) nothing.
    const size_t tail = std::min(pic.size(), same + 4096);
    EXPECT_EQ(std::count(out.begin() + ptrdiff_t(tail), out.end(), uint8_t(0xEE)), ptrdiff_t(out.size() - tail)) << cut;
  }
}

std::vector<std::vector<uint8_t>> TiffRoundTrip(const std::vector<std::vector<uint8_t>>& rows) {
  TMemoryStream s;
  std::unique_ptr<TLzwState> enc;
  for (const auto& r : rows) TiffLzwEncode(r.data(), r.size(), s, enc);
  TiffLzwEncode(nullptr, 0, s, enc);
  EXPECT_FALSE(enc);
  std::unique_ptr<TLzwState> dec;
  std::vector<std::vector<uint8_t>> out;
  for (const auto& r : rows) {
    const uint8_t* p = TiffLzwDecode(s.Memory(), s.Bytes().size(), int32_t(r.size()), dec);
    if (!p) break;
    out.emplace_back(p, p + r.size());
  }
  TiffLzwDecode(nullptr, 0, 0, dec);
  EXPECT_FALSE(dec);
  return out;
}

TEST(TiffLzw, RoundTripsRowsOfManyKinds) {
  std::mt19937 gen(3);
  for (int rowBytes : {1, 3, 100, 3000}) {
    for (bool runs : {false, true}) {
      std::vector<std::vector<uint8_t>> rows(60, std::vector<uint8_t>(size_t(rowBytes)));
      uint8_t cur = 0;
      for (auto& r : rows)
        for (auto& b : r) {
          if (!runs || gen() % 50 == 0) cur = uint8_t(gen());
          b = cur;
        }
      EXPECT_EQ(TiffRoundTrip(rows), rows) << rowBytes << (runs ? " runs" : " noise");
    }
  }
  // One long run: strings longer than a row spill into the next rows.
  std::vector<std::vector<uint8_t>> flat(200, std::vector<uint8_t>(7, 0x5A));
  EXPECT_EQ(TiffRoundTrip(flat), flat);
}

// Packs codes most significant bit first with TIFF's early change.
std::vector<uint8_t> TiffStream(const std::vector<std::pair<int, int>>& codesAndWidths) {
  std::vector<uint8_t> bytes;
  uint64_t acc = 0;
  int bits = 0;
  for (auto [code, width] : codesAndWidths) {
    acc = (acc << width) | uint64_t(code);
    bits += width;
    while (bits >= 8) {
      bytes.push_back(uint8_t(acc >> (bits - 8)));
      bits -= 8;
    }
  }
  if (bits) bytes.push_back(uint8_t(acc << (8 - bits)));
  return bytes;
}

// Strips decoded one after another, whatever the one before left behind (rows not taken, bytes
// decoded past the last row taken, a full code table, an error, another row length), give their
// own rows: nothing of one strip's decoding reaches the next.
TEST(TiffLzw, EachStripDecodesAsIfAlone) {
  std::mt19937 gen(11);
  auto encode = [](const std::vector<std::vector<uint8_t>>& rows) {
    TMemoryStream s;
    std::unique_ptr<TLzwState> enc;
    for (const auto& r : rows) TiffLzwEncode(r.data(), r.size(), s, enc);
    TiffLzwEncode(nullptr, 0, s, enc);
    return s.Bytes();
  };
  auto makeRows = [&](size_t count, size_t bytes, bool runs) {
    std::vector<std::vector<uint8_t>> rows(count, std::vector<uint8_t>(bytes));
    uint8_t cur = 0;
    for (auto& r : rows)
      for (auto& b : r) {
        if (!runs || gen() % 40 == 0) cur = uint8_t(gen());
        b = cur;
      }
    return rows;
  };
  const auto noise = makeRows(40, 300, false);  // fills the code table several times
  const auto runs = makeRows(25, 17, true);     // long strings spill past row ends
  const std::vector<uint8_t> noiseStrip = encode(noise), runStrip = encode(runs);
  const std::vector<uint8_t> bad = TiffStream({{256, 9}, {'A', 9}, {300, 9}, {257, 9}});  // an undefined code
  struct Step {
    const std::vector<uint8_t>* strip;
    const std::vector<std::vector<uint8_t>>* rows;  // nullptr: damaged
    size_t take;
  };
  const Step steps[] = {{&noiseStrip, &noise, 3},  {&runStrip, &runs, 25}, {&bad, nullptr, 0},
                        {&noiseStrip, &noise, 40}, {&runStrip, &runs, 2},  {&runStrip, &runs, 25}};
  std::unique_ptr<TLzwState> dec;
  for (size_t k = 0; k < std::size(steps); ++k) {
    const Step& st = steps[k];
    const int32_t rowBytes = st.rows ? int32_t((*st.rows)[0].size()) : 9;
    if (!st.rows) {
      EXPECT_EQ(TiffLzwDecode(st.strip->data(), st.strip->size(), rowBytes, dec), nullptr) << k;
    }
    for (size_t r = 0; st.rows && r < st.take; ++r) {
      const uint8_t* row = TiffLzwDecode(st.strip->data(), st.strip->size(), rowBytes, dec);
      ASSERT_NE(row, nullptr) << k << " row " << r;
      EXPECT_TRUE(std::equal(row, row + rowBytes, (*st.rows)[r].begin())) << k << " row " << r;
    }
    TiffLzwDecode(nullptr, 0, 0, dec);
    EXPECT_FALSE(dec);
  }
}

TEST(TiffLzw, StripWithoutClearCodeAndDamagedCodes) {
  // 'A', 'B', then 258 = "AB", end: no clear code at the start.
  auto strip = TiffStream({{'A', 9}, {'B', 9}, {258, 9}, {257, 9}});
  std::unique_ptr<TLzwState> dec;
  const uint8_t* row = TiffLzwDecode(strip.data(), strip.size(), 4, dec);
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(row), 4), "ABAB");
  TiffLzwDecode(nullptr, 0, 0, dec);

  // A code that refers to an entry not yet defined.
  auto bad = TiffStream({{256, 9}, {'A', 9}, {300, 9}, {257, 9}});
  const uint8_t* none = TiffLzwDecode(bad.data(), bad.size(), 2, dec);
  EXPECT_EQ(none, nullptr);
  EXPECT_EQ(TiffLzwDecode(bad.data(), bad.size(), 2, dec), nullptr);  // the error state stays
  TiffLzwDecode(nullptr, 0, 0, dec);
  // The first code of a strip, and the first after a clear code, must be a single byte: the
  // table holds nothing else yet. 255 is the last code that passes, 258 the first free entry.
  const struct {
    std::vector<std::pair<int, int>> codes;
    bool ok;
  } kFirstCodes[] = {
      {{{256, 9}, {255, 9}, {257, 9}}, true},  {{{256, 9}, {258, 9}, {257, 9}}, false},
      {{{256, 9}, {300, 9}, {257, 9}}, false}, {{{255, 9}, {257, 9}}, true},
      {{{258, 9}, {257, 9}}, false},
  };
  for (const auto& c : kFirstCodes) {
    auto strip = TiffStream(c.codes);
    const uint8_t* first = TiffLzwDecode(strip.data(), strip.size(), 1, dec);
    EXPECT_EQ(first != nullptr, c.ok) << c.codes[0].first << ", " << c.codes[1].first;
    if (first && c.ok) {
      EXPECT_EQ(first[0], 255);
    }
    TiffLzwDecode(nullptr, 0, 0, dec);
  }

  // A row that ends inside a long string keeps the rest for the next row.
  auto longString = TiffStream({{256, 9}, {'x', 9}, {258, 9}, {259, 9}, {257, 9}});  // x, xx, xxx
  const uint8_t* r1 = TiffLzwDecode(longString.data(), longString.size(), 4, dec);
  ASSERT_NE(r1, nullptr);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(r1), 4), "xxxx");
  const uint8_t* r2 = TiffLzwDecode(longString.data(), longString.size(), 4, dec);
  ASSERT_NE(r2, nullptr);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(r2), 2), "xx");
  EXPECT_EQ(r2[2], 0);  // the strip ended: the rest of the row is zero
  TiffLzwDecode(nullptr, 0, 0, dec);
}

// A whole strip of our encoder with its leading clear code cut off still decodes to the same
// bytes: the first code makes no entry, so the table stays in step through every width change
// and table clear.
TEST(TiffLzw, LongStripWithoutLeadingClearCode) {
  std::mt19937 gen(8);
  std::vector<uint8_t> data(60000);
  uint8_t cur = 0;
  for (auto& b : data) {
    if (gen() % 5 == 0) cur = uint8_t(gen() % 7);
    b = cur;
  }
  TMemoryStream s;
  std::unique_ptr<TLzwState> enc;
  TiffLzwEncode(data.data(), data.size(), s, enc);
  TiffLzwEncode(nullptr, 0, s, enc);
  const auto& full = s.Bytes();
  ASSERT_EQ((full[0] << 1) | (full[1] >> 7), 256);  // it starts with a 9-bit clear code
  std::vector<uint8_t> cut;                         // the same bits from bit 9 on
  for (size_t i = 1; i + 1 < full.size(); ++i) cut.push_back(uint8_t((full[i] << 1) | (full[i + 1] >> 7)));
  cut.push_back(uint8_t(full.back() << 1));
  std::unique_ptr<TLzwState> dec;
  const uint8_t* row = TiffLzwDecode(cut.data(), cut.size(), int32_t(data.size()), dec);
  ASSERT_NE(row, nullptr);
  EXPECT_TRUE(std::equal(data.begin(), data.end(), row));
  TiffLzwDecode(nullptr, 0, 0, dec);
}

// The table holds entries up to 4095: once it is full only a clear code or the end code may
// follow; any other code is an error.
TEST(TiffLzw, FullTable) {
  // A clear code, then 3839 codes 'A': the first stands alone, each later one adds an entry, so
  // entries 258 to 4095 fill the table (widths grow at 511, 1023 and 2047).
  std::vector<std::pair<int, int>> codes = {{256, 9}};
  int next = 258;
  auto width = [&] { return next >= 2047 ? 12 : next >= 1023 ? 11 : next >= 511 ? 10 : 9; };
  codes.push_back({'A', 9});
  for (int i = 1; i < 3839; ++i) {
    codes.push_back({'A', width()});
    ++next;
  }
  ASSERT_EQ(next, 4096);
  struct Case {
    int code;
    bool secondRow;
  };
  for (Case c : {Case{'A', false}, Case{257, true}, Case{256, true}}) {
    auto all = codes;
    all.push_back({c.code, 12});
    if (c.code == 256) all.push_back({'B', 9});
    auto strip = TiffStream(all);
    std::unique_ptr<TLzwState> dec;
    const uint8_t* row = TiffLzwDecode(strip.data(), strip.size(), 3839, dec);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(row), 3839), std::string(3839, 'A'));
    const uint8_t* second = TiffLzwDecode(strip.data(), strip.size(), 1, dec);
    EXPECT_EQ(second != nullptr, c.secondRow) << c.code;
    if (second && c.code == 256) {
      EXPECT_EQ(second[0], 'B');
    }
    TiffLzwDecode(nullptr, 0, 0, dec);
  }
}

// Sub-blocks of the GIF encoder hold 254 bytes each, the last one fewer.
TEST(GifLzw, SubBlocksOf254Bytes) {
  auto pic = Picture(300, 200, 8, 17, false);
  TMemoryStream s;
  GifLzwEncode(s, 200, 300, false, pic.data(), 8);
  const auto& b = s.Bytes();
  size_t at = 1, blocks = 0;
  while (at < b.size() && b[at] != 0) {
    size_t len = b[at];
    at += 1 + len;
    ++blocks;
    if (at < b.size() && b[at] != 0)
      EXPECT_EQ(len, 254u) << "block " << blocks;
    else
      EXPECT_LE(len, 254u);
  }
  EXPECT_GT(blocks, 100u);
  EXPECT_EQ(at + 1, b.size());  // the terminator ends the data
}

}  // namespace
}  // namespace brm
