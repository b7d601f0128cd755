/*
 * Writes the installer's binary output: a buffered file, a block of checksummed chunks, a plain
 * zlib stream, and records serialized field by field. Data for a block passes through deflate (or
 * is copied at level 0) into 4096-byte chunks, then into the output file's buffer, then to disk.
 * The block's head is written as zeros first and filled in by End, so a block is complete only
 * after End. Deflate streams and compression buffers are kept per thread and reused. The order of
 * the calls in each serializer is the file layout itself.
 */
#include "publish/installer/setup_output.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <utility>

#include "platform/byte_order.h"
#include "publish/installer/setup_files.h"

namespace brm {

// These arrays have no terminating zero, so they must be copied by their size and not as C
// strings.
const char kSetupHeaderId[12] = {'i', '1', '.', '2', '.', '1', '0', '-', '-', '3', '2', 0x1A};
const char kSetupMessagesId[12] = {'m', '1', '.', '2', '.', '0', '-', '-', '-', '-', '-', 0x1A};
const char kSetupZlibId[4] = {'z', 'l', 'b', 0x1A};
const char kSetupDiskId[8] = {'i', 'd', 's', 'k', 'a', '3', '2', 0x1A};
const char kSetupLoaderId[8] = {'r', 'D', 'l', 'P', 't', 'S', '0', '2'};

// Passing an earlier result as `crc` continues that checksum over further data. The loop is needed
// because zlib takes a 32-bit length, so larger areas are fed in steps of 1 GiB.
uint32_t SetupCrc32(const void* data, size_t size, uint32_t crc) {
  const auto* p = static_cast<const Bytef*>(data);
  uLong c = crc;
  while (size > 0) {
    const uInt n = size > 0x40000000u ? 0x40000000u : static_cast<uInt>(size);
    c = crc32(c, p, n);
    p += n;
    size -= n;
  }
  return static_cast<uint32_t>(c);
}

// Works in steps like SetupCrc32, but a fresh Adler-32 starts from 1, not 0.
uint32_t SetupAdler32(const void* data, size_t size, uint32_t adler) {
  const auto* p = static_cast<const Bytef*>(data);
  uLong a = adler;
  while (size > 0) {
    const uInt n = size > 0x40000000u ? 0x40000000u : static_cast<uInt>(size);
    a = adler32(a, p, n);
    p += n;
    size -= n;
  }
  return static_cast<uint32_t>(a);
}

namespace {

// 0 means that no override is set. The value is shared by all threads without a lock.
uint64_t& MaxSizeOverride() {
  static uint64_t limit = 0;
  return limit;
}

}  // namespace

uint64_t SetupMaxSize() { return MaxSizeOverride() ? MaxSizeOverride() : 0x7FFFFFFFull; }

void SetSetupMaxSizeForTesting(uint64_t limit) { MaxSizeOverride() = limit; }

namespace {

// A zlib result other than success: missing memory is the run time's out-of-memory error.
[[noreturn]] void ZlibFailure(int code) {
  // Kept apart from other codes so that callers can tell lack of memory from a zlib error.
  if (code == Z_MEM_ERROR) throw EOutOfMemory();
  throw EZlibInternalError("zlib: Internal error. Code " + std::to_string(code));
}

void DestroyDeflate(z_stream* z) {
  deflateEnd(z);
  delete z;
}

// Setting a deflate stream up allocates and clears some 270 KB, and a compile opens several in
// turn (every file, the engine, the messages, the header), so the last stream closed on a thread
// is kept for the next one of the same level. A reset stream writes what a new one writes.
struct TKeptDeflate {
  z_stream* stream = nullptr;
  int level = 0;
  ~TKeptDeflate() {
    if (stream) DestroyDeflate(stream);
  }
};
thread_local TKeptDeflate keptDeflate;

// Takes the kept stream out of its slot, so two streams open at once are never the same one. A
// request for another level leaves the kept stream where it is and makes a new one.
z_stream* NewDeflate(int level) {
  if (keptDeflate.stream && keptDeflate.level == level) {
    z_stream* z = std::exchange(keptDeflate.stream, nullptr);
    if (deflateReset(z) == Z_OK) return z;
    DestroyDeflate(z);
  }
  auto* z = new z_stream;
  // Zero allocator fields make zlib use its default allocation functions.
  std::memset(z, 0, sizeof(*z));
  // Window bits of 15 select the zlib format, with its header and closing Adler-32, and the
  // largest window.
  const int rc = deflateInit2(z, level, Z_DEFLATED, 15, 8, Z_DEFAULT_STRATEGY);
  if (rc != Z_OK) {
    delete z;
    ZlibFailure(rc);
  }
  return z;
}

// Keeps the stream for the next NewDeflate (in place of an older one) at its level.
void FreeDeflate(z_stream* z, int level) {
  // The slot holds one stream: when two are closed in turn, the first is destroyed and the second
  // stays.
  if (keptDeflate.stream) DestroyDeflate(keptDeflate.stream);
  keptDeflate.stream = z;
  keptDeflate.level = level;
}

}  // namespace

// ---- TSetupOutFile ----

constexpr size_t kOutBufferSize = 1 << 18;

// Closes the descriptor without writing the buffered bytes. Call Close first to have them written
// and to learn of errors.
TSetupOutFile::~TSetupOutFile() {
  if (fd_ >= 0) ::close(fd_);
}

void TSetupOutFile::Fail(const char* what, int err) { RaiseSetupFileError(what, path_, err); }

// Finishes a file that is still open before starting the new one. O_NOFOLLOW makes the open fail
// when the last part of the path is a symbolic link.
void TSetupOutFile::Create(const std::string& path) {
  Close();
  path_ = path;
  fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd_ < 0) Fail("Cannot create file", errno);
  pos_ = filePos_ = 0;
  buf_.clear();
}

