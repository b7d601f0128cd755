// ECAT 7 scanner files: the main header, the chain of 512-byte matrix directory blocks and the
// subheader of each matrix, giving the volume's geometry and the offset of its first slice.
#include <cstdint>
#include <string>
#include <vector>

#include "files/medical/medical_readers.h"
#include "files/medical/medical_source.h"

namespace brm {

namespace {

constexpr int64_t kBlock = 512;
constexpr size_t kMaxSlices = 6000;
const char* const kEcatTooSmall = "This file is to small to be a ECAT format image.";

}  // namespace

bool ReadEcatHeader(const MedicalSource& source, MedicalHeader& Header, const MedicalMessages& messages) {
  ClearMedicalHeader(Header);
  const int64_t fileSize = source.Size();
  if (fileSize < 2048) {
    messages.Show(kEcatTooSmall);
    return false;
  }

  // Numbers start big-endian; a file type that reads above 255 means the other order.
  bool littleEndian = false;
  uint16_t fileType = MedicalReadU16(source, 50, littleEndian).value_or(0);
  if (fileType > 255) {
    littleEndian = true;
    fileType = MedicalReadU16(source, 50, littleEndian).value_or(0);
  }

  const int16_t planes = MedicalReadI16(source, 352, littleEndian).value_or(0);
  const int16_t frames = MedicalReadI16(source, 354, littleEndian).value_or(0);
  const int16_t gates = MedicalReadI16(source, 356, littleEndian).value_or(0);
  if (planes == 0 || frames == 0 || gates == 0) {
    const std::string question = "Warning: on of the planes/frames/gates values is less than 1 [" +
                                 std::to_string(planes) + "/" + std::to_string(frames) + "/" + std::to_string(gates) +
                                 "]. Is this file really ECAT 7 format? Press abort to cancel conversion. ";
    if (!messages.Ask(question)) return false;
  }

  if (!((fileType >= 1 && fileType <= 4) || fileType == 7)) {
    messages.Show("This software does not recognize the ECAT file type. Selected filetype: " +
                  std::to_string(fileType));
    return false;
  }
  if (fileType != 7) {
    messages.Show("Unusual ECAT filetype. Please contact the author.");
    return false;
  }

  bool slicesOk = true;
  std::vector<int64_t> offsets;
  int64_t sliceBytes = 0;  // of the last matrix taken
  int64_t block = kBlock;
  bool walking = true;
  while (walking) {
    // A directory block that does not lie wholly inside the file ends the walk.
    if (block + kBlock > fileSize) break;
    const int32_t nextBlock = MedicalReadI32(source, block + 4, littleEndian).value_or(0);
    int64_t lastEntry = block;
    for (int entry = 1; entry <= 31 && walking; ++entry) {
      const int64_t at = block + 16 * entry;
      lastEntry = at;
      const int64_t startBlock = MedicalReadI32(source, at + 4, littleEndian).value_or(0);
      const int64_t endBlock = MedicalReadI32(source, at + 8, littleEndian).value_or(0);
      const int32_t status = MedicalReadI32(source, at + 12, littleEndian).value_or(0);
      const int64_t dataOffset = startBlock * kBlock;
      if (status == 1 && dataOffset < fileSize && endBlock * kBlock <= fileSize) {
        const int64_t sub = dataOffset - kBlock;
        const auto x = MedicalReadI16(source, sub + 4, littleEndian);
        const auto y = MedicalReadI16(source, sub + 6, littleEndian);
        const auto z = MedicalReadI16(source, sub + 8, littleEndian);
        const auto vx = MedicalReadF32(source, sub + 34, littleEndian);
        const auto vy = MedicalReadF32(source, sub + 38, littleEndian);
        const auto vz = MedicalReadF32(source, sub + 42, littleEndian);
        if (sub < 0 || !x || !y || !z || !vx || !vy || !vz) {
          // The directory points at a subheader outside the file.
          messages.Show(kEcatTooSmall);
          return false;
        }
        Header.DimX = *x;
        Header.DimY = *y;
        Header.DimZ = *z;
        Header.VoxelX = double(*vx) * 10.0;
        Header.VoxelY = double(*vy) * 10.0;
        Header.VoxelZ = double(*vz) * 10.0;
        Header.BitsAllocated = 16;
        if (*z < 1) {
          slicesOk = false;
          walking = false;
          break;
        }
        if (*x < 1 || *y < 1) {
          messages.Show(kEcatTooSmall);
          return false;
        }
        sliceBytes = int64_t(*x) * int64_t(*y) * 2;
        for (int k = 1; k <= *z; ++k) {
          if (offsets.size() >= kMaxSlices) {
            slicesOk = false;
            walking = false;
            break;
          }
          offsets.push_back(dataOffset + int64_t(k - 1) * sliceBytes);
        }
        if (!walking) break;
      }
      if (dataOffset > fileSize || endBlock * kBlock >= fileSize) walking = false;
    }
    if (!walking) break;
    // The chain must move on: a next block at or before this one's entries ends the walk.
    const int64_t next = (int64_t(nextBlock) - 1) * kBlock;
    if (next <= lastEntry) break;
    block = next;
  }

  Header.DimZ = int32_t(offsets.size());
  Header.LittleEndian = littleEndian ? 1 : 0;
  Header.BitsStored = Header.BitsAllocated;

  // No matrix, a matrix without slices or more slices than the table holds: nothing to show.
  if (offsets.empty() || !slicesOk) return false;
  if (offsets.front() > 0x7FFFFFFF) return false;
  Header.ImageStart = int32_t(offsets.front());
  for (size_t k = 1; k < offsets.size(); ++k)
    if (offsets[k] != offsets.front() + int64_t(k) * sliceBytes) return false;  // not evenly spaced
  if (sliceBytes * int64_t(offsets.size()) > fileSize - offsets.front()) {
    messages.Show(kEcatTooSmall);
    return false;
  }
  return true;
}

bool ReadEcatHeader(const std::string& FileName, MedicalHeader& Header, const MedicalMessages& messages) {
  ClearMedicalHeader(Header);
  auto source = MedicalFileSource::Open(FileName);
  if (!source) {
    messages.Show("Unable to find the image " + FileName);
    return false;
  }
  return ReadEcatHeader(*source, Header, messages);
}

}  // namespace brm
