// The script language: [Setup] directives and their checks, versions, constants, [Messages],
// the section reader, and the error texts and line numbers a caller sees.
#include "publish/installer/setup_script.h"

#include <algorithm>
#include <cctype>

#include "publish/installer/setup_files.h"
#include "setup_test_support.h"

namespace brm {
namespace {

using namespace setup_test;

// The pieces of a single-file installer.
struct TInstaller {
  std::string Bytes;
  // All three are absolute offsets into Bytes. The first is read at byte 52 of the file, the other
  // two at bytes 32 and 36 of the table it leads to.
  uint32_t TableOffset = 0, MessagesOffset = 0, HeaderOffset = 0;
  TParsedHeader Header;
  // The 145 texts in the order of the message table, without terminator or padding, so an index
  // here is the one FindSetupMessage returns.
  std::vector<std::string> Messages;
};

// Follows the offsets from the start of the file to the table, and from there to the header stream
// and the messages block. Nothing is checked on the way: a file with wrong offsets shows up as
// wrong contents in the calling test.
TInstaller ReadInstaller(const std::string& path) {
  TInstaller in;
  in.Bytes = ReadAll(path);
  in.TableOffset = U32(in.Bytes, 52);
  in.MessagesOffset = U32(in.Bytes, in.TableOffset + 32);
  in.HeaderOffset = U32(in.Bytes, in.TableOffset + 36);
  in.Header = ParseHeaderStream(in.Bytes, in.HeaderOffset);
  const TBlock m = ReadBlock(in.Bytes, in.MessagesOffset);
  // The texts begin after 36 bytes of fixed fields and 145 lengths of two bytes, which is 326,
  // rounded up to a multiple of four by two zero bytes.
  size_t p = 328;
  for (int i = 0; i < 145; ++i) {
    // Building the string from a C pointer stops at the first zero byte, which drops the
    // terminator and the padding in one go.
    in.Messages.push_back(std::string(m.Content.c_str() + p));
    // The stored length counts the terminator and the padding, so it leads straight to the next
    // text: "OK" needs three bytes, is padded to four, and p moves on by 4.
    p += U16(m.Content, 36 + 2 * i);
  }
  return in;
}

class SetupScriptTest : public SetupTest {};

TEST_F(SetupScriptTest, DefaultsOfAMinimalScript) {
  const std::string exe = Compile(Script({}));
  EXPECT_EQ(exe, Path("setup.exe"));
  const TInstaller in = ReadInstaller(exe);
  const TParsedHeader& h = in.Header;
  // The indexes follow the header's fixed order of strings: 0 is AppName, 1 AppVerName, 2
  // AppCopyright, 3 DefaultDirName, 4 DefaultGroupName, 5 UninstallIconName and 6
  // OutputBaseFilename. DirectivesFillTheHeader relies on the same order.
  EXPECT_EQ(h.Strings[0], "Test");
  EXPECT_EQ(h.Strings[1], "Test 1.0");
  EXPECT_EQ(h.Strings[3], "{pf}\\Test");
  EXPECT_EQ(h.Strings[4], "(Default)");
  EXPECT_EQ(h.Strings[6], "setup");
  // The option bits of a script that sets none of them: bits 1, 2, 10 to 13 and 20. The next test
  // starts from this value, so a changed default has to be changed in both places.
  EXPECT_EQ(h.Field(76), 0x103C06u);
  // Colours keep red in the lowest byte, as clRed giving 0x0000FF in the next test shows, so this
  // default is pure blue and the one below is half blue and half green.
  EXPECT_EQ(h.Field(60), 0xFF0000u);
  EXPECT_EQ(h.Field(64), 0x808000u);
  // Two version words side by side, the Windows one in the low half and the NT one in the high
  // half. The next test reads them separately at offsets 52 and 54.
  EXPECT_EQ(h.Field(52), 0x04000400u) << "MinVersion 4.0 and 4.0";
  EXPECT_EQ(h.Field(56), 0u);
  EXPECT_EQ(h.Field(68), 0u) << "no password";
  EXPECT_EQ(h.Wizard, ReadAll(std::string(BRM_PROGRAM_DATA) + "/WIZIMAGE.BMP"));
  // The uninstaller is the one file of a script without [Files].
  ASSERT_EQ(h.Files.size(), 1u);
  EXPECT_EQ(h.Files[0].Fixed[23], 1) << "FileType uninstaller";
  EXPECT_EQ(h.Files[0].Strings[1], "") << "no destination name";
  EXPECT_EQ(in.Messages[15], "OK") << "ButtonOK from the default messages file";
  ExpectVerified(Dir(), "setup", {std::string(BRM_PROGRAM_DATA) + "/UNINST.$$$"});
}

TEST_F(SetupScriptTest, DirectivesFillTheHeader) {
  // The directives are chosen for their spelling as much as for their effect: a name in small
  // letters, a colour by name and one in $ hexadecimal, an empty value, and values inside one and
  // two pairs of quotes.
  const std::string exe = Compile(Script(
      {"alwayscreateuninstallicon=1", "Uninstallable=0", "MinVersion=4.1,0", "OnlyBelowVersion=5,5.01",
       "BackColor=clRed", "WizardImageBackColor=$00FF00", "Password=secret", "ExtraDiskSpaceRequired=$10",
       "AppCopyright=(c) me", "DefaultGroupName=", "UninstallIconName=\"\"Un\"\"", "OutputBaseFilename=\"inst\""}));
  EXPECT_EQ(exe, Path("inst.exe"));
  const TParsedHeader h = ReadInstaller(exe).Header;
  // Bit 19 comes from the uninstall icon directive and bit 16 from the password, while
  // Uninstallable=0 clears bit 1. Starting from 0x103C06 that gives 0x193C04.
  EXPECT_EQ(h.Field(76), (0x103C06u | (1u << 19) | (1u << 16)) & ~2u);
  EXPECT_EQ(U16(h.Fixed, 52), 0x040Au) << "4.1 is 4.10";
  EXPECT_EQ(U16(h.Fixed, 54), 0u);
  // OnlyBelowVersion has the same layout as MinVersion, four bytes further on. Its 5.01 ends in
  // 01, where a minor part written 5.1 would end in 0A.
  EXPECT_EQ(U16(h.Fixed, 56), 0x0500u);
  EXPECT_EQ(U16(h.Fixed, 58), 0x0501u);
  EXPECT_EQ(h.Field(60), 0x0000FFu);
  EXPECT_EQ(h.Field(64), 0x00FF00u);
  // This field takes the checksum of the password, not its text.
  EXPECT_EQ(h.Field(68), Crc("secret"));
  EXPECT_EQ(h.Field(72), 16u);
  EXPECT_EQ(h.Strings[2], "(c) me");
  // The script gives DefaultGroupName an empty value, which counts as not given, so the default
  // name stays.
  EXPECT_EQ(h.Strings[4], "(Default)");
  EXPECT_EQ(h.Strings[5], "Un");
  EXPECT_EQ(h.Strings[6], "inst");
  EXPECT_TRUE(h.Files.empty()) << "not uninstallable: no uninstaller";
  ExpectVerified(Dir(), "inst", {});
}

// The values at the limits that the error cases above pass by one are accepted.
TEST_F(SetupScriptTest, DirectiveValuesAtTheirLimits) {
  // The neighbours 0, 32769 and 262143 are refused in ErrorsCarryTheirTextAndLine, so the two
  // tests together pin each limit from both sides.
  for (const char* line : {"DiskClusterSize=1", "DiskClusterSize=32768", "DiskSize=262144"}) {
    SCOPED_TRACE(line);
    EXPECT_EQ(Compile(Script({line})), Path("setup.exe"));
  }
}

TEST_F(SetupScriptTest, EmptyPasswordSetsNoPassword) {
  const TParsedHeader h = ReadInstaller(Compile(Script({"Password="}))).Header;
  EXPECT_EQ(h.Field(68), 0u);
  // Bit 16 is the flag that Password=secret sets in DirectivesFillTheHeader. An empty value must
  // leave both the flag and the checksum field clear.
  EXPECT_EQ(h.Field(76) & (1u << 16), 0u);
}

// The two characters come off the end of the whole line, before the value is used: "AppName=x==="
// becomes "AppName=x=" and gives "x=". A "==" with anything after it stays. Lines of a messages
// file follow the same rule.
TEST_F(SetupScriptTest, OnlyALineEndingInDoubleEqualsLosesTwoCharacters) {
  const struct {
    const char* line;
    const char* name;
  } cases[] = {
      {"AppName=Test==", "Test"}, {"AppName=A==B", "A==B"}, {"AppName=a == b", "a == b"}, {"AppName=x===", "x="}};
  for (const auto& c : cases) {
    const TParsedHeader h =
        ReadInstaller(Compile({"[Setup]", "Bits=32", c.line, "AppVerName=V", "DefaultDirName=d"})).Header;
    EXPECT_EQ(h.Strings[0], c.name) << c.line;
  }
}

// Lines before the first section are skipped too. A second AppName read as part of the same
// section would be refused as already specified, so a successful compile is itself part of the
// check.
TEST_F(SetupScriptTest, OnlyTheFirstSetupSectionIsRead) {
  const TParsedHeader h =
      ReadInstaller(Compile({"AppName=Before", "[Setup]", "Bits=32", "AppName=First", "AppVerName=V",
                             "DefaultDirName=d", "[Dirs]", "[Setup]", "AppName=Second", "[ Setup ]", "AppName=Third"}))
          .Header;
  EXPECT_EQ(h.Strings[0], "First");
}

TEST_F(SetupScriptTest, ErrorsCarryTheirTextAndLine) {
  const std::string base[] = {"[Setup]", "Bits=32", "AppName=A", "AppVerName=B", "DefaultDirName=d"};
  auto with = [&](std::vector<std::string> extra) {
    std::vector<std::string> s(std::begin(base), std::end(base));
    s.insert(s.end(), extra.begin(), extra.end());
    return s;
  };
  // Expected only when MinVersion admits NT 3.51. That case writes out its whole script, because
  // base already holds a DefaultDirName and a second one would be refused.
  const std::string pre4Dir =
      "DefaultDirName cannot include any of these characters:\r\n\r\n, ( ) [ ]\r\n\r\nunless support for Windows NT "
      "3.x is disabled by using the MinVersion [Setup] section option, i.e. \"MinVersion=4,4\"";
  // The common tail of the errors for an unclosed and for an unknown constant. A known constant
  // used in the wrong place gets its message without it.
  const std::string useTwo =
      ".\r\n\r\nUse two consecutive \"{\" characters if you are trying to embed a single \"{\" and not a constant";
  const struct {
    std::vector<std::string> script;
    std::string text;
    // 0 marks a fault that belongs to no single line, such as a missing directive or a limit
    // checked once the section has been read. Its text then has no line prefix.
    int line;
  } cases[] = {
      {{"[Setup]", "AppName=A", "AppVerName=B", "DefaultDirName=d"},
       "Required [Setup] section directive \"Bits\" not specified",
       0},
      {{"[Setup]", "Bits=16"}, "You need to use the 16-bit compiler to compile a 16-bit installation", 2},
      {{"[Setup]", "Bits=64"}, "[Setup] section directive \"Bits\" must be either 16 or 32", 2},
      {{"[Setup]", "Bits=abc"}, "[Setup] section directive \"Bits\" must be either 16 or 32", 2},
      {with({"DiskSize=262143"}), "DiskSize must be at least 262144", 0},
      {with({"MinVersion=3.1,4"}), "Minimum Windows version specified by MinVersion must be at least 4.0", 0},
      {with({"MinVersion=4,3.5"}), "Minimum NT version specified by MinVersion must be at least 3.51", 0},
      {with({"MinVersion=4.,4"}), "MinVersion is invalid", 6},
      {with({"MinVersion=4"}), "MinVersion is invalid", 6},
      {with({"MinVersion=256,4"}), "MinVersion is invalid", 6},
      {{"[Setup]", "Bits=32", "AppName"}, "AppName is invalid", 3},
      {with({"Foo=1"}), "Unrecognized [Setup] section directive \"Foo\"", 6},
      {with({"bits=32"}), "[Setup] section directive \"bits\" already specified", 6},
      {with({"CompressLevel=10"}), "CompressLevel is invalid", 6},
      {with({"DiskClusterSize=0"}), "DiskClusterSize must be between 1 and 32768", 6},
      {with({"DiskClusterSize=32769"}), "DiskClusterSize must be between 1 and 32768", 6},
      {with({"DiskClusterSize=x"}), "DiskClusterSize is invalid", 6},
      {with({"BackColor=clNoSuch"}), "BackColor is invalid", 6},
      {with({"Uninstallable=2"}), "Uninstallable is invalid", 6},
      {with({"ReserveBytes=-1"}), "ReserveBytes is invalid", 6},
      {with({"OutputDir=\"\""}), "OutputDir is invalid", 6},
      {with({"OutputBaseFilename=../x"}), "OutputBaseFilename is invalid", 6},
      {with({"LicenseFile=" + std::string(5000, 'a')}), "Line too long", 6},
      {{"[Setup]", "Bits=32", "AppName=A"}, "Required [Setup] section directive \"AppVerName\" not specified", 0},
      {{"[Setup]", "Bits=32", "AppName=A", "AppVerName=B"},
       "Required [Setup] section directive \"DefaultDirName\" not specified",
       0},
      {{"[Setup]", "Bits=32", "AppName=A", "AppVerName=B", "MinVersion=4.0,3.51", "DefaultDirName=c:\\a(b)"},
       pre4Dir,
       0},
      {with({"[Dirs]", "Name: {app"}), "A \"}\" is missing at the end of the constant \"app\"" + useTwo, 7},
      {with({"[Dirs]", "Name: {App}"}), "Unknown constant \"App\"" + useTwo, 7},
      {with({"[Dirs]", "Name: x{}"}), "Unknown constant \"\"" + useTwo, 7},
      {with({"[Dirs]", "Name: {olddata}"}), "The constant \"olddata\" cannot be used here", 7},
      {with({"[Dirs]", "Name: {group}\\x; MinVersion: 4,3.51"}),
       "The constant \"group\" is used.\r\n\r\n" + VersionRequirementText("4.0", "4.0"), 7},
      {with({"[Dirs]", "Name: {userdocs}\\x; MinVersion: 4.0,4"}),
       "The constant \"userdocs\" is used.\r\n\r\n" + VersionRequirementText("4.1", "4.0"), 7},
      {with({"[Messages]", " ButtonOK=x"}),
       "Message name \" ButtonOK\" not recognized by this version of Brightmere Setup", 7},
      {with({"[Messages]", "ButtonOK x"}), "Missing \"=\" separator between message name and text", 7},
  };
  for (const auto& c : cases) {
    std::vector<std::string> script = c.script;
    const ESetupCompilerError e = CompileError(script);
    const std::string expected =
        "ERROR: " + (c.line ? "Line " + std::to_string(c.line) + ":\r\n\r\n" : std::string()) + c.text;
    EXPECT_EQ(e.Message(), expected);
    // Checked apart from the text, since the two can differ: a fault inside a messages file names
    // a line in its text but leaves LineNumber at 0.
    EXPECT_EQ(e.LineNumber, c.line) << c.text;
  }
}

TEST_F(SetupScriptTest, ConstantsThatPass) {
  // {userdocs} and {group} are refused in ErrorsCarryTheirTextAndLine under lower versions. Here
  // {userdocs} has the Windows 4.1 it needs, and {group} passes with a Windows part of 0, which is
  // exempt from the 4.0 minimum.
  const std::string exe =
      Compile(Script({}, {"[Dirs]", "Name: {{app}", "Name: {%TEMP}\\x", "Name: {\\}", "Name: {app}\\{sys}",
                          "Name: {a{b}", "Name: {userdocs}\\x; MinVersion: 4.1,4", "Name: {group}; MinVersion: 0,4"}));
  const TParsedHeader h = ReadInstaller(exe).Header;
  ASSERT_EQ(h.Dirs.size(), 7u);
  EXPECT_EQ(h.Dirs[0].Strings[0], "{{app}") << "constants stay unexpanded";
  // A directory entry starts with its own MinVersion pair, Windows word first, so "0,4" is stored
  // as 0 and 0x0400.
  EXPECT_EQ(U16(h.Dirs[6].Fixed, 0), 0u);
  EXPECT_EQ(U16(h.Dirs[6].Fixed, 2), 0x0400u);
}

TEST_F(SetupScriptTest, CompileAbortedStatusAndStartAndFinishLines) {
  Compile(Script({}));
  // An assertion, not an expectation, because the indexes below would run outside a shorter list.
  ASSERT_GE(status_.size(), 4u);
  // rfind with position 0 tests for a prefix. What follows the bracket is left out of the
  // comparison.
  EXPECT_EQ(status_[0].rfind("*** Starting compile.  [", 0), 0u);
  EXPECT_EQ(status_[1], "");
  EXPECT_EQ(status_.back().rfind("*** Finished.  [", 0), 0u);
  EXPECT_EQ(status_[status_.size() - 2], "");
  EXPECT_NE(std::find(status_.begin(), status_.end(), "Reading [Setup] section, line 2"), status_.end());
  CompileError({"[Setup]", "Bits=16"});
  // A failed compile also closes its log, with this line in place of the finishing one.
  EXPECT_EQ(status_.back().rfind("*** Compile aborted.  [", 0), 0u);
}

TEST_F(SetupScriptTest, ScriptMessagesOverrideTheFile) {
  // Unlike a directive, a message may be defined twice. The name ignores case, "%n" becomes CR LF,
  // and the text starts after the first "=", so "a=b" stays whole.
  const TInstaller in = ReadInstaller(Compile(
      Script({}, {"[Messages]", "ButtonOK= OK ", "buttoncancel=Stop%nnow", "ButtonOK= Fine ", "ButtonNo=a=b"})));
  EXPECT_EQ(in.Messages[15], " Fine ") << "later definitions win; blanks kept";
  EXPECT_EQ(in.Messages[10], "Stop\r\nnow");
  EXPECT_EQ(in.Messages[14], "a=b");
}

TEST_F(SetupScriptTest, MessagesFileFaults) {
  // A messages file named by the script replaces the default one instead of adding to it, so a
  // file with a single message leaves the others undefined.
  Write("few.isl", "[Messages]\r\nButtonOK=OK\r\n");
  ESetupCompilerError e = CompileError(Script({"MessagesFile=few.isl"}));
  EXPECT_EQ(e.Message(),
            "ERROR: A message named \"AboutSetupMenuItem\" has not been defined. It is required by this version of "
            "Brightmere Setup");
  EXPECT_EQ(e.LineNumber, 0);
  // A fault on a line of the messages file names that line but is no script line.
  Write("bad.isl", "; comment\n[Messages]\nButtonOK=OK\nNoSuchMessage=x\n");
  e = CompileError(Script({"MessagesFile=bad.isl"}));
  EXPECT_EQ(e.Message(),
            "ERROR: Line 4:\r\n\r\nMessage name \"NoSuchMessage\" not recognized by this version of Brightmere Setup");
  EXPECT_EQ(e.LineNumber, 0);
  // A missing messages file is a file error.
  EXPECT_THROW(Compile(Script({"MessagesFile=missing.isl"})), EInOutError);
}

TEST_F(SetupScriptTest, MessagesFileLinesWithTheirEndingsAndMarks) {
  // Every message named once (every other name in capitals), lines ending in LF or CR LF, the
  // last one with no line end; a later section is not read.
  std::vector<std::string> texts(kSetupMessageCount);
  // Each text carries its own index, so a message stored in the wrong place shows up as the wrong
  // number.
  for (int i = 0; i < kSetupMessageCount; ++i) texts[static_cast<size_t>(i)] = "t" + std::to_string(i);
  texts[0] = "a%nb";
  // The percent sign has no escape: the first one stays as it is and the "%n" after it becomes a
  // line end, giving "%" and CR LF. A lone "%" at the end of a text also stays.
  texts[1] = "%%n";
  texts[2] = "%n%n";
  texts[3] = "end%";
  texts[4] = "x==";
  texts[5] = " p=q ";
  texts[kSetupMessageCount - 1] = "last%n";
  std::string file = "; the messages\r\n\r\n[messages]\n";
  for (int i = 0; i < kSetupMessageCount; ++i) {
    const std::string name = kSetupMessageNames[i];
    file += (i % 2 ? SetupUpperCase(name) : name) + "=" + texts[static_cast<size_t>(i)];
    // Capitals change with every second line and line ends with every third, so any six lines in a
    // row cover all four combinations.
    if (i + 1 < kSetupMessageCount) file += i % 3 ? "\r\n" : "\n";
  }
  Write("all.isl", file);
  // The leading line feed ends the last message, which has no line end of its own. If the section
  // below were read, its ButtonOK would replace "t15".
  Write("after.isl", file + "\n[Other]\nButtonOK=never\n");
  for (const char* name : {"all.isl", "after.isl"}) {
    const TInstaller in = ReadInstaller(Compile(Script({std::string("MessagesFile=") + name})));
    EXPECT_EQ(in.Messages[0], "a\r\nb") << name;
    EXPECT_EQ(in.Messages[1], "%\r\n");
    EXPECT_EQ(in.Messages[2], "\r\n\r\n");
    EXPECT_EQ(in.Messages[3], "end%");
    EXPECT_EQ(in.Messages[4], "x") << "a line ending in \"==\" loses those two characters";
    EXPECT_EQ(in.Messages[5], " p=q ");
    EXPECT_EQ(in.Messages[15], "t15");
    EXPECT_EQ(in.Messages[kSetupMessageCount - 2], "t" + std::to_string(kSetupMessageCount - 2));
    EXPECT_EQ(in.Messages[kSetupMessageCount - 1], "last\r\n");
  }
}

TEST_F(SetupScriptTest, MessagesFileLineLengthLimit) {
  // Lines of 4096 characters or more are refused, the line end not counted.
  const struct {
    size_t length;
    const char* ending;
    bool refused;
  } cases[] = {{4095, "\n", false}, {4095, "\r\n", false}, {4096, "\n", true}, {4096, "\r\n", true}};
  const std::string defaults = ReadAll(std::string(BRM_PROGRAM_DATA) + "/DEFAULT.ISL");
  const size_t section = defaults.find("[Messages]");
  ASSERT_NE(section, std::string::npos);
  for (const auto& c : cases) {
    // "ButtonOK=" takes 9 characters, so the full line has exactly c.length of them: 4086 times k
    // for a length of 4095.
    const std::string line = "ButtonOK=" + std::string(c.length - 9, 'k');
    // The default file's lines with the long line first in the section (a later definition wins).
    std::string file = defaults;
    file.insert(file.find('\n', section) + 1, line + c.ending);
    Write("long.isl", file);
    // The line feeds before the inserted line, plus one, give its number as the error counts it.
    // Counting only line feeds works for both kinds of line end.
    const int number = static_cast<int>(std::count(file.begin(), file.begin() + file.find(line), '\n')) + 1;
    if (c.refused) {
      const ESetupCompilerError e = CompileError(Script({"MessagesFile=long.isl"}));
      EXPECT_EQ(e.Message(), "ERROR: Line " + std::to_string(number) + ":\r\n\r\nLine too long") << c.length;
      EXPECT_EQ(e.LineNumber, 0);
    } else {
      EXPECT_NO_THROW(Compile(Script({"MessagesFile=long.isl"}))) << c.length;
    }
  }
}

TEST_F(SetupScriptTest, WizardPictureOfEverySizeAroundItsPieces) {
  // The picture is copied into the header in pieces of 8 KiB.
  for (size_t size : {size_t{0}, size_t{1}, size_t{8191}, size_t{8192}, size_t{8193}, size_t{3 * 8192 + 5}}) {
    std::string picture(size, '\0');
    // i * 7 alone repeats every 256 bytes, so all pieces of 8192 would look the same. Adding the
    // piece's number makes a swapped or repeated piece differ.
    for (size_t i = 0; i < size; ++i) picture[i] = static_cast<char>((i * 7 + i / 8192) & 0xFF);
    Write("pic.bmp", picture);
    for (const char* spanning : {"DiskSpanning=0", "DiskSpanning=1"}) {
      // With disk spanning the header still lies in the returned file, at the offsets
      // ReadInstaller follows.
      const std::string exe = Compile(Script({"WizardImageFile=pic.bmp", spanning}));
      EXPECT_TRUE(ReadInstaller(exe).Header.Wizard == picture) << size << " " << spanning;
    }
  }
}

TEST_F(SetupScriptTest, WizardPictureThatShrinksWhileCompilingFails) {
  Write("pic.bmp", std::string(20000, 'p'));
  status_.clear();
  std::string out;
  // The status callback serves as a hook into the middle of the compile: the picture is cut after
  // the script has been accepted and before it is copied. The 10000 bytes left hold one full piece
  // of 8192 and 1808 bytes of the next.
  const auto status = [this](const std::string& s) {
    if (s == "Creating setup files") truncate(Path("pic.bmp").c_str(), 10000);
  };
  try {
    CompileSetupScript(Dir(), MakeSetupLinesReader(Script({"WizardImageFile=pic.bmp"})), nullptr, status, out);
    ADD_FAILURE() << "a short picture was taken";
  } catch (const EInOutError& e) {
    EXPECT_NE(e.Message().find("Cannot read file \"" + Path("pic.bmp") + "\""), std::string::npos) << e.Message();
  }
  // The failure comes after the output was begun, so the compiler has to remove what it had
  // written.
  EXPECT_FALSE(std::filesystem::exists(Path("setup.exe"))) << "no half-made installer stays";
}

TEST_F(SetupScriptTest, ScriptFileReaderWithCrLfLines) {
  Write("Setup.ini",
        "; written by the editor\r\n[Setup]\r\nBits=32\r\nAppName=From file\r\nAppVerName=V\r\n"
        "DefaultDirName={pf}\\X\r\nUninstallable=0\r\n[Dirs]\r\nName: {app}\\d\r\n");
  std::string exe;
  ASSERT_TRUE(CompileSetupScript(Dir(), MakeSetupFileReader(Path("Setup.ini")), nullptr, nullptr, exe));
  const TParsedHeader h = ReadInstaller(exe).Header;
  EXPECT_EQ(h.Strings[0], "From file") << "no carriage return left on the value";
  ASSERT_EQ(h.Dirs.size(), 1u);
  EXPECT_EQ(h.Dirs[0].Strings[0], "{app}\\d");
  // A reader that reports a line of 4096 characters or more fails on that line.
  int calls = 0;
  TSetupLineReader tooLong = [&calls](bool first, std::string& line) {
    if (first) calls = 0;
    ++calls;
    if (calls == 1) {
      line = "[Setup]";
      return static_cast<int>(lrLine);
    }
    return static_cast<int>(calls == 2 ? lrTooLong : lrEnd);
  };
  try {
    CompileSetupScript(Dir(), tooLong, nullptr, nullptr, exe);
    ADD_FAILURE();
  } catch (const ESetupCompilerError& e) {
    EXPECT_EQ(e.Message(), "ERROR: Line 2:\r\n\r\nLine too long");
    EXPECT_EQ(e.LineNumber, 2);
  }
}

TEST(SetupLanguage, DirectiveAndMessageNamesIgnoreCaseAndNothingElse) {
  const struct {
    const char* const* names;
    int count;
    int (*find)(std::string_view);
  } tables[] = {{kSetupDirectiveNames, ssDirectiveCount, FindSetupDirective},
                {kSetupMessageNames, kSetupMessageCount, FindSetupMessage}};
  for (const auto& t : tables) {
    // The first name equal but for the case of ASCII letters, by comparing with every name.
    const auto everyName = [&t](const std::string& s) {
      for (int i = 0; i < t.count; ++i)
        if (SetupUpperCase(s) == SetupUpperCase(t.names[i])) return i;
      return -1;
    };
    for (int i = 0; i < t.count; ++i) {
      const std::string name = t.names[i];
      std::string lower = name;
      // The cast matters because tolower is undefined for negative values, which a plain char can
      // hold.
      for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      // Getting i back for each name also proves that no two names of a table are equal but for
      // case.
      EXPECT_EQ(t.find(name), i) << name;
      EXPECT_EQ(t.find(lower), i) << name;
      EXPECT_EQ(t.find(SetupUpperCase(name)), i) << name;
      // Near misses: some are other names ("FileAbortRetryIgnore2" less its last character).
      for (const std::string& near :
           {name.substr(0, name.size() - 1), name + "s", " " + name, name + '\0', lower.substr(1)})
        EXPECT_EQ(t.find(near), everyName(near)) << near;
    }
    EXPECT_EQ(t.find(""), -1);
    EXPECT_EQ(t.find("\xC4ppName"), -1);
  }
  // A name of both tables is found in each at its own place.
  EXPECT_EQ(FindSetupDirective("AdminPrivilegesRequired"), static_cast<int>(ssAdminPrivilegesRequired));
  EXPECT_EQ(FindSetupMessage("adminprivilegesrequired"), 4);
  EXPECT_EQ(FindSetupMessage("FileAbortRetryIgnore"), 68);
  EXPECT_EQ(FindSetupMessage("fileabortretryignore2"), 69);
  // Only ASCII letters fold: the characters next to them in the code table match no letter.
  EXPECT_EQ(FindSetupMessage("Button[ext"), -1);
  // "{" and "[" lie 0x20 apart, just as small and capital letters do, so folding by that bit
  // without a range check would make them equal.
  EXPECT_EQ(FindSetupMessage("Button{ext"), -1);
  EXPECT_EQ(FindSetupMessage("Button@ext"), -1);
  // 0x93 is the "s" of "Bits", 0x73, moved up by another 0x20.
  EXPECT_EQ(FindSetupDirective("Bit\x93"), -1);
}

TEST(SetupLanguage, IntegersOfTheRunTimeSyntax) {
  const struct {
    const char* text;
    bool ok;
    int32_t value;
  } cases[] = {{"10", true, 10},
               {"  -7", true, -7},
               {"$10", true, 16},
               {"x1F", true, 31},
               {"0X1f", true, 31},
               {"$FFFFFFFF", true, -1},
               {"2147483647", true, 2147483647},
               {"2147483648", false, 0},
               {"", false, 0},
               {"1 ", false, 0},
               {"12a", false, 0},
               {"$", false, 0},
               {"$100000000", false, 0}};
  // Leading blanks are accepted and trailing ones are not. Hexadecimal digits may fill all 32
  // bits, so $FFFFFFFF reads as -1, while a decimal number must fit the signed range.
  for (const auto& c : cases) {
    int32_t v = 0;
    EXPECT_EQ(SetupTryStrToInt(c.text, v), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(v, c.value) << c.text;
    }
  }
}

TEST(SetupLanguage, VersionsParseAndFormat) {
  const struct {
    const char* text;
    bool ok;
    uint16_t value;
  } cases[] = {{"4", true, 0x0400},    {"4.0", true, 0x0400}, {"4.1", true, 0x040A}, {"4.01", true, 0x0401},
               {"3.51", true, 0x0333}, {"4.", false, 0},      {"x", false, 0},       {"4.100", false, 0},
               {"256", false, 0},      {"", false, 0}};
  // The major part goes into the high byte and the minor part, in hundredths, into the low one:
  // "4.1" means 10 and gives 0x040A, "3.51" means 51 and gives 0x0333.
  for (const auto& c : cases) {
    uint16_t v = 0;
    EXPECT_EQ(ParseVersion(c.text, v), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(v, c.value) << c.text;
    }
  }
  // Formatting drops a trailing zero of the hundredths but keeps at least one digit: 10 is written
  // ".1", 1 is written ".01" and 0 is written ".0".
  EXPECT_EQ(FormatVersion(0x0400), "4.0");
  EXPECT_EQ(FormatVersion(0x040A), "4.1");
  EXPECT_EQ(FormatVersion(0x0333), "3.51");
  EXPECT_EQ(FormatVersion(0x0401), "4.01");
  TSetupVersionPair p;
  // Blanks around either number are ignored, but both numbers must be there.
  EXPECT_TRUE(ParseVersionPair(" 4.1 , 0 ", p));
  EXPECT_EQ(p.WinVersion, 0x040A);
  EXPECT_EQ(p.NTVersion, 0);
  EXPECT_FALSE(ParseVersionPair("4.1", p));
}

TEST(SetupLanguage, ParametersSplitAtSemicolonsOutsideQuotes) {
  auto p = BreakParameters("Name: \"a;b\"; Comment: \"say \"\"hi\"\"\" ;Flags:x y  ");
  ASSERT_EQ(p.size(), 3u);
  EXPECT_EQ(p[0].ParamName, "Name");
  EXPECT_EQ(p[0].ParamData, "a;b");
  EXPECT_EQ(p[1].ParamData, "say \"hi\"");
  EXPECT_EQ(p[2].ParamName, "Flags");
  EXPECT_EQ(p[2].ParamData, "x y");
  std::string seventeen;
  for (int i = 0; i < 17; ++i) seventeen += "P" + std::to_string(i) + ": v; ";
  // At most 16 parameters come back; the seventeenth is dropped without an error.
  EXPECT_EQ(BreakParameters(seventeen).size(), 16u);
  const struct {
    const char* line;
    const char* error;
  } bad[] = {{"Name", "Specified parameter \"Name\" has no value"},
             {"Name: x\"a\"", "Mismatched or misplaced quotes on parameter \"Name\""},
             {"Name: \"a\" x", "Mismatched or misplaced quotes on parameter \"Name\""},
             {"Name: \"a", "Missing closing quote on parameter \"Name\""}};
  for (const auto& b : bad) {
    try {
      BreakParameters(b.line);
      ADD_FAILURE() << b.line;
    } catch (const TSetupLineError& e) {
      // The parser throws the bare text. The "ERROR: Line" prefix seen in
      // ErrorsCarryTheirTextAndLine is put on by the compile around it.
      EXPECT_EQ(std::string(e.what()), b.error);
    }
  }
}

// An unquoted value ends at its semicolon and the next name starts right after it, with or
// without blanks between.
TEST(SetupLanguage, TheNextParameterStartsRightAfterTheSemicolon) {
  using Params = std::vector<std::pair<std::string, std::string>>;
  const struct {
    const char* line;
    Params params;
  } cases[] = {
      {"Source: a.exe;DestDir: {app}", {{"Source", "a.exe"}, {"DestDir", "{app}"}}},
      {"Source: a.exe; DestDir: {app}", {{"Source", "a.exe"}, {"DestDir", "{app}"}}},
      {"A:1;B:2;C:3", {{"A", "1"}, {"B", "2"}, {"C", "3"}}},
      {"A:1;", {{"A", "1"}}},
      {"A:;B:2", {{"A", ""}, {"B", "2"}}},
  };
  // A colon with nothing after it gives an empty value, whereas a name without a colon is an error
  // in the test above. A semicolon at the end of the line adds no empty parameter.
  for (const auto& c : cases) {
    Params got;
    for (const TBreakStringRec& p : BreakParameters(c.line)) got.emplace_back(p.ParamName, p.ParamData);
    EXPECT_EQ(got, c.params) << c.line;
  }
}

}  // namespace
}  // namespace brm
