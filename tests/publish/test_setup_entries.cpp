// The entry sections: parameters, flags, value words and the records they become.
#include "setup_test_support.h"

namespace brm {
namespace {

using namespace setup_test;

class SetupEntriesTest : public SetupTest {
 protected:
  // Compiles the given sections and returns the parsed header. It follows the installer's own
  // pointers: the number at 52 gives the table, and the one at table + 36 the header stream. The
  // lines in setup go to the [Setup] section.
  TParsedHeader CompileHeader(const std::vector<std::string>& extra, const std::vector<std::string>& setup = {}) {
    const std::string exe = Compile(Script(setup, extra));
    const std::string b = ReadAll(exe);
    return ParseHeaderStream(b, U32(b, U32(b, 52) + 36));
  }
  // Returns the message without its opening part, which ends in a colon and two line breaks. Only
  // the first such place counts, so a message with another one further on keeps it; the 5 skips
  // the colon and the four line-break characters. A message without that opening comes back whole.
  std::string ErrorText(const std::vector<std::string>& extra, const std::vector<std::string>& setup = {}) {
    const ESetupCompilerError e = CompileError(Script(setup, extra));
    const std::string m = e.Message();
    const size_t cut = m.find(":\r\n\r\n");
    return cut == std::string::npos ? m : m.substr(cut + 5);
  }
  // Unless a script sets Uninstallable=0, this program is the first file of the installer, ahead
  // of the script's own, and shifts their indexes by one.
  static std::string Uninst() { return std::string(BRM_PROGRAM_DATA) + "/UNINST.$$$"; }
};

TEST_F(SetupEntriesTest, RegistryValueData) {
  // The lines also vary the writing: root and type names in either case, a blank before a
  // semicolon, a hexadecimal number with a dollar sign, and quoted as well as bare values.
  const TParsedHeader h = CompileHeader(
      {"[Registry]", "Root: HKLM; Subkey: Software\\X; ValueType: dword; ValueData: $10",
       "Root: hkcu ; Subkey: S; ValueType: BINARY; ValueData: \"0a  FF\"",
       "Root: HKCR; Subkey: S; ValueType: binary; ValueData: \"\"",
       "Root: HKU; Subkey: S; ValueType: string; ValueName: n; ValueData: \"{olddata};x\"; Flags: uninsdeletevalue",
       "Root: HKCC; Subkey: S; ValueType: multisz; ValueData: a{break}b{olddata}"});
  ASSERT_EQ(h.Registry.size(), 5u);
  // A dword is stored as its four bytes, lowest first: $10 is 16 and becomes 10 00 00 00.
  EXPECT_EQ(h.Registry[0].Strings[2], std::string("\x10\0\0\0", 4));
  // The fixed part starts with 8 bytes of version range. After it come the root key as the Windows
  // HKEY number at 8, the value type at 12 and the flags at 13.
  EXPECT_EQ(U32(h.Registry[0].Fixed, 8), 0x80000002u);
  EXPECT_EQ(h.Registry[0].Fixed[12], 3);
  // Each pair of hex digits gives one byte, in either case, and several blanks between pairs count
  // as one separator.
  EXPECT_EQ(h.Registry[1].Strings[2], std::string("\x0a\xff", 2));
  EXPECT_EQ(U32(h.Registry[1].Fixed, 8), 0x80000001u);
  // An empty value is legal for binary data and gives no bytes, unlike a value that holds a half
  // pair.
  EXPECT_EQ(h.Registry[2].Strings[2], "");
  EXPECT_EQ(h.Registry[3].Strings[1], "n");
  EXPECT_EQ(h.Registry[3].Strings[2], "{olddata};x") << "a quoted value keeps its semicolon";
  EXPECT_EQ(h.Registry[3].Fixed[13], 2);
  EXPECT_EQ(U32(h.Registry[4].Fixed, 8), 0x80000005u);
  // Both constants stay in the header as plain text, so replacing them is not the compiler's task.
  // {break} is accepted for multisz, while the same constant in a string value is one of the
  // faults tested next.
  EXPECT_EQ(h.Registry[4].Strings[2], "a{break}b{olddata}");
}

TEST_F(SetupEntriesTest, RegistryFaults) {
  // The binary cases show how strict the format is: a single digit, two pairs without a blank
  // between them and a letter beyond f are all refused. The doubled Root shows that parameter
  // names are compared without regard to case and reported in their standard spelling.
  const struct {
    const char* line;
    const char* error;
  } cases[] = {
      {"Root: HKLM; Subkey: S; ValueType: BINARY; ValueData: a ff", "Parameter \"ValueData\" is not a valid value"},
      {"Root: HKLM; Subkey: S; ValueType: BINARY; ValueData: 0aff", "Parameter \"ValueData\" is not a valid value"},
      {"Root: HKLM; Subkey: S; ValueType: BINARY; ValueData: 0g", "Parameter \"ValueData\" is not a valid value"},
      {"Root: HKLM; Subkey: S; ValueType: DWORD; ValueData: x", "Parameter \"ValueData\" is not a valid value"},
      {"Root: HKXX; Subkey: S", "Parameter \"Root\" is not a valid value"},
      {"Root: HKLM; Subkey: S; ValueType: qword", "Parameter \"ValueType\" is not a valid value"},
      {"Root: HKLM; Subkey: \\S", "Parameter \"Subkey\" cannot begin with a backslash (\\)"},
      {"Subkey: S", "Required parameter \"Root\" not specified"},
      {"Root: HKLM", "Required parameter \"Subkey\" not specified"},
      {"Root: HKLM; Subkey: S; Flags: uninsdeletekey uninsdeletekeyifempty",
       "Parameter \"Flags\" cannot have both the \"uninsdeletekey\" and \"uninsdeletekeyifempty\" flags"},
      {"Root: HKLM; Subkey: S; Flags: uninsdeletevalue uninsclearvalue",
       "Parameter \"Flags\" cannot have both the \"uninsdeletevalue\" and \"uninsclearvalue\" flags"},
      {"Root: HKLM; Subkey: S; Flags: nosuchflag", "Parameter \"Flags\" includes an unknown flag"},
      {"Root: HKLM; Subkey: S; ValueType: dword; ValueData: {olddata}", "Parameter \"ValueData\" is not a valid value"},
      {"Root: HKLM; Subkey: S; ValueType: string; ValueData: {break}", "The constant \"break\" cannot be used here"},
      {"Root: HKLM; root: HKCU; Subkey: S", "Cannot have multiple \"Root\" parameters"},
      {"Root: HKLM; Subkey: S; Bogus: 1", "Unrecognized parameter name \"Bogus\""},
  };
  // Every line is compiled as a script of its own, so one fault cannot hide another, and the line
  // is printed when its message differs.
  for (const auto& c : cases) EXPECT_EQ(ErrorText({"[Registry]", c.line}), c.error) << c.line;
}

TEST_F(SetupEntriesTest, RunWaitTakesTheLaterWord) {
  // The two wait flags share one field and are not separate bits, so naming both is no error: the
  // word read last overwrites the first. "nowait waituntilidle" gives 2 and the reverse order
  // gives 1.
  const TParsedHeader h = CompileHeader({"[Run]", "Filename: {app}\\a.exe; Flags: nowait waituntilidle",
                                         "Filename: b; Flags: waituntilidle nowait shellexec", "Parameters: x",
                                         "[UninstallRun]", "Filename: c; WorkingDir: {app}"});
  ASSERT_EQ(h.Runs.size(), 3u);
  EXPECT_EQ(h.Runs[0].Fixed[8], 2);
  EXPECT_EQ(h.Runs[1].Fixed[8], 1);
  // The shellexec flag has a byte of its own behind the wait field, so it does not disturb the
  // value there.
  EXPECT_EQ(h.Runs[1].Fixed[9], 1);
  EXPECT_EQ(h.Runs[2].Strings[0], "") << "no Filename is an empty one";
  // The [UninstallRun] entries use the same record layout but are kept in a list of their own, so
  // the count of three above does not include them.
  ASSERT_EQ(h.UninstallRuns.size(), 1u);
  EXPECT_EQ(h.UninstallRuns[0].Strings[2], "{app}");
}

TEST_F(SetupEntriesTest, DirsIconsIniDelete) {
  const TParsedHeader h = CompileHeader(
      {"[Dirs]", "Name: {app}\\data; Flags: uninsneveruninstall deleteafterinstall", "[Icons]",
       "Name: {group}\\My App; Filename: {app}\\app.exe; IconIndex: $2; Comment: \"a \"\"b\"\"\"; Flags: runminimized",
       "[INI]", "Filename: {win}\\x.ini; Section: S; Key: K; String: V; Flags: uninsdeleteentry",
       "Filename: {win}\\x.ini; Section: S", "[InstallDelete]", "Type: files; Name: {app}\\*.tmp", "[UninstallDelete]",
       "Type: filesandordirs ; Name: {app}\\cache", "Type: DirIfEmpty; Name: {app}"});
  ASSERT_EQ(h.Dirs.size(), 1u);
  // Two flags joined as bits, 1 and 2, make the 3.
  EXPECT_EQ(h.Dirs[0].Fixed[8], 3);
  ASSERT_EQ(h.Icons.size(), 1u);
  EXPECT_EQ(h.Icons[0].Strings[0], "{group}\\My App");
  // Within a quoted value a doubled quote stands for one quote, so "a ""b""" is read as a "b".
  EXPECT_EQ(h.Icons[0].Strings[5], "a \"b\"");
  // The index was written as $2, which shows that integer parameters take hexadecimal numbers too.
  EXPECT_EQ(U32(h.Icons[0].Fixed, 8), 2u);
  EXPECT_EQ(h.Icons[0].Fixed[12], 2);
  ASSERT_EQ(h.Inis.size(), 2u);
  EXPECT_EQ(h.Inis[0].Strings[3], "V");
  // The value is 18: 2 for uninsdeleteentry and 16 as a sign that a String was given. The second
  // entry has neither and stays 0.
  EXPECT_EQ(h.Inis[0].Fixed[8], 2 | 16) << "a String parameter adds 16";
  EXPECT_EQ(h.Inis[1].Fixed[8], 0);
  ASSERT_EQ(h.InstallDeletes.size(), 1u);
  // The delete types are numbered 0 for files, 1 for filesandordirs and 2 for dirifempty. The
  // [UninstallDelete] lines add a trailing blank and mixed case, which must not matter.
  EXPECT_EQ(h.InstallDeletes[0].Fixed[8], 0);
  ASSERT_EQ(h.UninstallDeletes.size(), 2u);
  EXPECT_EQ(h.UninstallDeletes[0].Fixed[8], 1);
  EXPECT_EQ(h.UninstallDeletes[1].Fixed[8], 2);
}

// Every entry section takes MinVersion and OnlyBelowVersion, each a Windows and an NT version of
// two bytes: they open the entry's fixed part, MinVersion first.
TEST_F(SetupEntriesTest, EveryEntrySectionKeepsItsVersionRange) {
  Write("a.txt", "a file");
  // The four numbers all differ, so a field written in the wrong place cannot pass by chance.
  const std::string range = "; MinVersion: 4.1,4; OnlyBelowVersion: 5,5.01";
  // Uninstallable=0 keeps the uninstaller's own record out of the file list. With it the list
  // would hold two records, and the check for exactly one would fail.
  const TParsedHeader h = CompileHeader(
      {"[Dirs]", "Name: {app}\\d" + range, "[Files]", "Source: a.txt; DestDir: {app}" + range, "[Icons]",
       "Name: {group}\\a; Filename: {app}\\a.txt" + range, "[INI]", "Filename: {win}\\x.ini; Section: S" + range,
       "[Registry]", "Root: HKLM; Subkey: S" + range, "[InstallDelete]", "Type: files; Name: {app}\\x" + range,
       "[UninstallDelete]", "Type: files; Name: {app}\\y" + range, "[Run]", "Filename: {app}\\a.exe" + range,
       "[UninstallRun]", "Filename: {app}\\b.exe" + range},
      {"Uninstallable=0"});
  // The second member is a reference into h and not a copy, so h has to live as long as the table
  // is used.
  const struct {
    const char* Section;
    const std::vector<TParsedHeader::TRecord>& Records;
  } cases[] = {{"Dirs", h.Dirs},
               {"Files", h.Files},
               {"Icons", h.Icons},
               {"INI", h.Inis},
               {"Registry", h.Registry},
               {"InstallDelete", h.InstallDeletes},
               {"UninstallDelete", h.UninstallDeletes},
               {"Run", h.Runs},
               {"UninstallRun", h.UninstallRuns}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Section);
    // Stops before the first record is read, as an empty list has no element 0.
    ASSERT_EQ(c.Records.size(), 1u);
    const std::string& fixed = c.Records[0].Fixed;
    // The major number is the high byte and the minor number the low one. A minor number of one
    // digit counts as tens, so 4.1 means 4.10 and gives 0x0A, while the 01 of 5.01 stays 1.
    EXPECT_EQ(U16(fixed, 0), 0x040Au) << "4.1 is 4.10";
    EXPECT_EQ(U16(fixed, 2), 0x0400u);
    // Without a minor number the low byte is zero, so 5 becomes 0x0500.
    EXPECT_EQ(U16(fixed, 4), 0x0500u);
    EXPECT_EQ(U16(fixed, 6), 0x0501u);
  }
}

TEST_F(SetupEntriesTest, EntryFaults) {
  // The shared ending of the messages about icon limits that apply only while an entry may run on
  // Windows NT before 4. The cases reach those limits with a MinVersion whose Windows or NT part
  // is below 4.
  const std::string pre4 =
      "unless support for Windows NT 3.x is disabled by using the MinVersion [Setup] section option, i.e. "
      "\"MinVersion=4,4\"";
  // The first string of each case opens the section and the second is the entry at fault. Some of
  // these faults depend on the section: an empty Name is refused in [Dirs], for example, and a
  // version needs both its Windows and its NT part, so "4" alone fails.
  const struct {
    std::vector<std::string> lines;
    std::string error;
  } cases[] = {
      {{"[Dirs]", "Flags: uninsneveruninstall  uninsalwaysuninstall; Name: x"},
       "Parameter \"Flags\" cannot have both the \"uninsneveruninstall\" and \"uninsalwaysuninstall\" flags"},
      {{"[Dirs]", "Flags: deleteafterinstall"}, "Required parameter \"Name\" not specified"},
      {{"[Dirs]", "Name: "}, "Parameter \"Name\" is empty"},
      {{"[Dirs]", "Name: \"a\"\"b\""}, "Parameter \"Name\" cannot include quotes (\")"},
      {{"[Dirs]", "Name: x; MinVersion: 4"}, "Parameter \"MinVersion\" is not a valid value"},
      {{"[Dirs]", "Name: x; OnlyBelowVersion: a,b"}, "Parameter \"OnlyBelowVersion\" is not a valid value"},
      {{"[Icons]", "Name: {group}\\a; Filename: b; IconIndex: z"}, "Parameter \"IconIndex\" is not a valid integer"},
      {{"[Icons]", "Filename: b"}, "Required parameter \"Name\" not specified"},
      {{"[Icons]", "Name: {group}\\a"}, "Required parameter \"Filename\" not specified"},
      {{"[Icons]", "Name: MyIcon; Filename: b"},
       "Parameter \"IconName\" must include a path for the icon, for example, \"{group}\\My Icon\""},
      {{"[Icons]", "Name: {app}\\a; Filename: b; MinVersion: 4,3.51"},
       "Parameter \"IconName\" must begin with \"{group}\\\" and cannot include any further occurances of these "
       "characters:\r\n\r\n\\ { }\r\n\r\n" +
           pre4},
      {{"[Icons]", "Name: {group}\\a; Filename: b; Parameters: (x); MinVersion: 3.51,4"},
       "Parameter \"Parameters\" cannot include any of these characters:\r\n\r\n, ( ) [ ]\r\n\r\n" + pre4},
      {{"[INI]", "Filename: a; Section: s; Flags: uninsdeleteentry uninsdeletesection"},
       "Parameter \"Flags\" cannot have both the \"uninsdeleteentry\" and \"uninsdeletesection\" flags"},
      {{"[INI]", "Section: s"}, "Required parameter \"Filename\" not specified"},
      {{"[INI]", "Filename: a; Key: k"}, "Required parameter \"Section\" not specified"},
      {{"[INI]", "Filename: a; Section: s; Key: "}, "Parameter \"Key\" is empty"},
      {{"[InstallDelete]", "Type: some; Name: x"}, "Parameter \"Type\" is not a valid value"},
      {{"[InstallDelete]", "Name: x"}, "Required parameter \"Type\" not specified"},
      {{"[UninstallDelete]", "Type: files"}, "Required parameter \"Name\" not specified"},
      {{"[Run]", "Filename: a; Flags: wait"}, "Parameter \"Flags\" includes an unknown flag"},
  };
  // Element 1 is the entry itself, which tells more about a failure than the section name in
  // element 0.
  for (const auto& c : cases) EXPECT_EQ(ErrorText(c.lines), c.error) << c.lines[1];
}

TEST_F(SetupEntriesTest, OneSourceTwiceGivesOneLocationAndTwoEntries) {
  Write("src/a.txt", "hello hello hello");
  // The second entry puts the source in quotes and sets another folder and name. None of that
  // changes which file is meant, so its data is stored once.
  const std::string exe = Compile(Script({"SourceDir=src"}, {"[Files]", "Source: a.txt; DestDir: {app}",
                                                             "Source: \"a.txt\"; DestDir: {app}\\b; DestName: c.txt"}));
  const std::string b = ReadAll(exe);
  const TParsedHeader h = ParseHeaderStream(b, U32(b, U32(b, 52) + 36));
  ASSERT_EQ(h.Files.size(), 3u);  // the uninstaller and the two entries
  EXPECT_EQ(h.Locations.size(), 2 * 41u);
  // Entries point to their data by index. Location 0 is the uninstaller, so both entries have to
  // hold 1. The number is read as signed because -1 stands for a file that is not in the
  // installer.
  EXPECT_EQ(static_cast<int32_t>(U32(h.Files[1].Fixed, 8)), 1);
  EXPECT_EQ(static_cast<int32_t>(U32(h.Files[2].Fixed, 8)), 1);
  // Without a DestName the file keeps its source name; the entry after it shows the given name
  // used instead.
  EXPECT_EQ(h.Files[1].Strings[1], "{app}\\a.txt");
  EXPECT_EQ(h.Files[2].Strings[1], "{app}\\b\\c.txt");
  EXPECT_EQ(h.Files[1].Strings[0], "") << "no SourceFilename for a compressed file";
  ExpectVerified(Dir(), "setup", {Uninst(), Path("src/a.txt")});
}

TEST_F(SetupEntriesTest, SourcesDifferingInCaseShareALocationOnlyWhenTheyAreOneFile) {
  // The same file reached by a name in another case: one location.
  Write("a.txt", "one file");
  // The link's target is relative and so resolves inside the test folder, which makes A.TXT a
  // second name of a.txt. This needs a file system that tells the two names apart, or the link
  // could not be created.
  ASSERT_EQ(symlink("a.txt", Path("A.TXT").c_str()), 0);
  std::string exe = Compile(
      Script({"Uninstallable=0"}, {"[Files]", "Source: a.txt; DestDir: {app}", "Source: A.TXT; DestDir: {app}\\x"}));
  std::string b = ReadAll(exe);
  TParsedHeader h = ParseHeaderStream(b, U32(b, U32(b, 52) + 36));
  EXPECT_EQ(h.Files.size(), 2u);
  // One record of 41 bytes for two entries: the decision rests on the file behind the names and
  // not on their spelling.
  EXPECT_EQ(h.Locations.size(), 41u);
  ExpectVerified(Dir(), "setup", {Path("a.txt")});
  // Two different files whose names differ only in case both stay in the installer.
  Write("b.txt", "first");
  // The contents differ in text and length, so losing one of the files would show when the
  // installer is verified.
  Write("B.TXT", "second, different");
  exe = Compile(
      Script({"Uninstallable=0"}, {"[Files]", "Source: b.txt; DestDir: {app}", "Source: B.TXT; DestDir: {app}\\x"}));
  b = ReadAll(exe);
  h = ParseHeaderStream(b, U32(b, U32(b, 52) + 36));
  // Merging by a comparison that ignores case would leave one record here and drop the second
  // file.
  EXPECT_EQ(h.Locations.size(), 2 * 41u);
  ExpectVerified(Dir(), "setup", {Path("b.txt"), Path("B.TXT")});
  // DontMergeDuplicateFiles gives every entry its own copy.
  exe = Compile(Script({"Uninstallable=0", "DontMergeDuplicateFiles=1"},
                       {"[Files]", "Source: a.txt; DestDir: {app}", "Source: a.txt; DestDir: {app}\\x"}));
  b = ReadAll(exe);
  h = ParseHeaderStream(b, U32(b, U32(b, 52) + 36));
  EXPECT_EQ(h.Locations.size(), 2 * 41u);
  // The same source is listed twice because the verifier is given one source for each stored
  // location, in order.
  ExpectVerified(Dir(), "setup", {Path("a.txt"), Path("a.txt")});
}

TEST_F(SetupEntriesTest, WildcardAddsOneEntryPerMatchInOrder) {
  // The files are created in another order than the one expected, so the result cannot merely
  // repeat the order of creation.
  Write("pics/b.bmp", "bbb");
  Write("pics/a.bmp", "aaa");
  Write("pics/C.BMP", "ccc");
  // A dot file and a folder that would both fit the pattern; neither may add an entry.
  Write("pics/.hidden.bmp", "hidden");
  Write("pics/x.txt", "not matched");
  std::filesystem::create_directories(Path("pics/dir.bmp"));
  const std::string exe =
      Compile(Script({"Uninstallable=0"}, {"[Files]", "Source: pics/*.bmp; DestDir: {app}\\img; Flags: sharedfile"}));
  const std::string b = ReadAll(exe);
  const TParsedHeader h = ParseHeaderStream(b, U32(b, U32(b, 52) + 36));
  ASSERT_EQ(h.Files.size(), 3u);
  // The names are sorted by byte value, so the capital C (0x43) comes before the small a (0x61).
  // That C.BMP is there at all shows that the pattern ignores case.
  EXPECT_EQ(h.Files[0].Strings[1], "{app}\\img\\C.BMP");
  EXPECT_EQ(h.Files[1].Strings[1], "{app}\\img\\a.bmp");
  EXPECT_EQ(h.Files[2].Strings[1], "{app}\\img\\b.bmp");
  // The flags are a 16-bit number at offset 21, in which sharedfile is 64. Every match takes over
  // the flags of the line it came from.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(U16(h.Files[i].Fixed, 21), 64u);
  ExpectVerified(Dir(), "setup", {Path("pics/C.BMP"), Path("pics/a.bmp"), Path("pics/b.bmp")});
}

TEST_F(SetupEntriesTest, FileEntryFaults) {
  Write("a.txt", "x");
  // The common ending of two messages. A destination under {tmp} and the deleteafterinstall flag
  // lead to the same refusal, and the cases reach it once by each way.
  const std::string flagsTmp =
      "\" flag on a file copied to the {tmp} directory, or when the \"deleteafterinstall\" flag is used";
  // Only a.txt exists, so the cases for a missing file and for a pattern without a match fail
  // because of the folder's content, and the others because of the line itself. An external source
  // is judged differently: it needs a path and may not be a pattern.
  const struct {
    std::string line;
    std::string error;
  } cases[] = {
      {"Source: a.txt; DestDir: {tmp}\\sub; Flags: isreadme",
       "Parameter \"Flags\" cannot have the \"isreadme" + flagsTmp},
      {"Source: a.txt; DestDir: {app}; Flags: deleteafterinstall regserver",
       "Parameter \"Flags\" cannot have the \"regserver" + flagsTmp},
      {"DestDir: {app}", "Required parameter \"Source\" not specified"},
      {"Source: a.txt", "Required parameter \"DestDir\" not specified"},
      {"Source: a.txt; DestDir: {app}; DestName: x\\y", "Parameter \"DestName\" cannot include backslashes (\\)"},
      {"Source: \"a\"\"b\"; DestDir: {app}", "Parameter \"Source\" cannot include quotes (\")"},
      {"Source: a.txt; DestDir: {app}; CopyMode: sometimes", "Parameter \"CopyMode\" is not a valid value"},
      {"Source: a.txt; DestDir: {app}; Attribs: readonly secret", "Parameter \"Attribs\" includes an unknown flag"},
      {"Source: a.txt; DestDir: {app}; FontInstall: ", "Parameter \"FontInstall\" is empty"},
      {"Source: nofile.txt; DestDir: {app}", "Source file \"" + Path("nofile.txt") + "\" does not exist"},
      {"Source: *.none; DestDir: {app}", "No files found matching \"" + Path("*.none") + "\""},
      {"Source: *.txt; DestDir: {app}; DestName: b",
       "Parameter \"DestName\" cannot be specified if the \"Source\" parameter contains wildcards"},
      {"Source: a.txt; DestDir: {app}; Flags: external",
       "Parameter \"Source\" must include a path for the filename when the flag \"external\" is used"},
      {"Source: {src}\\*.txt; DestDir: {app}; Flags: external",
       "Parameter \"Source\" can't include wildcards when the flag \"external\" is used"},
      {"Source: a.txt; DestDir: {App}",
       "Unknown constant \"App\".\r\n\r\nUse two consecutive \"{\" characters if you are trying to embed a single "
       "\"{\" and not a constant"},
      {"Source: a.txt; DestDir: {app}; Flags: restartreplace regserver; MinVersion: 4,3.51",
       "Parameter \"Flags\" has both the \"restartreplace\" and \"registerserver\" flags.\r\n\r\n" +
           std::string("This is not permitted unless the minimum Windows and Windows NT versions for the entry are at "
                       "least 4.0 and 4.0 respectively. This can be done by adding a \"MinVersion: 4.0,4.0\" parameter "
                       "to it. Alternatively, you can set the minimum versions globally by adding a "
                       "\"MinVersion=4.0,4.0\" setting to the [Setup] section of the script")},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ErrorText({"[Files]", c.line}), c.error) << c.line;
    // Checked after every case, as all of them share one folder and an installer left by one would
    // still be there for the next.
    EXPECT_FALSE(std::filesystem::exists(Path("setup.exe"))) << "a failing [Files] line leaves no installer";
  }
}

