// The DICOM walker against real files: the shared sample files and fixtures made at test time
// with the dcmtk tools (one image in every uncompressed transfer syntax and RLE), whose expected
// values come from dcmdump's listing; and small hand-made data sets for the error paths.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "files/medical/dicom_header.h"
#include "files/medical/medical_header.h"
#include "files/medical/medical_source.h"
#include "files/test_medical_support.h"

namespace brm {
namespace dicom_header_test {

using testing_medical::Bytes;
using testing_medical::MessageLog;
using testing_medical::ReadFileBytes;
using testing_medical::ScratchFolder;
using testing_medical::WriteFileBytes;

const std::string kDicomData = std::string(BRM_TESTDATA) + "/dicom/";

std::string Run(const std::string& command) { return testing_tools::RunTool(command); }
using testing_tools::HaveTool;

// What dcmdump lists about a file's top-level image attributes and its pixel data.
struct DumpFacts {
  std::string syntax;  // the data set's transfer syntax as dcmdump names it
  int rows = -1, columns = -1, bitsAllocated = -1;
  bool encapsulated = false;
  int64_t pixelLength = -1;
  std::vector<int64_t> fragments;       // item lengths of encapsulated pixel data
  int64_t trailing = 0;                 // bytes of the top-level elements after the pixel data
  std::vector<std::string> firstWords;  // first values of uncompressed pixel data as listed
};

bool LongHeaderVR(const std::string& vr) {
  static const char* const kLong[] = {"OB", "OD", "OF", "OL", "OV", "OW", "SQ", "SV", "UC", "UN", "UR", "UT", "UV"};
  return std::find(std::begin(kLong), std::end(kLong), vr) != std::end(kLong);
}

// One element line of dcmdump's listing: indentation, tag, VR, value text and the length column.
struct DumpLine {
  size_t indent = 0;
  std::string tag, vr, value, length;
};

bool ParseDumpLine(const std::string& line, DumpLine& out) {
  size_t i = 0;
  while (i < line.size() && line[i] == ' ') ++i;
  out.indent = i;
  if (line.size() < i + 16 || line[i] != '(' || line[i + 5] != ',' || line[i + 10] != ')') return false;
  out.tag = line.substr(i + 1, 4) + "," + line.substr(i + 6, 4);
  out.vr = line.substr(i + 12, 2);
  const size_t hash = line.rfind('#');
  if (hash == std::string::npos || hash < i + 15) return false;
  out.value = line.substr(i + 15, hash - (i + 15));
  size_t l = hash + 1;
  while (l < line.size() && line[l] == ' ') ++l;
  out.length = line.substr(l, line.find(',', l) - l);
  return true;
}

DumpFacts Dump(const std::string& path) {
  DumpFacts facts;
  const std::string out = Run("dcmdump -q '" + path + "' 2>/dev/null");
  const std::string syntaxPrefix = "# Used TransferSyntax: ";
  bool afterPixels = false, inPixelSequence = false;
  size_t start = 0;
  while (start < out.size()) {
    size_t end = out.find('\n', start);
    if (end == std::string::npos) end = out.size();
    const std::string line = out.substr(start, end - start);
    start = end + 1;
    if (line.rfind(syntaxPrefix, 0) == 0) {
      facts.syntax = line.substr(syntaxPrefix.size());
      continue;
    }
    DumpLine m;
    if (!ParseDumpLine(line, m)) continue;
    const bool top = m.indent == 0;
    if (inPixelSequence) {
      if (m.tag == "fffe,e000") facts.fragments.push_back(std::stoll(m.length));
      if (m.tag == "fffe,e0dd") inPixelSequence = false;
      continue;
    }
    if (!top) continue;
    if (afterPixels) {
      const bool implicit = facts.syntax.find("Implicit") != std::string::npos;
      facts.trailing += std::stoll(m.length) + ((!implicit && LongHeaderVR(m.vr)) ? 12 : 8);
      continue;
    }
    if (m.tag == "0028,0010") facts.rows = std::stoi(m.value);
    if (m.tag == "0028,0011") facts.columns = std::stoi(m.value);
    if (m.tag == "0028,0100") facts.bitsAllocated = std::stoi(m.value);
    if (m.tag == "7fe0,0010") {
      afterPixels = true;
      if (m.length.find("u/l") != std::string::npos) {
        facts.encapsulated = inPixelSequence = true;
      } else {
        facts.pixelLength = std::stoll(m.length);
        const std::string words = m.value.substr(0, m.value.find(' '));
        size_t p = 0;
        for (int k = 0; k < 4 && p < words.size(); ++k) {
          const size_t q = words.find('\\', p);
          facts.firstWords.push_back(words.substr(p, q == std::string::npos ? std::string::npos : q - p));
          if (q == std::string::npos) break;
          p = q + 1;
        }
      }
    }
  }
  return facts;
}

// A 24-bit BMP of an odd width, so that its rows carry padding.
std::vector<uint8_t> SmallBmp(int width, int height) {
  const int rowBytes = (width * 3 + 3) & ~3;
  Bytes b(54 + size_t(rowBytes) * height);
  b.Text(0, "BM");
  b.LE32(2, uint32_t(b.data.size()));
  b.LE32(10, 54);
  b.LE32(14, 40);
  b.LE32(18, uint32_t(width));
  b.LE32(22, uint32_t(height));
  b.LE16(26, 1);
  b.LE16(28, 24);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width * 3; ++x) b.data[54 + size_t(y) * rowBytes + x] = uint8_t(x * 17 + y * 31);
  return b.data;
}

class DicomFilesTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    folder_ = new ScratchFolder();
    for (const char* tool : {"img2dcm", "dcmconv", "dcmcrle", "dcmdump"}) ASSERT_TRUE(HaveTool(tool)) << tool;
    const ScratchFolder& f = *folder_;
    WriteFileBytes(f / "rgb.bmp", SmallBmp(7, 5));
    const std::string q = " -q ";
    ASSERT_EQ(0,
              std::system(("img2dcm -q -i BMP '" + (f / "rgb.bmp") + "' '" + (f / "rgb_img2dcm.dcm") + "'").c_str()));
    // The same image, and a 16-bit grey one from the shared files, in every transfer syntax.
    for (const auto& [source, stem] : {std::pair<std::string, std::string>{f / "rgb_img2dcm.dcm", "rgb"},
                                       {kDicomData + "MR_small_implicit.dcm", "mr"}}) {
      for (const auto& [option, suffix] :
           {std::pair<std::string, std::string>{"+ti", "implicit"}, {"+te", "explicit"}, {"+tb", "bigendian"}}) {
        const std::string cmd =
            "dcmconv" + q + option + " '" + source + "' '" + (f / (stem + "_" + suffix + ".dcm")) + "'";
        ASSERT_EQ(0, std::system(cmd.c_str())) << cmd;
      }
      const std::string cmd =
          "dcmcrle" + q + "'" + (f / (stem + "_explicit.dcm")) + "' '" + (f / (stem + "_rle.dcm")) + "'";
      ASSERT_EQ(0, std::system(cmd.c_str())) << cmd;
    }
  }
  static void TearDownTestSuite() {
    delete folder_;
    folder_ = nullptr;
  }
  static ScratchFolder* folder_;
};

