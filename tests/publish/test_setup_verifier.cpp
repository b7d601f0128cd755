// Every output set of the installer compiler at the lowest and highest levels, and a script with
// every kind of entry record, each checked end to end by the outside verifier.
#include <random>

#include "setup_test_support.h"

namespace brm {
namespace {

using namespace setup_test;

// Equal arguments give equal bytes, because the output sequence of mt19937 is fixed by the C++
// standard, so a failing case can be repeated. The noise takes the low byte of each draw and may
// hold zero bytes, so the result must be handled by its length and not as a C string.
std::string NoiseText(size_t n, unsigned seed, bool compressible) {
  std::mt19937 rng(seed);
  std::string s(n, '\0');
  // The literal has twelve characters with its line break, so % 12 reaches each of them and never
  // the closing zero.
  for (size_t i = 0; i < n; ++i) s[i] = compressible ? "brightmere\r\n"[(rng() >> 8) % 12] : static_cast<char>(rng());
  return s;
}

class SetupVerifierTest : public SetupTest {};

TEST_F(SetupVerifierTest, EveryOutputSetAtTheExtremeLevels) {
  // Big enough for several disks of the smallest size; a file the size of one chunk; an empty file.
  Write("src/noise.bin", NoiseText(600000, 1, false));
  Write("src/text.txt", NoiseText(90000, 2, true));
  Write("src/chunk.bin", NoiseText(4096, 3, false));
  Write("src/empty.dat", "");
  struct Case {
    const char* ldr;
    const char* spanning;
    int level;
  };
  // Each pair of loader and spanning runs at level 0 and at one packed level or more.
  const Case cases[] = {
      {"1", "0", 0}, {"1", "0", 1}, {"1", "0", 9}, {"1", "1", 0}, {"1", "1", 9},
      {"0", "0", 0}, {"0", "0", 9}, {"0", "1", 0}, {"0", "1", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("UseSetupLdr=") + c.ldr + " DiskSpanning=" + c.spanning +
                 " CompressLevel=" + std::to_string(c.level));
    std::vector<std::string> setup = {"SourceDir=src", "Uninstallable=0", std::string("UseSetupLdr=") + c.ldr,
                                      std::string("DiskSpanning=") + c.spanning,
                                      "CompressLevel=" + std::to_string(c.level)};
    // The level, and below it the disk size, go both into the script and onto the verifier's
    // command line; the two must agree, so change them together.
    std::string extra = "--compress-level " + std::to_string(c.level);
    // Random bytes hardly shrink, so noise.bin alone outgrows two disks: 600000 is more than 2 x
    // 262144 = 524288.
    if (std::string(c.spanning) == "1") {
      setup.push_back("DiskSize=262144");
      extra += " --disk-size 262144";
    }
    Compile(Script(setup, {"[Files]", "Source: noise.bin; DestDir: {app}", "Source: text.txt; DestDir: {app}",
                           "Source: chunk.bin; DestDir: {app}\\sub", "Source: empty.dat; DestDir: {app}"}));
    // The sources stand in the order of the [Files] lines above.
    ExpectVerified(Dir(), "setup",
                   {Path("src/noise.bin"), Path("src/text.txt"), Path("src/chunk.bin"), Path("src/empty.dat")}, true,
                   extra);
  }
}

TEST_F(SetupVerifierTest, EveryEntryRecordKind) {
  Write("a.txt", "text");
  Write("f.ttf", NoiseText(3000, 4, false));
  Write("lic.txt", "licence terms");
  Write("before.txt", NoiseText(5000, 5, true));
  for (const char* level : {"0", "7"}) {
    SCOPED_TRACE(std::string("CompressLevel=") + level);
    // Unlike the test above, this script leaves Uninstallable unset, and the expected list below
    // starts with UNINST.$$$.
    Compile(Script({"LicenseFile=lic.txt", "InfoBeforeFile=before.txt", "Password=secret", "AppCopyright=(c) me",
                    std::string("CompressLevel=") + level},
                   {"[Dirs]",
                    "Name: {app}\\data; Flags: uninsneveruninstall",
                    "[Files]",
                    "Source: a.txt; DestDir: {app}",
                    "Source: a.txt; DestDir: {tmp}",
                    "Source: f.ttf; DestDir: {fonts}; FontInstall: My Font",
                    "Source: {src}\\readme.txt; DestDir: {app}; Flags: external",
                    "[Icons]",
                    "Name: {group}\\My App; Filename: {app}\\app.exe; IconIndex: 2; Comment: c",
                    "[INI]",
                    "Filename: {win}\\x.ini; Section: S; Key: K; String: V",
                    "[Registry]",
                    "Root: HKLM; Subkey: Software\\X; ValueType: dword; ValueData: $10",
                    "[InstallDelete]",
                    "Type: files; Name: {app}\\*.tmp",
                    "[UninstallDelete]",
                    "Type: filesandordirs; Name: {app}\\cache",
                    "[Run]",
                    "Filename: {app}\\a.exe; Parameters: /x; WorkingDir: {app}",
                    "[UninstallRun]",
                    "Filename: {app}\\b.exe"}));
    // Four [Files] lines lead to two expected sources: a.txt is named by two entries but listed
    // once, and the external readme.txt is not listed.
    ExpectVerified(Dir(), "setup", {std::string(BRM_PROGRAM_DATA) + "/UNINST.$$$", Path("a.txt"), Path("f.ttf")}, true,
                   std::string("--compress-level ") + level);
  }
}

}  // namespace
}  // namespace brm
