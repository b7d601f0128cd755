// Shared fixture of the installer-compiler tests: a scratch folder, scripts compiled from lines,
// a reader of the written blocks and records, and the outside verifier run on every output.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "publish/installer/setup_compiler.h"
#include "publish/installer/setup_program_data.h"

namespace brm::setup_test {

// Helpers and a fixture that compile setup scripts in a scratch folder and take the output apart
// again. ReadBlock checks and joins the chunks of one block, and ParseHeaderStream uses it twice,
// walking the first block's content with a cursor to split it into records and taking the second
// as the locations. SetupTest builds the script lines, runs the compiler on them and hands
// finished output to the external verifier. Reading errors in the helpers surface as exceptions,
// so a malformed output fails the test that parses it.
inline std::string ReadAll(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

inline void WriteAll(const std::string& path, const std::string& bytes) {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline uint32_t U32(const std::string& b, size_t at) {
  // With four bytes of data only offset 0 passes; ReadBlock relies on this throw when the data end
  // before a chunk's CRC.
  if (at + 4 > b.size()) throw std::out_of_range("u32 outside the data");
  // Little-endian: 78 56 34 12 gives 0x12345678. The casts to uint8_t keep bytes above 0x7F from
  // sign-extending, and the top byte is widened first so that its shift cannot reach the sign bit
  // of an int.
  return static_cast<uint8_t>(b[at]) | (static_cast<uint8_t>(b[at + 1]) << 8) |
         (static_cast<uint8_t>(b[at + 2]) << 16) | (static_cast<uint32_t>(static_cast<uint8_t>(b[at + 3])) << 24);
}

inline uint16_t U16(const std::string& b, size_t at) {
  return static_cast<uint16_t>(static_cast<uint8_t>(b[at]) | (static_cast<uint8_t>(b[at + 1]) << 8));
}

inline uint32_t Crc(const std::string& s) {
  return static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(s.data()), static_cast<uInt>(s.size())));
}

// Adler-32 starts from 1, not from 0 as the CRC does, so an empty string gives 1.
inline uint32_t Adler(const std::string& s) {
  return static_cast<uint32_t>(adler32(1, reinterpret_cast<const Bytef*>(s.data()), static_cast<uInt>(s.size())));
}

inline std::string Inflate(const std::string& z) {
  std::string out;
  z_stream s{};
  inflateInit(&s);
  s.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(z.data()));
  s.avail_in = static_cast<uInt>(z.size());
  char buf[65536];
  int rc;
  do {
    s.next_out = reinterpret_cast<Bytef*>(buf);
    s.avail_out = sizeof(buf);
    // Output is drained one buffer at a time. Input that ends early makes inflate return something
    // other than Z_OK, which leaves the loop and ends in the throw below.
    rc = inflate(&s, Z_NO_FLUSH);
    out.append(buf, sizeof(buf) - s.avail_out);
  } while (rc == Z_OK);
  inflateEnd(&s);
  if (rc != Z_STREAM_END) throw std::runtime_error("not a complete zlib stream");
  return out;
}

// One chunked block read back: its head fields, its chunks and its content.
struct TBlock {
  uint32_t HeaderCrc = 0, CompressedSize = 0, UncompressedSize = 0;
  // Payload sizes only, without the four CRC bytes before each chunk.
  std::vector<size_t> ChunkSizes;
  std::string Content;
  size_t End = 0;
};

// Twelve head bytes come first, then chunks of a CRC and up to 4096 bytes. A stored block of 5000
// bytes has chunks of 4096 and 904, so End is at + 12 + 4100 + 908 = at + 5020. The chunk CRCs are
// checked here; HeaderCrc is only handed back.
inline TBlock ReadBlock(const std::string& b, size_t at) {
  TBlock blk;
  blk.HeaderCrc = U32(b, at);
  blk.CompressedSize = U32(b, at + 4);
  blk.UncompressedSize = U32(b, at + 8);
  // A compressed size of 0xFFFFFFFF marks content stored as it is, so the length to walk comes
  // from the other size field.
  const bool stored = blk.CompressedSize == 0xFFFFFFFFu;
  size_t left = stored ? blk.UncompressedSize : blk.CompressedSize;
  size_t p = at + 12;
  std::string joined;
  while (left > 0) {
    const size_t n = std::min<size_t>(4096, left);
    const uint32_t crc = U32(b, p);
    // At the end of the data substr may return fewer than n bytes; the CRC is then taken over the
    // short piece.
    const std::string body = b.substr(p + 4, n);
    if (Crc(body) != crc) throw std::runtime_error("chunk CRC differs");
    joined += body;
    blk.ChunkSizes.push_back(n);
    p += 4 + n;
    left -= n;
  }
  blk.Content = stored ? joined : Inflate(joined);
  blk.End = p;
  return blk;
}

