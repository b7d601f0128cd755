// The chunked block, the whole-stream compressor and the messages block, written to real files
// and read back.
#include "publish/installer/setup_output.h"

#include <fcntl.h>

#include "setup_test_support.h"

namespace brm {
namespace {

using namespace setup_test;

class SetupOutputTest : public SetupTest {
 protected:
  // Writes `content` into one block at offset 5 of a file (after 5 marker bytes) and reads it back.
  std::string WriteBlock(const std::string& content, int level, size_t pieces = 1) {
    const std::string path = Path("block.bin");
    TSetupOutFile f;
    f.Create(path);
    f.Write("abcde", 5);
    {
      TCompressedBlockWriter w(f, level);
      const size_t step = content.size() / pieces + 1;
      for (size_t i = 0; i < content.size(); i += step) w.Write(content.data() + i, std::min(step, content.size() - i));
      w.End();
    }
    f.Write("Z", 1);
    f.Close();
    return ReadAll(path);
  }
};

std::string Pattern(size_t n) {
  std::string s(n, '\0');
  uint32_t x = 12345;
  for (size_t i = 0; i < n; ++i) {
    x = x * 1103515245u + 12345u;
    s[i] = static_cast<char>("abcdefgh"[(x >> 16) & 7]);
  }
  return s;
}

TEST_F(SetupOutputTest, BlockHeadCrcCoversTheSizesAndEachChunkItsBytes) {
  const std::string content = Pattern(30000);
  for (int level : {1, 7, 9}) {
    const std::string file = WriteBlock(content, level, 7);
    ASSERT_EQ(file.substr(0, 5), "abcde");
    EXPECT_EQ(U32(file, 5), Crc(file.substr(9, 8))) << level;
    const TBlock b = ReadBlock(file, 5);
    EXPECT_EQ(b.UncompressedSize, content.size());
    EXPECT_NE(b.CompressedSize, 0xFFFFFFFFu);
    EXPECT_EQ(b.Content, content);
    size_t sum = 0;
    for (size_t i = 0; i < b.ChunkSizes.size(); ++i) {
      sum += b.ChunkSizes[i];
      if (i + 1 < b.ChunkSizes.size()) {
        EXPECT_EQ(b.ChunkSizes[i], 4096u);
      }
    }
    EXPECT_EQ(sum, b.CompressedSize);
    EXPECT_EQ(file.substr(b.End), "Z") << "the block ends where its chunks end";
  }
}

TEST_F(SetupOutputTest, LevelZeroStoresTheBytesWithoutAnEmptyChunk) {
  // Stored blocks of 4096·k bytes end with a full chunk; other sizes with a partial one.
  const struct {
    size_t size;
    size_t chunks;
  } cases[] = {{0, 0}, {1, 1}, {4095, 1}, {4096, 1}, {8192, 2}, {8193, 3}, {3 * 4096, 3}};
  for (const auto& c : cases) {
    const std::string content = Pattern(c.size);
    const std::string file = WriteBlock(content, 0, 3);
    const TBlock b = ReadBlock(file, 5);
    EXPECT_EQ(b.CompressedSize, 0xFFFFFFFFu) << c.size;
    EXPECT_EQ(b.UncompressedSize, c.size);
    EXPECT_EQ(b.ChunkSizes.size(), c.chunks) << c.size;
    EXPECT_EQ(b.Content, content);
    EXPECT_EQ(file.size(), 5 + 12 + c.size + 4 * c.chunks + 1) << c.size;
    EXPECT_EQ(U32(file, 5), Crc(file.substr(9, 8)));
  }
}

// What the whole-stream compressor gives for `input`.
struct TCompressed {
  bool Ok = false;
  std::string Stream;
  uint32_t Adler = 0;
  uint64_t Size = 0;
};

TCompressed CompressedStream(const std::string& input, int level) {
  size_t at = 0;
  TCompressed c;
  c.Ok = CompressWithCallbacks(
      [&](uint8_t* buf, size_t n) {
        const size_t k = std::min(n, input.size() - at);
        memcpy(buf, input.data() + at, k);
        at += k;
        return k;
      },
      [&](const uint8_t* d, size_t n) {
        c.Stream.append(reinterpret_cast<const char*>(d), n);
        return n;
      },
      c.Adler, c.Size, level);
  return c;
}

TEST_F(SetupOutputTest, WholeStreamCompressorGivesAZlibStreamWithTheInputsAdler) {
  for (size_t size : {size_t{0}, size_t{1}, size_t{65536}, size_t{200000}}) {
    const std::string input = Pattern(size);
    const TCompressed c = CompressedStream(input, 7);
    ASSERT_TRUE(c.Ok);
    EXPECT_EQ(c.Size, c.Stream.size());
    EXPECT_GT(c.Size, 0u) << "an empty input still gives a short stream";
    EXPECT_EQ(c.Adler, Adler(input));
    EXPECT_EQ(Inflate(c.Stream), input);
  }
}

// zlib's own one-call compression with the same settings (window 15, memory level 8).
std::string ZlibReference(const std::string& input, int level) {
  uLongf size = compressBound(static_cast<uLong>(input.size()));
  std::string out(size, '\0');
  EXPECT_EQ(compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(input.data()),
                      static_cast<uLong>(input.size()), level),
            Z_OK);
  out.resize(size);
  return out;
}

TEST_F(SetupOutputTest, StreamsOneAfterAnotherMatchFreshOnes) {
  // Compressor streams and blocks are set up again for each use: every output must be what a
  // new stream of its level gives, whatever came before (the same level, another, a block left
  // unfinished).
  const std::string a = Pattern(70000), b = Pattern(3000).substr(1000) + Pattern(5000);
  const struct {
    const std::string* input;
    int level;
    bool abandonBlockFirst;
  } steps[] = {{&a, 7, false}, {&a, 7, false}, {&b, 7, false}, {&b, 9, false}, {&a, 1, true},
               {&b, 1, false}, {&a, 0, false}, {&b, 7, true},  {&a, 7, false}};
  for (const auto& step : steps) {
    if (step.abandonBlockFirst) {
      TSetupOutFile f;
      f.Create(Path("abandoned.bin"));
      TCompressedBlockWriter w(f, step.level);
      w.Write(Pattern(50000).data(), 50000);
    }
    // Stored blocks (level 0) depend on how the input is handed over; only their content is compared.
    const TCompressed c = CompressedStream(*step.input, step.level);
    ASSERT_TRUE(c.Ok);
    const std::string& stream = c.Stream;
    if (step.level != 0) {
      EXPECT_TRUE(stream == ZlibReference(*step.input, step.level)) << step.input->size() << " at level " << step.level;
    }
    EXPECT_TRUE(Inflate(stream) == *step.input);
    const TBlock block = ReadBlock(WriteBlock(*step.input, step.level, 3), 5);
    std::string chunks;
    size_t at = 5 + 12;
    const std::string file = ReadAll(Path("block.bin"));
    for (size_t chunk : block.ChunkSizes) {
      chunks += file.substr(at + 4, chunk);
      at += 4 + chunk;
    }
    if (step.level != 0) {
      EXPECT_TRUE(chunks == ZlibReference(*step.input, step.level)) << "block at level " << step.level;
    }
    EXPECT_TRUE(block.Content == *step.input);
  }
}

TEST_F(SetupOutputTest, OutputFileWritesAroundItsBufferSize) {
  // Pieces below 256 KiB are buffered, larger ones written straight; with seeks in between the
  // file must hold every byte where it was written.
  const std::string path = Path("out.bin");
  std::string expected;
  TSetupOutFile f;
  f.Create(path);
  auto write = [&](const std::string& bytes) {
    f.Write(bytes.data(), bytes.size());
    expected += bytes;
    EXPECT_EQ(f.Position(), expected.size());
  };
  write("head");
  write(Pattern(262143));  // one below the buffer: buffered, the buffer flushed first
  write(Pattern(262144));  // the buffer's size: written straight
  write("m");
  write(Pattern(262145));
  f.Seek(2);
  f.Write("XY", 2);
  expected.replace(2, 2, "XY");
  f.Seek(expected.size());
  for (int i = 0; i < 300; ++i) write(Pattern(1000 + static_cast<size_t>(i)));
  EXPECT_EQ(f.Size(), expected.size());
  f.Close();
  const std::string file = ReadAll(path);
  ASSERT_EQ(file.size(), expected.size());
  EXPECT_TRUE(file == expected);
  // Appending after the end of an existing file.
  f.OpenAppend(path);
  EXPECT_EQ(f.Position(), expected.size());
  f.Write("tail", 4);
  f.Close();
  EXPECT_TRUE(ReadAll(path) == expected + "tail");
}

TEST_F(SetupOutputTest, WholeStreamCompressorStopsWhenTheWriterTakesLess) {
  const std::string input = Pattern(100000);
  size_t at = 0;
  uint32_t adler = 0;
  uint64_t compressed = 0;
  const bool ok = CompressWithCallbacks(
      [&](uint8_t* buf, size_t n) {
        const size_t k = std::min(n, input.size() - at);
        memcpy(buf, input.data() + at, k);
        at += k;
        return k;
      },
      [&](const uint8_t*, size_t n) { return n / 2; }, adler, compressed, 7);
  EXPECT_FALSE(ok);
}

TEST_F(SetupOutputTest, MessagesOfOneCharacterPadToFourBytes) {
  const std::vector<std::string> texts(kSetupMessageCount, "x");
  const std::string c = BuildSetupMessagesContent(texts);
  ASSERT_EQ(c.size(), 908u);
  EXPECT_EQ(c.substr(0, 12), std::string("m1.2.0-----\x1a", 12));
  EXPECT_EQ(U32(c, 12), 145u);
  EXPECT_EQ(U32(c, 16), 908u);
  EXPECT_EQ(U32(c, 20), ~908u);
  EXPECT_EQ(U32(c, 24), 2u);
  EXPECT_EQ(U32(c, 28), Adler(c.substr(36, 290)));
  std::string texts0;
  for (int i = 0; i < 145; ++i) {
    EXPECT_EQ(U16(c, 36 + 2 * i), 4u);
    texts0 += std::string("x\0", 2);
  }
  EXPECT_EQ(U32(c, 32), Adler(texts0)) << "the texts' checksum leaves the padding out";
  EXPECT_EQ(c.substr(326, 2), std::string(2, '\0'));
  EXPECT_EQ(c.substr(328, 4), std::string("x\0\0\0", 4));
}

TEST_F(SetupOutputTest, MessagePaddedLengthsRoundUpToFour) {
  std::vector<std::string> texts(kSetupMessageCount, "");
  texts[0] = "abc";      // 4
  texts[1] = "abcd";     // 8
  texts[2] = "abcdefg";  // 8
  const std::string c = BuildSetupMessagesContent(texts);
  EXPECT_EQ(U16(c, 36), 4u);
  EXPECT_EQ(U16(c, 38), 8u);
  EXPECT_EQ(U16(c, 40), 8u);
  EXPECT_EQ(U16(c, 42), 4u);
  EXPECT_EQ(U32(c, 16), c.size());
  EXPECT_EQ(c.size(), 328u + 4 + 8 + 8 + 142 * 4);
}

TEST_F(SetupOutputTest, OutputFileRefusesToWriteThroughALink) {
  Write("target.txt", "keep");
  ASSERT_EQ(symlink(Path("target.txt").c_str(), Path("link.exe").c_str()), 0);
  TSetupOutFile f;
  EXPECT_THROW(f.Create(Path("link.exe")), EInOutError);
  EXPECT_EQ(ReadAll(Path("target.txt")), "keep");
}

// With the standard input closed, the next file opened gets descriptor 0: such a file is still
// flushed on Close, and the descriptor given back.
TEST_F(SetupOutputTest, OutputFileOnDescriptorZeroIsFlushedAndClosed) {
  const int savedInput = ::dup(0);
  ASSERT_GE(savedInput, 0);
  struct TRestoreInput {
    int saved;
    ~TRestoreInput() {
      ::dup2(saved, 0);
      ::close(saved);
    }
  } restore{savedInput};
  ::close(0);
  const std::string path = Path("first.bin");
  bool descriptorFreed = false;
  {
    TSetupOutFile f;
    f.Create(path);
    ASSERT_EQ(::fcntl(0, F_GETFD), FD_CLOEXEC) << "the file should have taken descriptor 0";
    f.Write("buffered", 8);
    f.Close();
    descriptorFreed = ::fcntl(0, F_GETFD) == -1;
    // Reopening the same object works as on any other descriptor.
    f.OpenAppend(path);
    f.Write("+more", 5);
    f.Close();
  }
  EXPECT_TRUE(descriptorFreed);
  EXPECT_EQ(ReadAll(path), "buffered+more");
}

}  // namespace
}  // namespace brm
