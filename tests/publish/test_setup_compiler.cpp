// Whole compiles: the single-file installer, the separate files, disk spanning, the output
// folder, the limits of the format and the file-version reader on real PE files.
#include <fcntl.h>

#include <random>

#include "platform/file_version.h"
#include "setup_test_support.h"

namespace brm {
namespace {

using namespace setup_test;

// The seed fixes the sequence, so the same n and seed give the same bytes on every run. Such bytes
// hardly shrink when deflated, which lets the disk and limit tests predict sizes from n.
std::string Noise(size_t n, unsigned seed) {
  std::mt19937 rng(seed);
  std::string s(n, '\0');
  for (char& c : s) c = static_cast<char>(rng());
  return s;
}

// Since i * 7 is a multiple of 7, the index comes down to (i / 3) % 7: each word is appended three
// times before the next one, and the whole list repeats after 21 steps. The result compresses very
// well. The final resize cuts the last word, so the length is exactly n.
std::string Text(size_t n) {
  std::string s;
  static const char* words[] = {"album ", "layer ", "brush ", "frame ", "pixel ", "\r\n", "colour "};
  for (unsigned i = 0; s.size() < n; ++i) s += words[(i * 7 + i / 3) % 7];
  s.resize(n);
  return s;
}

class SetupCompilerTest : public SetupTest {
 protected:
  std::string Data(const std::string& name) const { return std::string(BRM_PROGRAM_DATA) + "/" + name; }
  // Returns the raw status of std::system, where 0 means that the verifier accepted the files. The
  // arguments pass through a shell, so a caller has to quote the paths in them, and the verifier's
  // own output is thrown away.
  int RunVerifier(const std::string& args) {
    const std::string cmd = std::string(BRM_PYTHON) + " " + BRM_VERIFIER + " " + args + " >/dev/null 2>&1";
    return std::system(cmd.c_str());
  }
  // Builds a PE file from an .rc file of the test data with the mingw tools.
  std::string BuildPe(const std::string& rc) {
    // Both results land in the test's folder under the name of the .rc file, so BuildPe("version")
    // leaves version.o and version.dll there, and a script can name either as a Source.
    const std::string obj = Path(rc + ".o"), dll = Path(rc + ".dll");
    // With cat as its preprocessor, windres takes the .rc text as it stands and needs no C
    // compiler. The object holds only resources, hence the entry address 0 for the linker, which
    // runs only when windres succeeded.
    const std::string cmd = "x86_64-w64-mingw32-windres --preprocessor=cat -O coff -i '" +
                            std::string(BRM_TEST_SOURCE_DIR) + "/../data/setup/" + rc + ".rc' -o '" + obj +
                            "' && x86_64-w64-mingw32-ld --dll -e 0 -o '" + dll + "' '" + obj + "'";
    // An EXPECT, because the ASSERT macros of GoogleTest return without a value and so cannot
    // stand in a function that returns a string.
    EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
    return dll;
  }
};

TEST_F(SetupCompilerTest, SingleFileInstallerLayout) {
  // Three kinds of source go through the same path: one that shrinks a lot, one that hardly
  // shrinks, and one with no bytes at all.
  Write("src/text.txt", Text(50000));
  Write("src/noise.bin", Noise(10000, 1));
  Write("src/empty.dat", "");
  int idles = 0;
  std::string exe;
  const std::vector<std::string> script = Script(
      {"SourceDir=src", "Uninstallable=0"}, {"[Files]", "Source: text.txt; DestDir: {app}",
                                             "Source: noise.bin; DestDir: {app}", "Source: empty.dat; DestDir: {app}"});
  // Calls the compiler directly and not through the Compile helper, so that the test can pass its
  // own callback and count how often a compile yields to it.
  ASSERT_TRUE(CompileSetupScript(
      Dir(), MakeSetupLinesReader(script), [&] { ++idles; }, nullptr, exe));
  EXPECT_GT(idles, 10);
  const std::string b = ReadAll(exe);
  const std::string loader = ReadAll(Data("SETUPLDR.$$$"));
  const std::string engine = ReadAll(Data("SETUP.$$$"));
  // The marker at 48: "BrmS", the table's offset and its complement.
  EXPECT_EQ(b.substr(0, 48), loader.substr(0, 48));
  // Only the 12 bytes from 48 to 59 of the loader are replaced: the mark, the offset and the
  // complement. The comparisons on either side prove that the rest of the stub is copied
  // unchanged.
  EXPECT_EQ(b.substr(48, 4), "BrmS");
  const uint32_t table = U32(b, 52);
  // A number and its bitwise complement always add up to 0xFFFFFFFF; an offset of 0x00001000, for
  // instance, is paired with 0xFFFFEFFF.
  EXPECT_EQ(table + U32(b, 56), 0xFFFFFFFFu);
  EXPECT_EQ(b.substr(60, loader.size() - 60), loader.substr(60));
  // The table.
  ASSERT_EQ(table + 44u, b.size());
  // The table closes the file and takes 44 bytes: an 8-byte identifier followed by nine 32-bit
  // numbers, 8 + 9 * 4.
  EXPECT_EQ(b.substr(table, 8), "rDlPtS02");
  EXPECT_EQ(U32(b, table + 8), 0x78566587u);
  EXPECT_EQ(U32(b, table + 12), b.size()) << "TotalSize";
  const uint32_t engineOffset = U32(b, table + 16), engineCompressed = U32(b, table + 20);
  EXPECT_EQ(U32(b, table + 24), engine.size());
  EXPECT_EQ(U32(b, table + 28), Adler(engine));
  EXPECT_EQ(Inflate(b.substr(engineOffset, engineCompressed)), engine);
  // Together with the checks on the data offset and on h.End, this fixes the order of the parts:
  // loader, file data, engine, messages, header, table. Each part starts where the one before it
  // stops.
  EXPECT_EQ(U32(b, table + 32), engineOffset + engineCompressed) << "messages follow the engine";
  const uint32_t dataOffset = U32(b, table + 40);
  EXPECT_EQ(dataOffset, loader.size());
  EXPECT_EQ(b.substr(dataOffset, 8), std::string("idska32\x1a", 8));
  // The length counts from the identifier on, so it includes the stream's own 12-byte head. The
  // engine starts directly behind the data, which makes the difference of the two offsets the
  // expected value.
  EXPECT_EQ(U32(b, dataOffset + 8), engineOffset - dataOffset) << "the data stream's length";
  // Every compressed file inflates to its source with its location's Adler-32.
  const TParsedHeader h = ParseHeaderStream(b, U32(b, table + 36));
  EXPECT_EQ(h.End, table);
  const std::string names[] = {"src/text.txt", "src/noise.bin", "src/empty.dat"};
  // A location record takes 41 bytes: ten 32-bit fields and one flag byte at offset 40. The
  // records are packed without gaps, so record i starts at 41 * i.
  ASSERT_EQ(h.Locations.size(), 3 * 41u);
  for (int i = 0; i < 3; ++i) {
    const std::string loc = h.Locations.substr(41 * i, 41);
    const std::string source = ReadAll(Path(names[i]));
    // The start counts from the beginning of the data stream and points at the 4-byte mark before
    // the file. The compressed size leaves that mark out, which is why the data is taken from
    // start + 4.
    const uint32_t start = U32(loc, 8), size = U32(loc, 12), compressed = U32(loc, 16);
    // Offsets 0 and 4 hold the first and the last disk of the file. Without disk spanning both are
    // 1.
    EXPECT_EQ(U32(loc, 0), 1u);
    EXPECT_EQ(U32(loc, 4), 1u);
    EXPECT_EQ(b.substr(dataOffset + start, 4), std::string("zlb\x1a", 4));
    EXPECT_EQ(size, source.size());
    // Holds for empty.dat too, because a deflate stream of no bytes still needs its end marker.
    EXPECT_GT(compressed, 0u);
    EXPECT_EQ(U32(loc, 20), Adler(source));
    EXPECT_EQ(Inflate(b.substr(dataOffset + start + 4, compressed)), source);
    // The flag byte has three values in these tests: 1 when a version was found, 2 when the file
    // was looked at and has none, 0 when no version was read.
    EXPECT_EQ(static_cast<uint8_t>(loc[40]), 2u) << "text files have no version information";
    // This is the high half of a count of 100 ns steps from 1601. The value 0x01000000 stands for
    // 2^56 steps, about 228 years, so a present-day time lies above it and a field left at zero
    // fails.
    EXPECT_GT(U32(loc, 28), 0x01000000u) << "a file time after 1601";
  }
  ExpectVerified(Dir(), "setup", {Path(names[0]), Path(names[1]), Path(names[2])});
}

TEST_F(SetupCompilerTest, VerifierRejectsADamagedInstaller) {
  Write("a.txt", Text(20000));
  const std::string exe = Compile(Script({"Uninstallable=0"}, {"[Files]", "Source: a.txt; DestDir: {app}"}));
  std::string b = ReadAll(exe);
  const std::string ok = b;
  const uint32_t table = U32(b, 52);
  const uint32_t dataOffset = U32(b, table + 40);
  const std::string args = "'" + Dir() + "' --engine '" + Data("SETUP.$$$") + "' --source-dir '" + Dir() + "'";
  // The unchanged installer has to pass first. Otherwise a wrong argument would make every later
  // run fail, and the damage would seem to be noticed when it was not.
  ASSERT_EQ(RunVerifier(args), 0);
  // One byte of the compressed file, of the header block, of the table.
  for (size_t at : {size_t{dataOffset + 30}, size_t{U32(b, table + 36) + 20}, size_t{table + 20}, size_t{50}}) {
    // Starting from the good copy each time leaves exactly one changed byte per round. The last
    // two positions hit the engine's compressed size in the table and the third letter of the mark
    // at 48.
    b = ok;
    // Flipping a bit changes the byte whatever it held, for example 0x42 to 0x02, where writing a
    // fixed value could happen to leave it as it was.
    b[at] = static_cast<char>(b[at] ^ 0x40);
    WriteAll(exe, b);
    EXPECT_NE(RunVerifier(args), 0) << "byte " << at;
  }
}

TEST_F(SetupCompilerTest, LevelZeroStoresTheBlocksButStillDeflatesTheFiles) {
  Write("a.txt", Text(10000));
  const std::string exe =
      Compile(Script({"CompressLevel=0", "Uninstallable=0"}, {"[Files]", "Source: a.txt; DestDir: {app}"}));
  const std::string b = ReadAll(exe);
  const uint32_t table = U32(b, 52);
  // The second 32-bit number of a block is its compressed size, and 0xFFFFFFFF there means that
  // the content is stored as it is.
  EXPECT_EQ(U32(b, U32(b, table + 32) + 4), 0xFFFFFFFFu) << "messages block stored";
  // The header stream has 12 bytes of its own before its first block, so the same field is found
  // 12 bytes further on than in the messages block.
  EXPECT_EQ(U32(b, U32(b, table + 36) + 12 + 4), 0xFFFFFFFFu) << "header block stored";
  const TParsedHeader h = ParseHeaderStream(b, U32(b, table + 36));
  const uint32_t dataOffset = U32(b, table + 40);
  // If the level also switched off deflating for files, Inflate would not give back the source
  // here.
  EXPECT_EQ(Inflate(b.substr(dataOffset + U32(h.Locations, 8) + 4, U32(h.Locations, 16))), ReadAll(Path("a.txt")));
  ExpectVerified(Dir(), "setup", {Path("a.txt")}, true, "--compress-level 0");
}

TEST_F(SetupCompilerTest, SeparateFilesWithoutLoader) {
  Write("a.txt", Text(30000));
  const std::string exe = Compile(Script({"UseSetupLdr=0", "Uninstallable=0", "OutputBaseFilename=inst"},
                                         {"[Files]", "Source: a.txt; DestDir: {app}"}));
  EXPECT_EQ(exe, Path("inst.exe"));
  // With no loader nothing is patched or appended: the program is the bare engine, and the other
  // parts lie beside it. Only the data file takes the output's base name; SETUP.MSG and SETUP.0
  // keep fixed names.
  EXPECT_EQ(ReadAll(exe), ReadAll(Data("SETUP.$$$"))) << "a copy of the setup engine";
  const std::string data = ReadAll(Path("inst.1"));
  EXPECT_EQ(data.substr(0, 8), std::string("idska32\x1a", 8));
  EXPECT_EQ(U32(data, 8), data.size());
  const TBlock m = ReadBlock(ReadAll(Path("SETUP.MSG")), 0);
  EXPECT_EQ(m.Content.substr(0, 11), "m1.2.0-----");
  const std::string setup0 = ReadAll(Path("SETUP.0"));
  // SETUP.0 holds the header stream from its first byte to its last, so parsing starts at 0 and
  // has to end at the file's size.
  EXPECT_EQ(ParseHeaderStream(setup0, 0).End, setup0.size());
  ExpectVerified(Dir(), "inst", {Path("a.txt")});
}

TEST_F(SetupCompilerTest, DiskSpanningSplitsTheDataAcrossDisks) {
  // The two noise files come to 700000 bytes, more than twice the disk size of 262144, so at least
  // three disks are needed even before any space is reserved.
  Write("a.bin", Noise(400000, 2));
  Write("b.bin", Noise(300000, 3));
  Write("c.txt", Text(1000));
  for (const char* ldr : {"1", "0"}) {
    const std::string exe = Compile(Script({"DiskSpanning=1", "DiskSize=262144", "Uninstallable=0",
                                            std::string("UseSetupLdr=") + ldr, "ReserveBytes=1000"},
                                           {"[Files]", "Source: a.bin; DestDir: {app}", "Source: b.bin; DestDir: {app}",
                                            "Source: c.txt; DestDir: {app}"}));
    EXPECT_FALSE(std::filesystem::exists(Path("SETUP.TMP")));
    int disks = 0;
    while (std::filesystem::exists(Path("setup." + std::to_string(disks + 1)))) ++disks;
    EXPECT_GE(disks, 3) << ldr;
    for (int d = 1; d <= disks; ++d) {
      const std::string disk = ReadAll(Path("setup." + std::to_string(d)));
      EXPECT_LE(disk.size(), 262144u);
      // Each disk file has a head of its own, and the length in it covers that disk only, not the
      // whole data.
      EXPECT_EQ(U32(disk, 8), disk.size());
    }
    std::string header;
    if (std::string(ldr) == "1") {
      const std::string b = ReadAll(exe);
      const uint32_t table = U32(b, 52);
      EXPECT_EQ(U32(b, table + 40), 0u) << "DataOffset 0: the data is on disks";
      // As no file data lies in the installer, the engine moves up and starts right behind the
      // loader.
      EXPECT_EQ(U32(b, table + 16), ReadAll(Data("SETUPLDR.$$$")).size());
      // Cutting the installer at its header offset lets both variants be parsed from position 0
      // below.
      header = b.substr(U32(b, table + 36));
      // The first disk keeps room for the installer and the reserve, cluster-aligned.
      EXPECT_LE(ReadAll(Path("setup.1")).size(), 262144u - (b.size() + 511) / 512 * 512 - 1024);
    } else {
      header = ReadAll(Path("SETUP.0"));
    }
    const TParsedHeader h = ParseHeaderStream(header, 0);
    // Offset 4 of the first record is the last disk of a.bin. Its 400000 bytes of noise cannot fit
    // on one disk of 262144, so the number has to be above 1.
    const uint32_t lastDiskOfA = U32(h.Locations, 4);
    EXPECT_GT(lastDiskOfA, 1u) << "a.bin continues on the next disk";
    ExpectVerified(Dir(), "setup", {Path("a.bin"), Path("b.bin"), Path("c.txt")}, true,
                   "--compress-level 7 --disk-size 262144");
  }
}

TEST_F(SetupCompilerTest, FirstDiskLeavesExactlyTheClusterRoundedReserve) {
  // One file larger than a disk fills the first disk to the last byte of its free space: the disk
  // size less the installer and the reserve, each rounded up to whole clusters (a size already a
  // whole number of clusters stays as it is).
  Write("a.bin", Noise(300000, 4));
  // The third number is the reserve rounded up by hand, so the test does not repeat the compiler's
  // arithmetic for it: 1025 bytes in clusters of 512 take three of them, 1536 bytes, while 1024
  // stays at 1024 and 0 takes nothing.
  struct Case {
    uint32_t cluster, reserve, reserveOnDisk;
  } cases[] = {{512, 1024, 1024}, {512, 1025, 1536}, {512, 0, 0}, {1, 1000, 1000}, {4096, 4096, 4096}, {4096, 1, 4096}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.cluster) + " / " + std::to_string(c.reserve));
    const std::string exe =
        Compile(Script({"DiskSpanning=1", "DiskSize=262144", "Uninstallable=0", "UseSetupLdr=1",
                        "DiskClusterSize=" + std::to_string(c.cluster), "ReserveBytes=" + std::to_string(c.reserve)},
                       {"[Files]", "Source: a.bin; DestDir: {app}"}));
    const uint64_t installer = std::filesystem::file_size(exe);
    // Adds a cluster only when there is a remainder. With clusters of 512, an installer of 1536
    // bytes takes 3 and one of 1537 bytes takes 4.
    const uint64_t clusters = installer / c.cluster + (installer % c.cluster != 0 ? 1 : 0);
    // An exact comparison, so one cluster too many or too few fails. With an installer of 60000
    // bytes, clusters of 512 and a reserve of 1025, the first disk would hold 262144 - 60416 -
    // 1536 = 200192 bytes.
    EXPECT_EQ(ReadAll(Path("setup.1")).size(), 262144u - clusters * c.cluster - c.reserveOnDisk);
  }
}