ScratchFolder* DicomFilesTest::folder_ = nullptr;

// The first pixel words as dcmdump lists them: 16-bit words in the file's own byte order, or
// single bytes for 8-bit OB data.
void ExpectSamplesAt(const std::vector<uint8_t>& file, const MedicalHeader& h, const DumpFacts& facts) {
  size_t at = size_t(h.ImageStart);
  for (const std::string& word : facts.firstWords) {
    const unsigned value = std::stoul(word, nullptr, 16);
    if (word.size() == 2) {
      ASSERT_LT(at, file.size());
      EXPECT_EQ(value, file[at]);
      at += 1;
    } else {
      ASSERT_LT(at + 1, file.size());
      const unsigned read = h.LittleEndian == 1 ? file[at] | (file[at + 1] << 8) : (file[at] << 8) | file[at + 1];
      EXPECT_EQ(value, read);
      at += 2;
    }
  }
}

TEST_F(DicomFilesTest, EveryUncompressedSyntaxMatchesTheListing) {
  std::vector<std::string> files;
  for (const char* stem : {"rgb", "mr"})
    for (const char* suffix : {"implicit", "explicit", "bigendian"})
      files.push_back(*folder_ / (std::string(stem) + "_" + suffix + ".dcm"));
  files.push_back(*folder_ / "rgb_img2dcm.dcm");
  for (const char* name : {"CT_small.dcm", "MR_small_bigendian.dcm", "MR_small_expb.dcm", "MR_small_implicit.dcm",
                           "MR_small_padded.dcm", "SC_rgb_small_odd_big_endian.dcm"})
    files.push_back(kDicomData + name);

  for (const std::string& path : files) {
    SCOPED_TRACE(path);
    const DumpFacts facts = Dump(path);
    ASSERT_GT(facts.pixelLength, 0);
    const std::vector<uint8_t> bytes = ReadFileBytes(path);
    MessageLog log;
    MedicalHeader h;
    std::string name = path;
    ASSERT_TRUE(ReadMedicalHeader(name, h, log.Messages()));
    EXPECT_EQ(name, path);
    EXPECT_EQ(h.DimX, facts.columns);
    EXPECT_EQ(h.DimY, facts.rows);
    EXPECT_EQ(h.BitsAllocated, facts.bitsAllocated);
    EXPECT_EQ(int64_t(h.ImageStart), int64_t(bytes.size()) - facts.pixelLength - facts.trailing);
    EXPECT_EQ(h.PixelDataLength, facts.pixelLength);
    const bool bigEndian = facts.syntax.find("Big Endian") != std::string::npos;
    EXPECT_EQ(h.LittleEndian, bigEndian ? 0 : 1) << facts.syntax;
    ExpectSamplesAt(bytes, h, facts);
    EXPECT_TRUE(log.shown.empty());
  }
}

