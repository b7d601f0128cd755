// Installer output: checksums, the output file, the chunked compressed block, the whole-stream
// compressor, the records of the header stream and the messages block. Every integer is written
// little-endian, field by field.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/exceptions.h"

namespace brm {

// A zlib call returned an error other than missing memory.
class EZlibInternalError : public Exception {
 public:
  using Exception::Exception;
};

uint32_t SetupCrc32(const void* data, size_t size, uint32_t crc = 0);
uint32_t SetupAdler32(const void* data, size_t size, uint32_t adler = 1);

// Identifiers of the installer files, each with its closing 0x1A.
extern const char kSetupHeaderId[12];    // "i1.2.10--32" 0x1A
extern const char kSetupMessagesId[12];  // "m1.2.0-----" 0x1A
extern const char kSetupZlibId[4];       // "zlb" 0x1A
extern const char kSetupDiskId[8];       // "idska32" 0x1A
extern const char kSetupLoaderId[8];     // "rDlPtS02"
constexpr uint32_t kSetupLoaderMagic = 0x78566587u;
constexpr int kSetupMessageCount = 145;

// Every size and offset of the format is a 32-bit field, several of them signed: nothing may reach
// 2 GiB. SetupMaxSize is that limit (2 GiB - 1); tests lower it to reach it with small files
// (0 restores it).
uint64_t SetupMaxSize();
void SetSetupMaxSizeForTesting(uint64_t limit);

// A file written by the compiler: opened without following a link, buffered, with a known position.
class TSetupOutFile {
 public:
  TSetupOutFile() = default;
  ~TSetupOutFile();
  TSetupOutFile(const TSetupOutFile&) = delete;
  TSetupOutFile& operator=(const TSetupOutFile&) = delete;

  // Creates (or empties) the file. Raises EInOutError on failure.
  void Create(const std::string& path);
  // Opens an existing file for writing at its end.
  void OpenAppend(const std::string& path);
  void Close();
  bool IsOpen() const { return fd_ >= 0; }
  const std::string& Path() const { return path_; }

  void Write(const void* data, size_t size);
  void WriteU32(uint32_t v);
  uint64_t Position() const { return pos_; }
  uint64_t Size();
  // Moves the write position; the buffered bytes are written first.
  void Seek(uint64_t pos);
  void Flush();

 private:
  void Fail(const char* what, int err);
  void WriteAt(const uint8_t* data, size_t size);  // at filePos_, unbuffered
  int fd_ = -1;
  std::string path_;
  uint64_t pos_ = 0;      // logical position (file position + buffered bytes)
  uint64_t filePos_ = 0;  // where the buffered bytes go
  std::vector<uint8_t> buf_;
};

// A chunked block: 12-byte head (HeaderCrc, CompressedSize, UncompressedSize), then chunks of
// a CRC-32 and up to 4096 bytes. Level 0 stores the bytes (CompressedSize 0xFFFFFFFF).
class TCompressedBlockWriter {
 public:
  TCompressedBlockWriter(TSetupOutFile& file, int level);  // BeginCompressedBlock
  ~TCompressedBlockWriter();                               // AbortCompressedBlock when not ended
  TCompressedBlockWriter(const TCompressedBlockWriter&) = delete;
  TCompressedBlockWriter& operator=(const TCompressedBlockWriter&) = delete;

  void Write(const void* data, size_t size);  // WriteToBlock
  void End();                                 // EndCompressedBlock

 private:
  void FlushBlockChunk();
  void Deflate(const uint8_t* data, size_t size, int flush);
  TSetupOutFile& file_;
  uint64_t start_;
  int level_;
  bool compress_;
  bool streamOpen_ = false;
  bool ended_ = false;
  void* stream_ = nullptr;  // z_stream
  uint8_t chunk_[4096];
  size_t chunkFill_ = 0;
  uint64_t bytesIn_ = 0;
  uint64_t bytesOut_ = 0;
};

// Whole-stream compressor. The reader fills up to `size` bytes and answers how many (0 at the
// end); the writer takes bytes and answers how many it took. Returns false when the writer took
// fewer bytes than offered. `adler` receives the Adler-32 of the input, `compressedSize` the
// number of bytes handed to the writer.
using TCompressReader = std::function<size_t(uint8_t* buffer, size_t size)>;
using TCompressWriter = std::function<size_t(const uint8_t* data, size_t size)>;
bool CompressWithCallbacks(const TCompressReader& reader, const TCompressWriter& writer, uint32_t& adler,
                           uint64_t& compressedSize, int level);

// Compresses a whole file, or a memory area when `path` is empty, into `out` at its position.
// Returns the input size. Raises EInOutError when the file cannot be read.
uint64_t CompressFileOrMemory(const std::string& path, const uint8_t* memory, size_t memorySize, TSetupOutFile& out,
                              int level, uint32_t& adler, uint64_t& compressedSize);

// ---- Records of the header stream ----

struct TSetupVersionPair {
  uint16_t WinVersion = 0;
  uint16_t NTVersion = 0;
};

// Builds one record as WriteEntry lays it out: u32 length, the strings, the fixed part.
class TSetupEntryBuffer {
 public:
  void Str(const std::string& s);
  void U8(uint8_t v) { bytes_.push_back(static_cast<char>(v)); }
  void U16(uint16_t v);
  void U32(uint32_t v);
  void I32(int32_t v) { U32(static_cast<uint32_t>(v)); }
  void Version(const TSetupVersionPair& v);
  void Raw(const void* data, size_t size) { bytes_.append(static_cast<const char*>(data), size); }
  // The record with its length prefix.
  std::string Entry() const;
  const std::string& Bytes() const { return bytes_; }

