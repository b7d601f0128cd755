#include "platform/file_version.h"

#include <sys/stat.h>

#include <algorithm>
#include <memory>

#include "platform/byte_order.h"
#include "platform/exceptions.h"
#include "platform/pe_resources.h"
#include "platform/stream.h"

namespace brm {

namespace {

constexpr uint32_t kResourceVersion = 16;
constexpr uint32_t kFixedSignature = 0xFEEF04BDu;

// The fixed part of a VS_VERSIONINFO block of `size` bytes: u16 length, u16 value length, u16
// type, the key "VS_VERSION_INFO" in UTF-16 with its zero, padding to 4 bytes, then 52 bytes.
bool ReadFixedVersion(TStream& f, uint64_t data, uint32_t size, uint32_t& versionMS, uint32_t& versionLS) {
  if (size < 6) return false;
  uint8_t head[6];
  if (!ReadStreamAt(f, int64_t(data), head, 6)) return false;
  uint32_t length = std::min<uint32_t>(LoadU16LE(head), size);
  const uint32_t valueLength = LoadU16LE(head + 2);
  static const char kKey[] = "VS_VERSION_INFO";
  const uint64_t fixed = (6 + 32 + 3) & ~uint64_t{3};
  if (6 + 32 > length || valueLength < 52 || fixed + 52 > length) return false;
  uint8_t block[fixed + 52];
  if (!ReadStreamAt(f, int64_t(data), block, sizeof block)) return false;
  for (size_t i = 0; i <= 15; ++i)
    if (LoadU16LE(block + 6 + 2 * i) != uint8_t(kKey[i])) return false;
  if (LoadU32LE(block + fixed) != kFixedSignature) return false;
  versionMS = LoadU32LE(block + fixed + 8);
  versionLS = LoadU32LE(block + fixed + 12);
  return true;
}

}  // namespace

bool GetFileFixedVersion(const std::string& path, uint32_t& versionMS, uint32_t& versionLS) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  std::unique_ptr<TFileStream> file;
  try {
    file = std::make_unique<TFileStream>(path, fmOpenRead);
  } catch (const Exception&) {
    return false;
  }
  uint8_t mz[64];
  if (!ReadStreamAt(*file, 0, mz, 64) || mz[0] != 'M' || mz[1] != 'Z') return false;
  const uint32_t peOffset = LoadU32LE(mz + 60);
  if (peOffset == 0) return false;
  TPeResources tree(*file, peOffset);
  // Type 16, then the first name and the first language lead to the data entry.
  auto type = tree.EntryWithId(0, kResourceVersion);
  if (!type || !type->IsDirectory()) return false;
  auto name = tree.EntryAt(type->Target(), 0);
  if (!name || !name->IsDirectory()) return false;
  auto language = tree.EntryAt(name->Target(), 0);
  if (!language) return false;
  auto data = tree.Data(*language);
  if (!data) return false;
  auto offset = tree.FileOffset(data->first, data->second);
  return offset && ReadFixedVersion(*file, *offset, data->second, versionMS, versionLS);
}

}  // namespace brm
