// Writes the installer files of the program data into the folder named on the command line:
// the loader, setup engine, uninstaller and registration placeholders, the default wizard
// picture and the default message texts. The placeholders hold a short note and install
// nothing: no installer runtime exists in this system; the compiler only needs files to copy.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Replaces an existing file. Binary mode matters for the texts too: they hold their own "\r\n",
// which text mode would change on some systems. A failed open leaves the stream in its failed
// state, the write then does nothing, and the result is false.
bool WriteFile(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(f);
}

// Stores the low byte first whatever the byte order of the machine that runs this, as the BMP
// format wants it. The string must already reach past at + 1: indexing neither grows nor checks
// it.
void PutU16(std::string& s, size_t at, uint16_t v) {
  s[at] = static_cast<char>(v & 0xFF);
  s[at + 1] = static_cast<char>(v >> 8);
}

// The same for four bytes: 2835, which is 0x0B13, is stored as 13 0B 00 00. The string must hold
// the bytes from at to at + 3 beforehand.
void PutU32(std::string& s, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) s[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

// The loader placeholder: "MZ", a zero new-header offset, bytes 48 to 59 zero (the compiler
// writes the loader table's place there), then a note.
std::string LoaderStub() {
  // The zero fill does most of the work: bytes 48 to 59 and the new-header offset at 60 to 63 need
  // no writes of their own. The note must be appended after these 64 bytes, never written into
  // them, or the compiler's table place would no longer be zero. Zeros then bring the length up to
  // a multiple of 16.
  std::string s(64, '\0');
  s[0] = 'M';
  s[1] = 'Z';
  s += "Brightmere installer loader placeholder.\r\n"
       "This file runs nowhere and installs nothing: the installer's data follows it, and the\r\n"
       "loader table at its end is found through bytes 48 to 59.\r\n";
  while (s.size() % 16) s += '\0';
  return s;
}

// The caller's word goes into the note, so the setup engine, the uninstaller and the registration
// program each get a file that says what it is. The first operand is made a std::string because
// two plain character pointers cannot be added.
std::string Placeholder(const char* what) {
  return std::string("Brightmere ") + what +
         " placeholder.\r\nThis file installs nothing; the installer-script compiler copies it as it stands.\r\n";
}

// 116 x 230 pixels, 24 bits, bottom-up rows padded to 4 bytes: a teal-to-blue gradient with a
// light band, the default picture of the installer's wizard.
std::string WizardImage() {
  const int w = 116, h = 230;
  // Rounds the row up to a multiple of 4: 116 x 3 = 348 is one already, so (348 + 3) & ~3 stays
  // 348. The formula keeps the rows right if the width is changed; at 117 it would give 352 for
  // 351 bytes of pixels.
  const int row = (w * 3 + 3) & ~3;
  // The headers take 14 + 40 = 54 bytes and the pixels 348 x 230 = 80040, so the file has 80094
  // bytes. The string gets its full length here because the writes below go to fixed places.
  // Header fields that are not written stay zero, which for the compression field means plain,
  // uncompressed pixels, and so would any padding at a row's end.
  std::string s(54 + static_cast<size_t>(row) * h, '\0');
  s[0] = 'B';
  s[1] = 'M';
  // The file header's total size, so it has to be taken from the finished length of the string.
  PutU32(s, 2, static_cast<uint32_t>(s.size()));
  // Where the pixels begin, straight after both headers. The 40 that follows is the size of the
  // second header itself.
  PutU32(s, 10, 54);
  PutU32(s, 14, 40);
  PutU32(s, 18, w);
  // A positive height tells readers that the rows run from the bottom up; the loop below has to
  // write them in that order.
  PutU32(s, 22, h);
  // The format asks for one plane; the next field is the number of bits per pixel, which fits the
  // three bytes the loop writes for each.
  PutU16(s, 26, 1);
  PutU16(s, 28, 24);
  PutU32(s, 34, static_cast<uint32_t>(row) * h);
  // The two resolution fields count pixels per metre; 2835 is about 72 per inch.
  PutU32(s, 38, 2835);
  PutU32(s, 42, 2835);
  for (int y = 0; y < h; ++y) {
    // File row 0 is the bottom of the picture, so y = 0 gives top = 229 and y = 229 gives top = 0.
    // The colours are worked out from top, the place in the file from y.
    const int top = h - 1 - y;  // picture row counted from the top
    for (int x = 0; x < w; ++x) {
      // Divided by h - 1 so that t runs from exactly 0 in the top row to exactly 1 in the bottom
      // row.
      const double t = static_cast<double>(top) / (h - 1);
      // The top row is (0, 128, 128), teal; the bottom row is (0, 0, 255), full blue. Green falls
      // while blue rises, and red comes from the band alone.
      int r = 0, g = static_cast<int>(128 * (1 - t)), b = static_cast<int>(128 + 127 * t);
      // The distance, measured along the row, from the slanting line x + top / 2 = 120. The line
      // moves left by half a pixel with each row: in the top row its middle would be at column
      // 120, just off the 116 pixels, and in the bottom row it is at 120 - 114.5 = 5.5.
      const double band = std::fabs((x + top * 0.5) - 120.0);
      if (band < 10) {
        // The light is strongest on the line, 90, and fades evenly to nothing at a distance of 10;
        // at 5 it is 45.
        const int add = static_cast<int>(90 * (1 - band / 10));
        r += add;
        g += add;
        // Blue alone needs the limit: it is up to 255 before the light is added, while red reaches
        // at most 90 and green at most 128 + 90 = 218. Without the limit the value would wrap to a
        // dark blue when cut to a byte.
        b = std::min(255, b + add);
      }
      // Rows are stepped by the padded length and pixels by 3. The last pixel starts at 54 + 229 x
      // 348 + 115 x 3 = 80091 and ends with the string's last byte.
      const size_t at = 54 + static_cast<size_t>(y) * row + static_cast<size_t>(x) * 3;
      // A 24-bit BMP pixel is stored blue first, then green, then red.
      s[at] = static_cast<char>(b);
      s[at + 1] = static_cast<char>(g);
      s[at + 2] = static_cast<char>(r);
    }
  }
  return s;
}

// Plain English texts of every setup message. %n is a line break; %1, %2 are places the setup
// engine fills.
const char* const kMessages[][2] = {
    {"AboutSetupMenuItem", "&About Setup..."},
    {"AboutSetupMessage", "%1 version %2%n%3%n%n%1 home page:%n%4"},
    {"AboutSetupNote", ""},
    {"AboutSetupTitle", "About Setup"},
    {"AdminPrivilegesRequired", "You must be logged in as an administrator when installing this program."},
    {"BadDirName16", "A folder name cannot include any of the following characters:%n%n%1"},
    {"BadDirName32", "Folder names cannot include any of the following characters:%n%n%1"},
    {"BadGroupName", "The folder name cannot include any of the following characters:%n%n%1"},
    {"ButtonBack", "< &Back"},
    {"ButtonBrowse", "B&rowse..."},
    {"ButtonCancel", "Cancel"},
    {"ButtonFinish", "&Finish"},
    {"ButtonInstall", "&Install"},
    {"ButtonNext", "&Next >"},
    {"ButtonNo", "&No"},
    {"ButtonOK", "OK"},
    {"ButtonYes", "&Yes"},
    {"ChangeDiskTitle", "Setup Needs the Next Disk"},
    {"ClickFinish", "Click Finish to close Setup."},
    {"ClickNext", "Click Next to continue, or Cancel to leave Setup."},
    {"ConfirmDeleteSharedFile",
     "The system says that the following shared file is no longer used by any program. Remove it?%n%nIf a program "
     "still uses it, that program may stop working. If you are unsure, choose No: leaving the file does no "
     "harm.%n%nFile name:%n%1"},
    {"ConfirmDeleteSharedFileTitle", "Remove Shared File?"},
    {"ConfirmTitle", "Confirm"},
    {"ConfirmUninstall", "Do you really want to remove %1 and all of its parts?"},
    {"DefaultUninstallIconName", "Uninstall %1"},
    {"DirDoesntExist", "The folder:%n%n%1%n%ndoes not exist. Create it?"},
    {"DirDoesntExistTitle", "Folder Does Not Exist"},
    {"DirectoryNew", "Folder:"},
    {"DirectoryOld", "Directory:"},
    {"DirExists", "The folder:%n%n%1%n%nalready exists. Install into it anyway?"},
    {"DirExistsTitle", "Folder Exists"},
    {"DiskSpaceMBLabel", "At least [mb] MB of free disk space is needed."},
    {"DiskSpaceWarning",
     "Setup needs at least %1 KB of free space, but the chosen drive has only %2 KB.%n%nContinue anyway?"},
    {"DiskSpaceWarningTitle", "Not Enough Disk Space"},
    {"EntryAbortRetryIgnore", "Click Retry to try again, Ignore to go on anyway, or Abort to cancel the installation."},
    {"ErrorChangingAttr", "The attributes of the existing file could not be changed:"},
    {"ErrorCopying", "The file could not be copied:"},
    {"ErrorCreatingDir", "Setup could not create the folder \"%1\""},
    {"ErrorCreatingTemp", "Setup could not create a file in the destination folder:"},
    {"ErrorDDECommandFailed", "The DDE command failed."},
    {"ErrorDDEExecute", "DDE: the command could not be run (code %1)"},
    {"ErrorDDERequest", "DDE: the request could not be made (code %1)"},
    {"ErrorExecutingProgram", "The file could not be run:%n%1"},
    {"ErrorFunctionFailed", "%1 failed; code %2"},
    {"ErrorFunctionFailedNoCode", "%1 failed"},
    {"ErrorFunctionFailedWithMessage", "%1 failed; code %2.%n%3"},
    {"ErrorIniEntry", "The entry could not be written to the INI file \"%1\"."},
    {"ErrorInternal", "Internal error %1"},
    {"ErrorOpeningReadme", "The README file could not be opened."},
    {"ErrorReadingExistingDest", "The existing file could not be read:"},
    {"ErrorReadingSource", "The source file could not be read:"},
    {"ErrorRegCreateKey", "The registry key could not be created:%n%1\\%2"},
    {"ErrorRegisterServer", "The DLL/OCX could not be registered: %1"},
    {"ErrorRegisterServerMissingExport", "The DLL/OCX has no registration entry point"},
    {"ErrorRegisterTypeLib", "The type library could not be registered: %1"},
    {"ErrorRegOpenKey", "The registry key could not be opened:%n%1\\%2"},
    {"ErrorRegWriteKey", "The registry key could not be written:%n%1\\%2"},
    {"ErrorRenamingTemp", "A file in the destination folder could not be renamed:"},
    {"ErrorReplacingExistingFile", "The existing file could not be replaced:"},
    {"ErrorRestartingComputer", "Setup could not restart the computer. Please restart it yourself."},
    {"ErrorRestartReplace", "The file could not be marked for replacement at the next restart:"},
    {"ErrorThunk", "A call between 16-bit and 32-bit code failed."},
    {"ErrorTitle", "Error"},
    {"ErrorTooManyFilesInDir", "A file could not be created in the folder \"%1\" because it holds too many files"},
    {"ExistingFileNewer",
     "The file already on your computer is newer than the one Setup would install. Keeping the existing file is "
     "recommended.%n%nKeep the existing file?"},
    {"ExistingFileReadOnly",
     "The existing file is marked read-only.%n%nClick Retry to remove the read-only mark and try again, Ignore to skip "
     "this file, or Abort to cancel the installation."},
    {"ExitSetupMessage",
     "Setup has not finished. If you leave now, the program will not be installed.%n%nYou can run Setup again later to "
     "finish the installation.%n%nLeave Setup?"},
    {"ExitSetupTitle", "Leave Setup"},
    {"FileAbortRetryIgnore",
     "Click Retry to try again, Ignore to skip this file (not recommended), or Abort to cancel the installation."},
    {"FileAbortRetryIgnore2",
     "Click Retry to try again, Ignore to go on anyway (not recommended), or Abort to cancel the installation."},
    {"FileExists", "The file already exists.%n%nShould Setup overwrite it?"},
    {"FileNotInDir", "The file \"%1\" is not in the folder \"%2\"."},
    {"FinishedLabel",
     "Setup has finished installing [name] on your computer. You can start it from the icons that were installed."},
    {"FinishedLabelNoIcons", "Setup has finished installing [name] on your computer."},
    {"FinishedRestartLabel", "To finish installing [name], Setup must restart your computer. Restart now?"},
    {"IconsLabel", "Setup will add the program's icons to the following program folder."},
    {"IncorrectPassword", "The password is not correct. Please try again."},
    {"InfoAfterClickLabel", "When you are ready to go on, click Next."},
    {"InfoAfterLabel", "Please read the following before you go on."},
    {"InfoBeforeClickLabel", "When you are ready to go on with Setup, click Next."},
    {"InfoBeforeLabel", "Please read the following before you go on."},
    {"InformationTitle", "Information"},
    {"InvalidDrive", "The drive you chose does not exist. Please choose another."},
    {"InvalidPath", "Please enter a full path with a drive letter, for example:%n%nC:\\APP"},
    {"LastErrorMessage", "%1.%n%nError %2: %3"},
    {"LdrCannotCreateTemp", "A temporary file could not be created. Setup stops."},
    {"LdrCannotExecTemp", "A file in the temporary folder could not be run. Setup stops."},
    {"LicenseLabel1",
     "Please read the following licence agreement. Use the scroll bar or the Page Down key to see the rest of it."},
    {"LicenseLabel2",
     "Do you accept all the terms of this licence agreement? If you choose No, Setup will close. To install [name], "
     "you must accept it."},
    {"MustEnterGroupName", "You must enter a folder name."},
    {"NoIconsCheck", "&Don't create any icons"},
    {"NoRadio", "&No"},
    {"NotOnThisPlatform", "This program will not run on %1."},
    {"OnlyAdminCanUninstall", "Only a user with administrator rights can remove this program."},
    {"OnlyOnThisPlatform", "This program must be run on %1."},
    {"PasswordEditLabel", "&Password:"},
    {"PasswordLabel", "This installation is protected by a password. Please enter it, then click Next."},
    {"PathLabel", "&Path:"},
    {"PathTooLong", "The path you entered is too long."},
    {"ProgramManagerNew", "Start Menu"},
    {"ProgramManagerOld", "Program Manager"},
    {"ReadyLabel1", "Setup is now ready to install [name] on your computer."},
    {"ReadyLabel2a", "Click Install to go on, or Back to review or change any setting."},
    {"ReadyLabel2b", "Click Install to go on."},
    {"SelectDirectory", "Select Folder"},
    {"SelectDirectoryLabel", "Choose the folder where [name] should be installed, then click Next."},
    {"SelectDiskLabel",
     "Please insert disk %1 and click OK.%n%nIf the files are in another place, enter the right path or click Browse."},
    {"SelectFolderLabel", "Choose the program folder where Setup should add the program's icons, then click Next."},
    {"SetupAborted", "Setup did not finish.%n%nPlease correct the problem and run Setup again."},
    {"SetupAppTitle", "Setup"},
    {"SetupFileCorrupt", "The setup files are damaged. Please get a new copy of the program."},
    {"SetupFileCorruptOrWrongVer",
     "The setup files are damaged or do not fit this version of Setup. Please get a new copy of the program."},
    {"SetupFileMissing",
     "The file %1 is missing from the installation folder. Please correct the problem or get a new copy of the "
     "program."},
    {"SetupLdrStartupMessage", "This will install %1. Do you wish to go on?"},
    {"SetupWindowTitle", "Setup - %1"},
    {"ShowReadmeCheck", "Yes, I would like to view the README file"},
    {"SourceDoesntExist", "The source file \"%1\" does not exist"},
    {"SourceIsCorrupted", "The source file is damaged"},
    {"StatusCreateDirs", "Creating folders..."},
    {"StatusCreateIcons", "Creating icons..."},
    {"StatusCreateIniEntries", "Writing INI entries..."},
    {"StatusCreateRegistryEntries", "Writing registry entries..."},
    {"StatusExtractFiles", "Unpacking files..."},
    {"StatusRegisterFiles", "Registering files..."},
    {"StatusSavingUninstall", "Saving the removal information..."},
    {"ToUNCPathname", "Setup cannot install to a network path. To install over a network, map a network drive first."},
    {"UninstallAppFullTitle", "Remove %1"},
    {"UninstallAppTitle", "Remove"},
    {"UninstallDataCorrupted", "The file \"%1\" is damaged. The program cannot be removed."},
    {"UninstalledAll", "%1 was removed from your computer."},
    {"UninstalledMost", "%1 has been removed.%n%nSome parts could not be removed. You can delete them yourself."},
    {"UninstallNotFound", "The file \"%1\" does not exist. The program cannot be removed."},
    {"WelcomeLabel",
     "Welcome to the [name] Setup program. This will install [name/ver] on your computer.%n%nPlease close every other "
     "program before you go on.%n%nClick Next to continue, or Cancel to leave Setup."},
    {"WinVersionTooHighError", "This program cannot be installed on %1 version %2 or later."},
    {"WinVersionTooLowError", "This program needs %1 version %2 or later."},
    {"WizardFinished", "Setup Finished"},
    {"WizardInfoAfter", "Information"},
    {"WizardInfoBefore", "Information"},
    {"WizardLicense", "Licence Agreement"},
    {"WizardPassword", "Password"},
    {"WizardReady", "Ready to Install"},
    {"WizardSelectDir", "Choose the Destination Folder"},
    {"WizardSelectProgramGroup", "Choose the Program Folder"},
    {"WizardWelcome", "Welcome"},
    {"YesRadio", "&Yes"},
};

// Makes the text of the message file from the table, in the table's order, with a comment head and
// a single [Messages] section. The %n, %1 and [name] marks are copied as they stand, since they
// are filled in later. Lines end in "\r\n", which WriteFile's binary mode keeps.
std::string DefaultMessages() {
  std::string s =
      "; Default message texts of Brightmere Setup, in plain English.\r\n"
      "; Each line is Name=Text; %n in a text is a line break.\r\n\r\n[Messages]\r\n";
  // The first part is made a std::string so that the rest can be added to it; m[0] + "=" would add
  // two pointers and not compile.
  for (const auto& m : kMessages) s += std::string(m[0]) + "=" + m[1] + "\r\n";
  return s;
}

}  // namespace