void TSetupOutFile::OpenAppend(const std::string& path) {
  Close();
  path_ = path;
  fd_ = ::open(path.c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd_ < 0) Fail("Cannot open file", errno);
  // Only the returned end position matters: writing uses pwrite at filePos_, not the descriptor's
  // own offset.
  const off_t end = ::lseek(fd_, 0, SEEK_END);
  if (end < 0) Fail("Cannot seek in file", errno);
  pos_ = filePos_ = static_cast<uint64_t>(end);
  buf_.clear();
}

// Continues after partial writes and interruptions. filePos_ moves only once all bytes are
// written, so after an exception it still marks the start of the piece.
void TSetupOutFile::WriteAt(const uint8_t* data, size_t size) {
  size_t done = 0;
  while (done < size) {
    const ssize_t n = ::pwrite(fd_, data + done, size - done, static_cast<off_t>(filePos_ + done));
    if (n < 0) {
      if (errno == EINTR) continue;
      Fail("Cannot write file", errno);
    }
    // A write that makes no progress would loop forever, so it is reported as a full disk.
    if (n == 0) Fail("Cannot write file", ENOSPC);
    done += static_cast<size_t>(n);
  }
  filePos_ += size;
}

void TSetupOutFile::Flush() {
  WriteAt(buf_.data(), buf_.size());
  buf_.clear();
}

// Does nothing when no file is open. If Flush raises, the descriptor stays open and the destructor
// closes it.
void TSetupOutFile::Close() {
  if (fd_ < 0) return;
  Flush();
  const int rc = ::close(fd_);
  // Cleared before the result is tested, so that the destructor does not close the same number
  // again.
  fd_ = -1;
  if (rc != 0) Fail("Cannot write file", errno);
}