TEST_F(DicomFilesTest, RleDataEndsBehindTheLastFragment) {
  for (const std::string& path : {*folder_ / "rgb_rle.dcm", *folder_ / "mr_rle.dcm", kDicomData + "MR_small_RLE.dcm",
                                  kDicomData + "SC_rgb_rle.dcm"}) {
    SCOPED_TRACE(path);
    const DumpFacts facts = Dump(path);
    ASSERT_TRUE(facts.encapsulated);
    ASSERT_GE(facts.fragments.size(), 2u);
    const int64_t fileSize = int64_t(ReadFileBytes(path).size());
    MedicalHeader h;
    std::string name = path;
    ASSERT_TRUE(ReadMedicalHeader(name, h));
    EXPECT_EQ(h.RleCompressed, 1);
    EXPECT_EQ(h.DimX, facts.columns);
    EXPECT_EQ(h.DimY, facts.rows);
    EXPECT_EQ(h.BitsAllocated, facts.bitsAllocated);
    // Items follow each other with an 8-byte header each, then the 8-byte sequence delimiter.
    int64_t itemsEnd = h.FragmentOffset - 8;
    for (int64_t length : facts.fragments) itemsEnd += 8 + length;
    EXPECT_EQ(h.ImageStart, itemsEnd + 8);
    EXPECT_EQ(int64_t(h.ImageStart), fileSize - facts.trailing);
    EXPECT_EQ(h.FragmentLength, *std::max_element(facts.fragments.begin(), facts.fragments.end()));
  }
}

TEST(DicomHeaderTest, JpegSyntaxIsRefusedSilentlyWhenTheSyntaxIsComplete) {
  MessageLog log;
  MedicalHeader h;
  std::string name = kDicomData + "JPEG-lossy.dcm";
  EXPECT_FALSE(ReadMedicalHeader(name, h, log.Messages()));
  EXPECT_EQ(std::count(log.shown.begin(), log.shown.end(), "Unknown Transfer Syntax: JPEG?"), 0);
}

TEST(DicomHeaderTest, SharedErrorFiles) {
  {
    // 32 bits allocated (and a number of frames written "1A").
    MessageLog log;
    MedicalHeader h;
    std::string name = kDicomData + "badVR.dcm";
    EXPECT_FALSE(ReadMedicalHeader(name, h, log.Messages()));
    ASSERT_FALSE(log.shown.empty());
    EXPECT_EQ(log.shown.front(),
              "This software can only read 8, 12 and 16 bit DICOM files. This file allocates 32 bits per voxel.");
  }
  {
    // The pixel data is cut short: the header promises more than the file holds.
    MessageLog log;
    MedicalHeader h;
    std::string name = kDicomData + "MR_truncated.dcm";
    EXPECT_FALSE(ReadMedicalHeader(name, h, log.Messages()));
    EXPECT_EQ(log.shown, std::vector<std::string>{"Error: Dicom header exceeds file size."});
  }
  for (const char* file : {"ExplVR_BigEndNoMeta.dcm", "ExplVR_LitEndNoMeta.dcm"}) {
    // Data sets without pixel data are parsed to their end and are not readable.
    MedicalHeader h;
    std::string name = kDicomData + file;
    EXPECT_FALSE(ReadMedicalHeader(name, h)) << file;
  }
}

// A hand-made data set: the 128-byte preamble, "DICM", the transfer syntax and then elements in
// explicit or implicit little-endian form.
class DataSet {
 public:
  explicit DataSet(const std::string& syntax = "1.2.840.10008.1.2.1", bool preamble = true) {
    if (preamble) {
      b_.Grow(128);
      b_.Text(128, "DICM");
    }
    std::string uid = syntax;
    if (uid.size() % 2) uid.push_back('\0');
    Explicit(0x0002, 0x0010, "UI", uid);
  }
  DataSet& Explicit(uint16_t g, uint16_t e, const char* vr, const std::string& value) {
    const size_t at = b_.data.size();
    b_.LE16(at, g);
    b_.LE16(at + 2, e);
    b_.Text(at + 4, vr);
    const std::string v = vr;
    if (v == "OB" || v == "OW" || v == "SQ" || v == "UN" || v == "UT") {
      b_.LE16(at + 6, 0);
      b_.LE32(at + 8, uint32_t(value.size()));
      b_.Text(at + 12, value);
    } else {
      b_.LE16(at + 6, uint32_t(value.size()));
      b_.Text(at + 8, value);
    }
    return *this;
  }
  DataSet& ExplicitLength(uint16_t g, uint16_t e, const char* vr, uint32_t length) {
    const size_t at = b_.data.size();
    b_.LE16(at, g);
    b_.LE16(at + 2, e);
    b_.Text(at + 4, vr);
    b_.LE16(at + 6, 0);
    b_.LE32(at + 8, length);
    return *this;
  }
  DataSet& Implicit(uint16_t g, uint16_t e, uint32_t length, const std::string& value) {
    const size_t at = b_.data.size();
    b_.LE16(at, g);
    b_.LE16(at + 2, e);
    b_.LE32(at + 4, length);
    b_.Text(at + 8, value);
    return *this;
  }
  // A bare tag and 32-bit length, as items and delimiters are written.
  DataSet& Tag(uint16_t g, uint16_t e, uint32_t length) {
    const size_t at = b_.data.size();
    b_.LE16(at, g);
    b_.LE16(at + 2, e);
    b_.LE32(at + 4, length);
    return *this;
  }
  DataSet& US(uint16_t g, uint16_t e, uint16_t v) {
    return Explicit(g, e, "US", std::string{char(v & 0xFF), char(v >> 8)});
  }
  DataSet& Image(uint16_t rows, uint16_t columns, uint16_t bits) {
    return US(0x0028, 0x0010, rows).US(0x0028, 0x0011, columns).US(0x0028, 0x0100, bits).US(0x0028, 0x0101, bits);
  }
  DataSet& Pixels(size_t count) { return Explicit(0x7FE0, 0x0010, "OW", std::string(count, '\x11')); }
  DataSet& Raw(const std::string& bytes) {
    b_.Text(b_.data.size(), bytes);
    return *this;
  }
  size_t Size() const { return b_.data.size(); }
  const Bytes& Data() const { return b_; }