TEST_F(SetupCompilerTest, FirstDiskReserveLargerThanTheDiskFails) {
  Write("a.txt", Text(1000));
  // The old installer is there so that the check at the end proves a deletion. Without it, the
  // file could be missing simply because none was ever written.
  Write("setup.exe", "old installer");
  // The reserve is only 4 bytes short of the disk size, so no room is left for the installer
  // itself.
  const ESetupCompilerError e = CompileError(Script({"DiskSpanning=1", "DiskSize=262144", "ReserveBytes=262140"},
                                                    {"[Files]", "Source: a.txt; DestDir: {app}"}));
  EXPECT_EQ(e.Message(), "ERROR: There is not enough space on the first disk to copy all of the required files");
  // The fault belongs to the compile as a whole and not to a line of the script, which the error
  // shows with line number 0.
  EXPECT_EQ(e.LineNumber, 0);
  const std::string disk1 = ReadAll(Path("setup.1"));
  // The first disk file is left behind with nothing but its head, 8 bytes of identifier and 4 of
  // length. The ASSERT also guards the reads below, which need all 12 bytes.
  ASSERT_EQ(disk1.size(), 12u);
  EXPECT_EQ(disk1.substr(0, 8), std::string("idska32\x1a", 8));
  EXPECT_EQ(U32(disk1, 8), 12u);
  EXPECT_FALSE(std::filesystem::exists(Path("setup.exe"))) << "the installer of this compile is deleted";
  EXPECT_FALSE(std::filesystem::exists(Path("SETUP.TMP")));
}