// Keeps pos_ equal to filePos_ plus the buffered bytes. A large piece must follow what is already
// buffered, hence the flush before it.
void TSetupOutFile::Write(const void* data, size_t size) {
  const auto* p = static_cast<const uint8_t*>(data);
  if (size >= kOutBufferSize) {
    // Large pieces go straight to the file, without a copy through the buffer.
    Flush();
    WriteAt(p, size);
    pos_ += size;
    return;
  }
  // With 262000 bytes buffered, 200 more would make 262200, over the limit of 262144, so the
  // buffer is emptied first.
  if (buf_.size() + size > kOutBufferSize) Flush();
  // The buffer grows with what is written, up to its size: most installer files are a few
  // kilobytes, and every compile writes several.
  if (buf_.size() + size > buf_.capacity())
    buf_.reserve(std::min(kOutBufferSize, std::max(buf_.size() + size, 2 * buf_.capacity())));
  buf_.insert(buf_.end(), p, p + size);
  pos_ += size;
}

void TSetupOutFile::WriteU32(uint32_t v) {
  uint8_t b[4];
  StoreU32LE(b, v);
  Write(b, 4);
}

// fstat sees only what has reached the file, so the buffer is written first. The write position
// does not change.
uint64_t TSetupOutFile::Size() {
  Flush();
  struct stat st;
  if (::fstat(fd_, &st) != 0) Fail("Cannot read file size", errno);
  return static_cast<uint64_t>(st.st_size);
}

// The buffered bytes belong at the old position and must be written before filePos_ changes.
void TSetupOutFile::Seek(uint64_t pos) {
  Flush();
  pos_ = filePos_ = pos;
}

// ---- TCompressedBlockWriter ----

TCompressedBlockWriter::TCompressedBlockWriter(TSetupOutFile& file, int level)
    : file_(file), start_(file.Position()), level_(level), compress_(level != 0) {
  // Reserves the head, whose sizes and checksum are not known until End.
  const uint8_t zero[12] = {};
  file_.Write(zero, sizeof(zero));
  if (compress_) {
    stream_ = NewDeflate(level);
    streamOpen_ = true;
  }
}

// Without End the head stays zero; only the stream is given back, and no pending data is written.
TCompressedBlockWriter::~TCompressedBlockWriter() {
  if (streamOpen_) FreeDeflate(static_cast<z_stream*>(stream_), level_);
}

// Each chunk is preceded by its own CRC, which bytesOut_ does not count. At level 0, 5000 bytes
// become chunks of 4096 and 904, taking 12 + 4 + 4096 + 4 + 904 = 5020 bytes in the file. An empty
// chunk is never written.
void TCompressedBlockWriter::FlushBlockChunk() {
  if (chunkFill_ == 0) return;
  file_.WriteU32(SetupCrc32(chunk_, chunkFill_));
  file_.Write(chunk_, chunkFill_);
  bytesOut_ += chunkFill_;
  chunkFill_ = 0;
}

// Runs deflate straight into the free part of the chunk and writes the chunk whenever it is full.
// `size` must fit zlib's 32-bit count.
void TCompressedBlockWriter::Deflate(const uint8_t* data, size_t size, int flush) {
  auto* z = static_cast<z_stream*>(stream_);
  z->next_in = const_cast<Bytef*>(data);
  z->avail_in = static_cast<uInt>(size);
  for (;;) {
    z->next_out = chunk_ + chunkFill_;
    z->avail_out = static_cast<uInt>(sizeof(chunk_) - chunkFill_);
    const int rc = deflate(z, flush);
    // Z_BUF_ERROR only says that no progress was possible in this call, for example when there is
    // no input left, so it is not a failure.
    if (rc != Z_OK && rc != Z_STREAM_END && rc != Z_BUF_ERROR) ZlibFailure(rc);
    chunkFill_ = sizeof(chunk_) - z->avail_out;
    if (chunkFill_ == sizeof(chunk_)) FlushBlockChunk();
    // Finishing takes as many rounds as the pending output needs. Otherwise the loop ends when the
    // input is used up and room is left in the chunk; a chunk filled exactly may mean more output
    // is waiting, so deflate is called again.
    if (flush == Z_FINISH) {
      if (rc == Z_STREAM_END) return;
    } else if (z->avail_in == 0 && z->avail_out != 0) {
      return;
    }
  }
}

