// The medical header entry: which reader a file's content sends it to, the fixed Somatom layouts,
// and the readers of ECAT 7, Interfile, PAR, GE Genesis, Magnetom Vision and Picker headers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "files/medical/medical_header.h"
#include "files/medical/medical_readers.h"
#include "files/medical/medical_source.h"
#include "files/test_medical_support.h"

namespace brm {
namespace medical_header_test {

using testing_medical::Bytes;
using testing_medical::MessageLog;
using testing_medical::ScratchFolder;
using testing_medical::WriteFileBytes;
using testing_medical::WriteFileText;

struct Outcome {
  bool readable = false;
  MedicalHeader header;
  std::string fileName;
  std::vector<std::string> shown;
  std::vector<std::string> asked;
};

Outcome Dispatch(const std::vector<uint8_t>& bytes, const std::string& fileName = "/scans/file.dcm",
                 bool answerOk = true) {
  MessageLog log;
  log.answerOk = answerOk;
  Outcome o;
  o.fileName = fileName;
  const MedicalMemorySource source(bytes.data(), bytes.size());
  o.readable = ReadMedicalHeader(source, o.fileName, o.header, log.Messages());
  o.shown = log.shown;
  o.asked = log.asked;
  return o;
}

Outcome DispatchText(const std::string& text, const std::string& fileName = "/scans/head.hdr") {
  return Dispatch(std::vector<uint8_t>(text.begin(), text.end()), fileName);
}

// A minimal little-endian DICOM file with a 2 x 2 8-bit image, for "is it parsed as DICOM?".
std::vector<uint8_t> SmallDicom(size_t size) {
  Bytes b(size);
  b.Text(128, "DICM");
  size_t at = 132;
  auto us = [&](uint16_t g, uint16_t e, uint16_t v) {
    b.LE16(at, g);
    b.LE16(at + 2, e);
    b.Text(at + 4, "US");
    b.LE16(at + 6, 2);
    b.LE16(at + 8, v);
    at += 10;
  };
  us(0x0028, 0x0010, 2);
  us(0x0028, 0x0011, 2);
  us(0x0028, 0x0100, 8);
  // Private elements of at most 60000 bytes each fill the file up to the pixel data.
  size_t fill = size - at - 12 - 4;
  while (fill > 0) {
    const size_t length = fill > 60024 ? 60000 : fill - 12;
    b.LE16(at, 0x0009);
    b.LE16(at + 2, 0x0010);
    b.Text(at + 4, "OB");
    b.LE32(at + 8, uint32_t(length));
    at += 12 + length;
    fill -= 12 + length;
  }
  b.LE16(at, 0x7FE0);
  b.LE16(at + 2, 0x0010);
  b.Text(at + 4, "OB");
  b.LE32(at + 8, 4);
  b.data.resize(at + 12 + 4);
  return b.data;
}

TEST(MedicalDispatchTest, SmallAndMissingFilesAreNotReadableAndSilent) {
  for (size_t size : {size_t(0), size_t(1), size_t(30), size_t(300)}) {
    const Outcome o = Dispatch(std::vector<uint8_t>(size, 'a'));
    EXPECT_FALSE(o.readable) << size;
    EXPECT_TRUE(o.shown.empty()) << size;
  }
  // A sound DICOM file is not looked at when it is 300 bytes or less.
  for (size_t size : {size_t(300), size_t(301)}) {
    const Outcome o = Dispatch(SmallDicom(size));
    EXPECT_EQ(o.readable, size > 300) << size;
    EXPECT_TRUE(o.shown.empty()) << size;
  }
  MedicalHeader h;
  std::string name = "/nonexistent/folder/none.dcm";
  EXPECT_FALSE(ReadMedicalHeader(name, h));
}

TEST(MedicalDispatchTest, SomatomLayoutWinsOverDicom) {
  std::vector<uint8_t> dicom = SmallDicom(530432);
  {
    // As it stands this is a readable DICOM file.
    const Outcome o = Dispatch(dicom);
    ASSERT_TRUE(o.readable);
    EXPECT_EQ(o.header.DimX, 2);
  }
  Bytes b;
  b.data = dicom;
  b.Text(281, "SOMATOM PLUS");
  b.Text(5999, std::string("12/34\0", 6));
  b.Text(5792, std::string("5.0\0", 4));
  b.Text(5841, std::string("FOV 256.0 mm\0", 13));
  const Outcome o = Dispatch(b.data);
  ASSERT_TRUE(o.readable);
  EXPECT_EQ(o.header.ImageStart, 6144);
  EXPECT_EQ(o.header.DimX, 512);
  EXPECT_EQ(o.header.DimY, 512);
  EXPECT_EQ(o.header.DimZ, 1);
  EXPECT_EQ(o.header.BitsAllocated, 16);
  EXPECT_EQ(o.header.BitsStored, 16);
  EXPECT_EQ(o.header.LittleEndian, 0);
  EXPECT_EQ(o.header.SeriesNumber, 12);
  EXPECT_EQ(o.header.ImageNumber, 34);
  EXPECT_DOUBLE_EQ(o.header.VoxelZ, 5.0);
  EXPECT_DOUBLE_EQ(o.header.VoxelX, 0.5);
  EXPECT_DOUBLE_EQ(o.header.VoxelY, 0.5);

  // One byte more and the size no longer says Somatom.
  b.data.push_back(0);
  EXPECT_NE(Dispatch(b.data).header.ImageStart, 6144);
}

TEST(MedicalDispatchTest, SomatomPlusTakesItsSizesFromTheHeader) {
  Bytes b(8192 + 2 * 4 * 3);
  b.Text(0, "SIEMENS");
  b.BEF64(1800, 3.0);
  b.BE32(4100, 5);
  b.BE32(4108, 9);
  b.BEF64(4992, 40.0);
  b.BEF64(5000, 30.0);
  b.BE32(5340, 4);
  b.BE32(5344, 3);
  Outcome o = Dispatch(b.data);
  ASSERT_TRUE(o.readable);
  EXPECT_EQ(o.header.ImageStart, 8192);
  EXPECT_EQ(o.header.DimX, 4);
  EXPECT_EQ(o.header.DimY, 3);
  EXPECT_DOUBLE_EQ(o.header.VoxelX, 10.0);
  EXPECT_DOUBLE_EQ(o.header.VoxelY, 10.0);
  EXPECT_DOUBLE_EQ(o.header.VoxelZ, 3.0);
  EXPECT_EQ(o.header.SeriesNumber, 5);
  EXPECT_EQ(o.header.ImageNumber, 9);
  EXPECT_EQ(o.header.LittleEndian, 0);

  // Sizes that pass the end of the file.
  b.BE32(5340, 40000);
  o = Dispatch(b.data);
  EXPECT_FALSE(o.readable);
  EXPECT_EQ(o.shown, std::vector<std::string>{kMedicalDataBeyondFile});
}

// A Genesis disk file: "IMGF" at 3228, samples at 8432, geometry block at 2320.
Bytes GenesisFile(int dimX, int dimY) {
  Bytes b(8432 + size_t(dimX) * dimY * 2);
  const size_t c = 3228;
  b.Text(c, "IMGF");
  b.BE32(c + 4, 8432 - c);
  b.BE32(c + 8, uint32_t(dimX));
  b.BE32(c + 12, uint32_t(dimY));
  b.BE32(c + 16, 16);
  b.BE32(c + 20, 0);
  b.BE16(2320, 7);
  b.BEF32(2336, 3.5f);
  b.BEF32(2360, 0.75f);
  b.BEF32(2364, 0.5f);
  // A decoy geometry block at 2186 that must not be used.
  b.BE16(2186 + 10, 99);
  b.BEF32(2186 + 50, 9.0f);
  return b;
}

TEST(MedicalDispatchTest, GenesisLabelDecidesForFilesLongerThan5820Bytes) {
  {
    const Bytes b = GenesisFile(16, 8);
    const Outcome o = Dispatch(b.data);
    ASSERT_TRUE(o.readable);
    EXPECT_EQ(o.header.ImageStart, 8432);
    EXPECT_EQ(o.header.DimX, 16);
    EXPECT_EQ(o.header.DimY, 8);
    EXPECT_EQ(o.header.BitsAllocated, 16);
    EXPECT_EQ(o.header.LittleEndian, 0);
    EXPECT_EQ(o.header.ImageNumber, 7);
    EXPECT_FLOAT_EQ(float(o.header.VoxelZ), 3.5f);
    EXPECT_FLOAT_EQ(float(o.header.VoxelX), 0.75f);
    EXPECT_FLOAT_EQ(float(o.header.VoxelY), 0.5f);
  }
  {
    // A DICOM file that happens to hold "IMGF" at 3228 goes to the Genesis reader.
    Bytes b;
    b.data = SmallDicom(5821);
    b.Text(3228, "IMGF");
    const Outcome o = Dispatch(b.data);
    EXPECT_FALSE(o.readable);
    EXPECT_EQ(o.shown, std::vector<std::string>{"This file is too small to be a Genesis DAT format image."});
    // At 5820 bytes the label is not looked for, and the file is read as DICOM.
    b.data = SmallDicom(5820);
    b.Text(3228, "IMGF");
    const Outcome dicom = Dispatch(b.data);
    EXPECT_TRUE(dicom.readable);
    EXPECT_TRUE(dicom.shown.empty());
  }
}

TEST(MedicalDispatchTest, TextHeadersAreFoundByTheLettersOfTheirFirst20Bytes) {
  const std::string body =
      "imaging modality := nucmed\r\nmatrix size [1] := 4\r\nmatrix size [2] := 2\r\n"
      "number of bytes per pixel := 1\r\ndata offset in bytes := 0\r\n!END OF INTERFILE :=\r\n";
  struct Case {
    std::string first;
    bool interfile;
  };
  const Case cases[] = {
      {"!INTERFILE :=\r\n", true},
      {"!interfile :=\r\n", true},
      {"\t!Interfile :=\r\n", true},
      {"\r\n\r\n!INTERFILE :=\r\n", true},                              // blank lines before the key are ignored
      {"; header of a scan\r\n; as written !INTERFILE :=\r\n", false},  // the word lies past byte 20
      {std::string(10, ' ') + "!INTERFILE :=\r\n", true},               // its last letter is the 20th byte
      {std::string(11, ' ') + "!INTERFILE :=\r\n", false},              // ... and here the 21st
  };
  for (const Case& c : cases) {
    const Outcome o = DispatchText(c.first + body);
    EXPECT_EQ(o.readable, c.interfile) << c.first;
    if (c.interfile) {
      EXPECT_EQ(o.header.DimX, 4);
      EXPECT_EQ(o.header.DimY, 2);
      EXPECT_EQ(o.header.BitsAllocated, 8);
    }
  }
  // The PAR comment line is recognised; a file of 300 bytes or less that is neither is silent.
  const Outcome par = DispatchText(
      "# === DATA DESCRIPTION FILE ======================\n"
      ". Recon resolution (x, y)          :   64  64\n\n",
      "/scans/brain.PAR");
  EXPECT_TRUE(par.readable);
  EXPECT_EQ(par.fileName, "/scans/brain.rec");
  EXPECT_EQ(par.header.DimX, 64);
  EXPECT_EQ(par.header.LittleEndian, 1);
}

TEST(InterfileTest, KeysAndTheLastOffsetWins) {
  const std::string header =
      "!INTERFILE :=\n"
      "!imaging modality := nucmed\n"
      "!name of data file := scan.img\n"
      "imagedata byte order := LITTLEENDIAN\n"
      "!data starting block := 2\n"
      "!matrix size [1] := 128\n"
      "!matrix size [2] := 64\n"
      "!total number of images := 31\n"
      "!number format := short float\n"
      "!number of bytes per pixel := 4\n"
      "scaling factor (mm/pixel) [1] := 2.5\n"
      "scaling factor (mm/pixel) [2] := 1.25\n"
      "slice thickness (pixels) := 3.0\n";
  {
    const Outcome o = DispatchText(header + "!END OF INTERFILE :=\n\n", "/scans/head.hdr");
    ASSERT_TRUE(o.readable);
    EXPECT_EQ(o.header.ImageStart, 4096);
    EXPECT_EQ(o.fileName, "/scans/scan.img");
    EXPECT_EQ(o.header.DimX, 128);
    EXPECT_EQ(o.header.DimY, 64);
    EXPECT_EQ(o.header.DimZ, 31);
    EXPECT_EQ(o.header.BitsAllocated, 32);
    EXPECT_EQ(o.header.BitsStored, 32);
    EXPECT_EQ(o.header.FloatData, 1);
    EXPECT_EQ(o.header.LittleEndian, 1);
    EXPECT_DOUBLE_EQ(o.header.VoxelX, 2.5);
    EXPECT_DOUBLE_EQ(o.header.VoxelY, 1.25);
    EXPECT_TRUE(o.shown.empty());
  }
  {
    const Outcome o = DispatchText(header +
                                   "data offset in bytes := 100\n!END OF INTERFILE :=\n"
                                   "!matrix size [1] := 7\n\n");
    ASSERT_TRUE(o.readable);
    EXPECT_EQ(o.header.ImageStart, 100);
    EXPECT_EQ(o.header.DimX, 128);  // nothing after the end of the header counts
  }
}

TEST(InterfileTest, RefusalsAndTheirMessages) {
  const std::string start =
      "!INTERFILE :=\n!name of data file := a.img\n!matrix size [1] := 2\n!matrix size [2] := 2\n";
  struct Case {
    std::string lines;
    std::string message;
  };
  const Case cases[] = {
      {"!number format := ASCII\n", "This software can not convert ASCII data type."},
      {"!number format := bit\n", "This software can not convert BIT data type."},
      {"!number format := unsigned integer\n!number of bytes per pixel := 2\n",
       "Warning: this Interfile image uses UNSIGNED 16-bit data [values 0..65535]. Analyze specifies SIGNED "
       "16-bit data [-32768..32767]. Some images may not transfer well. [A future version of this software will "
       "read unsigned 16-bit Interfile data.]"},
      {"!number format := signed integer\n!number of bytes per pixel := 4\n",
       "WARNING: The image /scans/a.img is a 32-bit integer data type. This software may display this as SIGNED "
       "data. Bits per voxel: 32"},
  };
  for (const Case& c : cases) {
    const Outcome o = DispatchText(start + c.lines + "!END OF INTERFILE :=\n\n");
    EXPECT_FALSE(o.readable) << c.lines;
    EXPECT_EQ(o.shown, std::vector<std::string>{c.message}) << c.lines;
  }
  // A number that does not convert is shown and taken as 1.
  const Outcome o = DispatchText(start + "!matrix size [3] := 1.2.3\n!END OF INTERFILE :=\n\n");
  EXPECT_TRUE(o.readable);
  EXPECT_EQ(o.header.DimZ, 1);
  EXPECT_EQ(o.shown, std::vector<std::string>{"Unable to convert the string 1.2.3 to a number"});
  // A first line without the key: the reader stops and nothing is readable.
  const std::string noKey = "!imaging modality := nucmed\n!INTERFILE :=\n!matrix size [1] := 4\n\n";
  MedicalHeader h;
  std::string name = "/scans/x.hdr";
  const MedicalMemorySource source(reinterpret_cast<const uint8_t*>(noKey.data()), noKey.size());
  EXPECT_FALSE(ReadInterfileHeader(source, h, name));
}

TEST(InterfileTest, SamplesInTheHeaderFileMustFitIt) {
  // No data file named: the samples follow the header in the same file.
  std::string text =
      "!INTERFILE :=\n!matrix size [1] := 4\n!matrix size [2] := 4\n"
      "!number of bytes per pixel := 1\n!data offset in bytes := 200\n!END OF INTERFILE :=\n";
  text.resize(200 + 16, '\x7f');
  Outcome o = DispatchText(text);
  EXPECT_TRUE(o.readable);
  text.pop_back();
  o = DispatchText(text);
  EXPECT_FALSE(o.readable);
  EXPECT_EQ(o.shown, std::vector<std::string>{kMedicalDataBeyondFile});
}

TEST(InterfileTest, LineEndsOfEveryKindAndAHalfMegabyteLineBetweenKeys) {
  // CR, LF and CR LF each end a line, a ";" ends a value, and the keys after a line of half a
  // megabyte of zero bytes (samples glued into the header) still count.
  std::string text = "!INTERFILE :=\r\n!matrix size [1] := 4 ;3\r!matrix size [2] := 6\n";
  text += std::string(530000, '\0');
  text +=
      "\r\n!number of bytes per pixel := 1\r\n!data offset in bytes := 70;1\n!END OF INTERFILE :=\n"
      "!matrix size [2] := 9\n\n";
  const Outcome o = DispatchText(text);
  ASSERT_TRUE(o.readable);
  EXPECT_EQ(o.header.DimX, 4);
  EXPECT_EQ(o.header.DimY, 6);
  EXPECT_EQ(o.header.BitsAllocated, 8);
  EXPECT_EQ(o.header.ImageStart, 70);
  EXPECT_TRUE(o.shown.empty());
}

TEST(InterfileTest, WordValuesIgnoreCaseAndBlanksButNotExtraLetters) {
  const std::string start = "!INTERFILE :=\n!matrix size [1] := 2\n!matrix size [2] := 2\n";
  struct Case {
    std::string lines;
    int32_t littleEndian, floatData, bitsStored;
    bool readable = true;  // unsigned 16-bit samples are refused
  };
  const Case cases[] = {
      {"imagedata byte order := Little Endian \t\n", 1, 0, 16},
      {"imagedata byte order := LITTLEENDIANS\n", 0, 0, 16},
      {"imagedata byte order := LITTLEENDIA\n", 0, 0, 16},
      {"imagedata byte order := little endian" + std::string(70000, '\0') + "\n", 0, 0, 16},
      {"!number format := Short\tFloat\n!number of bytes per pixel := 4\n", 0, 1, 32},
      // Not a float format: 32-bit integers, which are refused.
      {"!number format := short floats\n!number of bytes per pixel := 4\n", 0, 0, 32, false},
      {"!number format := unsigned integer x\n!number of bytes per pixel := 2\n", 0, 0, 16},
      {"!number format := Unsigned Integer\n!number of bytes per pixel := 2\n", 0, 0, 16, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lines.substr(0, 40));
    const Outcome o = DispatchText(start + c.lines + "!END OF INTERFILE :=\n\n", "/scans/head.hdr");
    EXPECT_EQ(o.header.LittleEndian, c.littleEndian);
    EXPECT_EQ(o.header.FloatData, c.floatData);
    EXPECT_EQ(o.header.BitsStored, c.bitsStored);
    EXPECT_EQ(o.readable, c.readable);
  }
  // The refusal names the format as written, upper-cased, its trailing blanks cut.
  const Outcome o = DispatchText(start + "!number format := aScii \t\n!END OF INTERFILE :=\n\n");
  EXPECT_FALSE(o.readable);
  EXPECT_EQ(o.shown, std::vector<std::string>{"This software can not convert ASCII data type."});
}

TEST(InterfileTest, DataFileIsFoundBesideTheHeaderWithoutRegardToCase) {
  ScratchFolder folder;
  const std::string header =
      "!INTERFILE :=\n!name of data file := ..\\..\\etc\\SCAN.IMG\n!matrix size [1] := 4\n"
      "!matrix size [2] := 4\n!number of bytes per pixel := 2\n!END OF INTERFILE :=\n\n";
  WriteFileText(folder / "head.hdr", header);
  WriteFileBytes(folder / "scan.img", std::vector<uint8_t>(32, 1));
  MessageLog log;
  MedicalHeader h;
  std::string name = folder / "head.hdr";
  // The climb out of the folder is dropped; the name is matched without regard to case.
  ASSERT_TRUE(ReadMedicalHeader(name, h, log.Messages()));
  EXPECT_EQ(name, folder / "scan.img");
  EXPECT_TRUE(log.shown.empty());

  // A data file too small for the matrix, and a missing one.
  WriteFileBytes(folder / "scan.img", std::vector<uint8_t>(31, 1));
  name = folder / "head.hdr";
  EXPECT_FALSE(ReadMedicalHeader(name, h, log.Messages()));
  EXPECT_EQ(log.shown.back(), kMedicalDataBeyondFile);
  std::filesystem::remove(folder / "scan.img");
  name = folder / "head.hdr";
  EXPECT_FALSE(ReadMedicalHeader(name, h, log.Messages()));
  EXPECT_EQ(log.shown.back(), "Unable to find the image " + (folder / "SCAN.IMG"));
}

// A data-file name that is absolute, carries a drive or climbs out is reduced to its last part in
// the header's folder; a drive alone leaves no name, so no file of the folder is taken for it.
TEST(InterfileTest, DriveAndPathPartsOfTheDataFileNameAreDropped) {
  ScratchFolder folder;
  WriteFileBytes(folder / "scan.img", std::vector<uint8_t>(32, 1));
  WriteFileBytes(folder / "C:", std::vector<uint8_t>(32, 1));  // a file that looks like a drive
  const struct {
    const char* named;
    bool readable;
  } cases[] = {
      {"scan.img", true},       {"C:scan.img", true}, {"D:\\data\\scan.img", true},
      {"/data/scan.img", true}, {"C:", false},        {"c:", false},
  };
  for (const auto& c : cases) {
    WriteFileText(folder / "head.hdr", std::string("!INTERFILE :=\n!name of data file := ") + c.named +
                                           "\n!matrix size [1] := 4\n!matrix size [2] := 4\n"
                                           "!number of bytes per pixel := 2\n!END OF INTERFILE :=\n\n");
    MessageLog log;
    MedicalHeader h;
    std::string name = folder / "head.hdr";
    EXPECT_EQ(ReadMedicalHeader(name, h, log.Messages()), c.readable) << c.named;
    if (c.readable) {
      EXPECT_EQ(name, folder / "scan.img") << c.named;
      EXPECT_TRUE(log.shown.empty()) << c.named;
    } else {
      EXPECT_NE(name, folder / "C:") << c.named;
      ASSERT_EQ(log.shown.size(), 1u) << c.named;
      EXPECT_EQ(log.shown[0].rfind("Unable to find the image ", 0), 0u) << c.named;
    }
  }
}

const char* const kParHeader =
    "# === DATA DESCRIPTION FILE ======================================================\n"
    "#\n"
    "# CAUTION - Investigational device.\n"
    "# === GENERAL INFORMATION ========================================================\n"
    ".    Patient name                       :   anonymous\n"
    ".    Max. number of slices/locations    :   24\n"
    ".    Max. number of dynamics            :   3\n"
    ".    Image pixel size [8 or 16 bits]    :   16\n"
    ".    Scan resolution  (x, y)            :   256  256\n"
    ".    Recon resolution (x, y)            :   256  256\n"
    ".    FOV (ap,fh,rl) [mm]                :   240.000  120.000  240.000\n"
    "# === IMAGE INFORMATION ==========================================================\n"
    "  1   1    1  1 0 2     0  16 2.5   256  256 0.00000 1.22100\n"
    "  2   1    1  1 0 2     1  16 2.5   256  256 0.00000 1.22100\n";

TEST(ParTest, FieldsOfViewBecomeVoxelSizes) {
  const Outcome o = DispatchText(std::string(kParHeader) + "\n", "/scans/brain.par");
  ASSERT_TRUE(o.readable);
  EXPECT_TRUE(o.shown.empty());
  EXPECT_EQ(o.fileName, "/scans/brain.rec");
  EXPECT_DOUBLE_EQ(o.header.VoxelX, 0.9375);
  EXPECT_DOUBLE_EQ(o.header.VoxelY, 0.9375);
  EXPECT_DOUBLE_EQ(o.header.VoxelZ, 5.0);
  EXPECT_EQ(o.header.DimX, 256);
  EXPECT_EQ(o.header.DimY, 256);
  EXPECT_EQ(o.header.DimZ, 24);
  EXPECT_EQ(o.header.DimT, 3);
  EXPECT_EQ(o.header.BitsAllocated, 16);
  EXPECT_EQ(o.header.BitsStored, 16);
  EXPECT_FLOAT_EQ(o.header.ScaleSlope, 2.5f);
  EXPECT_EQ(o.header.LittleEndian, 1);
}

TEST(ParTest, MissingSliceCountKeepsTheWholeFieldAndSlopesMustAgree) {
  std::string text = kParHeader;
  const std::string slices = ".    Max. number of slices/locations    :   24\n";
  text.erase(text.find(slices), slices.size());
  Outcome o = DispatchText(text + "\n", "/scans/brain.par");
  ASSERT_TRUE(o.readable);
  EXPECT_EQ(o.header.DimZ, 1);
  EXPECT_DOUBLE_EQ(o.header.VoxelZ, 120.0);

  o = DispatchText(std::string(kParHeader) + "  3   1    1  1 0 2     2  16 2.75  256  256 0.00000 1.22100\n\n",
                   "/scans/brain.par");
  EXPECT_FALSE(o.readable);
  EXPECT_EQ(o.shown, std::vector<std::string>{
                         "Warning: PAR file conversion is being aborted: scaling slope varies between slices."});
}

// The fields of view are divided by the scan resolution only where it is above 0: a resolution of
// 0 in one direction, or none at all, leaves that direction's voxel size the whole field.
TEST(ParTest, AScanResolutionOfZeroLeavesTheFieldOfView) {
  const std::string scan = ".    Scan resolution  (x, y)            :   256  256\n";
  const struct {
    const char* line;
    double x, y;
  } cases[] = {
      {".    Scan resolution  (x, y)            :   256  256\n", 240.0 / 256, 240.0 / 256},
      {".    Scan resolution  (x, y)            :   1  1\n", 240.0, 240.0},
      {".    Scan resolution  (x, y)            :   0  256\n", 240.0, 240.0 / 256},
      {".    Scan resolution  (x, y)            :   256  0\n", 240.0 / 256, 240.0},
      {".    Scan resolution  (x, y)            :   0  0\n", 240.0, 240.0},
      {"", 240.0, 240.0},
  };
  for (const auto& c : cases) {
    std::string text = kParHeader;
    text.replace(text.find(scan), scan.size(), c.line);
    const Outcome o = DispatchText(text + "\n", "/scans/brain.par");
    ASSERT_TRUE(o.readable) << c.line;
    EXPECT_DOUBLE_EQ(o.header.VoxelX, c.x) << c.line;
    EXPECT_DOUBLE_EQ(o.header.VoxelY, c.y) << c.line;
    EXPECT_DOUBLE_EQ(o.header.VoxelZ, 5.0) << c.line;
  }
}

TEST(ParTest, SizesMustDescribeAnImage) {
  // Even with the samples in another file, a zero width is no image.
  const Outcome o =
      DispatchText("# === DATA DESCRIPTION FILE ===\n. Recon resolution (x, y) : 0 64\n\n", "/scans/brain.par");
  EXPECT_FALSE(o.readable);
  EXPECT_EQ(o.shown, std::vector<std::string>{kMedicalDataBeyondFile});
  const Outcome interfile = DispatchText(
      "!INTERFILE :=\n!name of data file := a.img\n!matrix size [1] := -4\n"
      "!END OF INTERFILE :=\n\n");
  EXPECT_FALSE(interfile.readable);
  EXPECT_EQ(interfile.shown, std::vector<std::string>{kMedicalDataBeyondFile});
  // A volume of no slices is no image either.
  for (const char* text :
       {"!INTERFILE :=\n!name of data file := a.img\n!matrix size [3] := 0\n!END OF INTERFILE :=\n\n",
        "# === DATA DESCRIPTION FILE ===\n. Max. number of slices/locations : -2\n\n",
        "# === DATA DESCRIPTION FILE ===\n. Max. number of dynamics : 0\n\n"}) {
    const Outcome o = DispatchText(text, "/scans/brain.par");
    EXPECT_FALSE(o.readable) << text;
    EXPECT_EQ(o.shown, std::vector<std::string>{kMedicalDataBeyondFile}) << text;
  }
}

// A file whose reads stop short of the size it reports, as on a failing disk.
class ShortReadSource final : public MedicalSource {
 public:
  ShortReadSource(const std::string& text, size_t readable) : text_(text), readable_(readable) {}
  int64_t Size() const override { return int64_t(text_.size()); }
  size_t ReadAt(int64_t offset, void* buf, size_t n) const override {
    if (offset < 0 || size_t(offset) >= readable_) return 0;
    const size_t count = std::min(n, readable_ - size_t(offset));
    std::memcpy(buf, text_.data() + offset, count);
    return count;
  }