TEST_F(SetupCompilerTest, ClearOutputDirDeletesOnlyRegularFilesOfItsNames) {
  // These five names match whatever their case: the base name with .exe, with digits, with .tmp
  // and with .msg.
  Write("out/setup.exe", "old");
  Write("out/SETUP.1", "old");
  Write("out/setup.12", "old");
  Write("out/setup.tmp", "old");
  Write("out/Setup.Msg", "old");
  // Near misses that have to stay: digits followed by a letter, no digits at all, and another base
  // name.
  Write("out/setup.1a", "keep");
  Write("out/setup.", "keep");
  Write("out/other.1", "keep");
  Write("keep.txt", "outside");
  // A folder and a link carry names that match, yet neither is a regular file, so both have to
  // survive along with the link's target.
  std::filesystem::create_directories(Path("out/setup.2"));
  Write("out/setup.2/inner.txt", "inner");
  ASSERT_EQ(symlink(Path("keep.txt").c_str(), Path("out/setup.3").c_str()), 0);
  Compile(Script({"OutputDir=out", "Uninstallable=0"}));
  for (const char* gone : {"SETUP.1", "setup.12", "setup.tmp", "Setup.Msg"})
    EXPECT_FALSE(std::filesystem::exists(Path(std::string("out/") + gone))) << gone;
  for (const char* kept : {"setup.1a", "setup.", "other.1", "setup.2/inner.txt"})
    EXPECT_TRUE(std::filesystem::exists(Path(std::string("out/") + kept))) << kept;
  EXPECT_TRUE(std::filesystem::is_symlink(Path("out/setup.3")));
  EXPECT_EQ(ReadAll(Path("keep.txt")), "outside");
  // The message shows the name as it is spelled on disk, not as the compiler would spell it.
  EXPECT_NE(std::find(status_.begin(), status_.end(), "Deleting SETUP.1 from output directory"), status_.end());
  // The fifth deletion is the old setup.exe. It is not in the list of missing files above because
  // the compile writes a new one under the same name.
  EXPECT_EQ(
      std::count_if(status_.begin(), status_.end(), [](const std::string& s) { return s.rfind("Deleting ", 0) == 0; }),
      5);
  ExpectVerified(Path("out"), "setup", {});
}