 private:
  Bytes b_;
};

struct Outcome {
  bool readable;
  MedicalHeader header;
  std::vector<std::string> shown;
};

Outcome Parse(const DataSet& set) {
  MessageLog log;
  Outcome o;
  const MedicalMemorySource source = set.Data().Source();
  o.readable = ReadDicomHeader(source, o.header, log.Messages());
  o.shown = log.shown;
  return o;
}

TEST(DicomHeaderTest, MessagesOfTheErrorPaths) {
  {
    DataSet set;
    set.Image(4, 4, 10).Pixels(32);
    const Outcome o = Parse(set);
    EXPECT_FALSE(o.readable);
    EXPECT_EQ(o.shown,
              std::vector<std::string>{
                  "This software can only read 8, 12 and 16 bit DICOM files. This file allocates 10 bits per voxel."});
  }
  {
    // A JPEG syntax whose text is cut short after its 19th character.
    DataSet set("1.2.840.10008.1.2.4");
    set.Image(4, 4, 16).Pixels(32);
    const Outcome o = Parse(set);
    EXPECT_FALSE(o.readable);
    EXPECT_EQ(o.shown, std::vector<std::string>{"Unknown Transfer Syntax: JPEG?"});
  }
  {
    DataSet set("1.2.840.10008.1.2.7.1");
    set.Image(4, 4, 16).Pixels(32);
    const Outcome o = Parse(set);
    EXPECT_FALSE(o.readable);
    EXPECT_EQ(o.shown, std::vector<std::string>{"Unable to extract unknown data type: 2"});
  }
  {
    // A private element of 70000 bytes that lies inside the file.
    DataSet set;
    set.Image(4, 4, 16).ExplicitLength(0x0009, 0x1010, "OB", 70000);
    const size_t valueStart = set.Size();
    set.Raw(std::string(70000, 'x')).Pixels(32);
    const Outcome o = Parse(set);
    EXPECT_FALSE(o.readable);
    EXPECT_EQ(o.shown, std::vector<std::string>{"Very large DICOM header: is this really a DICOM file? " +
                                                std::to_string(valueStart)});
  }
  {
    // A length past the end whose low 16 bits still pass it.
    DataSet set;
    set.Image(4, 4, 16).ExplicitLength(0x0009, 0x1010, "OB", 0x00010100).Raw(std::string(100, 'x'));
    const Outcome o = Parse(set);
    EXPECT_FALSE(o.readable);
    EXPECT_EQ(o.shown, std::vector<std::string>{"Error: Dicom header exceeds file size."});
  }
  {
    // ... and one whose low 16 bits fit is skipped by them.
    DataSet set;
    set.Image(4, 4, 16).ExplicitLength(0x0009, 0x1010, "OB", 0x00010010).Raw(std::string(16, 'x')).Pixels(32);
    const Outcome o = Parse(set);
    EXPECT_TRUE(o.readable);
    EXPECT_EQ(o.header.ImageStart, int32_t(set.Size() - 32));
  }
  {
    DataSet set;
    set.US(0x0028, 0x0010, 4).US(0x0028, 0x0011, 4).US(0x0028, 0x0100, 16).US(0x0028, 0x0101, 20).Pixels(32);
    const Outcome o = Parse(set);
    EXPECT_FALSE(o.readable);
    EXPECT_EQ(o.shown,
              std::vector<std::string>{
                  "This software can only read 8, 12 and 16 bit DICOM files. This file stores 20 bits per voxel."});
  }
  {
    // Once refused, the parse ends at the pixel data group's length: what follows is not read.
    DataSet set;
    set.Image(4, 4, 10).Explicit(0x7FE0, 0x0000, "UL", std::string("\x0c\0\0\0", 4));
    set.ExplicitLength(0x7FE0, 0x0008, "OB", 0x00010100).Raw(std::string(100, 'x'));
    const Outcome o = Parse(set);
    EXPECT_FALSE(o.readable);
    EXPECT_EQ(o.shown,
              std::vector<std::string>{
                  "This software can only read 8, 12 and 16 bit DICOM files. This file allocates 10 bits per voxel."});
  }
  {
    // Pixel data shorter than the image it describes, with other elements behind it in the file.
    DataSet set;
    set.Image(8, 8, 16).Pixels(100).Explicit(0xFFFC, 0xFFFC, "OB", std::string(100, '\0'));
    const Outcome o = Parse(set);
    EXPECT_FALSE(o.readable);
    EXPECT_EQ(o.shown, std::vector<std::string>{kMedicalDataBeyondFile});
  }
  {
    // Pixel data shorter than the image it describes, at the end of the file.
    DataSet set;
    set.Image(8, 8, 16).Pixels(100);
    const Outcome o = Parse(set);
    EXPECT_FALSE(o.readable);
    EXPECT_EQ(o.shown, std::vector<std::string>{"Error: Dicom header exceeds file size."});
  }
}