 private:
  std::string text_;
  size_t readable_;
};

TEST(ParTest, TextHeadersThatCannotBeReadWholeAreNotReadable) {
  const std::string interfile =
      "!INTERFILE :=\n!name of data file := a.img\n!matrix size [1] := 4\n!matrix size [2] := 4\n"
      "!END OF INTERFILE :=\n\n";
  const std::string par = std::string(kParHeader) + "\n";
  for (const std::string& text : {interfile, par}) {
    // Everything that matters is read; only the last bytes fail.
    const ShortReadSource source(text, text.size() - 2);
    MessageLog log;
    MedicalHeader h;
    std::string name = "/scans/head.hdr";
    const bool readable = text == par ? ReadParHeader(source, h, name, log.Messages())
                                      : ReadInterfileHeader(source, h, name, log.Messages());
    EXPECT_FALSE(readable) << text;
    EXPECT_EQ(log.shown, std::vector<std::string>{"Disk error: Unable to read full input file."});
  }
}

TEST(ParTest, RecFileIsCheckedOnDisk) {
  ScratchFolder folder;
  const std::string text =
      "# === DATA DESCRIPTION FILE ===\n. Recon resolution (x, y) : 4 2\n"
      ". Image pixel size [8 or 16 bits] : 8\n\n";
  WriteFileText(folder / "scan.par", text);
  WriteFileBytes(folder / "scan.REC", std::vector<uint8_t>(8, 3));
  MedicalHeader h;
  std::string name = folder / "scan.par";
  ASSERT_TRUE(ReadMedicalHeader(name, h));
  EXPECT_EQ(name, folder / "scan.REC");
  EXPECT_EQ(h.DimX, 4);
  EXPECT_EQ(h.DimY, 2);
}

// An ECAT 7 image volume with one matrix per entry of startBlocks, each dimX x dimY x dimZ.
Bytes EcatFile(int dimX, int dimY, int dimZ, const std::vector<int>& startBlocks, bool swapped = false) {
  const int64_t matrixBlocks = (int64_t(dimX) * dimY * dimZ * 2 + 511) / 512;
  int64_t lastBlock = 0;
  // Block s holds the subheader, the samples follow in the blocks after it.
  for (int s : startBlocks) lastBlock = std::max<int64_t>(lastBlock, s + matrixBlocks);
  Bytes b(size_t(std::max<int64_t>(lastBlock * 512, 2048)));
  auto w16 = [&](size_t at, uint32_t v) { b.Put(at, v, 2, swapped); };
  auto w32 = [&](size_t at, uint32_t v) { b.Put(at, v, 4, swapped); };
  auto wf = [&](size_t at, float f) {
    uint32_t v;
    std::memcpy(&v, &f, 4);
    b.Put(at, v, 4, swapped);
  };
  b.Text(0, "MATRIX72v");
  w16(50, 7);
  w16(352, uint32_t(dimZ));
  w16(354, 1);
  w16(356, 1);
  w32(512 + 4, 2);  // the next directory block is this one again
  for (size_t i = 0; i < startBlocks.size(); ++i) {
    const size_t entry = 512 + 16 * (i + 1);
    const int s = startBlocks[i];
    w32(entry + 4, uint32_t(s));
    w32(entry + 8, uint32_t(s + matrixBlocks));
    w32(entry + 12, 1);
    const size_t sub = size_t(s - 1) * 512;
    w16(sub + 4, uint32_t(dimX));
    w16(sub + 6, uint32_t(dimY));
    w16(sub + 8, uint32_t(dimZ));
    wf(sub + 34, 0.2f);
    wf(sub + 38, 0.3f);
    wf(sub + 42, 0.25f);
  }
  return b;
}

TEST(EcatTest, SingleMatrixGivesItsFirstSlice) {
  for (bool swapped : {false, true}) {
    const Bytes b = EcatFile(128, 128, 63, {3}, swapped);
    const Outcome o = Dispatch(b.data, "/scans/pet.v");
    ASSERT_TRUE(o.readable) << swapped;
    EXPECT_EQ(o.header.ImageStart, 1536);
    EXPECT_EQ(o.header.DimX, 128);
    EXPECT_EQ(o.header.DimY, 128);
    EXPECT_EQ(o.header.DimZ, 63);
    EXPECT_EQ(o.header.BitsAllocated, 16);
    EXPECT_EQ(o.header.BitsStored, 16);
    EXPECT_EQ(o.header.LittleEndian, swapped ? 1 : 0);
    EXPECT_NEAR(o.header.VoxelX, 2.0, 1e-6);
    EXPECT_NEAR(o.header.VoxelZ, 2.5, 1e-6);
    EXPECT_TRUE(o.shown.empty());
  }
}

TEST(EcatTest, DirectoryChainThatPointsBackEndsTheWalk) {
  // With room after the matrix the walk reaches the chain, whose next block is the same one.
  Bytes b = EcatFile(8, 8, 3, {3});
  b.data.resize(b.data.size() + 4096);
  const Outcome o = Dispatch(b.data);
  ASSERT_TRUE(o.readable);
  EXPECT_EQ(o.header.DimZ, 3);
  EXPECT_EQ(o.header.ImageStart, 1536);
  // A chain to a block beyond the file ends it as well.
  b.BE32(512 + 4, 100000);
  EXPECT_TRUE(Dispatch(b.data).readable);
}

TEST(EcatTest, MatrixInTheSecondDirectoryBlockIsFoundThroughTheChain) {
  // The first directory block holds no matrix and names block 3 as the next one; the matrix's
  // entry lies there, in either byte order.
  for (bool swapped : {false, true}) {
    Bytes b = EcatFile(8, 8, 3, {6}, swapped);
    const size_t first = 512 + 16, second = 1024 + 16;
    std::copy_n(b.data.begin() + first, 16, b.data.begin() + second);
    std::fill_n(b.data.begin() + first, 16, 0);
    b.Put(512 + 4, 3, 4, swapped);
    b.Put(1024 + 4, 3, 4, swapped);  // the second block names itself: the walk ends there
    const Outcome o = Dispatch(b.data, "/scans/pet.v");
    ASSERT_TRUE(o.readable) << swapped;
    EXPECT_EQ(o.header.DimZ, 3) << swapped;
    EXPECT_EQ(o.header.ImageStart, 6 * 512) << swapped;
  }
}

TEST(EcatTest, QuestionsRefusalsAndUnevenSlices) {
  {
    // Zero planes asks; OK goes on with the same values, Abort stops.
    Bytes b = EcatFile(4, 4, 2, {3});
    b.BE16(352, 0);
    Outcome o = Dispatch(b.data, "/scans/pet.v", true);
    EXPECT_TRUE(o.readable);
    ASSERT_EQ(o.asked.size(), 1u);
    EXPECT_EQ(o.asked[0],
              "Warning: on of the planes/frames/gates values is less than 1 [0/1/1]. Is this file really ECAT 7 "
              "format? Press abort to cancel conversion. ");
    o = Dispatch(b.data, "/scans/pet.v", false);
    EXPECT_FALSE(o.readable);
  }
  struct Case {
    uint32_t fileType;
    std::string message;
  };
  for (const Case& c : {Case{9, "This software does not recognize the ECAT file type. Selected filetype: 9"},
                        Case{3, "Unusual ECAT filetype. Please contact the author."}}) {
    Bytes b = EcatFile(4, 4, 2, {3});
    b.BE16(50, c.fileType);
    const Outcome o = Dispatch(b.data);
    EXPECT_FALSE(o.readable);
    EXPECT_EQ(o.shown, std::vector<std::string>{c.message});
  }
  {
    // Two matrices: each has its subheader block before it, so the slices are not evenly spaced.
    const Outcome o = Dispatch(EcatFile(16, 16, 2, {3, 6}).data);
    EXPECT_FALSE(o.readable);
    EXPECT_EQ(o.header.DimZ, 4);
  }
  {
    // A subheader whose sizes pass the end of the file.
    Bytes b = EcatFile(4, 4, 2, {3});
    b.BE16(1024 + 8, 900);
    const Outcome o = Dispatch(b.data);
    EXPECT_FALSE(o.readable);
    EXPECT_EQ(o.shown, std::vector<std::string>{"This file is to small to be a ECAT format image."});
  }
  {
    // A matrix without slices.
    Bytes b = EcatFile(4, 4, 2, {3});
    b.BE16(1024 + 8, 0);
    EXPECT_FALSE(Dispatch(b.data).readable);
  }
  {
    // One matrix of more slices than the table holds (6000): the table fills and stops, and no
    // first slice is given for the opener to read from; 6000 slices still fit and are read.
    for (const int slices : {6000, 6001}) {
      const Outcome o = Dispatch(EcatFile(1, 1, slices, {3}).data);
      SCOPED_TRACE(slices);
      if (slices == 6000) {
        EXPECT_TRUE(o.readable);
      }
      EXPECT_EQ(o.header.DimZ, 6000);
      EXPECT_EQ(o.header.ImageStart, slices == 6000 ? 1536 : 0);
    }
  }
  {
    Bytes b(2047);
    b.Text(0, "MATRIX");
    const Outcome o = Dispatch(b.data);
    EXPECT_EQ(o.shown, std::vector<std::string>{"This file is to small to be a ECAT format image."});
  }
  MessageLog log;
  MedicalHeader h;
  EXPECT_FALSE(ReadEcatHeader("/nonexistent/pet.v", h, log.Messages()));
  EXPECT_EQ(log.shown, std::vector<std::string>{"Unable to find the image /nonexistent/pet.v"});
}

Bytes VisionFile(int matrix, size_t sampleBytes) {
  Bytes b(6144 + sampleBytes);
  b.Text(96, "SIEMENS");
  b.BEF64(1544, 4.0);
  b.BE32(2864, uint32_t(matrix));
  b.BEF64(3744, 256.0);
  b.BEF64(3752, 192.0);
  return b;
}

TEST(VisionTest, MosaicsAndSingleImages) {
  Outcome o = Dispatch(VisionFile(128, 4 * 2 * 128 * 128).data);
  ASSERT_TRUE(o.readable);
  EXPECT_EQ(o.header.DimX, 256);
  EXPECT_EQ(o.header.DimY, 256);
  EXPECT_EQ(o.header.ImageStart, 6144);
  EXPECT_DOUBLE_EQ(o.header.VoxelY, 2.0);
  EXPECT_DOUBLE_EQ(o.header.VoxelX, 1.5);
  EXPECT_DOUBLE_EQ(o.header.VoxelZ, 4.0);
  EXPECT_EQ(o.header.LittleEndian, 0);

  o = Dispatch(VisionFile(128, 2 * 128 * 128).data);
  ASSERT_TRUE(o.readable);
  EXPECT_EQ(o.header.DimX, 128);

  for (int matrix : {0, 200}) {
    o = Dispatch(VisionFile(matrix, 2 * 128 * 128).data);
    EXPECT_FALSE(o.readable) << matrix;
    EXPECT_EQ(o.shown, std::vector<std::string>{"This file is to small to be a Siemens Magnetom Vision image."});
  }
}

// A 256 x 256 Picker file with a record table naming the field of view and slice thickness.
Bytes PickerFile(const std::string& fieldOfView) {
  Bytes b(139264);
  b.Text(0, "*** PICKER ***");
  b.Text(40, "dbrec recsz 16 nrecs 3");
  auto record = [&](int i, const std::string& name, int offset, const std::string& value) {
    const size_t at = 280 + size_t(i) * 16;
    b.Text(at, name);
    b.BE16(at + 8, uint32_t(offset));
    b.BE16(at + 10, uint32_t(value.size()));
    b.Text(281 + size_t(offset), value);
  };
  record(0, "RCNFSIZ", 400, fieldOfView);
  record(1, "SCNTHKM", 420, "2");
  record(2, "SCNTHKN", 430, "5");
  return b;
}

TEST(PickerTest, RecordsGiveTheVoxelSizes) {
  Outcome o = Dispatch(PickerFile("256").data);
  ASSERT_TRUE(o.readable);
  EXPECT_EQ(o.header.DimX, 256);
  EXPECT_EQ(o.header.DimY, 256);
  EXPECT_EQ(o.header.ImageStart, 8192);
  EXPECT_DOUBLE_EQ(o.header.VoxelX, 1.0);
  EXPECT_DOUBLE_EQ(o.header.VoxelZ, 2.5);
  EXPECT_EQ(o.header.LittleEndian, 0);

  // The decimal point is dropped with every other non-digit.
  o = Dispatch(PickerFile("250.0").data);
  EXPECT_DOUBLE_EQ(o.header.VoxelX, 2500.0 / 256.0);

  Bytes wrongSize = PickerFile("256");
  wrongSize.data.resize(139264 + 2);
  o = Dispatch(wrongSize.data);
  EXPECT_FALSE(o.readable);
  EXPECT_EQ(o.shown, std::vector<std::string>{"This file is the incorrect size to be a Picker image."});

  // Below the 8,192-byte header a file is too small; a whole header is long enough to be judged by
  // its size.
  const struct {
    size_t size;
    const char* shown;
  } sizes[] = {{8191, "This file is to small to be a Picker image."},
               {8192, "This file is the incorrect size to be a Picker image."}};
  for (const auto& c : sizes) {
    Bytes cut = PickerFile("256");
    cut.data.resize(c.size);
    MessageLog log;
    MedicalHeader h;
    const MedicalMemorySource source = cut.Source();
    EXPECT_FALSE(ReadPickerHeader(source, h, log.Messages())) << c.size;
    EXPECT_EQ(log.shown, std::vector<std::string>{c.shown}) << c.size;
  }
}

TEST(ScannerReadersTest, DirectCallsCheckTheirLabels) {
  Bytes b(9000);
  MessageLog log;
  MedicalHeader h;
  const MedicalMemorySource source = b.Source();
  EXPECT_FALSE(ReadPickerHeader(source, h, log.Messages()));
  EXPECT_FALSE(ReadVisionHeader(source, h, log.Messages()));
  EXPECT_FALSE(ReadGenesisHeader(source, h, log.Messages()));
  b.Text(419, "PT");
  const MedicalMemorySource pet = b.Source();
  EXPECT_FALSE(ReadGenesisHeader(pet, h, log.Messages()));
  b.Text(419, "MR");
  const MedicalMemorySource mr = b.Source();
  EXPECT_FALSE(ReadGenesisHeader(mr, h, log.Messages()));
  EXPECT_EQ(log.shown, (std::vector<std::string>{
                           "Is this a Picker image? Expected '*** ' at the start of the file.",
                           "Is this a Siemens Magnetom Vision image [Manufacturer tag should be 'SIEMENS'].",
                           "Is this a Genesis DAT image? The modality is    . Expected 'MR' or 'CT'.",
                           "Is this a Genesis DAT image? The modality is PT . Expected 'MR' or 'CT'.",
                           "This image does not have the required label 'IMGF'. This is not a Genesis DAT image.",
                       }));
}

TEST(ScannerReadersTest, GenesisTapeCopyAndLyingSizes) {
  // A tape copy of an MR image: image header at 3180, four bytes more before the samples.
  Bytes b(6000 + 8 * 8 * 2);
  b.Text(419, "MR");
  b.Text(3180, "IMGF");
  b.BE32(3180 + 4, 6000 - 3184);
  b.BE32(3180 + 8, 8);
  b.BE32(3180 + 12, 8);
  b.BE32(3180 + 16, 16);
  b.BE16(2168, 4);
  b.BEF32(2208, 1.5f);
  Outcome o = Dispatch(b.data);
  ASSERT_TRUE(o.readable);
  EXPECT_EQ(o.header.ImageStart, 6000);
  EXPECT_EQ(o.header.ImageNumber, 4);
  EXPECT_FLOAT_EQ(float(o.header.VoxelX), 1.5f);

  Bytes big = GenesisFile(16, 8);
  big.BE32(3228 + 8, 100000);
  o = Dispatch(big.data);
  EXPECT_FALSE(o.readable);
  EXPECT_EQ(o.shown, std::vector<std::string>{"This file is too small to be a Genesis DAT format image."});
}

// The image header may start at 3228, at 3240 or at 0; its geometry block lies at 2186 for the
// first two and where the header's pointer at +148 says for the last, and is read only while
// LinkB is set.
TEST(ScannerReadersTest, GenesisHeaderPlacesAndTheirGeometryBlocks) {
  struct Case {
    uint32_t at;     // where "IMGF" is written
    uint32_t block;  // where the geometry block must be read from
    int16_t number;
  };
  const Case cases[] = {{3228, 2186, 11}, {3240, 2186, 12}, {0, 1000, 13}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.at);
    const uint32_t start = 6000, dimX = 6, dimY = 4;
    Bytes b(start + dimX * dimY * 2);
    b.Text(c.at, "IMGF");
    b.BE32(c.at + 4, start - c.at);
    b.BE32(c.at + 8, dimX);
    b.BE32(c.at + 12, dimY);
    b.BE32(c.at + 16, 16);
    b.BE32(c.at + 20, 0);
    b.BE32(c.at + 136, 1);  // LinkA
    b.BE32(c.at + 148, 1000);
    b.BE32(c.at + 152, 1);  // LinkB
    b.BE16(c.block + 10, uint16_t(c.number));
    b.BEF32(c.block + 26, 2.5f);
    b.BEF32(c.block + 50, 0.25f);
    b.BEF32(c.block + 54, 0.125f);
    if (c.block != 2186) b.BE16(2186 + 10, 99);  // a decoy where the disk layouts keep it
    const Outcome o = Dispatch(b.data);
    ASSERT_TRUE(o.readable);
    EXPECT_TRUE(o.shown.empty());
    EXPECT_EQ(o.header.ImageStart, int32_t(start));
    EXPECT_EQ(o.header.DimX, int32_t(dimX));
    EXPECT_EQ(o.header.DimY, int32_t(dimY));
    EXPECT_EQ(o.header.BitsAllocated, 16);
    EXPECT_EQ(o.header.ImageNumber, c.number);
    EXPECT_FLOAT_EQ(float(o.header.VoxelZ), 2.5f);
    EXPECT_FLOAT_EQ(float(o.header.VoxelX), 0.25f);
    EXPECT_FLOAT_EQ(float(o.header.VoxelY), 0.125f);
  }
}

}  // namespace medical_header_test
}  // namespace brm