TEST_F(SetupCompilerTest, InstallerNameThatIsALinkIsNotWrittenThrough) {
  Write("keep.txt", "outside");
  // Opening setup.exe for writing in the usual way would follow the link and replace the content
  // of keep.txt.
  ASSERT_EQ(symlink(Path("keep.txt").c_str(), Path("setup.exe").c_str()), 0);
  const ESetupCompilerError e = CompileError(Script({"Uninstallable=0"}));
  // With a start position of 0, rfind can match only at the beginning of the message, so this
  // tests the prefix and leaves the rest open.
  EXPECT_EQ(e.Message().rfind("ERROR: Could not copy \"", 0), 0u) << e.Message();
  EXPECT_EQ(ReadAll(Path("keep.txt")), "outside");
  EXPECT_TRUE(std::filesystem::is_symlink(Path("setup.exe")));
}

TEST_F(SetupCompilerTest, RelativeOutputDirIsTakenAgainstTheSourceFolder) {
  // The test does not create the folder, so the compile has to. The slash at the end of the
  // setting must not be doubled in the returned path.
  const std::string exe = Compile(Script({"OutputDir=built/", "OutputBaseFilename=x", "Uninstallable=0"}));
  EXPECT_EQ(exe, Path("built/x.exe"));
  EXPECT_TRUE(std::filesystem::is_regular_file(exe));
}