 private:
  std::string bytes_;
};

// InstallOptions bits.
enum TInstallOption : uint32_t {
  ioDisableStartupPrompt = 1u << 0,
  ioUninstallable = 1u << 1,
  ioCreateAppDir = 1u << 2,
  ioDisableDirPage = 1u << 3,
  ioDisableDirExistsWarning = 1u << 4,
  ioDisableProgramGroupPage = 1u << 5,
  ioAllowNoIcons = 1u << 6,
  ioAlwaysRestart = 1u << 7,
  ioBackSolid = 1u << 8,
  ioAlwaysUsePersonalGroup = 1u << 9,
  ioWindowVisible = 1u << 10,
  ioWindowShowCaption = 1u << 11,
  ioWindowResizable = 1u << 12,
  ioWindowStartMaximized = 1u << 13,
  ioEnableDirDoesntExistWarning = 1u << 14,
  ioDisableAppendDir = 1u << 15,
  ioPassword = 1u << 16,
  ioAllowRootDirectory = 1u << 17,
  ioAdminPrivilegesRequired = 1u << 18,
  ioAlwaysCreateUninstallIcon = 1u << 19,
  ioOverwriteUninstRegEntries = 1u << 20,
  ioChangesAssociations = 1u << 21,
};
constexpr uint32_t kDefaultInstallOptions = 0x103C06u;

struct TInstallHeader {
  std::string AppName, AppVerName, AppCopyright, DefaultDirName, DefaultGroupName, UninstallIconName, BaseFilename;
  uint32_t DirCount = 0, FileCount = 0, FileLocationCount = 0, IconCount = 0, IniCount = 0, RegistryCount = 0,
           InstallDeleteCount = 0, UninstallDeleteCount = 0, RunCount = 0, UninstallRunCount = 0, LicenseSize = 0,
           InfoBeforeSize = 0, InfoAfterSize = 0;
  TSetupVersionPair MinVersion, OnlyBelowVersion;
  uint32_t BackColor = 0, WizardImageBackColor = 0, PasswordCrc = 0;
  int32_t ExtraDiskSpaceRequired = 0;
  uint32_t Options = 0;
  std::string Serialize() const;
};

struct TInstallDirItem {
  std::string DirName;
  TSetupVersionPair MinVersion, OnlyBelowVersion;
  uint8_t Options = 0;
  std::string Serialize() const;
};

enum TSetupFileType : uint8_t { ftUserFile = 0, ftUninstExe = 1, ftRegSvrExe = 2 };

struct TInstallFileItem {
  std::string SourceFilename, DestName, FontInstall;
  TSetupVersionPair MinVersion, OnlyBelowVersion;
  int32_t LocationIndex = -1;
  uint32_t Attribs = 0;
  uint8_t CopyMode = 0;
  uint16_t Options = 0;
  uint8_t FileType = ftUserFile;
  std::string Serialize() const;
};

struct TInstallIconItem {
  std::string IconName, Filename, Parameters, WorkingDir, IconFilename, Comment;
  TSetupVersionPair MinVersion, OnlyBelowVersion;
  int32_t IconIndex = 0;
  uint8_t Options = 0;
  std::string Serialize() const;
};

struct TInstallIniItem {
  std::string Filename, Section, Key, Value;
  TSetupVersionPair MinVersion, OnlyBelowVersion;
  uint8_t Options = 0;
  std::string Serialize() const;
};

struct TInstallRegistryItem {
  std::string Subkey, ValueName, ValueData;
  TSetupVersionPair MinVersion, OnlyBelowVersion;
  uint32_t RootKey = 0;
  uint8_t ValueType = 0;
  uint8_t Options = 0;
  std::string Serialize() const;
};

struct TInstallDeleteItem {
  std::string Name;
  TSetupVersionPair MinVersion, OnlyBelowVersion;
  uint8_t DeleteType = 0;
  std::string Serialize() const;
};

struct TInstallRunItem {
  std::string Filename, Parameters, WorkingDir;
  TSetupVersionPair MinVersion, OnlyBelowVersion;
  uint8_t Wait = 0;
  uint8_t Options = 0;
  std::string Serialize() const;
};

// Location flags.
constexpr uint8_t kLocationVersionValid = 1;
constexpr uint8_t kLocationNoVersion = 2;

struct TInstallFileLocation {
  int32_t FirstDisk = 0, LastDisk = 0, StartOffset = 0, UncompressedSize = 0, CompressedSize = 0;
  uint32_t Adler32 = 0;
  uint64_t FileTime = 0;
  uint32_t FileVersionMS = 0, FileVersionLS = 0;
  uint8_t Flags = 0;
  std::string Serialize() const;  // 41 bytes, no length field
};

// The content of the messages block (identifier, counts, checksums, table, padded texts).
// `texts` holds the 145 messages in id order.
std::string BuildSetupMessagesContent(const std::vector<std::string>& texts);

// The 44-byte loader table.
struct TSetupLoaderTable {
  uint32_t TotalSize = 0, EngineOffset = 0, EngineCompressedSize = 0, EngineSize = 0, EngineAdler = 0,
           MessagesOffset = 0, HeaderOffset = 0, DataOffset = 0;
  std::string Serialize() const;
};

}  // namespace brm
