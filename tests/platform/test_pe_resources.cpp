#include "platform/pe_resources.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "common/test_util.h"
#include "platform/byte_order.h"
#include "platform/file_version.h"
#include "platform/stream.h"

namespace brm {
namespace {

using test::TTempDir;

// A 32-bit PE file holding one resource section whose tree leads from type 16 through `names`
// name entries and `languages` language entries to a version block of file version 1.2.3.4.
// The name and language entries all lead to the same place; an empty directory leads nowhere.
std::vector<uint8_t> PeWithVersion(uint32_t names, uint32_t languages) {
  constexpr uint32_t kPe = 64, kOptional = kPe + 24, kOptionalSize = 96 + 16 * 8;
  constexpr uint32_t kSectionTable = kOptional + kOptionalSize, kRaw = 512, kRva = 0x1000;
  const uint32_t nameDir = 24, languageDir = nameDir + 16 + 8 * names;
  const uint32_t dataEntry = languageDir + 16 + 8 * languages, block = dataEntry + 16, blockSize = 92;
  const uint32_t rawSize = (block + blockSize + 15) & ~15u;
  std::vector<uint8_t> b(kRaw + rawSize, 0);
  b[0] = 'M', b[1] = 'Z';
  StoreU32LE(b.data() + 60, kPe);
  b[kPe] = 'P', b[kPe + 1] = 'E';
  StoreU16LE(b.data() + kPe + 4, 0x14C);  // machine
  StoreU16LE(b.data() + kPe + 6, 1);      // one section
  StoreU16LE(b.data() + kPe + 20, kOptionalSize);
  StoreU16LE(b.data() + kOptional, 0x10B);
  StoreU32LE(b.data() + kOptional + 92, 16);            // data directories
  StoreU32LE(b.data() + kOptional + 96 + 16, kRva);     // the resource directory's address
  StoreU32LE(b.data() + kOptional + 96 + 20, rawSize);  // and size
  StoreU32LE(b.data() + kSectionTable + 8, rawSize);    // virtual size
  StoreU32LE(b.data() + kSectionTable + 12, kRva);      // virtual address
  StoreU32LE(b.data() + kSectionTable + 16, rawSize);   // raw size
  StoreU32LE(b.data() + kSectionTable + 20, kRaw);      // raw offset
  const uint32_t r = kRaw;
  // The root: one entry by id, type 16, a directory.
  StoreU16LE(b.data() + r + 14, 1);
  StoreU32LE(b.data() + r + 16, 16);
  StoreU32LE(b.data() + r + 20, 0x80000000u | nameDir);
  StoreU16LE(b.data() + r + nameDir + 14, names);
  for (uint32_t i = 0; i < names; ++i) {
    StoreU32LE(b.data() + r + nameDir + 16 + 8 * i, 1 + i);
    StoreU32LE(b.data() + r + nameDir + 20 + 8 * i, 0x80000000u | languageDir);
  }
  StoreU16LE(b.data() + r + languageDir + 14, languages);
  for (uint32_t i = 0; i < languages; ++i) {
    StoreU32LE(b.data() + r + languageDir + 16 + 8 * i, 0x409 + i);
    StoreU32LE(b.data() + r + languageDir + 20 + 8 * i, dataEntry);
  }
  StoreU32LE(b.data() + r + dataEntry, kRva + block);
  StoreU32LE(b.data() + r + dataEntry + 4, blockSize);
  // The version block: length, value length, type, the key in UTF-16, padding, the fixed part.
  const uint32_t v = r + block;
  StoreU16LE(b.data() + v, blockSize);
  StoreU16LE(b.data() + v + 2, 52);
  const char key[] = "VS_VERSION_INFO";
  for (size_t i = 0; i < sizeof key; ++i) StoreU16LE(b.data() + v + 6 + 2 * uint32_t(i), uint8_t(key[i]));
  StoreU32LE(b.data() + v + 40, 0xFEEF04BDu);
  StoreU32LE(b.data() + v + 48, 0x00010002u);
  StoreU32LE(b.data() + v + 52, 0x00030004u);
  return b;
}

// The version is found through the first name and the first language; a directory without
// entries on the way gives no version (and reads nothing past it).
TEST(PeResources, TheVersionComesThroughTheFirstEntryOfEachLevel) {
  struct Case {
    uint32_t names, languages;
    bool found;
  };
  const Case cases[] = {{1, 1, true}, {2, 3, true}, {0, 1, false}, {1, 0, false}, {0, 0, false}};
  TTempDir temp;
  for (const Case& c : cases) {
    const std::string path = temp / "program.dll";
    test::WriteFile(path, PeWithVersion(c.names, c.languages));
    uint32_t ms = 0, ls = 0;
    EXPECT_EQ(GetFileFixedVersion(path, ms, ls), c.found) << c.names << " names, " << c.languages << " languages";
    if (c.found) {
      EXPECT_EQ(ms, 0x00010002u);
      EXPECT_EQ(ls, 0x00030004u);
    }
  }
}

// The version block is recognised by its whole key, "VS_VERSION_INFO" with its terminating zero,
// by a value long enough for the fixed part and by the fixed part's signature; a block that
// differs in any of them, even in the zero after the key, holds no version.
TEST(PeResources, OnlyAWholeVersionKeyAndSignatureGiveTheVersion) {
  constexpr uint32_t kBlock = 512 + 24 + 16 + 8 + 16 + 8 + 16;  // the block of PeWithVersion(1, 1)
  struct Case {
    const char* what;
    uint32_t offset;  // from the start of the block
    uint16_t value;   // stored as a 16-bit word there (0xFFFF: the signature's low word)
    bool found;
  };
  const Case cases[] = {
      {"unchanged", 0, 0, true},
      {"first key letter", 6, 'W', false},
      {"last key letter", 6 + 2 * 14, 'X', false},
      {"key runs on past its zero", 6 + 2 * 15, 'X', false},
      {"value too short for the fixed part", 2, 51, false},
      {"signature", 40, 0xFFFF, false},
  };
  TTempDir temp;
  for (const Case& c : cases) {
    std::vector<uint8_t> file = PeWithVersion(1, 1);
    if (c.offset != 0) StoreU16LE(file.data() + kBlock + c.offset, c.value);
    const std::string path = temp / "program.dll";
    test::WriteFile(path, file);
    uint32_t ms = 0, ls = 0;
    EXPECT_EQ(GetFileFixedVersion(path, ms, ls), c.found) << c.what;
    if (c.found) {
      EXPECT_EQ(ms, 0x00010002u) << c.what;
    }
  }
}

// A file cut short inside the version block, whose resource directory still claims the whole
// block, holds no version: neither the block's head nor its fixed part can be read.
TEST(PeResources, AFileCutShortInsideTheVersionBlockHoldsNoVersion) {
  constexpr uint32_t kBlock = 512 + 24 + 16 + 8 + 16 + 8 + 16;  // the block of PeWithVersion(1, 1)
  struct Case {
    const char* what;
    uint32_t keep;  // bytes of the file kept
    bool found;
  } const cases[] = {
      {"whole file", 0, true},
      {"cut at the block", kBlock, false},
      {"cut inside the block's head", kBlock + 3, false},
      {"cut inside the fixed part", kBlock + 50, false},
      {"cut right after the block", kBlock + 92, true},
  };
  TTempDir temp;
  for (const Case& c : cases) {
    std::vector<uint8_t> file = PeWithVersion(1, 1);
    if (c.keep != 0) file.resize(c.keep);
    const std::string path = temp / "program.dll";
    test::WriteFile(path, file);
    uint32_t ms = 0xDEAD, ls = 0xBEEF;
    EXPECT_EQ(GetFileFixedVersion(path, ms, ls), c.found) << c.what;
    EXPECT_EQ(ms, c.found ? 0x00010002u : 0xDEADu) << c.what;
    EXPECT_EQ(ls, c.found ? 0x00030004u : 0xBEEFu) << c.what;
  }
}

// An entry is given at every position a directory holds and at none past its last.
TEST(PeResources, EntriesAtEachPositionAndNonePastTheLast) {
  for (uint32_t count : {0u, 1u, 3u}) {
    const std::vector<uint8_t> file = PeWithVersion(count, 1);
    TByteViewStream s(file.data(), file.size());
    TPeResources tree(s, 64);
    ASSERT_TRUE(tree.Valid());
    const auto type = tree.EntryWithId(0, 16);
    ASSERT_TRUE(type && type->IsDirectory());
    const auto entries = tree.Directory(type->Target());
    ASSERT_TRUE(entries);
    EXPECT_EQ(entries->size(), count);
    for (uint32_t i = 0; i < count; ++i) {
      const auto e = tree.EntryAt(type->Target(), i);
      ASSERT_TRUE(e) << i;
      EXPECT_TRUE(e->HasId(1 + i)) << i;
    }
    EXPECT_FALSE(tree.EntryAt(type->Target(), count)) << count;
    EXPECT_FALSE(tree.EntryAt(type->Target(), count + 1)) << count;
    EXPECT_FALSE(tree.EntryAt(0x7FFFFF00u, 0)) << "a directory outside the section";
  }
}

}  // namespace
}  // namespace brm
