/*
 * Recognises a medical image by signatures in its content and has the matching reader fill one
 * shared header record. The two Somatom layouts are read here at fixed offsets, and the other
 * kinds go to readers declared elsewhere. The entry that takes a file name opens the file, runs
 * the entry that works on bytes, and then checks the sample file, because a text header may have
 * changed the name. The size functions are the common test of whether the described first slice is
 * possible and lies inside its file.
 */
#include "files/medical/medical_header.h"

#include <algorithm>
#include <cstring>

#include "files/medical/dicom_header.h"
#include "files/medical/medical_readers.h"
#include "files/medical/medical_source.h"

namespace brm {

const char* const kMedicalDataBeyondFile = "The image size given in the header does not fit the image data.";

void ClearMedicalHeader(MedicalHeader& header) {
  const int32_t pixelDataLength = header.PixelDataLength;
  header = MedicalHeader{};
  header.PixelDataLength = pixelDataLength;
}

// DimZ and DimT must be at least 1 but do not enter the product, which covers one slice only: 512
// x 512 at 16 bits gives 524288 whatever the slice count.
int64_t MedicalSliceBytes(const MedicalHeader& header) {
  if (header.DimX < 1 || header.DimY < 1 || header.DimZ < 1 || header.DimT < 1) return -1;
  const int32_t bits = header.BitsAllocated;
  if (bits < 1 || bits > 64) return -1;
  const int64_t samplesPerPixel = std::max<int32_t>(header.SamplesPerPixel, 1);
  int64_t samples = 0;
  // The dimensions come straight from the file, so each product is checked; a wrapped result could
  // look like a small slice that fits.
  if (__builtin_mul_overflow(int64_t(header.DimX), int64_t(header.DimY), &samples) ||
      __builtin_mul_overflow(samples, samplesPerPixel, &samples))
    return -1;
  int64_t bytes = 0;
  if (bits == 12) {
    // Two samples packed into three bytes.
    if (__builtin_mul_overflow(samples, int64_t(3), &bytes)) return -1;
    // Rounds up so that an odd last sample keeps its half byte: 3 samples give 9, then (9 + 1) / 2
    // = 5 bytes.
    return (bytes + 1) / 2;
  }
  // Widths are rounded up to whole bytes per sample, so 1 to 8 bits count as 1 byte and 16 bits as
  // 2.
  if (__builtin_mul_overflow(samples, int64_t((bits + 7) / 8), &bytes)) return -1;
  return bytes;
}

bool MedicalSamplesFit(const MedicalHeader& header, int64_t fileSize) {
  const int64_t bytes = MedicalSliceBytes(header);
  // Subtracting the start from the file size, once it is known not to exceed it, cannot overflow
  // as adding start and length could.
  return bytes >= 0 && header.ImageStart >= 0 && header.ImageStart <= fileSize && bytes <= fileSize - header.ImageStart;
}

namespace {

// A decimal text of the fixed Somatom layout: bytes up to a NUL or "/" (consumed) or until 64
// characters have been kept; a text that forms no number gives 0.
double SomatomDecimal(const MedicalSource& source, int64_t& position) {
  std::string kept;
  uint8_t byte = 0;
  while (kept.size() < 64 && source.ReadExact(position, &byte, 1)) {
    ++position;
    if (byte == 0 || byte == '/') break;
    if (byte == '+' || byte == '-' || byte == '.' || (byte >= '0' && byte <= '9') || byte == 'E' || byte == 'e')
      kept.push_back(char(byte));
  }
  return MedicalTextToFloat(kept).value_or(0.0);
}

// Needs no fit check of its own: the caller admits only files of 530432 bytes, which is 6144 + 512
// x 512 x 2.
bool ReadSomatom(const MedicalSource& source, MedicalHeader& header) {
  header.ImageStart = 6144;
  header.BitsAllocated = header.BitsStored = 16;
  header.LittleEndian = 0;
  header.DimX = header.DimY = 512;
  header.DimZ = 1;
  int64_t position = 5999;
  header.SeriesNumber = MedicalTrunc(SomatomDecimal(source, position));
  // Carries on where the previous call left position, just past the separator that ended the
  // series number.
  header.ImageNumber = MedicalTrunc(SomatomDecimal(source, position));
  position = 5792;
  header.VoxelZ = SomatomDecimal(source, position);
  position = 5841;
  const double fieldOfView = SomatomDecimal(source, position);
  header.VoxelY = fieldOfView / header.DimY;
  header.VoxelX = fieldOfView / header.DimX;
  return true;
}

bool ReadSomatomPlus(const MedicalSource& source, MedicalHeader& header, const MedicalMessages& messages) {
  MedicalBufferedReader reader(source);
  header.ImageStart = 8192;
  header.BitsAllocated = header.BitsStored = 16;
  header.LittleEndian = 0;
  // A failed read leaves the field at its default from the clear.
  const auto readDouble = [&](int64_t at, double& field) {
    reader.Seek(at);
    double v = 0;
    if (reader.ReadF64(v, 0)) field = v;
  };
  const auto readInt = [&](int64_t at, int32_t& field) {
    reader.Seek(at);
    uint32_t v = 0;
    if (reader.ReadU32(v, 0)) field = int32_t(v);
  };
  readDouble(1800, header.VoxelZ);
  readInt(4100, header.SeriesNumber);
  readInt(4108, header.ImageNumber);
  readDouble(4992, header.VoxelX);
  readDouble(5000, header.VoxelY);
  readInt(5340, header.DimX);
  readInt(5344, header.DimY);
  header.DimZ = 1;
  // Until here VoxelX and VoxelY hold the extent of the whole image, so the dimensions must be
  // read first: 256 across 512 columns becomes 0.5. A dimension below 1 skips the division and is
  // refused by the fit check.
  if (header.DimX > 0) header.VoxelX = header.VoxelX / header.DimX;
  if (header.DimY > 0) header.VoxelY = header.VoxelY / header.DimY;
  if (!MedicalSamplesFit(header, source.Size())) {
    messages.Show(kMedicalDataBeyondFile);
    return false;
  }
  return true;
}

// The letters of the first 20 bytes, kept from the given set and upper-cased, spell word.
bool LettersSpell(const uint8_t* bytes, size_t count, const char* keep, const std::string& word) {
  std::string kept;
  for (size_t i = 0; i < count; ++i) {
    const bool letter = (bytes[i] >= 'A' && bytes[i] <= 'Z') || (bytes[i] >= 'a' && bytes[i] <= 'z');
    if (!letter) continue;
    const char upper = char(bytes[i] >= 'a' ? bytes[i] - 'a' + 'A' : bytes[i]);
    if (keep && !std::strchr(keep, upper)) continue;
    kept.push_back(upper);
    // Compared after each kept letter, so the word must come first among them; once another letter
    // precedes it, no later one can match.
    if (kept == word) return true;
  }
  return false;
}

}  // namespace

bool ReadMedicalHeader(const MedicalSource& source, std::string& FileName, MedicalHeader& Header,
                       const MedicalMessages& messages) {
  ClearMedicalHeader(Header);
  const int64_t fileSize = source.Size();
  if (fileSize < 1) return false;
  Header.LittleEndian = 1;

  // GE Genesis: the image header label at one of its places.
  if (fileSize > 5820) {
    bool found = source.HasText(0, "IMGF");
    if (!found && fileSize > 3252)
      found = source.HasText(3240, "IMGF") || source.HasText(3178, "IMGF") || source.HasText(3180, "IMGF") ||
              source.HasText(3228, "IMGF");
    // A found label settles the kind: if the reader refuses the file, no other format is tried.
    if (found) return ReadGenesisHeader(source, Header, messages);
  }

  // Text headers, recognised by the letters of their first 20 bytes.
  if (fileSize >= 31) {
    uint8_t first[20];
    if (source.ReadExact(0, first, sizeof first)) {
      if (LettersSpell(first, sizeof first, "EFILNRT", "INTERFILE"))
        return ReadInterfileHeader(source, Header, FileName, messages);
      if (LettersSpell(first, sizeof first, nullptr, "DATADESC"))
        return ReadParHeader(source, Header, FileName, messages);
    }
  }

  if (fileSize <= 300) return false;

  if (fileSize == 530432 && source.HasText(281, "SOMATOM")) return ReadSomatom(source, Header);
  // Tested before the same text at offset 0, so a file carrying it at both places goes to the
  // Vision reader.
  if (source.HasText(96, "SIEMENS")) return ReadVisionHeader(source, Header, messages);
  if (source.HasText(0, "SIEMENS")) return ReadSomatomPlus(source, Header, messages);
  if (source.HasText(0, "MATRIX")) return ReadEcatHeader(source, Header, messages);
  if (source.HasText(0, "*** ")) return ReadPickerHeader(source, Header, messages);
  // Anything still unrecognised is handed on without a signature test, leaving the decision to the
  // DICOM reader.
  return ReadDicomHeader(source, Header, messages);
}

bool ReadMedicalHeader(std::string& FileName, MedicalHeader& Header, const MedicalMessages& messages) {
  auto source = MedicalFileSource::Open(FileName);
  if (!source) return false;
  // Kept because the reader may replace FileName; the check afterwards compares the two and opens
  // a second file only when they differ.
  const std::string original = FileName;
  if (!ReadMedicalHeader(*source, FileName, Header, messages)) return false;
  return CheckMedicalSampleFile(original, FileName, Header, messages);
}

}  // namespace brm