int main(int argc, char** argv) {
  // Takes exactly one argument. The exit status tells the caller what went wrong: 2 for a wrong
  // command line, 1 for a file that could not be written, 0 when every file was written.
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
    return 2;
  }
  // Checked while compiling: a message added to or dropped from the table without changing the
  // number stops the build. It counts the rows and does not look at the names.
  static_assert(sizeof(kMessages) / sizeof(kMessages[0]) == 145, "every setup message has a text");
  const std::filesystem::path dir = argv[1];
  std::error_code ec;
  // Makes missing parent folders too, and a folder that exists already is no error. This form
  // reports through ec and does not throw for a file-system failure; if the folder cannot be made,
  // the first write below fails and ends the program with a message.
  std::filesystem::create_directories(dir, ec);
  // Every file's contents are built in memory before the first one is written, so the loop below
  // has just writing to do. To add a file, add a row here.
  const struct {
    const char* name;
    std::string bytes;
  } files[] = {
      {"SETUPLDR.$$$", LoaderStub()},
      {"SETUP.$$$", Placeholder("setup engine")},
      {"UNINST.$$$", Placeholder("uninstaller")},
      {"REGSVR.$$$", Placeholder("registration program")},
      {"WIZIMAGE.BMP", WizardImage()},
      {"DEFAULT.ISL", DefaultMessages()},
  };
  // Stops at the first file that fails and names it. Files written before it stay in the folder,
  // and a new run overwrites them.
  for (const auto& f : files)
    if (!WriteFile(dir / f.name, f.bytes)) {
      std::fprintf(stderr, "cannot write %s\n", (dir / f.name).c_str());
      return 1;
    }
  return 0;
}