// A value of 70000 bytes that ends on the file's last byte lies inside the file and is refused as
// too large; one byte less of file and its length runs past the end, so only its low 16 bits
// (4464) are skipped, which here lands on the pixel data.
TEST(DicomHeaderTest, ALongValueEndingOnTheLastByteIsInsideTheFile) {
  const uint32_t declared = 70000, low = declared & 0xFFFF;
  for (const size_t present : {size_t(declared), size_t(declared) - 1}) {
    SCOPED_TRACE(present);
    DataSet set;
    set.Image(4, 4, 16).ExplicitLength(0x0009, 0x1010, "OB", declared);
    const size_t valueStart = set.Size();
    set.Raw(std::string(low, 'x')).Pixels(32);
    const size_t pixels = set.Size() - 32;
    set.Raw(std::string(present - (set.Size() - valueStart), 'x'));
    ASSERT_EQ(set.Size(), valueStart + present);
    const Outcome o = Parse(set);
    if (present == declared) {
      EXPECT_FALSE(o.readable);
      EXPECT_EQ(o.shown, std::vector<std::string>{"Very large DICOM header: is this really a DICOM file? " +
                                                  std::to_string(valueStart)});
    } else {
      EXPECT_TRUE(o.readable);
      EXPECT_EQ(o.shown, std::vector<std::string>{});
      EXPECT_EQ(o.header.ImageStart, int32_t(pixels));
      EXPECT_EQ(o.header.DimX, 4);
      EXPECT_EQ(o.header.DimY, 4);
      EXPECT_EQ(o.header.BitsAllocated, 16);
    }
  }
}

TEST(DicomHeaderTest, DecimalValuesAndNumbers) {
  DataSet set;
  set.Explicit(0x0018, 0x0050, "DS", "2.5 ")
      .Explicit(0x0020, 0x0012, "IS", "+7")
      .Explicit(0x0020, 0x0013, "IS", "12")
      .Explicit(0x0028, 0x0004, "CS", "YBR_FULL")
      .Explicit(0x0028, 0x0008, "IS", "-3")
      .Explicit(0x0028, 0x0030, "DS", "0.75")  // a single number: the second stays 2.0
      .Explicit(0x0028, 0x1050, "DS", "40.5\\80 ")
      .Explicit(0x0028, 0x1051, "DS", "1.2.3 ")
      .Explicit(0x0028, 0x1053, "DS", "0.5 ")
      .Image(2, 3, 8)
      .Pixels(6);
  const Outcome o = Parse(set);
  ASSERT_TRUE(o.readable);
  EXPECT_DOUBLE_EQ(o.header.VoxelZ, 2.5);
  EXPECT_EQ(o.header.SeriesNumber, 7);
  EXPECT_EQ(o.header.ImageNumber, 12);
  EXPECT_EQ(o.header.Photometric, 4);
  EXPECT_EQ(o.header.DimZ, 1);  // a frame count below 1 becomes 1
  EXPECT_DOUBLE_EQ(o.header.VoxelY, 0.75);
  EXPECT_DOUBLE_EQ(o.header.VoxelX, 2.0);
  EXPECT_EQ(o.header.ViewWindowCenter, 40);  // halves go to the even neighbour; the second number is dropped
  EXPECT_EQ(o.header.ViewWindowWidth, 1);    // unconvertible: back to 1.0
  EXPECT_FLOAT_EQ(o.header.ScaleSlope, 0.5f);
  EXPECT_EQ(o.header.BitsAllocated, 8);
  EXPECT_EQ(o.header.BitsStored, 8);
  EXPECT_EQ(o.shown, std::vector<std::string>{"Unable to convert the string 1.2.3 to a real number"});
}