void TCompressedBlockWriter::Write(const void* data, size_t size) {
  const auto* p = static_cast<const uint8_t*>(data);
  bytesIn_ += size;
  // The head stores this count in 32 bits. The test comes before the new data is processed, though
  // earlier chunks may already be in the file.
  if (bytesIn_ > 0xFFFFFFFEull) throw Exception("A block of the installer cannot hold 4 GB or more");
  if (compress_) {
    while (size > 0) {
      const size_t n = size > (1u << 30) ? (1u << 30) : size;
      Deflate(p, n, Z_NO_FLUSH);
      p += n;
      size -= n;
    }
    return;
  }
  while (size > 0) {
    // A full chunk is flushed at once, so there is room for at least one byte here and the loop
    // advances.
    const size_t n = std::min(size, sizeof(chunk_) - chunkFill_);
    std::memcpy(chunk_ + chunkFill_, p, n);
    chunkFill_ += n;
    p += n;
    size -= n;
    if (chunkFill_ == sizeof(chunk_)) FlushBlockChunk();
  }
}

// Completes the block and must be called once, since the stream is given away here. The last,
// possibly short, chunk has to be written before the end position is taken.
void TCompressedBlockWriter::End() {
  if (compress_) Deflate(nullptr, 0, Z_FINISH);
  FlushBlockChunk();
  if (streamOpen_) {
    FreeDeflate(static_cast<z_stream*>(stream_), level_);
    // Stops the destructor from giving the same stream back a second time.
    streamOpen_ = false;
  }
  // The value 0xFFFFFFFF in the size field marks a stored block, so a compressed size must stay
  // below it.
  if (bytesOut_ > 0xFFFFFFFEull) throw Exception("A block of the installer cannot hold 4 GB or more");
  const uint64_t end = file_.Position();
  uint8_t head[12];
  StoreU32LE(head + 4, compress_ ? static_cast<uint32_t>(bytesOut_) : 0xFFFFFFFFu);
  StoreU32LE(head + 8, static_cast<uint32_t>(bytesIn_));
  // Covers the two size fields after it, so they have to be stored first.
  StoreU32LE(head, SetupCrc32(head + 4, 8));
  file_.Seek(start_);
  file_.Write(head, 12);
  // Returns to the end of the block so that later writes do not overwrite its first chunk.
  file_.Seek(end);
  ended_ = true;
}

// ---- Whole-stream compressor ----

namespace {

// The compressor's two buffers, kept for the next call on the same thread like the stream.
constexpr size_t kCompressBuffer = 65536;
struct TCompressBuffers {
  uint8_t in[kCompressBuffer];
  uint8_t out[kCompressBuffer];
};
thread_local std::unique_ptr<TCompressBuffers> keptCompressBuffers;

}  // namespace