TEST_F(SetupCompilerTest, SourcesOfTwoGigabytesOrMoreFailPlainly) {
  const std::string big = Path("big.bin");
  const int fd = ::open(big.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ASSERT_GE(fd, 0);
  // The length is 2^31 bytes exactly, the first size that counts as "2 GB or larger".
  ASSERT_EQ(::ftruncate(fd, 0x80000000LL), 0);  // sparse: takes no room
  ::close(fd);
  const ESetupCompilerError e =
      CompileError(Script({"Uninstallable=0"}, {"[Files]", "Source: big.bin; DestDir: {app}"}));
  EXPECT_EQ(e.Message(), "ERROR: Source file \"" + big + "\" is 2 GB or larger; the setup files cannot hold it");
  EXPECT_FALSE(std::filesystem::exists(Path("setup.exe")));
}

TEST_F(SetupCompilerTest, SetupFilesReachingTheSizeLimitFailPlainly) {
  // The 2 GiB limit lowered to 100000 bytes, so that small files reach it.
  SetSetupMaxSizeForTesting(100000);
  // The lowered limit is shared state outside the test object. The destructor resets it with 0
  // however the test body is left, so that tests running later in the same process do not meet it.
  struct Restore {
    ~Restore() { SetSetupMaxSizeForTesting(0); }
  } restore;
  // Each file is below the lowered limit, but their 120000 bytes of noise together are above it,
  // so the total has to be watched and not just each source.
  Write("a.bin", Noise(60000, 4));
  Write("b.bin", Noise(60000, 5));
  Write("setup.exe", "old installer");
  ESetupCompilerError e = CompileError(
      Script({"Uninstallable=0"}, {"[Files]", "Source: a.bin; DestDir: {app}", "Source: b.bin; DestDir: {app}"}));
  EXPECT_EQ(e.Message(), "ERROR: The setup files would be 2 GB or larger, which their format cannot hold");
  EXPECT_FALSE(std::filesystem::exists(Path("setup.exe")));
  // Without the loader the separate data file meets the same limit.
  e = CompileError(Script({"Uninstallable=0", "UseSetupLdr=0"},
                          {"[Files]", "Source: a.bin; DestDir: {app}", "Source: b.bin; DestDir: {app}"}));
  EXPECT_EQ(e.Message(), "ERROR: The setup files would be 2 GB or larger, which their format cannot hold");
  // One byte over the limit in a single source brings the message that names the file, not the one
  // about the total. Both texts say 2 GB even while the limit is lowered.
  Write("c.bin", Noise(100001, 6));
  e = CompileError(Script({"Uninstallable=0"}, {"[Files]", "Source: c.bin; DestDir: {app}"}));
  EXPECT_EQ(e.Message(),
            "ERROR: Source file \"" + Path("c.bin") + "\" is 2 GB or larger; the setup files cannot hold it");
  // One file below the limit still compiles.
  Compile(Script({"Uninstallable=0"}, {"[Files]", "Source: a.bin; DestDir: {app}"}));
  ExpectVerified(Dir(), "setup", {Path("a.bin")});
}

TEST_F(SetupCompilerTest, TextFilesAndCompilerFolder) {
  // "compiler:" names a file of the program data; here a folder of our own with the stubs.
  const std::string data = Path("programdata/");
  std::filesystem::create_directories(data);
  // The override replaces the whole program data folder, so the stubs, the image and the default
  // messages have to be there as well as the licence text.
  for (const char* f : {"SETUPLDR.$$$", "SETUP.$$$", "UNINST.$$$", "REGSVR.$$$", "WIZIMAGE.BMP", "DEFAULT.ISL"})
    std::filesystem::copy_file(Data(f), data + f);
  WriteAll(data + "lic.txt", "licence terms");
  Write("before.txt", "before");
  // Exactly the largest size allowed; the compile further down uses one byte more and has to fail.
  Write("after.txt", std::string(32000, 'a'));
  // Has to come before the compile, which looks up both its stubs and the "compiler:" names in
  // this folder.
  SetProgramDataOverride(data);
  const std::string exe =
      Compile(Script({"LicenseFile=compiler:lic.txt", "InfoBeforeFile=\"before.txt\"", "InfoAfterFile=after.txt"}));
  const std::string b = ReadAll(exe);
  // The number at 52 leads to the table, and the one at table + 36 leads to the header stream.
  const TParsedHeader h = ParseHeaderStream(b, U32(b, U32(b, 52) + 36));
  EXPECT_EQ(h.License, "licence terms");
  EXPECT_EQ(h.InfoBefore, "before");
  EXPECT_EQ(h.InfoAfter.size(), 32000u);
  EXPECT_NE(std::find(status_.begin(), status_.end(), "Reading file (LicenseFile)"), status_.end());
  Write("after.txt", std::string(32001, 'a'));
  ESetupCompilerError e = CompileError(Script({"InfoAfterFile=after.txt"}));
  EXPECT_EQ(e.Message(), "ERROR: Text file cannot be larger than 32000 bytes");
  // A loader too short to take the table's place is refused, not overwritten past its end.
  WriteAll(data + "SETUPLDR.$$$", "MZ short");
  // The shortened loader has 8 bytes, while the mark and the table's offset belong at 48 to 59.
  e = CompileError(Script({}));
  EXPECT_EQ(e.Message(), "ERROR: The loader \"" + data + "SETUPLDR.$$$\" is not a program file of at least 64 bytes");
  EXPECT_FALSE(std::filesystem::exists(Path("setup.exe")));
}

TEST_F(SetupCompilerTest, FileVersionOfAWindresBuiltProgramFile) {
  const std::string dll = BuildPe("version");
  const std::string plain = BuildPe("noversion");
  uint32_t ms = 0, ls = 0;
  ASSERT_TRUE(GetFileFixedVersion(dll, ms, ls));
  EXPECT_EQ(ms, 0x00010002u);
  EXPECT_EQ(ls, 0x00030004u);
  EXPECT_FALSE(GetFileFixedVersion(plain, ms, ls));
  const std::string exe = Compile(
      Script({"Uninstallable=0"},
             {"[Files]", "Source: version.dll; DestDir: {app}", "Source: noversion.dll; DestDir: {app}",
              "Source: version.dll; DestDir: {sys}", "Source: version.o; DestDir: {app}; CopyMode: alwaysoverwrite"}));
  const std::string b = ReadAll(exe);
  const TParsedHeader h = ParseHeaderStream(b, U32(b, U32(b, 52) + 36));
  // Four entries give three locations, because version.dll is listed twice and its data is stored
  // once.
  ASSERT_EQ(h.Locations.size(), 3 * 41u);
  EXPECT_EQ(U32(h.Locations, 32), 0x00010002u);
  EXPECT_EQ(U32(h.Locations, 36), 0x00030004u);
  // The flag bytes of the three records lie at 40, 41 + 40 and 82 + 40. They show the three
  // outcomes in turn: version found, none present, not read.
  EXPECT_EQ(h.Locations[40], 1);
  EXPECT_EQ(h.Locations[41 + 40], 2);
  EXPECT_EQ(U32(h.Locations, 41 + 32), 0u);
  EXPECT_EQ(h.Locations[82 + 40], 0) << "alwaysoverwrite reads no version";
  ExpectVerified(Dir(), "setup", {dll, plain, Path("version.o")});
}

TEST(SetupFileVersion, DamagedProgramFilesGiveNoVersion) {
  // Built in memory: an "MZ" head pointing at a PE header whose offsets run outside the file.
  char tmpl[] = "/tmp/brm_pe_XXXXXX";
  // mkstemp creates the file and puts its real name into tmpl. The descriptor is closed at once
  // because WriteAll opens the file by name, and the one path then serves every case below.
  const int fd = mkstemp(tmpl);
  ASSERT_GE(fd, 0);
  ::close(fd);
  const std::string path = tmpl;
  uint32_t ms = 7, ls = 7;
  // The offset of the PE header is the 32-bit number at 60, hence "MZ" and 58 filler bytes before
  // it. The value 0x7fffffff in the third file points far beyond its 64 bytes.
  const std::vector<std::string> files = {
      "",
      "MZ",
      std::string("MZ") + std::string(58, '\0') + std::string("\xff\xff\xff\x7f", 4),
      std::string("MZ") + std::string(58, '\0') + std::string("\x40\0\0\0", 4) + "PE\0\0" + std::string(200, '\xff'),
      std::string("MZ") + std::string(58, '\0') + std::string("\x40\0\0\0", 4) + "PE\0\0" + std::string(20, '\0') +
          std::string("\x0b\x01", 2) + std::string(300, '\x7f'),
  };
  for (const std::string& f : files) {
    WriteAll(path, f);
    // The size labels a failure, as the content is binary and could not be printed usefully.
    EXPECT_FALSE(GetFileFixedVersion(path, ms, ls)) << f.size();
  }
  EXPECT_FALSE(GetFileFixedVersion("/nonexistent/file.dll", ms, ls));
  // Every truncation of a real PE file gives no version or the right one, never a fault.
  std::string dll;
  {
    // This test has no fixture and so no BuildPe or test folder; it makes a folder of its own and
    // deletes it once the DLL is in memory.
    char dir[] = "/tmp/brm_pe_dir_XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    const std::string d = dir;
    const std::string cmd = "x86_64-w64-mingw32-windres --preprocessor=cat -O coff -i '" +
                            std::string(BRM_TEST_SOURCE_DIR) + "/../data/setup/version.rc' -o '" + d +
                            "/v.o' && x86_64-w64-mingw32-ld --dll -e 0 -o '" + d + "/v.dll' '" + d + "/v.o'";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    dll = ReadAll(d + "/v.dll");
    std::filesystem::remove_all(d);
  }
  // The lengths run 0, 7, 14 and so on. As 7 is odd, the cuts fall on every alignment, also in the
  // middle of 16-bit and 32-bit fields.
  for (size_t n = 0; n < dll.size(); n += 7) {
    WriteAll(path, dll.substr(0, n));
    // Cleared for each length, so that a success which left the numbers unset could not pass on
    // values from an earlier round.
    ms = ls = 0;
    if (GetFileFixedVersion(path, ms, ls)) {
      EXPECT_EQ(ms, 0x00010002u);
      EXPECT_EQ(ls, 0x00030004u);
    }
  }
  std::filesystem::remove(path);
}

}  // namespace
}  // namespace brm
