/*
 * Decodes and encodes black-and-white rows with the CCITT fax codes, as Modified Huffman, Group 3
 * or Group 4. Both directions turn a row into a list of the positions where its colour changes,
 * starting from white: even entries begin black, odd ones begin white. Decoding reads codes
 * through BitReader into such a list and paints it into a packed row; encoding extracts the list
 * and writes codes through BitWriter. Two-dimensional coding describes a row relative to the one
 * above, so rows go strictly in order and the previous list is carried along as the reference. A
 * set bit is black, and the leftmost pixel is the highest bit of its byte.
 */
#include "codecs/ccitt.h"

#include <algorithm>
#include <unordered_map>

namespace brm {

namespace {

// The code is kept as text of 0 and 1 characters, so leading zeros count towards its length. In
// kModes the run field holds a Mode2D value instead of a length.
struct Code {
  int run;
  const char* bits;
};

// Run-length codes of the white and black runs: terminating codes 0..63, then make-up codes.
const Code kWhite[] = {
    {0, "00110101"}, {1, "000111"}, {2, "0111"}, {3, "1000"}, {4, "1011"}, {5, "1100"}, {6, "1110"},
    {7, "1111"}, {8, "10011"}, {9, "10100"}, {10, "00111"}, {11, "01000"}, {12, "001000"}, {13, "000011"},
    {14, "110100"}, {15, "110101"}, {16, "101010"}, {17, "101011"}, {18, "0100111"}, {19, "0001100"},
    {20, "0001000"}, {21, "0010111"}, {22, "0000011"}, {23, "0000100"}, {24, "0101000"}, {25, "0101011"},
    {26, "0010011"}, {27, "0100100"}, {28, "0011000"}, {29, "00000010"}, {30, "00000011"}, {31, "00011010"},
    {32, "00011011"}, {33, "00010010"}, {34, "00010011"}, {35, "00010100"}, {36, "00010101"},
    {37, "00010110"}, {38, "00010111"}, {39, "00101000"}, {40, "00101001"}, {41, "00101010"},
    {42, "00101011"}, {43, "00101100"}, {44, "00101101"}, {45, "00000100"}, {46, "00000101"},
    {47, "00001010"}, {48, "00001011"}, {49, "01010010"}, {50, "01010011"}, {51, "01010100"},
    {52, "01010101"}, {53, "00100100"}, {54, "00100101"}, {55, "01011000"}, {56, "01011001"},
    {57, "01011010"}, {58, "01011011"}, {59, "01001010"}, {60, "01001011"}, {61, "00110010"},
    {62, "00110011"}, {63, "00110100"}, {64, "11011"}, {128, "10010"}, {192, "010111"}, {256, "0110111"},
    {320, "00110110"}, {384, "00110111"}, {448, "01100100"}, {512, "01100101"}, {576, "01101000"},
    {640, "01100111"}, {704, "011001100"}, {768, "011001101"}, {832, "011010010"}, {896, "011010011"},
    {960, "011010100"}, {1024, "011010101"}, {1088, "011010110"}, {1152, "011010111"}, {1216, "011011000"},
    {1280, "011011001"}, {1344, "011011010"}, {1408, "011011011"}, {1472, "010011000"}, {1536, "010011001"},
    {1600, "010011010"}, {1664, "011000"}, {1728, "010011011"}};

// PutRun indexes this table and kWhite by position: run n below 64 is entry n, and the make-up
// code for 64 * k is entry 63 + k. Reordering or dropping an entry would break encoding, while
// decoding looks codes up by their bits.
const Code kBlack[] = {
    {0, "0000110111"}, {1, "010"}, {2, "11"}, {3, "10"}, {4, "011"}, {5, "0011"}, {6, "0010"},
    {7, "00011"}, {8, "000101"}, {9, "000100"}, {10, "0000100"}, {11, "0000101"}, {12, "0000111"},
    {13, "00000100"}, {14, "00000111"}, {15, "000011000"}, {16, "0000010111"}, {17, "0000011000"},
    {18, "0000001000"}, {19, "00001100111"}, {20, "00001101000"}, {21, "00001101100"}, {22, "00000110111"},
    {23, "00000101000"}, {24, "00000010111"}, {25, "00000011000"}, {26, "000011001010"},
    {27, "000011001011"}, {28, "000011001100"}, {29, "000011001101"}, {30, "000001101000"},
    {31, "000001101001"}, {32, "000001101010"}, {33, "000001101011"}, {34, "000011010010"},
    {35, "000011010011"}, {36, "000011010100"}, {37, "000011010101"}, {38, "000011010110"},
    {39, "000011010111"}, {40, "000001101100"}, {41, "000001101101"}, {42, "000011011010"},
    {43, "000011011011"}, {44, "000001010100"}, {45, "000001010101"}, {46, "000001010110"},
    {47, "000001010111"}, {48, "000001100100"}, {49, "000001100101"}, {50, "000001010010"},
    {51, "000001010011"}, {52, "000000100100"}, {53, "000000110111"}, {54, "000000111000"},
    {55, "000000100111"}, {56, "000000101000"}, {57, "000001011000"}, {58, "000001011001"},
    {59, "000000101011"}, {60, "000000101100"}, {61, "000001011010"}, {62, "000001100110"},
    {63, "000001100111"}, {64, "0000001111"}, {128, "000011001000"}, {192, "000011001001"},
    {256, "000001011011"}, {320, "000000110011"}, {384, "000000110100"}, {448, "000000110101"},
    {512, "0000001101100"}, {576, "0000001101101"}, {640, "0000001001010"}, {704, "0000001001011"},
    {768, "0000001001100"}, {832, "0000001001101"}, {896, "0000001110010"}, {960, "0000001110011"},
    {1024, "0000001110100"}, {1088, "0000001110101"}, {1152, "0000001110110"}, {1216, "0000001110111"},
    {1280, "0000001010010"}, {1344, "0000001010011"}, {1408, "0000001010100"}, {1472, "0000001010101"},
    {1536, "0000001011010"}, {1600, "0000001011011"}, {1664, "0000001100100"}, {1728, "0000001100101"}};

// Make-up codes shared by both colours.
const Code kExtended[] = {{1792, "00000001000"}, {1856, "00000001100"}, {1920, "00000001101"},
                          {1984, "000000010010"}, {2048, "000000010011"}, {2112, "000000010100"},
                          {2176, "000000010101"}, {2240, "000000010110"}, {2304, "000000010111"},
                          {2368, "000000011100"}, {2432, "000000011101"}, {2496, "000000011110"},
                          {2560, "000000011111"}};

// The order is tied to the offsets array in Decode2D, which is indexed by these values.
enum Mode2D { mPass, mHorizontal, mV0, mVR1, mVR2, mVR3, mVL1, mVL2, mVL3 };
const Code kModes[] = {{mPass, "0001"}, {mHorizontal, "001"}, {mV0, "1"},      {mVR1, "011"},   {mVR2, "000011"},
                       {mVR3, "0000011"}, {mVL1, "010"},      {mVL2, "000010"}, {mVL3, "0000010"}};

// The length is part of the key because codes can share a value: black 5 is 0011 and black 2 is
// 11, both 3, but their keys are 0x40003 and 0x20003.
uint32_t Key(int len, uint32_t code) { return uint32_t(len) << 16 | code; }

struct Tables {
  std::unordered_map<uint32_t, int> white, black, modes;
  Tables() {
    auto fill = [](std::unordered_map<uint32_t, int>& m, const Code* codes, size_t n) {
      for (size_t i = 0; i < n; ++i) {
        uint32_t v = 0;
        int len = 0;
        for (const char* p = codes[i].bits; *p; ++p, ++len) v = v << 1 | uint32_t(*p - '0');
        m[Key(len, v)] = codes[i].run;
      }
    };
    fill(white, kWhite, std::size(kWhite));
    // The extended make-up codes go into both colour maps, so a lookup needs just one map for each
    // colour.
    fill(white, kExtended, std::size(kExtended));
    fill(black, kBlack, std::size(kBlack));
    fill(black, kExtended, std::size(kExtended));
    fill(modes, kModes, std::size(kModes));
  }
};

const Tables& GetTables() {
  // Built on first use and constant afterwards, so all decoders share one copy.
  static const Tables t;
  return t;
}

class BitReader {
 public:
  BitReader(const uint8_t* d, size_t n) : d_(d), bits_(uint64_t(n) * 8) {}
  int Bit() {
    if (pos_ >= bits_) return -1;
    // Bits are taken from the highest to the lowest within each byte.
    int b = (d_[pos_ >> 3] >> (7 - (pos_ & 7))) & 1;
    ++pos_;
    return b;
  }
  int Peek(int n) const {  // the next n bits, or -1 past the end
    if (pos_ + uint64_t(n) > bits_) return -1;
    int v = 0;
    for (int i = 0; i < n; ++i) v = v << 1 | ((d_[(pos_ + i) >> 3] >> (7 - ((pos_ + i) & 7))) & 1);
    return v;
  }
  // Does not check the end of the data; SkipEol calls it only after Peek has found the bit to be
  // there.
  void Skip(int n) { pos_ += uint64_t(n); }
  void AlignByte() { pos_ = (pos_ + 7) & ~uint64_t(7); }
  bool AtEnd() const { return pos_ >= bits_; }
  // Looks up the next code in table; -1 when no code of up to 13 bits matches.
  int Code(const std::unordered_map<uint32_t, int>& table) {
    // Adds one bit at a time and takes the first match. That is enough because no code in a table
    // is the beginning of another. On failure the bits read stay consumed, and the callers give up
    // the row.
    uint32_t v = 0;
    for (int len = 1; len <= 13; ++len) {
      int b = Bit();
      if (b < 0) return -1;
      v = v << 1 | uint32_t(b);
      auto it = table.find(Key(len, v));
      if (it != table.end()) return it->second;
    }
    return -1;
  }
  // A whole run: make-up codes followed by a terminating code.
  int Run(bool black) {
    const auto& table = black ? GetTables().black : GetTables().white;
    // A run of 200 white pixels arrives as the make-up code for 192 and the terminating code for
    // 8. An exact multiple of 64 still ends with the code for 0, as only a value below 64 closes
    // the run.
    int total = 0;
    for (;;) {
      int r = Code(table);
      if (r < 0) return -1;
      total += r;
      if (r < 64) return total;
      // Stops damaged data from adding up make-up codes until the total overflows.
      if (total > (1 << 24)) return -1;
    }
  }
  // Skips an end-of-line code (eleven zeros and a one) if one comes next, with any fill zeros.
  bool SkipEol() {
    // The position is restored unless a full end-of-line code is found, because ordinary run codes
    // can also begin with zeros. Running out of data among the zeros counts as not found.
    uint64_t save = pos_;
    int zeros = 0;
    while (Peek(1) == 0) {
      Skip(1);
      ++zeros;
    }
    if (zeros >= 11 && Peek(1) == 1) {
      Skip(1);
      return true;
    }
    pos_ = save;
    return false;
  }