// Pulls input through `reader` and pushes output through `writer`, up to 64 KiB at a time. The
// buffers are moved out of the thread's slot, so a nested call from a callback gets its own. Empty
// input still produces a short zlib stream, with an Adler-32 of 1.
bool CompressWithCallbacks(const TCompressReader& reader, const TCompressWriter& writer, uint32_t& adler,
                           uint64_t& compressedSize, int level) {
  constexpr size_t kBuf = kCompressBuffer;
  // Left uninitialised: every byte is written before it is read.
  std::unique_ptr<TCompressBuffers> buffers =
      keptCompressBuffers ? std::move(keptCompressBuffers) : std::unique_ptr<TCompressBuffers>(new TCompressBuffers);
  // Returns the buffers on every way out, including a refused write and an exception from a
  // callback.
  struct TGiveBack {
    std::unique_ptr<TCompressBuffers>& buffers;
    ~TGiveBack() { keptCompressBuffers = std::move(buffers); }
  } giveBack{buffers};
  uint8_t* const in = buffers->in;
  uint8_t* const out = buffers->out;
  compressedSize = 0;
  const auto endStream = [level](z_stream* z) { FreeDeflate(z, level); };
  // Declared after giveBack and so released before it, while the buffers the stream points into
  // still exist.
  std::unique_ptr<z_stream, decltype(endStream)> z(NewDeflate(level), endStream);
  bool atEnd = false;
  for (;;) {
    // Reads again only when deflate has used up the last piece. Once the reader has answered 0 it
    // is not called again, and Z_FINISH is passed until the stream ends.
    if (z->avail_in == 0 && !atEnd) {
      const size_t n = reader(in, kBuf);
      if (n == 0) atEnd = true;
      z->next_in = in;
      z->avail_in = static_cast<uInt>(n);
    }
    z->next_out = out;
    z->avail_out = kBuf;
    const int rc = deflate(z.get(), atEnd ? Z_FINISH : Z_NO_FLUSH);
    if (rc != Z_OK && rc != Z_STREAM_END && rc != Z_BUF_ERROR) ZlibFailure(rc);
    const size_t produced = kBuf - z->avail_out;
    if (produced > 0) {
      // The refused piece is not counted in compressedSize, and `adler` is left unset.
      if (writer(out, produced) < produced) return false;
      compressedSize += produced;
    }
    if (rc == Z_STREAM_END) break;
  }
  // Must be read before the stream goes back to the slot, where the next user resets it.
  adler = static_cast<uint32_t>(z->adler);
  return true;
}

uint64_t CompressFileOrMemory(const std::string& path, const uint8_t* memory, size_t memorySize, TSetupOutFile& out,
                              int level, uint32_t& adler, uint64_t& compressedSize) {
  uint64_t total = 0;
  // Accepts every piece whole, because a failed write raises instead of returning.
  // CompressWithCallbacks therefore cannot return false here, and its result is not tested.
  TCompressWriter writer = [&](const uint8_t* data, size_t size) {
    out.Write(data, size);
    return size;
  };
  if (path.empty()) {
    size_t done = 0;
    TCompressReader reader = [&](uint8_t* buffer, size_t size) {
      const size_t n = std::min(size, memorySize - done);
      // At the end n is 0 and the copy is skipped, so `memory` may be null when memorySize is 0.
      if (n) std::memcpy(buffer, memory + done, n);
      done += n;
      return n;
    };
    CompressWithCallbacks(reader, writer, adler, compressedSize, level);
    return memorySize;
  }
  TSetupInFile in(path);
  TCompressReader reader = [&](uint8_t* buffer, size_t size) {
    const size_t n = in.Read(buffer, size);
    // Counts the bytes really read, which can differ from the size measured at opening if the file
    // changes.
    total += n;
    return n;
  };
  CompressWithCallbacks(reader, writer, adler, compressedSize, level);
  return total;
}

// ---- Records ----

void TSetupEntryBuffer::Str(const std::string& s) {
  // No terminator is stored: "abc" becomes 03 00 00 00 61 62 63.
  U32(static_cast<uint32_t>(s.size()));
  bytes_ += s;
}

// The low byte goes first, so 0x1234 is stored as 34 12.
void TSetupEntryBuffer::U16(uint16_t v) {
  U8(static_cast<uint8_t>(v));
  U8(static_cast<uint8_t>(v >> 8));
}

void TSetupEntryBuffer::U32(uint32_t v) {
  uint8_t b[4];
  StoreU32LE(b, v);
  Raw(b, 4);
}

void TSetupEntryBuffer::Version(const TSetupVersionPair& v) {
  U16(v.WinVersion);
  U16(v.NTVersion);
}

// The length does not count its own four bytes: a record holding only Str("abc") has 7 bytes and
// an entry of 11.
std::string TSetupEntryBuffer::Entry() const {
  uint8_t b[4];
  StoreU32LE(b, static_cast<uint32_t>(bytes_.size()));
  return std::string(reinterpret_cast<const char*>(b), 4) + bytes_;
}