// Cursor over a block's content.
struct TCursor {
  // A reference, so the block must outlive the cursor.
  const std::string& b;
  size_t p = 0;
  uint32_t U32() {
    // Qualified because the member of the same name hides the free function.
    const uint32_t v = setup_test::U32(b, p);
    p += 4;
    return v;
  }
  uint16_t U16() {
    const uint16_t v = setup_test::U16(b, p);
    p += 2;
    return v;
  }
  uint8_t U8() { return static_cast<uint8_t>(b[p++]); }
  // A 32-bit byte count followed by that many bytes, with no terminator.
  std::string Str() {
    const uint32_t n = U32();
    std::string s = b.substr(p, n);
    p += n;
    return s;
  }
  std::string Raw(size_t n) {
    std::string s = b.substr(p, n);
    p += n;
    return s;
  }
};

// The header stream's main block split into its records.
struct TParsedHeader {
  std::vector<std::string> Strings;  // the seven header strings
  std::string Fixed;                 // the 80-byte fixed part
  std::string License, InfoBefore, InfoAfter, Wizard;
  // Each record: its strings and its fixed part.
  struct TRecord {
    std::vector<std::string> Strings;
    std::string Fixed;
  };
  std::vector<TRecord> Dirs, Files, Icons, Inis, Registry, InstallDeletes, UninstallDeletes, Runs, UninstallRuns;
  std::string Locations;  // the location block's content (41 bytes each)
  size_t End = 0;
  uint32_t Field(size_t offset) const { return U32(Fixed, offset); }
};

// The order of the reads is the format: the cursor only moves forward, so one wrong string count
// or fixed size shifts everything after it.
inline TParsedHeader ParseHeaderStream(const std::string& b, size_t at) {
  TParsedHeader h;
  // The explicit length 12 covers the identifier together with its closing 0x1A byte.
  if (b.compare(at, 12, std::string("i1.2.10--32\x1a", 12)) != 0) throw std::runtime_error("no header identifier");
  const TBlock main = ReadBlock(b, at + 12);
  TCursor c{main.Content};
  c.U32();
  for (int i = 0; i < 7; ++i) h.Strings.push_back(c.Str());
  h.Fixed = c.Raw(80);
  // These three texts carry no length of their own; their sizes stand in the fixed part at 40, 44
  // and 48, while the wizard data bring their own count.
  h.License = c.Raw(h.Field(40));
  h.InfoBefore = c.Raw(h.Field(44));
  h.InfoAfter = c.Raw(h.Field(48));
  h.Wizard = c.Str();
  auto records = [&](std::vector<TParsedHeader::TRecord>& list, uint32_t count, int strings, size_t fixed) {
    for (uint32_t i = 0; i < count; ++i) {
      TParsedHeader::TRecord r;
      // The 32-bit value that leads each record is skipped, not kept.
      c.U32();
      for (int k = 0; k < strings; ++k) r.Strings.push_back(c.Str());
      r.Fixed = c.Raw(fixed);
      list.push_back(r);
    }
  };
  records(h.Dirs, h.Field(0), 1, 9);
  records(h.Files, h.Field(4), 3, 24);
  records(h.Icons, h.Field(12), 6, 13);
  records(h.Inis, h.Field(16), 4, 9);
  records(h.Registry, h.Field(20), 3, 14);
  records(h.InstallDeletes, h.Field(24), 1, 9);
  records(h.UninstallDeletes, h.Field(28), 1, 9);
  records(h.Runs, h.Field(32), 3, 10);
  records(h.UninstallRuns, h.Field(36), 3, 10);
  // The location block starts right where the main block's last chunk ends.
  const TBlock loc = ReadBlock(b, main.End);
  h.Locations = loc.Content;
  h.End = loc.End;
  return h;
}

class SetupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetProgramDataOverride(BRM_PROGRAM_DATA);
    // A writable array, since mkdtemp replaces the X characters in place.
    char tmpl[] = "/tmp/brm_setup_XXXXXX";
    dir_ = mkdtemp(tmpl);
    // The closing slash lets Path join names by plain concatenation.
    dir_ += "/";
  }
  void TearDown() override {
    // The error code overload keeps a failed removal from throwing out of the teardown.
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
    SetProgramDataOverride("");
  }

  std::string Dir() const { return dir_; }
  std::string Path(const std::string& name) const { return dir_ + name; }
  void Write(const std::string& name, const std::string& bytes) {
    std::filesystem::create_directories(std::filesystem::path(Path(name)).parent_path());
    WriteAll(Path(name), bytes);
  }

  // A script with the [Setup] lines every compile needs, followed by `extra`.
  static std::vector<std::string> Script(const std::vector<std::string>& setup,
                                         const std::vector<std::string>& extra = {}) {
    std::vector<std::string> s = {"[Setup]", "Bits=32", "AppName=Test", "AppVerName=Test 1.0",
                                  "DefaultDirName={pf}\\Test"};
    // The caller's setup lines come first so that they still fall under [Setup]; `extra` may open
    // further sections.
    s.insert(s.end(), setup.begin(), setup.end());
    s.insert(s.end(), extra.begin(), extra.end());
    return s;
  }

  // Compiles; returns the installer's name. Failures propagate.
  std::string Compile(const std::vector<std::string>& lines) {
    // Cleared first, so status_ holds the messages of the latest compile only, including those
    // sent before a failure.
    status_.clear();
    std::string out;
    CompileSetupScript(
        dir_, MakeSetupLinesReader(lines), nullptr, [this](const std::string& s) { status_.push_back(s); }, out);
    return out;
  }

  // The error of a compile that must fail.
  ESetupCompilerError CompileError(const std::vector<std::string>& lines) {
    try {
      Compile(lines);
    } catch (const ESetupCompilerError& e) {
      // Only this error type is caught; any other exception reaches the test.
      return e;
    }
    ADD_FAILURE() << "the compile did not fail";
    return ESetupCompilerError("", -1);
  }

  // Runs the outside verifier on the output folder; the manifest lists the sources in location order.
  // `extra` passes build settings the verifier can hold the output to (level, disk size).
  void ExpectVerified(const std::string& folder, const std::string& base, const std::vector<std::string>& sources,
                      bool withManifest = true, const std::string& extra = "") {
    // The single quotes also stop the shell from expanding the $$ in the engine and loader names.
    // `extra` goes in unquoted so that it can hold several arguments.
    std::string cmd = std::string(BRM_PYTHON) + " " + BRM_VERIFIER + " '" + folder + "' --base '" + base +
                      "' --engine '" + BRM_PROGRAM_DATA + "/SETUP.$$$' --loader '" + BRM_PROGRAM_DATA +
                      "/SETUPLDR.$$$' " + extra;
    if (withManifest) {
      std::string manifest;
      for (const std::string& s : sources) manifest += s + "\n";
      const std::string mpath = dir_ + "manifest.txt";
      WriteAll(mpath, manifest);
      cmd += " --manifest '" + mpath + "'";
    }
    // Error output joins the same pipe, so a failing run shows its whole report in the
    // expectation's message.
    cmd += " 2>&1";
    std::string output;
    FILE* p = popen(cmd.c_str(), "r");
    ASSERT_NE(p, nullptr);
    char buf[512];
    while (fgets(buf, sizeof(buf), p)) output += buf;
    const int rc = pclose(p);
    EXPECT_EQ(rc, 0) << output;
  }

  std::vector<std::string> status_;

 private:
  std::string dir_;
};

}  // namespace brm::setup_test
