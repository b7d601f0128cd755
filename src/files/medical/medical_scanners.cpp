// Fixed binary headers of three scanner families: GE Genesis Signa (disk files and tape copies),
// Siemens Magnetom Vision and Picker. All their numbers and samples are big-endian.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>

#include "files/medical/medical_readers.h"
#include "files/medical/medical_source.h"

namespace brm {

namespace {

// Reads of the header that fail when a value lies outside the file; the first failure sticks.
class BigEndianFields {
 public:
  explicit BigEndianFields(const MedicalSource& source) : source_(source) {}
  bool Ok() const { return ok_; }
  int32_t I16(int64_t at) { return Take<int32_t>(MedicalReadI16(source_, at, false)); }
  int32_t I32(int64_t at) { return Take<int32_t>(MedicalReadI32(source_, at, false)); }
  double F32(int64_t at) { return Take<double>(MedicalReadF32(source_, at, false)); }
  double F64(int64_t at) { return Take<double>(MedicalReadF64(source_, at, false)); }

 private:
  template <typename R, typename T>
  R Take(const std::optional<T>& v) {
    if (!v) ok_ = false;
    return v ? R(*v) : R(0);
  }
  const MedicalSource& source_;
  bool ok_ = true;
};

template <typename Reader>
bool WithFile(const std::string& fileName, MedicalHeader& header, Reader read) {
  ClearMedicalHeader(header);
  auto source = MedicalFileSource::Open(fileName);
  if (!source) return false;
  return read(*source);
}

}  // namespace

bool ReadGenesisHeader(const MedicalSource& source, MedicalHeader& Header, const MedicalMessages& messages) {
  static const char* const kTooSmall = "This file is too small to be a Genesis DAT format image.";
  ClearMedicalHeader(Header);
  const int64_t fileSize = source.Size();
  if (fileSize < 3240) {
    messages.Show(kTooSmall);
    return false;
  }
  BigEndianFields f(source);
  int64_t c = 0;
  int64_t foundAt = -1;
  bool tape = false;
  int64_t extra = 0;
  if (source.HasText(3228, "IMGF")) {
    c = foundAt = 3228;
  } else if (source.HasText(3240, "IMGF")) {
    c = foundAt = 3240;
  } else if (source.HasText(0, "IMGF")) {
    c = foundAt = 0;
  } else {
    // A copy from tape: the image header's place depends on the modality.
    tape = true;
    if (source.HasText(419, "MR")) {
      c = 3180;
    } else if (source.HasText(419, "CT")) {
      c = 3178;
    } else {
      char modality[3] = {0, 0, 0};
      source.ReadAt(419, modality, 3);
      std::string shown;
      for (char ch : modality) shown.push_back(ch == 0 ? ' ' : ch);
      messages.Show("Is this a Genesis DAT image? The modality is " + shown + ". Expected 'MR' or 'CT'.");
      return false;
    }
    if (!source.HasText(c, "IMGF")) {
      messages.Show("This image does not have the required label 'IMGF'. This is not a Genesis DAT image.");
      return false;
    }
    Header.ImageNumber = f.I16(2168);
    Header.VoxelZ = f.F32(2184);
    Header.VoxelX = f.F32(2208);
    Header.VoxelY = f.F32(2212);
    extra = 4;
  }

  const int64_t imageStart = c + extra + int64_t(f.I32(c + 4));
  Header.DimX = f.I32(c + 8);
  Header.DimY = f.I32(c + 12);
  Header.BitsAllocated = Header.BitsStored = f.I32(c + 16);
  const int32_t compression = f.I32(c + 20);
  const int32_t linkA = f.I32(c + 136);
  const int32_t linkB = f.I32(c + 152);

  if (linkB == 0 && imageStart == 8432) {
    Header.ImageNumber = f.I16(2320);
    Header.VoxelZ = f.F32(2336);
    Header.VoxelX = f.F32(2360);
    Header.VoxelY = f.F32(2364);
  } else if (!tape) {
    int64_t p = 0;
    if (foundAt == 3228 || foundAt == 3240)
      p = 2186;
    else if (linkA != 0)
      p = f.I32(c + 148);
    if (p + 16 < fileSize && linkB != 0) {
      Header.ImageNumber = f.I16(p + 10);
      Header.VoxelZ = f.F32(p + 26);
      Header.VoxelX = f.F32(p + 50);
      Header.VoxelY = f.F32(p + 54);
    }
  }

  Header.GenesisCompressed = (compression == 3 || compression == 4) ? 1 : 0;
  Header.GenesisPackedValue = (compression == 2 || compression == 4) ? f.I32(c + 64) : 0;

  // Every field read must lie in the file, and so must the samples: whole for plain data, at
  // least their start for packed or compressed data, whose length the header does not give.
  bool fits = f.Ok() && imageStart >= 0 && imageStart <= 0x7FFFFFFF;
  if (fits) {
    Header.ImageStart = int32_t(imageStart);
    if (compression >= 2 && compression <= 4)
      fits = MedicalSliceBytes(Header) >= 0 && imageStart < fileSize;
    else
      fits = MedicalSamplesFit(Header, fileSize);
  }
  if (!fits) {
    messages.Show(kTooSmall);
    return false;
  }
  return true;
}

bool ReadVisionHeader(const MedicalSource& source, MedicalHeader& Header, const MedicalMessages& messages) {
  static const char* const kTooSmall = "This file is to small to be a Siemens Magnetom Vision image.";
  ClearMedicalHeader(Header);
  const int64_t fileSize = source.Size();
  if (fileSize < 6144) {
    messages.Show(kTooSmall);
    return false;
  }
  if (!source.HasText(96, "SIEM")) {
    messages.Show("Is this a Siemens Magnetom Vision image [Manufacturer tag should be 'SIEMENS'].");
    return false;
  }
  BigEndianFields f(source);
  Header.ImageStart = 6144;
  Header.VoxelZ = f.F64(1544);
  const int64_t matrix = f.I32(2864);

  // A mosaic holds K x K tiles of M x M samples.
  int64_t tiles = 1;
  const int64_t area = fileSize - 6144;
  if (matrix > 0) {
    const int64_t tileBytes = 2 * matrix * matrix;
    if (area % tileBytes == 0) {
      const int64_t count = area / tileBytes;
      for (int64_t k = 2; k <= 8; ++k)
        if (k * k == count) tiles = k;
    }
  }
  Header.DimX = Header.DimY = MedicalClamp32(tiles * matrix);
  if (matrix != 0) {
    Header.VoxelY = f.F64(3744) / double(matrix);
    Header.VoxelX = f.F64(3752) / double(matrix);
  }
  Header.BitsAllocated = Header.BitsStored = 16;
  Header.GenesisCompressed = 0;
  Header.GenesisPackedValue = 0;
  // A matrix size of 0 or one whose image passes the end of the file gives no picture.
  if (!f.Ok() || !MedicalSamplesFit(Header, fileSize)) {
    messages.Show(kTooSmall);
    return false;
  }
  return true;
}

namespace {

constexpr int kPickerHeader = 8192;

// Keyword search of the Picker header: a keyword is found at s when bytes s - 4 .. s spell it;
// afterwards s points past it.
bool PickerFind(const uint8_t* h, int& s, const char* keyword) {
  for (; s < kPickerHeader; ++s) {
    if (s >= 4 && std::memcmp(h + s - 4, keyword, 5) == 0) {
      ++s;
      return true;
    }
  }
  return false;
}

// The digits after s up to the next non-digit; no digits give 0, a value too large saturates.
int64_t PickerNumber(const uint8_t* h, int& s) {
  while (s < kPickerHeader - 1 && !(h[s] >= '0' && h[s] <= '9')) ++s;
  int64_t value = 0;
  while (s < kPickerHeader - 1 && h[s] >= '0' && h[s] <= '9') {
    value = std::min<int64_t>(value * 10 + (h[s] - '0'), 0x7FFFFFFF);
    ++s;
  }
  return value;
}

// The digits of a record's value, any other character (the point included) dropped.
int64_t PickerDigits(const uint8_t* value, int length) {
  int64_t number = 0;
  for (int i = 0; i < length; ++i)
    if (value[i] >= '0' && value[i] <= '9') number = std::min<int64_t>(number * 10 + (value[i] - '0'), 0x7FFFFFFF);
  return number;
}

}  // namespace

bool ReadPickerHeader(const MedicalSource& source, MedicalHeader& Header, const MedicalMessages& messages) {
  ClearMedicalHeader(Header);
  const int64_t fileSize = source.Size();
  if (fileSize < kPickerHeader) {
    messages.Show("This file is to small to be a Picker image.");
    return false;
  }
  if (!source.HasText(0, "*** ")) {
    messages.Show("Is this a Picker image? Expected '*** ' at the start of the file.");
    return false;
  }
  int32_t dim = 0;
  if (fileSize == 2105344)
    dim = 1024;
  else if (fileSize == 532480)
    dim = 512;
  else if (fileSize == 139264)
    dim = 256;
  if (dim == 0) {
    messages.Show("This file is the incorrect size to be a Picker image.");
    return false;
  }
  Header.DimX = Header.DimY = dim;
  Header.DimZ = 1;
  Header.ImageStart = kPickerHeader;

  uint8_t h[kPickerHeader];
  if (!source.ReadExact(0, h, sizeof h)) return false;
  int s = 5;
  int64_t recordSize = 0, recordCount = 0;
  bool table = PickerFind(h, s, "dbrec");
  if (table) {
    const int afterTable = s;
    table = PickerFind(h, s, "recsz");
    if (table) {
      recordSize = PickerNumber(h, s);
      s = afterTable;
      table = PickerFind(h, s, "nrecs");
      if (table) recordCount = PickerNumber(h, s);
    }
  }
  int64_t fieldOfView = 0, thicknessM = 0, thicknessN = 0;
  // Records need a positive size, so that their count is bounded by the header.
  if (table && recordCount != 0 && recordSize > 0 && recordSize * recordCount + 279 <= kPickerHeader) {
    for (int64_t i = 1; i <= recordCount; ++i) {
      const int64_t b = 280 + (i - 1) * recordSize;
      if (b + 12 > kPickerHeader) break;
      std::string name;
      for (int k = 0; k < 7; ++k)
        if (h[b + k] != 0) name.push_back(char(h[b + k]));
      if (name != "RCNFSIZ" && name != "SCNTHKM" && name != "SCNTHKN") continue;
      const int offset = (h[b + 8] << 8) | h[b + 9];
      const int length = (h[b + 10] << 8) | h[b + 11];
      if (length <= 0 || 281 + offset + length > kPickerHeader) break;
      const int64_t number = PickerDigits(h + 281 + offset, length);
      if (name == "RCNFSIZ")
        fieldOfView = number;
      else if (name == "SCNTHKM")
        thicknessM = number;
      else
        thicknessN = number;
    }
  }
  if (fieldOfView != 0) {
    Header.VoxelX = double(fieldOfView) / Header.DimX;
    Header.VoxelY = double(fieldOfView) / Header.DimY;
  }
  if (thicknessM != 0 && thicknessN != 0) Header.VoxelZ = double(thicknessN) / double(thicknessM);
  return true;
}

bool ReadGenesisHeader(MedicalHeader& Header, const std::string& FileName, const MedicalMessages& messages) {
  return WithFile(FileName, Header, [&](const MedicalSource& s) { return ReadGenesisHeader(s, Header, messages); });
}

bool ReadVisionHeader(MedicalHeader& Header, const std::string& FileName, const MedicalMessages& messages) {
  return WithFile(FileName, Header, [&](const MedicalSource& s) { return ReadVisionHeader(s, Header, messages); });
}

bool ReadPickerHeader(MedicalHeader& Header, const std::string& FileName, const MedicalMessages& messages) {
  return WithFile(FileName, Header, [&](const MedicalSource& s) { return ReadPickerHeader(s, Header, messages); });
}

}  // namespace brm