// The photometric interpretation, read by its letters and digits only: the two monochrome names,
// any name beginning with Y (the YBR kinds), and every other name (the colour ones) as "other".
TEST(DicomHeaderTest, PhotometricInterpretationKinds) {
  const std::pair<std::string, int32_t> cases[] = {{"MONOCHROME1 ", 1}, {"MONOCHROME2 ", 2},   {"MONOCHROME 2", 2},
                                                   {"RGB ", 3},         {"PALETTE COLOR ", 3}, {"ARGB", 3},
                                                   {"YBR_FULL_422", 4}, {" YBR_ICT", 4}};
  for (const auto& [text, kind] : cases) {
    SCOPED_TRACE(text);
    DataSet set;
    set.Explicit(0x0028, 0x0004, "CS", text).Image(2, 3, 8).Pixels(6);
    const Outcome o = Parse(set);
    ASSERT_TRUE(o.readable);
    EXPECT_EQ(o.header.Photometric, kind);
  }
}

TEST(DicomHeaderTest, ByteSwappedBitCountsAreSwappedBack) {
  // Rows, columns and bit counts written in the other byte order.
  DataSet set;
  set.US(0x0028, 0x0002, 0x0100)
      .US(0x0028, 0x0010, 0x0200)
      .US(0x0028, 0x0011, 0x0300)
      .US(0x0028, 0x0100, 0x1000)
      .US(0x0028, 0x0101, 0x0C00);
  set.Pixels(12);
  const Outcome o = Parse(set);
  ASSERT_TRUE(o.readable);
  EXPECT_EQ(o.header.DimY, 2);
  EXPECT_EQ(o.header.DimX, 3);
  EXPECT_EQ(o.header.BitsAllocated, 16);
  EXPECT_EQ(o.header.BitsStored, 12);
  EXPECT_EQ(o.header.SamplesPerPixel, 1);
}

TEST(DicomHeaderTest, ImplicitDataSetWithoutPreambleAndTheByteOrderRepair) {
  // No preamble, no meta group: implicit little-endian elements from offset 0.
  {
    Bytes b;
    size_t at = 0;
    auto element = [&](uint16_t g, uint16_t e, const std::string& value) {
      b.LE16(at, g);
      b.LE16(at + 2, e);
      b.LE32(at + 4, uint32_t(value.size()));
      b.Text(at + 8, value);
      at += 8 + value.size();
    };
    element(0x0008, 0x0060, "MR");
    element(0x0028, 0x0010, std::string("\x02\x00", 2));
    element(0x0028, 0x0011, std::string("\x02\x00", 2));
    element(0x0028, 0x0100, std::string("\x08\x00", 2));
    element(0x7FE0, 0x0010, "abcd");
    const MedicalMemorySource source = b.Source();
    MessageLog log;
    MedicalHeader h;
    ASSERT_TRUE(ReadDicomHeader(source, h, log.Messages()));
    EXPECT_EQ(h.ImageStart, int32_t(b.data.size() - 4));
    EXPECT_EQ(h.LittleEndian, 1);
    EXPECT_TRUE(log.shown.empty());
  }
  // A first group that reads 0x0800 little-endian with a length of 4: read big-endian first,
  // then switched back with a message.
  {
    Bytes b;
    b.LE16(0, 0x0800);
    b.LE16(2, 0x0005);
    b.LE32(4, 4);
    b.Text(8, "abcd");
    size_t at = 12;
    auto element = [&](uint16_t g, uint16_t e, const std::string& value) {
      b.LE16(at, g);
      b.LE16(at + 2, e);
      b.LE32(at + 4, uint32_t(value.size()));
      b.Text(at + 8, value);
      at += 8 + value.size();
    };
    element(0x0028, 0x0010, std::string("\x03\x00", 2));
    element(0x0028, 0x0011, std::string("\x01\x00", 2));
    element(0x0028, 0x0100, std::string("\x08\x00", 2));
    element(0x7FE0, 0x0010, "xyz!");
    const MedicalMemorySource source = b.Source();
    MessageLog log;
    MedicalHeader h;
    ASSERT_TRUE(ReadDicomHeader(source, h, log.Messages()));
    EXPECT_EQ(log.shown, std::vector<std::string>{"Switching to little endian"});
    EXPECT_EQ(h.DimY, 3);
    EXPECT_EQ(h.DimX, 1);
    EXPECT_EQ(h.ImageStart, int32_t(b.data.size() - 4));
  }
  // A big-endian data set whose first group is 2: its length of 4 reads 0x04000000 little-endian,
  // so the order turns to big-endian, without a message, and stays so for the samples.
  {
    Bytes b;
    size_t at = 0;
    auto element = [&](uint16_t g, uint16_t e, const std::string& value) {
      b.BE16(at, g);
      b.BE16(at + 2, e);
      b.BE32(at + 4, uint32_t(value.size()));
      b.Text(at + 8, value);
      at += 8 + value.size();
    };
    element(0x0002, 0x0001, std::string("\x00\x01\x00\x00", 4));
    element(0x0028, 0x0010, std::string("\x00\x02", 2));
    element(0x0028, 0x0011, std::string("\x00\x03", 2));
    element(0x0028, 0x0100, std::string("\x00\x10", 2));
    element(0x7FE0, 0x0010, std::string(12, '\x02'));
    const MedicalMemorySource source = b.Source();
    MessageLog log;
    MedicalHeader h;
    ASSERT_TRUE(ReadDicomHeader(source, h, log.Messages()));
    EXPECT_TRUE(log.shown.empty());
    EXPECT_EQ(h.DimY, 2);
    EXPECT_EQ(h.DimX, 3);
    EXPECT_EQ(h.BitsAllocated, 16);
    EXPECT_EQ(h.LittleEndian, 0);
    EXPECT_EQ(h.ImageStart, int32_t(b.data.size() - 12));
  }
}

