#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/exceptions.h"
#include "platform/stream.h"

namespace brm {
namespace {

// Exact reads take every byte asked for or raise; a read one byte past the end raises and a read
// of exactly what is left succeeds, for both kinds of memory stream.
TEST(Stream, ReadBufferIsAllOrError) {
  const std::vector<uint8_t> bytes = {0x12, 0x34, 0x56, 0x78, 0x9A};
  TMemoryStream memory(bytes);
  TByteViewStream view(bytes.data(), bytes.size());
  for (TStream* s : {static_cast<TStream*>(&memory), static_cast<TStream*>(&view)}) {
    s->Seek(1, soBeginning);
    uint8_t buf[8] = {};
    try {
      s->ReadBuffer(buf, 5);  // four are left
      ADD_FAILURE() << "a short read passed";
    } catch (const EReadError& e) {
      EXPECT_STREQ(e.what(), "Stream read error");
    }
    s->Seek(1, soBeginning);
    s->ReadBuffer(buf, 4);
    EXPECT_EQ(std::vector<uint8_t>(buf, buf + 4), std::vector<uint8_t>(bytes.begin() + 1, bytes.end()));
    s->Seek(0, soBeginning);
    EXPECT_EQ(s->ReadU16(), 0x3412u);
    EXPECT_EQ(s->ReadU16(), 0x7856u);
    EXPECT_THROW(s->ReadU16(), EReadError);  // one byte left
  }
}

}  // namespace
}  // namespace brm