// The seven strings come first, then 80 fixed bytes: thirteen counts and sizes (52), two version
// pairs (8) and five 32-bit fields (20). Moving a field shifts all that follow it.
std::string TInstallHeader::Serialize() const {
  TSetupEntryBuffer e;
  for (const std::string* s :
       {&AppName, &AppVerName, &AppCopyright, &DefaultDirName, &DefaultGroupName, &UninstallIconName, &BaseFilename})
    e.Str(*s);
  for (uint32_t v : {DirCount, FileCount, FileLocationCount, IconCount, IniCount, RegistryCount, InstallDeleteCount,
                     UninstallDeleteCount, RunCount, UninstallRunCount, LicenseSize, InfoBeforeSize, InfoAfterSize})
    e.U32(v);
  e.Version(MinVersion);
  e.Version(OnlyBelowVersion);
  e.U32(BackColor);
  e.U32(WizardImageBackColor);
  e.U32(PasswordCrc);
  e.I32(ExtraDiskSpaceRequired);
  e.U32(Options);
  return e.Entry();
}

// With a name of 5 characters the record has 4 + 5 + 8 + 1 = 18 bytes and the entry 22.
std::string TInstallDirItem::Serialize() const {
  TSetupEntryBuffer e;
  e.Str(DirName);
  e.Version(MinVersion);
  e.Version(OnlyBelowVersion);
  e.U8(Options);
  return e.Entry();
}

std::string TInstallFileItem::Serialize() const {
  TSetupEntryBuffer e;
  e.Str(SourceFilename);
  e.Str(DestName);
  e.Str(FontInstall);
  e.Version(MinVersion);
  e.Version(OnlyBelowVersion);
  e.I32(LocationIndex);
  e.U32(Attribs);
  // A fixed zero field; dropping it would move the copy mode, options and file type four bytes
  // forward.
  e.U32(0);
  e.U8(CopyMode);
  e.U16(Options);
  e.U8(FileType);
  return e.Entry();
}

// Six strings, then 13 fixed bytes: two version pairs, the index and one option byte.
std::string TInstallIconItem::Serialize() const {
  TSetupEntryBuffer e;
  for (const std::string* s : {&IconName, &Filename, &Parameters, &WorkingDir, &IconFilename, &Comment}) e.Str(*s);
  e.Version(MinVersion);
  e.Version(OnlyBelowVersion);
  e.I32(IconIndex);
  e.U8(Options);
  return e.Entry();
}

std::string TInstallIniItem::Serialize() const {
  TSetupEntryBuffer e;
  for (const std::string* s : {&Filename, &Section, &Key, &Value}) e.Str(*s);
  e.Version(MinVersion);
  e.Version(OnlyBelowVersion);
  e.U8(Options);
  return e.Entry();
}

// Three strings, then 14 fixed bytes, with the 32-bit root key ahead of the two single bytes.
std::string TInstallRegistryItem::Serialize() const {
  TSetupEntryBuffer e;
  for (const std::string* s : {&Subkey, &ValueName, &ValueData}) e.Str(*s);
  e.Version(MinVersion);
  e.Version(OnlyBelowVersion);
  e.U32(RootKey);
  e.U8(ValueType);
  e.U8(Options);
  return e.Entry();
}

std::string TInstallDeleteItem::Serialize() const {
  TSetupEntryBuffer e;
  e.Str(Name);
  e.Version(MinVersion);
  e.Version(OnlyBelowVersion);
  e.U8(DeleteType);
  return e.Entry();
}

// Unlike the other entries, Wait and Options are two separate bytes here, making 10 fixed bytes
// after the strings.
std::string TInstallRunItem::Serialize() const {
  TSetupEntryBuffer e;
  for (const std::string* s : {&Filename, &Parameters, &WorkingDir}) e.Str(*s);
  e.Version(MinVersion);
  e.Version(OnlyBelowVersion);
  e.U8(Wait);
  e.U8(Options);
  return e.Entry();
}

