// Finds icon groups and icon images inside 16-bit (NE) and 32-bit (PE) program files and icon
// libraries and returns their file offsets, so that callers read the icon data themselves.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/exceptions.h"
#include "platform/pe_resources.h"
#include "platform/stream.h"

namespace brm {

// One resource entry of an NE resource table, offsets and lengths already multiplied out.
struct TNeResource {
  uint64_t Offset = 0;  // file offset (offset word << alignment shift)
  uint64_t Length = 0;  // bytes (length word << alignment shift)
  uint16_t Flags = 0;
  uint16_t Id = 0;
};

class EResourceError : public Exception {
 public:
  using Exception::Exception;
};

class TResourceFile {
 public:
  // Opens and checks the file. Raises EResourceError with "File name is NIL", "Unable to open
  // file", "Invalid image" or "Invalid image, must be a PE or NE.".
  explicit TResourceFile(const char* fileName);
  // The same checks on a file image already held in a stream (the object takes it over).
  explicit TResourceFile(std::unique_ptr<TStream> stream);
  ~TResourceFile();
  TResourceFile(const TResourceFile&) = delete;
  TResourceFile& operator=(const TResourceFile&) = delete;

  // File offset of the icon group with the 0-based index; 0 when there is none (or when the
  // name is absent). The name is only tested for being present.
  uint32_t GetGroupIconOffset(const char* fileName, int32_t index);
  // File offset of an icon image: on an NE file the index-th icon resource in table order, on a
  // PE file the icon whose id is index + 1. 0 when not found.
  uint32_t GetIconOffset(const char* fileName, int32_t index);
  // Number of icon groups the file holds (what the system's icon count reports).
  int32_t GroupIconCount();

  bool IsPE() const { return isPE_; }

 private:
  void Open();
  uint32_t NeLookup(uint16_t typeValue, int32_t index);
  uint32_t PeLookup(uint32_t typeId, int32_t index, bool byPosition, uint32_t* typeCount = nullptr);
  uint32_t Checked(uint64_t offset) const;
  // The resources of one NE type, read from the table once and kept (the file does not change
  // while it is open); a table that runs off the file raises on every call.
  const std::vector<TNeResource>& NeResources(uint16_t typeValue);
  // The name directory of one PE type (icon or icon group), read once; nullopt when absent.
  const std::optional<std::vector<TPeResourceEntry>>& PeNames(uint32_t typeId);

  std::string fileName_;
  std::unique_ptr<TStream> file_;
  int64_t fileSize_ = 0;
  uint8_t dosHeader_[64] = {};
  uint8_t neHeader_[64] = {};
  uint32_t newHeader_ = 0;
  bool isPE_ = false;
  std::unique_ptr<TPeResources> peTree_;  // made on the first PE lookup
  struct TPeType {
    uint32_t Id = 0;
    std::optional<std::vector<TPeResourceEntry>> Names;
  };
  std::vector<TPeType> peTypes_;
  struct TNeType {
    uint16_t Id = 0;
    std::vector<TNeResource> Resources;
  };
  std::vector<TNeType> neTypes_;
};

// NE types used by the icon readers.
constexpr uint16_t rtNeIcon = 0x8003;
constexpr uint16_t rtNeGroupIcon = 0x800E;

// The offset of the NE header when the stream holds "MZ" at 0 and "NE" at the offset stored at
// 60, else 0 (notNE is set when the file starts with "MZ" but holds no "NE" header).
uint32_t FindNeHeader(TStream& s, bool* notNE = nullptr);
// Reads the resources of one type from the NE resource table at tableOffset (the alignment
// shift word, then the type entries). Empty when the type is absent. Counts are checked against
// the file; a table running off the end raises EInOutError.
std::vector<TNeResource> ReadNeResources(TStream& s, int64_t tableOffset, uint16_t typeId);

// The run-time input/output error of a read past the end of a file.
[[noreturn]] void RaiseReadPastEnd();

}  // namespace brm
