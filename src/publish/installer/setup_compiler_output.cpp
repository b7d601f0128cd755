// The installer-script compiler: the output folder, compressed files, disks, header and messages.
#include "publish/installer/setup_compiler.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <fstream>

#include "platform/file_version.h"
#include "publish/installer/setup_compiler_internal.h"
#include "publish/installer/setup_files.h"
#include "publish/installer/setup_program_data.h"
#include "publish/installer/setup_script.h"

namespace brm {

using namespace setup_detail;

// ---- Output ----

void TSetupCompiler::ClearOutputDir() {
  // Names are gathered first and deleted after closedir, so the folder does not change while it is
  // being read. A folder that cannot be opened counts as having nothing to clear.
  const std::string& base = s_->outputBaseFilename;
  DIR* d = ::opendir(s_->outputDir.c_str());
  if (!d) return;
  std::vector<std::string> names;
  while (const dirent* e = ::readdir(d)) {
    const std::string name = e->d_name;
    bool match =
        SetupSameText(name, base + ".exe") || SetupSameText(name, "SETUP.TMP") || SetupSameText(name, "SETUP.MSG");
    // Matches numbered disk files. With base "setup", "setup.12" passes, while "setup." fails the
    // length test, which also keeps the index and the second substr in range.
    if (!match && name.size() > base.size() + 1 && name[base.size()] == '.' &&
        SetupSameText(name.substr(0, base.size()), base) && IsDecimal(name.substr(base.size() + 1)))
      match = true;
    if (match) names.push_back(name);
  }
  ::closedir(d);
  // readdir gives no fixed order; sorting makes the deletions and their status lines come in the
  // same order on every run.
  std::sort(names.begin(), names.end());
  for (const std::string& name : names) {
    // Only regular files: a folder or a link of such a name is left alone.
    const std::string path = s_->outputDir + name;
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    Status("Deleting " + name + " from output directory");
    // ENOENT is accepted because a file that vanished after the lstat is already in the wanted
    // state.
    if (::unlink(path.c_str()) != 0 && errno != ENOENT) RaiseSetupFileError("Cannot delete file", path, errno);
  }
}

std::string TSetupCompiler::ReadTextFile(const std::string& directive, const std::string& name) {
  Status("Reading file (" + directive + ")");
  const std::string path = ResolveSourcePath(name);
  TSetupInFile f(path);
  // Tested before the buffer is allocated; exactly 32000 bytes still passes.
  if (f.Size() > 32000) AbortCompile("Text file cannot be larger than 32000 bytes");
  std::string s(static_cast<size_t>(f.Size()), '\0');
  // Cuts the string to what was really read, so a file that shrank after Size() leaves no zero
  // bytes at the end.
  s.resize(f.Read(s.data(), s.size()));
  return s;
}

// Expects out to stand just past the 12-byte disk head and dataStart to be set. Files are written
// in the order of locations, and SplitIntoDisks relies on that order when it reads them back.
void TSetupCompiler::CompressFiles(TSetupOutFile& out) {
  for (size_t i = 0; i < s_->locations.size(); ++i) {
    TInstallFileLocation& loc = s_->locations[i];
    const std::string& path = s_->sourceNames[i];
    Status("   Compressing: " + path);
    TSetupInFile in(path);
    // Must come before the size is narrowed to int32_t below.
    if (in.Size() > SetupMaxSize())
      AbortCompile("Source file " + Quoted(path) + " is 2 GB or larger; the setup files cannot hold it");
    // Right as long as the data stays in one piece; SplitIntoDisks overwrites both numbers when
    // disks are spanned.
    loc.FirstDisk = loc.LastDisk = 1;
    // Counted from the start of the data stream, not of the file, and taken before the 4-byte id.
    // With a 40960-byte stub, the first file is written at 40972 and gets offset 12. If it
    // compresses to 100 bytes, the next one gets 12 + 4 + 100 = 116.
    loc.StartOffset = static_cast<int32_t>(out.Position() - s_->dataStart);
    out.Write(kSetupZlibId, 4);
    loc.UncompressedSize = static_cast<int32_t>(in.Size());
    uint64_t read = 0;
    TCompressReader reader = [&](uint8_t* buffer, size_t size) {
      // A file that grows while it is read keeps the size taken above.
      const uint64_t left = in.Size() - read;
      const size_t n = in.Read(buffer, static_cast<size_t>(std::min<uint64_t>(size, left)));
      read += n;
      return n;
    };
    TCompressWriter writer = [&](const uint8_t* data, size_t size) -> size_t {
      // Returning 0 stops the compression, and the failed result becomes the size message below.
      // Testing before the write keeps out from growing past the limit.
      if (out.Position() + size > SetupMaxSize()) return 0;
      out.Write(data, size);
      return size;
    };
    uint32_t adler = 0;
    uint64_t compressed = 0;
    if (!CompressWithCallbacks(reader, writer, adler, compressed, s_->compressLevel))
      AbortCompile("The setup files would be 2 GB or larger, which their format cannot hold");
    // Catches a file that shrank: its stored UncompressedSize would no longer match the data.
    if (read != in.Size()) RaiseSetupFileError("Cannot read file", path, EIO);
    loc.CompressedSize = static_cast<int32_t>(compressed);
    loc.Adler32 = adler;
    loc.FileTime = in.LocalFileTime();
  }
}

// Cuts SETUP.TMP into numbered disk files and rewrites FirstDisk, LastDisk and StartOffset of the
// locations. A header written earlier is therefore out of date afterwards, and the callers write
// it again. The reserve is taken from disk 1 alone.
void TSetupCompiler::SplitIntoDisks(uint64_t reserve) {
  const std::string tmpName = s_->outputDir + "SETUP.TMP";
  auto closeDisk = [this]() {
    // Lets the first newDisk and the error path call this with no disk open.
    if (!s_->disk.IsOpen()) return;
    const uint64_t size = s_->disk.Size();
    // The length field follows the 8-byte id; it was written as 0 because the size is known only
    // once the disk is full.
    s_->disk.Seek(8);
    s_->disk.WriteU32(static_cast<uint32_t>(size));
    s_->disk.Close();
  };
  auto newDisk = [&]() {
    closeDisk();
    ++s_->diskNumber;
    Status("   Creating disk " + std::to_string(s_->diskNumber));
    Idle();
    s_->disk.Create(s_->outputDir + s_->outputBaseFilename + "." + std::to_string(s_->diskNumber));
    s_->disk.Write(kSetupDiskId, 8);
    s_->disk.WriteU32(0);
    // The 12 bytes are the id and length just written: 1457664 leaves 1457652. The value is signed
    // so that a reserve larger than the disk shows up as negative.
    s_->diskFree = static_cast<int64_t>(s_->diskSize) - 12;
    if (s_->diskNumber == 1) s_->diskFree -= static_cast<int64_t>(reserve);
  };
  s_->diskNumber = 0;
  try {
    TSetupInFile tmp(tmpName);
    uint8_t head[12];
    // Steps over the head of the temporary file, since newDisk gives each disk its own.
    if (tmp.Read(head, 12) != 12) RaiseSetupFileError("Cannot read file", tmpName, EIO);
    std::vector<uint8_t> buffer(32768);
    newDisk();
    // Has to come before the copy loop, where a negative diskFree cast to uint64_t would become a
    // huge count.
    if (s_->diskFree < 0) AbortCompile("There is not enough space on the first disk to copy all of the required files");
    for (TInstallFileLocation& loc : s_->locations) {
      // Keeps the 4-byte id and at least one data byte together: with 4 bytes free, the file
      // starts on a new disk.
      if (s_->diskFree < 5) newDisk();
      loc.FirstDisk = s_->diskNumber;
      loc.StartOffset = static_cast<int32_t>(s_->disk.Position());
      // CompressedSize leaves out the id written before the data, so 4 is added.
      uint64_t left = static_cast<uint64_t>(loc.CompressedSize) + 4;
      while (left > 0) {
        // With 100 bytes free and 300 left, 100 go here, a new disk is opened and the other 200
        // follow there, so LastDisk ends one above FirstDisk.
        const size_t n =
            static_cast<size_t>(std::min<uint64_t>({left, buffer.size(), static_cast<uint64_t>(s_->diskFree)}));
        if (tmp.Read(buffer.data(), n) != n) RaiseSetupFileError("Cannot read file", tmpName, EIO);
        s_->disk.Write(buffer.data(), n);
        s_->diskFree -= static_cast<int64_t>(n);
        left -= n;
        // Without the test of left, a file that exactly fills the disk would open another one and
        // get a wrong LastDisk.
        if (s_->diskFree == 0 && left > 0) newDisk();
      }
      loc.LastDisk = s_->diskNumber;
    }
    closeDisk();
  } catch (...) {
    // A second failure while closing is dropped so that the first error is the one rethrown.
    try {
      closeDisk();
    } catch (...) {
    }
    ::unlink(tmpName.c_str());
    throw;
  }
  ::unlink(tmpName.c_str());
}

void TSetupCompiler::WriteSetupMessages(TSetupOutFile& out) {
  TCompressedBlockWriter block(out, s_->compressLevel);
  const std::string content = BuildSetupMessagesContent(s_->messages);
  block.Write(content.data(), content.size());
  block.End();
}

// Returns the number of bytes written. With disk spanning it runs twice, and the second run must
// give the same length.
uint64_t TSetupCompiler::WriteSetupHeader(TSetupOutFile& out) {
  const uint64_t start = out.Position();
  TInstallHeader& h = s_->header;
  // The counts and text sizes must be set before h.Serialize() below, which puts them ahead of the
  // data they describe.
  h.DirCount = static_cast<uint32_t>(s_->dirs.size());
  h.FileCount = static_cast<uint32_t>(s_->files.size());
  h.FileLocationCount = static_cast<uint32_t>(s_->locations.size());
  h.IconCount = static_cast<uint32_t>(s_->icons.size());
  h.IniCount = static_cast<uint32_t>(s_->inis.size());
  h.RegistryCount = static_cast<uint32_t>(s_->registry.size());
  h.InstallDeleteCount = static_cast<uint32_t>(s_->installDeletes.size());
  h.UninstallDeleteCount = static_cast<uint32_t>(s_->uninstallDeletes.size());
  h.RunCount = static_cast<uint32_t>(s_->runs.size());
  h.UninstallRunCount = static_cast<uint32_t>(s_->uninstallRuns.size());
  h.LicenseSize = static_cast<uint32_t>(s_->licenseText.size());
  h.InfoBeforeSize = static_cast<uint32_t>(s_->infoBeforeText.size());
  h.InfoAfterSize = static_cast<uint32_t>(s_->infoAfterText.size());

  out.Write(kSetupHeaderId, 12);
  {
    TCompressedBlockWriter block(out, s_->compressLevel);
    auto put = [&block](const std::string& s) { block.Write(s.data(), s.size()); };
    put(h.Serialize());
    put(s_->licenseText);
    put(s_->infoBeforeText);
    put(s_->infoAfterText);
    TSetupEntryBuffer size;
    // Must already be open. ReadAt takes explicit offsets from 0, so a second header write reads
    // the same picture again.
    TSetupInFile& image = *s_->wizardImage;
    size.U32(static_cast<uint32_t>(image.Size()));
    put(size.Bytes());
    uint8_t piece[8192];
    for (uint64_t at = 0; at < image.Size();) {
      // A 20000-byte picture goes in pieces of 8192, 8192 and 3616 bytes.
      const size_t n =
          image.ReadAt(at, piece, static_cast<size_t>(std::min<uint64_t>(sizeof piece, image.Size() - at)));
      // A picture that shrank since it was opened cannot fill the size written before it.
      if (n == 0) RaiseSetupFileError("Cannot read file", image.Path(), EIO);
      block.Write(piece, n);
      at += n;
    }
    // The lists follow one another with no separator, so their order is part of the format and the
    // counts in the header tell them apart.
    for (const auto& e : s_->dirs) put(e.Serialize());
    for (const auto& e : s_->files) put(e.Serialize());
    for (const auto& e : s_->icons) put(e.Serialize());
    for (const auto& e : s_->inis) put(e.Serialize());
    for (const auto& e : s_->registry) put(e.Serialize());
    for (const auto& e : s_->installDeletes) put(e.Serialize());
    for (const auto& e : s_->uninstallDeletes) put(e.Serialize());
    for (const auto& e : s_->runs) put(e.Serialize());
    for (const auto& e : s_->uninstallRuns) put(e.Serialize());
    block.End();
  }
  {
    // SplitIntoDisks changes the locations between the two header writes. At level 0 the data is
    // stored, so its length does not depend on those values; compressed, it could change and break
    // the equal-length check.
    TCompressedBlockWriter block(out, s_->diskSpanning ? 0 : s_->compressLevel);
    for (const auto& l : s_->locations) {
      const std::string b = l.Serialize();
      block.Write(b.data(), b.size());
    }
    block.End();
  }
  return out.Position() - start;
}

// With the loader, the installer holds the stub, the data unless disks are spanned, the compressed
// engine, messages, header and table, in that order. Without it, the installer is a plain copy of
// SETUP.$$$, and the data, messages and header go to separate files.
void TSetupCompiler::CreateSetupFiles() {
  Status("Creating setup files");
  const std::string installer = s_->installerName;
  const std::string stub = ProgramDataFile(s_->useSetupLdr ? "SETUPLDR.$$$" : "SETUP.$$$");
  const std::string tmpName = s_->outputDir + "SETUP.TMP";
  const auto tooLarge = [this](uint64_t size) {
    if (size > SetupMaxSize()) AbortCompile("The setup files would be 2 GB or larger, which their format cannot hold");
  };
  TSetupOutFile out;
  try {
    // Step: the stub program.
    std::string stubBytes;
    try {
      stubBytes = ReadWholeSetupFile(stub);
      out.Create(installer);
      // Set after Create succeeds, so cleanup does not delete a file this compile failed to open,
      // and before the write, so a partial copy is removed.
      s_->installerCreated = true;
      out.Write(stubBytes.data(), stubBytes.size());
      out.Flush();
    } catch (const EInOutError&) {
      AbortCompile("Could not copy " + Quoted(stub) + " to " + Quoted(installer));
    }
    // The loader's bytes 48 to 59 receive the table's place: it must be a program at least that long.
    if (s_->useSetupLdr && (stubBytes.size() < 64 || stubBytes.compare(0, 2, "MZ") != 0))
      AbortCompile("The loader " + Quoted(stub) + " is not a program file of at least 64 bytes");
    s_->stubSize = stubBytes.size();
    Idle();

    // Step: the data stream.
    TSetupOutFile dataFile;
    TSetupOutFile* data = &out;
    // The data shares the installer file only when there is a loader and no spanning.
    if (!s_->useSetupLdr || s_->diskSpanning) {
      out.Close();
      s_->dataFileName = s_->diskSpanning ? tmpName : s_->outputDir + s_->outputBaseFilename + ".1";
      dataFile.Create(s_->dataFileName);
      data = &dataFile;
      s_->dataStart = 0;
    } else {
      s_->dataStart = s_->stubSize;
    }
    data->Write(kSetupDiskId, 8);
    data->WriteU32(0);
    CompressFiles(*data);
    const uint64_t end = data->Position();
    tooLarge(end);
    // Fills in the length written as 0 above, then returns to the end so that the engine is
    // appended after the data. With dataStart 40960 and end 100000, 59040 is written at 40968.
    data->Seek(s_->dataStart + 8);
    data->WriteU32(static_cast<uint32_t>(end - s_->dataStart));
    data->Seek(end);
    if (data == &dataFile) dataFile.Close();
    Idle();

    if (s_->useSetupLdr) {
      if (!out.IsOpen()) out.OpenAppend(installer);
      TSetupLoaderTable table;
      table.EngineOffset = static_cast<uint32_t>(out.Position());
      uint32_t adler = 0;
      uint64_t compressed = 0;
      const uint64_t engineSize =
          CompressFileOrMemory(ProgramDataFile("SETUP.$$$"), nullptr, 0, out, s_->compressLevel, adler, compressed);
      tooLarge(out.Position());
      table.EngineSize = static_cast<uint32_t>(engineSize);
      table.EngineCompressedSize = static_cast<uint32_t>(compressed);
      table.EngineAdler = adler;
      table.MessagesOffset = static_cast<uint32_t>(out.Position());
      WriteSetupMessages(out);
      tooLarge(out.Position());
      table.HeaderOffset = static_cast<uint32_t>(out.Position());
      const uint64_t headerLength = WriteSetupHeader(out);
      // The 44 bytes are the table, counted before it exists because the total is stored inside
      // it.
      tooLarge(out.Position() + 44);
      table.TotalSize = static_cast<uint32_t>(out.Position() + 44);
      if (s_->diskSpanning) {
        table.DataOffset = 0;
        // The installer shares disk 1 with the data, so its final size must be known before the
        // split.
        SplitIntoDisks(ClusterAlign(table.TotalSize) + ClusterAlign(s_->reserveBytes));
        // Overwrites the first header with the new disk numbers and offsets. An equal length keeps
        // TotalSize and the table's place valid.
        out.Seek(table.HeaderOffset);
        if (WriteSetupHeader(out) != headerLength) AbortCompile("Internal error SC1");
      } else {
        table.DataOffset = static_cast<uint32_t>(s_->stubSize);
      }
      const uint64_t tableOffset = out.Position();
      TSetupEntryBuffer marker;
      marker.Raw("BrmS", 4);
      marker.U32(static_cast<uint32_t>(tableOffset));
      // The complement lets a reader check the offset: 0x0007A120 is stored with 0xFFF85EDF.
      marker.U32(~static_cast<uint32_t>(tableOffset));
      out.Seek(48);
      out.Write(marker.Bytes().data(), 12);
      out.Seek(tableOffset);
      const std::string t = table.Serialize();
      out.Write(t.data(), t.size());
      out.Close();
      ::utimensat(AT_FDCWD, installer.c_str(), nullptr, AT_SYMLINK_NOFOLLOW);
      Idle();
    } else {
      out.Close();
      TSetupOutFile msg;
      msg.Create(s_->outputDir + "SETUP.MSG");
      WriteSetupMessages(msg);
      msg.Close();
      TSetupOutFile setup0;
      setup0.Create(s_->outputDir + "SETUP.0");
      const uint64_t headerLength = WriteSetupHeader(setup0);
      setup0.Close();
      if (s_->diskSpanning) {
        // The first header's length can be used here because the rewrite below must match it.
        SplitIntoDisks(ClusterAlign(s_->stubSize) + ClusterAlign(headerLength) + ClusterAlign(s_->reserveBytes));
        setup0.Create(s_->outputDir + "SETUP.0");
        if (WriteSetupHeader(setup0) != headerLength) AbortCompile("Internal error SC1");
        setup0.Close();
      }
      Idle();
    }
  } catch (...) {
    // Nothing half-made stays: the installer of this compile and the temporary data file go.
    try {
      out.Close();
    } catch (...) {
    }
    if (s_->installerCreated) ::unlink(installer.c_str());
    // SplitIntoDisks may have removed this file already; the failed unlink is then ignored.
    if (s_->diskSpanning) ::unlink(tmpName.c_str());
    throw;
  }
}

}  // namespace brm