// Returns Bytes and not Entry, so there is no length in front. The size is constant: five integers
// (20), the checksum (4), the time (8), the version (8) and the flags (1) make 41.
std::string TInstallFileLocation::Serialize() const {
  TSetupEntryBuffer e;
  e.I32(FirstDisk);
  e.I32(LastDisk);
  e.I32(StartOffset);
  e.I32(UncompressedSize);
  e.I32(CompressedSize);
  e.U32(Adler32);
  // The 64-bit time is split with its low half first, which equals one little-endian 64-bit field.
  e.U32(static_cast<uint32_t>(FileTime));
  e.U32(static_cast<uint32_t>(FileTime >> 32));
  e.U32(FileVersionMS);
  e.U32(FileVersionLS);
  e.U8(Flags);
  return e.Bytes();
}

std::string BuildSetupMessagesContent(const std::vector<std::string>& texts) {
  // Built in one string of its final size: the 36-byte head, the table of padded lengths, two
  // zero bytes, then each text padded with zeros to a multiple of four.
  constexpr size_t kHead = 36;
  size_t bodySize = 0;
  for (const std::string& t : texts) {
    // Makes room for at least one zero and rounds up to four: lengths 0 and 3 take 4 bytes, 4 and
    // 5 take 8.
    const size_t padded = (t.size() + 1 + 3) & ~size_t{3};
    // The table holds 16-bit lengths. 65531 characters pad to 65532 and fit; 65532 would pad to
    // 65536.
    if (padded > 0xFFFF) throw Exception("A setup message cannot be longer than 65531 characters");
    bodySize += padded;
  }
  const size_t tableSize = 2 * texts.size();
  // Filling with zeros already supplies the terminators, the padding and the two bytes after the
  // table. The string must not be resized later, as `table` and `body` point into it.
  std::string out(kHead + tableSize + 2 + bodySize, '\0');
  char* const table = out.data() + kHead;
  char* body = table + tableSize + 2;
  uint32_t textsAdler = 1;
  for (size_t i = 0; i < texts.size(); ++i) {
    const std::string& t = texts[i];
    const size_t padded = (t.size() + 1 + 3) & ~size_t{3};
    table[2 * i] = static_cast<char>(padded & 0xFF);
    table[2 * i + 1] = static_cast<char>(padded >> 8);
    // The checksum runs on through all texts, each with one closing zero but without the rest of
    // its padding.
    textsAdler = SetupAdler32(t.data(), t.size(), textsAdler);
    const char zero = 0;
    textsAdler = SetupAdler32(&zero, 1, textsAdler);
    std::copy(t.begin(), t.end(), body);
    body += padded;
  }
  // 328 is 36 + 2 * 145 + 2, the head, table and gap for 145 texts, so the total matches the
  // content only with that count.
  const uint32_t total = static_cast<uint32_t>(328 + bodySize);
  auto* head = reinterpret_cast<uint8_t*>(out.data());
  std::memcpy(head, kSetupMessagesId, 12);
  StoreU32LE(head + 12, static_cast<uint32_t>(texts.size()));
  StoreU32LE(head + 16, total);
  StoreU32LE(head + 20, ~total);
  StoreU32LE(head + 24, 2);
  // Computed after the loop has filled the table; the two zero bytes behind it are left out.
  StoreU32LE(head + 28, SetupAdler32(table, tableSize));
  StoreU32LE(head + 32, textsAdler);
  return out;
}

// 8 identifier bytes, the 4-byte magic and eight 32-bit fields make 44 bytes, with no length in
// front.
std::string TSetupLoaderTable::Serialize() const {
  TSetupEntryBuffer e;
  e.Raw(kSetupLoaderId, 8);
  e.U32(kSetupLoaderMagic);
  for (uint32_t v : {TotalSize, EngineOffset, EngineCompressedSize, EngineSize, EngineAdler, MessagesOffset,
                     HeaderOffset, DataOffset})
    e.U32(v);
  return e.Bytes();
}

}  // namespace brm