 private:
  const uint8_t* d_;
  uint64_t bits_;
  uint64_t pos_ = 0;
};

void FillRun(uint8_t* row, int32_t from, int32_t to) {
  // Sets the pixels from `from` up to but not including `to`. Bits are only ever added, so the row
  // must start zeroed.
  for (int32_t x = from; x < to; ++x) row[x >> 3] = uint8_t(row[x >> 3] | (0x80 >> (x & 7)));
}

// Turns a list of changing elements into black runs in the row.
void Paint(uint8_t* row, const std::vector<int32_t>& changes, int32_t width) {
  // Each pair bounds one black run, and an unpaired last entry runs to the right edge. With width
  // 12 the list 3, 6, 10 paints pixels 3 to 5 and 10 to 11, giving the bytes 1C 30.
  for (size_t i = 0; i + 1 < changes.size(); i += 2) {
    int32_t a = std::min(changes[i], width), b = std::min(changes[i + 1], width);
    if (a < b) FillRun(row, a, b);
  }
  if (changes.size() % 2 == 1 && changes.back() < width) FillRun(row, changes.back(), width);
}

// Reads alternating runs, white first, until they fill the row. A row that begins black starts
// with a white run of 0, which puts a change at position 0. A run past the edge is cut at the
// width; an unreadable code fails the row.
bool Decode1D(BitReader& br, int32_t width, std::vector<int32_t>& changes) {
  changes.clear();
  int32_t a0 = 0;
  bool black = false;
  while (a0 < width) {
    int run = br.Run(black);
    if (run < 0) return false;
    a0 += run;
    if (a0 > width) a0 = width;
    changes.push_back(a0);
    black = !black;
  }
  // The last change is the row's end, not a colour change.
  if (!changes.empty() && changes.back() >= width) changes.pop_back();
  return true;
}

bool Decode2D(BitReader& br, int32_t width, const std::vector<int32_t>& ref, std::vector<int32_t>& changes) {
  changes.clear();
  // Starting left of the row lets a change at pixel 0 of the reference line count as lying to the
  // right of a0.
  int32_t a0 = -1;
  bool black = false;
  const auto& modes = GetTables().modes;
  auto refAt = [&](size_t i) { return i < ref.size() ? ref[i] : width; };
  while (a0 < width) {
    // b1: the first changing element on the reference line right of a0 whose colour change is
    // to the opposite of the current colour; b2: the next one after it.
    size_t i = 0;
    while (i < ref.size() && (ref[i] <= a0 || (i % 2 == 1) != black)) ++i;
    // Past the end of the reference list both positions are the width, so an empty list acts as an
    // all-white line.
    int32_t b1 = refAt(i), b2 = refAt(i + 1);
    int mode = br.Code(modes);
    if (mode < 0) return false;
    int32_t start = a0 < 0 ? 0 : a0;
    switch (mode) {
      case mPass:
        // No change is recorded and the colour stays the same, so the next code continues this
        // run.
        a0 = b2;  // the current colour runs on to b2
        break;
      case mHorizontal: {
        // The order of the two reads matters: the run in the current colour comes first, then the
        // one in the opposite colour. The pair leaves the current colour unchanged.
        int r1 = br.Run(black), r2 = br.Run(!black);
        if (r1 < 0 || r2 < 0) return false;
        int32_t a1 = std::min(width, start + r1), a2 = std::min(width, a1 + r2);
        changes.push_back(a1);
        changes.push_back(a2);
        a0 = a2;
        break;
      }
      default: {
        static const int offsets[] = {0, 0, 0, 1, 2, 3, -1, -2, -3};
        // The change lies at most three pixels from b1: with b1 at 12, mVL2 puts it at 10. The two
        // leading entries of offsets only fill the places of mPass and mHorizontal, handled above.
        int32_t a1 = b1 + offsets[mode];
        // A change to the left of the current position or beyond the row can only come from
        // damaged data.
        if (a1 < start || a1 > width) return false;
        changes.push_back(a1);
        a0 = a1;
        black = !black;
        break;
      }
    }
  }
  // Two changes at one place (a run of length 0) cancel; keep a strictly rising list.
  std::vector<int32_t> clean;
  // The list 5, 9, 9, 12 becomes 5, 12. Removing both entries keeps the even and odd places in
  // step with the colours, which the next row relies on when it uses this list as its reference.
  for (int32_t c : changes) {
    if (!clean.empty() && clean.back() == c) {
      clean.pop_back();  // two changes at one place cancel
      continue;
    }
    clean.push_back(std::min(c, width));
  }
  while (!clean.empty() && clean.back() >= width) clean.pop_back();
  changes.swap(clean);
  return true;
}

}  // namespace

// Appends the decoded rows to `out` without clearing it and returns how many there are. Decoding
// stops at the first row that fails; that row adds nothing, and the ones before it are kept. A
// width or row count of 0 or less gives 0.
size_t CcittDecode(const uint8_t* data, size_t size, int32_t width, int32_t rows, TCcittMode mode,
                   uint32_t group3Options, std::vector<uint8_t>& out) {
  if (width <= 0 || rows <= 0) return 0;
  const size_t rowBytes = size_t((width + 7) / 8);
  BitReader br(data, size);
  std::vector<int32_t> ref, cur;  // changing elements; the reference line starts all white
  size_t done = 0;
  const bool twoD = mode == ccittGroup3 && (group3Options & 1);
  for (int32_t r = 0; r < rows; ++r) {
    bool ok;
    if (mode == ccittModifiedHuffman) {
      // Every Modified Huffman row starts on a byte boundary, so the fill bits of the previous row
      // are skipped.
      if (r > 0) br.AlignByte();
      ok = Decode1D(br, width, cur);
    } else if (mode == ccittGroup3) {
      // The result is ignored, so streams without end-of-line codes are accepted too.
      br.SkipEol();
      bool oneD = true;
      if (twoD) {
        // In two-dimensional Group 3 one bit before each row tells how it is coded: 1 for runs
        // alone, 0 for relative to the row above.
        int tag = br.Bit();
        if (tag < 0) break;
        oneD = tag == 1;
      }
      ok = oneD ? Decode1D(br, width, cur) : Decode2D(br, width, ref, cur);
    } else {
      // The marker is two end-of-line codes in a row. With fewer than 24 bits left Peek gives -1,
      // and the row is tried as usual.
      if (br.Peek(24) == 0x001001) break;  // end of facsimile block
      ok = Decode2D(br, width, ref, cur);
    }
    if (!ok) break;
    size_t at = out.size();
    out.resize(at + rowBytes, 0);
    Paint(out.data() + at, cur, width);
    // Kept after one-dimensional rows as well, since the following row may refer to this one.
    ref = cur;
    ++done;
  }
  return done;
}

namespace {

class BitWriter {
 public:
  void Put(const char* bits) {
    for (const char* p = bits; *p; ++p) PutBit(*p == '1');
  }
  void PutBit(bool b) {
    // Bits enter from the right, so after eight of them the first is the highest bit of the byte.
    acc_ = uint8_t(acc_ << 1 | (b ? 1 : 0));
    if (++n_ == 8) Flush();
  }
  void Align() {
    while (n_ != 0) PutBit(false);
  }
  // Pads with zeros so that the next 12 bits (an end-of-line code) end on a byte boundary.
  void AlignForEol() {
    while ((n_ + 12) % 8 != 0) PutBit(false);
  }
  std::vector<uint8_t> Take() {
    // The last, partly filled byte would be lost without this padding. The buffer is moved out, so
    // this is the final call on a writer.
    Align();
    return std::move(out_);
  }