TEST(DicomHeaderTest, BigEndianExplicitDataSetWithoutPreambleIsReadWhole) {
  // No preamble: the first group, 8, reads 0x0800, so the header is read big-endian, and its
  // first element, whose VR letters then sit in the high bytes, makes the whole set explicit.
  Bytes b;
  size_t at = 0;
  auto element = [&](uint16_t g, uint16_t e, const char* vr, const std::string& value) {
    b.BE16(at, g);
    b.BE16(at + 2, e);
    b.Text(at + 4, vr);
    b.BE16(at + 6, uint32_t(value.size()));
    b.Text(at + 8, value);
    at += 8 + value.size();
  };
  element(0x0008, 0x0060, "CS", "MR");
  element(0x0028, 0x0010, "US", std::string("\x00\x02", 2));
  element(0x0028, 0x0011, "US", std::string("\x00\x03", 2));
  element(0x0028, 0x0100, "US", std::string("\x00\x10", 2));
  element(0x0028, 0x0101, "US", std::string("\x00\x08", 2));
  element(0x0020, 0x0013, "IS", "42");
  const std::string samples(12, '\x05');
  b.BE16(at, 0x7FE0);
  b.BE16(at + 2, 0x0010);
  b.Text(at + 4, "OW");
  b.BE16(at + 6, 0);
  b.BE32(at + 8, uint32_t(samples.size()));
  b.Text(at + 12, samples);
  const MedicalMemorySource source = b.Source();
  MessageLog log;
  MedicalHeader h;
  ASSERT_TRUE(ReadDicomHeader(source, h, log.Messages()));
  EXPECT_TRUE(log.shown.empty());
  EXPECT_EQ(h.DimY, 2);
  EXPECT_EQ(h.DimX, 3);
  EXPECT_EQ(h.BitsAllocated, 16);
  EXPECT_EQ(h.BitsStored, 8);
  EXPECT_EQ(h.ImageNumber, 42);
  EXPECT_EQ(h.LittleEndian, 0);
  EXPECT_EQ(h.ImageStart, int32_t(b.data.size() - samples.size()));
}

TEST(DicomHeaderTest, GePrivateSyntaxCutsLengthsAndGivesBigEndianSamples) {
  // The header is implicit little-endian; lengths keep their low 16 bits and the samples are
  // big-endian, as the syntax says.
  DataSet set("1.2.840.113619.5.2");
  // Read whole, this length would lie inside the file and stop the parse as far too large.
  set.Implicit(0x0009, 0x1001, 0x00010004, "GEMS");
  set.Implicit(0x0028, 0x0010, 2, std::string("\x00\x01", 2));
  set.Implicit(0x0028, 0x0011, 2, std::string("\x00\x01", 2));
  set.Implicit(0x0028, 0x0100, 2, std::string("\x10\x00", 2));
  set.Implicit(0x7FE0, 0x0010, 2 * 256 * 256, std::string(2 * 256 * 256, '\x01'));
  const Outcome o = Parse(set);
  ASSERT_TRUE(o.readable);
  EXPECT_EQ(o.header.DimY, 256);
  EXPECT_EQ(o.header.DimX, 256);
  EXPECT_EQ(o.header.ImageStart, int32_t(set.Size() - 2 * 256 * 256));
  EXPECT_EQ(o.header.LittleEndian, 0);
  EXPECT_TRUE(o.shown.empty());
}

TEST(DicomHeaderTest, ExplicitFieldOfThirteenIsReadAsTen) {
  // After the explicit meta group the data set is implicit; a length field of 13 is taken as 10.
  DataSet set("1.2.840.10008.1.2");
  set.Implicit(0x0008, 0x0090, 13, "0123456789");
  set.Implicit(0x0028, 0x0010, 2, std::string("\x01\x00", 2));
  set.Implicit(0x0028, 0x0011, 2, std::string("\x02\x00", 2));
  set.Implicit(0x0028, 0x0100, 2, std::string("\x08\x00", 2));
  set.Implicit(0x7FE0, 0x0010, 2, "pq");
  const Outcome o = Parse(set);
  ASSERT_TRUE(o.readable);
  EXPECT_EQ(o.header.DimY, 1);
  EXPECT_EQ(o.header.DimX, 2);
  EXPECT_EQ(o.header.ImageStart, int32_t(set.Size() - 2));
}