TEST_F(SetupEntriesTest, FileFlagsWordsAndCompilerFiles) {
  Write("a.txt", "text");
  Write("f.ttf", "font");
  // The entries cover the ways in which a flag or destination changes a record: the folder {tmp},
  // a copy mode with attributes, a font with and without the TrueType mark, and a file that stays
  // outside the installer.
  const TParsedHeader h =
      CompileHeader({"[Files]", "Source: a.txt; DestDir: {tmp}",
                     "Source: a.txt; DestDir: {app}; CopyMode: alwaysoverwrite; Attribs: readonly hidden; Flags: "
                     "restartreplace regtypelib",
                     "Source: f.ttf; DestDir: {fonts}; FontInstall: My Font",
                     "Source: f.ttf; DestDir: {fonts}; FontInstall: Raster; Flags: fontisnttruetype",
                     "Source: {src}\\readme.txt; DestDir: {app}; Flags: external"});
  // Seven records: the uninstaller first, the five lines of the script, and the registration
  // program last.
  ASSERT_EQ(h.Files.size(), 7u);
  EXPECT_EQ(U16(h.Files[1].Fixed, 21), 8 | 2) << "{tmp} sets deleteafterinstall and uninsneveruninstall";
  // The copy mode is the single byte at 20, with 2 for alwaysoverwrite. The attributes at 12 are
  // joined bits, 1 for readonly and 2 for hidden, hence the 3 below.
  EXPECT_EQ(h.Files[2].Fixed[20], 2);
  EXPECT_EQ(U32(h.Files[2].Fixed, 12), 3u);
  // The suffix is added to the name given in the script unless the fontisnttruetype flag is set,
  // as the next record shows.
  EXPECT_EQ(h.Files[3].Strings[2], "My Font (TrueType)");
  EXPECT_EQ(h.Files[4].Strings[2], "Raster");
  // Only an external entry keeps its source path in the header, because the file has to be found
  // by that path at install time. It has no stored data, so its location is -1.
  EXPECT_EQ(h.Files[5].Strings[0], "{src}\\readme.txt");
  EXPECT_EQ(h.Files[5].Strings[1], "{app}\\readme.txt");
  EXPECT_EQ(static_cast<int32_t>(U32(h.Files[5].Fixed, 8)), -1);
  // restartreplace with regtypelib needs the registration program, added last.
  EXPECT_EQ(h.Files[6].Fixed[23], 2);
  // The 2 is the same bit that uninsneveruninstall sets in the {tmp} record above.
  EXPECT_EQ(U16(h.Files[6].Fixed, 21), 2u);
  // Seven entries but four stored files: a.txt and f.ttf are each used by two entries, and the
  // external readme has no data in the installer.
  ExpectVerified(Dir(), "setup",
                 {Uninst(), Path("a.txt"), Path("f.ttf"), std::string(BRM_PROGRAM_DATA) + "/REGSVR.$$$"});
}

}  // namespace
}  // namespace brm