 private:
  void Flush() {
    out_.push_back(acc_);
    acc_ = 0;
    n_ = 0;
  }
  std::vector<uint8_t> out_;
  uint8_t acc_ = 0;
  int n_ = 0;
};

void PutRun(BitWriter& w, int run, bool black) {
  const Code* table = black ? kBlack : kWhite;
  // 2623 is the longest run that one make-up code and one terminating code can express (2560 +
  // 63). A run of 5200 is written as 2560, 2560, 64 and 16.
  while (run >= 2624) {
    w.Put(kExtended[std::size(kExtended) - 1].bits);  // 2560
    run -= 2560;
  }
  if (run >= 1792) {
    int m = run / 64 * 64;
    for (const Code& c : kExtended)
      if (c.run == m) w.Put(c.bits);
    run -= m;
  } else if (run >= 64) {
    int m = run / 64 * 64;
    w.Put(table[63 + m / 64].bits);
    run -= m;
  }
  // Written even when nothing remains, because the decoder ends a run only at a terminating code.
  w.Put(table[run].bits);
}

// Lists the positions where the colour differs from the pixel before, with white assumed ahead of
// the row. The result rises strictly and stays below the width; an all-white row gives an empty
// list.
std::vector<int32_t> Changes(const uint8_t* row, int32_t width) {
  std::vector<int32_t> c;
  bool black = false;
  for (int32_t x = 0; x < width; ++x) {
    bool b = (row[x >> 3] >> (7 - (x & 7))) & 1;
    if (b != black) {
      c.push_back(x);
      black = b;
    }
  }
  return c;
}

void Encode1D(BitWriter& w, const std::vector<int32_t>& changes, int32_t width) {
  int32_t a0 = 0;
  bool black = false;
  for (int32_t c : changes) {
    PutRun(w, c - a0, black);
    a0 = c;
    black = !black;
  }
  // The last run has no change to end it, so it is measured to the right edge. An all-white row
  // consists of this run alone.
  PutRun(w, width - a0, black);
}

void Encode2D(BitWriter& w, const std::vector<int32_t>& ref, const std::vector<int32_t>& cur, int32_t width) {
  auto at = [&](const std::vector<int32_t>& v, size_t i) { return i < v.size() ? v[i] : width; };
  int32_t a0 = -1;
  bool black = false;
  while (a0 < width) {
    size_t i = 0;
    while (i < cur.size() && cur[i] <= a0) ++i;
    // a1 is the next change in this row and a2 the one after. No colour test is needed here, since
    // the entries of this row alternate in step with `black`.
    int32_t a1 = at(cur, i), a2 = at(cur, i + 1);
    size_t j = 0;
    while (j < ref.size() && (ref[j] <= a0 || (j % 2 == 1) != black)) ++j;
    int32_t b1 = at(ref, j), b2 = at(ref, j + 1);
    // The run in the reference line ends before this row changes at all, so it is passed over.
    // With reference changes at 4 and 7 and a1 at 20, a0 moves to 7 and the colour stays.
    if (b2 < a1) {
      w.Put("0001");
      a0 = b2;
    } else if (std::abs(a1 - b1) <= 3) {
      static const char* v[] = {"0000010", "000010", "010", "1", "011", "000011", "0000011"};
      // The table runs from three pixels left of b1 to three right: a1 at 10 and b1 at 12 pick
      // entry 1, the code 000010.
      w.Put(v[a1 - b1 + 3]);
      a0 = a1;
      black = !black;
    } else {
      w.Put("001");
      // At the start of a row a0 is -1, which would make the first run one pixel too long.
      int32_t start = a0 < 0 ? 0 : a0;
      PutRun(w, a1 - start, black);
      PutRun(w, a2 - a1, !black);
      a0 = a2;
    }
  }
}

}  // namespace

// Encodes `height` packed rows that lie `rowBytes` apart. The first row is coded against an empty
// list, the same all-white line that CcittDecode starts with.
std::vector<uint8_t> CcittEncode(const uint8_t* rows, int32_t width, int32_t height, size_t rowBytes,
                                 TCcittMode mode) {
  BitWriter w;
  std::vector<int32_t> ref;
  for (int32_t y = 0; y < height; ++y) {
    std::vector<int32_t> cur = Changes(rows + size_t(y) * rowBytes, width);
    switch (mode) {
      case ccittModifiedHuffman:
        Encode1D(w, cur, width);
        w.Align();
        break;
      case ccittGroup3:
        w.AlignForEol();
        // No tag bit follows and every row is one-dimensional, so this output must be decoded with
        // bit 0 of group3Options clear.
        w.Put("000000000001");
        Encode1D(w, cur, width);
        break;
      case ccittGroup4:
        Encode2D(w, ref, cur, width);
        break;
    }
    ref = std::move(cur);
  }
  if (mode == ccittGroup4) {
    // The two codes together form the end marker that CcittDecode looks for; it is written even
    // when there are no rows.
    w.Put("000000000001");
    w.Put("000000000001");
  }
  return w.Take();
}

}  // namespace brm