TEST(DicomHeaderTest, RleFragmentsComeOnlyFromThePixelData) {
  // An undefined-length sequence before the pixel data has an item and a delimiter of its own;
  // neither may be taken for the fragments or their end.
  DataSet set("1.2.840.10008.1.2.5");
  set.Image(2, 2, 8);
  set.ExplicitLength(0x0008, 0x1140, "SQ", 0xFFFFFFFF);
  set.Tag(0xFFFE, 0xE000, 0xFFFFFFFF);
  set.Explicit(0x0008, 0x1150, "UI", "1.2.3.4");
  set.Tag(0xFFFE, 0xE00D, 0);
  set.Tag(0xFFFE, 0xE0DD, 0);
  set.ExplicitLength(0x7FE0, 0x0010, "OB", 0xFFFFFFFF);
  set.Tag(0xFFFE, 0xE000, 4);
  const size_t tableData = set.Size();
  set.Raw(std::string(4, '\0'));
  set.Tag(0xFFFE, 0xE000, 70000);  // fragments may be far larger than 64 KiB
  set.Raw(std::string(70000, '\x05'));
  set.Tag(0xFFFE, 0xE0DD, 0);
  const Outcome o = Parse(set);
  ASSERT_TRUE(o.readable);
  EXPECT_EQ(o.header.FragmentOffset, int32_t(tableData));
  EXPECT_EQ(o.header.FragmentLength, 70000);
  EXPECT_EQ(o.header.ImageStart, int32_t(set.Size()));
  EXPECT_EQ(o.header.RleCompressed, 1);
}

TEST(DicomHeaderTest, ItemLengthsAreNeverTakenForValueRepresentations) {
  // Items carry no value representation, whatever their length's bytes spell: a fragment of
  // 0x4144 bytes ("DA") or 0x424F bytes ("OB") is skipped whole like any other.
  for (uint32_t length : {0x4144u, 0x424Fu}) {
    SCOPED_TRACE(length);
    DataSet set("1.2.840.10008.1.2.5");
    set.Image(2, 2, 8);
    set.ExplicitLength(0x7FE0, 0x0010, "OB", 0xFFFFFFFF);
    set.Tag(0xFFFE, 0xE000, 0);
    set.Tag(0xFFFE, 0xE000, length);
    set.Raw(std::string(length, '\x07'));
    set.Tag(0xFFFE, 0xE0DD, 0);
    const Outcome o = Parse(set);
    ASSERT_TRUE(o.readable);
    EXPECT_EQ(o.header.FragmentLength, int32_t(length));
    EXPECT_EQ(o.header.ImageStart, int32_t(set.Size()));
    EXPECT_TRUE(o.shown.empty());
  }
}

TEST(DicomHeaderTest, RleDataSetMustDescribeAnImage) {
  // Fragments alone are not enough: rows of 0 describe no picture.
  DataSet set("1.2.840.10008.1.2.5");
  set.Image(0, 2, 8);
  set.ExplicitLength(0x7FE0, 0x0010, "OB", 0xFFFFFFFF);
  set.Tag(0xFFFE, 0xE000, 0);
  set.Tag(0xFFFE, 0xE000, 8).Raw(std::string(8, '\x01'));
  set.Tag(0xFFFE, 0xE0DD, 0);
  EXPECT_FALSE(Parse(set).readable);
}

TEST(DicomHeaderTest, LongTextValuesAreSkippedWhole) {
  // UT carries a 32-bit length after two reserved bytes, like OB.
  DataSet set;
  set.Explicit(0x0020, 0x4000, "UT", std::string(300, 'c')).Image(1, 2, 8).Pixels(2);
  const Outcome o = Parse(set);
  ASSERT_TRUE(o.readable);
  EXPECT_EQ(o.header.DimX, 2);
  EXPECT_EQ(o.header.ImageStart, int32_t(set.Size() - 2));
}

TEST(DicomHeaderTest, EveryTruncationOfARealFileEndsCleanly) {
  const std::vector<uint8_t> bytes = ReadFileBytes(kDicomData + "MR_small_bigendian.dcm");
  ASSERT_FALSE(bytes.empty());
  MedicalHeader full;
  const MedicalMemorySource whole(bytes.data(), bytes.size());
  ASSERT_TRUE(ReadDicomHeader(whole, full));
  for (size_t cut = 0; cut < bytes.size(); cut += 7) {
    MedicalHeader h;
    const MedicalMemorySource part(bytes.data(), cut);
    // Every cut loses some of the pixel data, so none may be reported readable.
    EXPECT_FALSE(ReadDicomHeader(part, h)) << cut;
  }
}

}  // namespace dicom_header_test
}  // namespace brm
