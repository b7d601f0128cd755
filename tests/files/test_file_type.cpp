// Registering a file type: the classes branch of the registry store, the desktop entry, the MIME
// package and the user's default program, all under temporary folders.
#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "common/test_util.h"
#include "files/file_type.h"
#include "platform/exceptions.h"
#include "platform/registry_store.h"

namespace brm {
namespace {

// Reads in binary so that line ends are compared exactly. A file that cannot be opened gives an
// empty string, which then fails the comparison.
std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Runs xdg-mime as a desktop of no known kind runs it (it then asks `mimetype`, which reads the
// shared-MIME globs of the XDG data folders) and gives its output's first line.
std::string XdgMimeAnswer(const QStringList& arguments) {
  // Failures come back as text in angle brackets, which matches no MIME type or desktop file name,
  // so a failed check prints the reason.
  const QString program = QStandardPaths::findExecutable("xdg-mime");
  if (program.isEmpty()) return "<xdg-mime is not installed>";
  if (QStandardPaths::findExecutable("mimetype").isEmpty()) return "<mimetype is not installed>";
  // Taken at call time, so it carries the XDG_DATA_HOME and XDG_CONFIG_HOME that the fixture has
  // set, and xdg-mime looks in the temporary folders.
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  // These would let xdg-mime recognise the desktop the tests happen to run under and hand the
  // query to that desktop's own tool, making the answer depend on the machine.
  for (const char* v : {"KDE_FULL_SESSION", "GNOME_DESKTOP_SESSION_ID", "MATE_DESKTOP_SESSION_ID", "DESKTOP_SESSION",
                        "LXQT_SESSION_CONFIG", "DBUS_SESSION_BUS_ADDRESS", "DISPLAY"})
    env.remove(v);
  env.insert("XDG_CURRENT_DESKTOP", "X-Generic");
  QProcess query;
  query.setProcessEnvironment(env);
  query.start(program, arguments);
  if (!query.waitForFinished(20000)) return "<xdg-mime did not finish>";
  // No output gives an empty string, as value(0) does not fail on an empty list.
  return query.readAllStandardOutput().trimmed().split('\n').value(0).toStdString();
}

// Points the registry store and both XDG folders into temp_, so that registering leaves the real
// user's settings alone. Both have to be redirected before Register runs, as it writes to all
// three places.
class FileTypeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TRegistryStore::Instance().SetLocation(temp_ / "registry");
    for (const char* v : {"XDG_DATA_HOME", "XDG_CONFIG_HOME"}) {
      const char* old = std::getenv(v);
      // Keeps "not set" apart from "set to empty", so TearDown can unset the one and restore the
      // other. The old value is copied before the setenv calls below replace it.
      saved_.emplace_back(v, old ? std::optional<std::string>(old) : std::nullopt);
    }
    setenv("XDG_DATA_HOME", (temp_ / "data").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (temp_ / "config").c_str(), 1);
  }
  // Runs before the members are destroyed, so neither the environment nor the store still points
  // into temp_ when that goes.
  void TearDown() override {
    for (const auto& [name, value] : saved_) {
      if (value)
        setenv(name.c_str(), value->c_str(), 1);
      else
        unsetenv(name.c_str());
    }
    TRegistryStore::Instance().SetLocation(TRegistryStore::DefaultLocation());
  }
  // The default value of a key of the classes branch; "<none>" when the key is missing.
  static std::string Value(const std::string& key) {
    TRegistryStore& store = TRegistryStore::Instance();
    HKEY handle = 0;
    if (store.OpenKey(HKEY_CLASSES_ROOT, key, TRegAccess::Read, handle) != ERROR_SUCCESS) return "<none>";
    std::vector<uint8_t> data;
    const int32_t code = store.QueryValue(handle, "", nullptr, &data);
    // Closed before the code is checked, so the handle is released on both ways out.
    store.CloseKey(handle);
    if (code != ERROR_SUCCESS) return "<no value>";
    std::string text(data.begin(), data.end());
    // The stored data may include its terminating zero; the text is cut there, or kept whole if
    // there is none.
    return text.substr(0, text.find('\0'));
  }
  test::TTempDir temp_;
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

// The dot is added when missing and not doubled when given. An empty extension is refused by the
// setter itself.
TEST_F(FileTypeTest, ExtensionIsStoredWithItsDot) {
  for (const char* text : {"bmp", ".bmp"}) {
    TFileType t;
    t.SetFileExtension(text);
    EXPECT_EQ(t.FileExtension, ".bmp") << text;
  }
  TFileType t;
  EXPECT_THROW(t.SetFileExtension(""), Exception);
}

// The extension key holds the name of the class key, "brmzq File", made from the extension without
// its dot, and the remaining keys hang below that class. The command puts quotes around both
// program and "%1", so paths with blanks stay one argument. Without UseDDE no ddeexec key is made.
TEST_F(FileTypeTest, RegisterWritesTheClassKeys) {
  TFileType t;
  t.SetFileExtension(".brmzq");
  t.OpenWith = "/p/prog";
  ASSERT_TRUE(t.Register());
  const std::pair<const char*, const char*> keys[] = {
      {".brmzq", "brmzq File"},
      {"brmzq File", "brmzq File"},
      {"brmzq File\\DefaultIcon", "/p/prog,0"},
      {"brmzq File\\Shell\\Open", "&Open"},
      {"brmzq File\\Shell\\Open\\Command", "\"/p/prog\" \"%1\""},
      {"brmzq File\\Shell\\Open\\ddeexec", "<none>"},
  };
  for (const auto& [key, value] : keys) EXPECT_EQ(Value(key), value) << key;
}

// Application defaults to the program's file name without folder and extension, so "/p/prog.exe"
// gives "prog". IfExec is created with an empty value, which Value tells apart from a missing key.
TEST_F(FileTypeTest, DdeKeysTakeTheirDefaults) {
  TFileType t;
  t.SetFileExtension("brmzq");
  t.OpenWith = "/p/prog.exe";
  t.UseDDE = true;
  ASSERT_TRUE(t.Register());
  const std::pair<const char*, const char*> keys[] = {
      {"brmzq File\\Shell\\Open\\ddeexec", "[Open(%1)]"},
      {"brmzq File\\Shell\\Open\\ddeexec\\Application", "prog"},
      {"brmzq File\\Shell\\Open\\ddeexec\\IfExec", ""},
      {"brmzq File\\Shell\\Open\\ddeexec\\Topic", "Server"},
  };
  for (const auto& [key, value] : keys) EXPECT_EQ(Value(key), value) << key;
}

// Both settings are checked before anything is written, so a refused registration leaves no class
// key and no folder behind.
TEST_F(FileTypeTest, MissingSettingsRaiseAndWriteNothing) {
  const struct {
    const char* extension;
    const char* program;
    const char* message;
  } cases[] = {
      {"", "/p/prog", "TFileType.FileExtension has not been set"},
      {".brmzq", "", "TFileType.OpenWith has not been set"},
  };
  for (const auto& c : cases) {
    TFileType t;
    // Assigned directly, because SetFileExtension would throw on the empty text before Register is
    // reached.
    t.FileExtension = c.extension;
    t.OpenWith = c.program;
    try {
      t.Register();
      // Reached when Register did not throw.
      ADD_FAILURE() << c.message;
    } catch (const Exception& e) {
      EXPECT_EQ(e.Message(), c.message);
    }
    EXPECT_EQ(Value(".brmzq"), "<none>");
    EXPECT_FALSE(std::filesystem::exists(temp_ / "data"));
    EXPECT_FALSE(std::filesystem::exists(temp_ / "config"));
  }
}

// Follows one registration through the desktop entry, the MIME package and the default list, first
// by file content and then by asking the desktop tools. The sample file stays the same throughout,
// so its change from text/plain to application/x-brmzq comes from the registration.
TEST_F(FileTypeTest, DesktopEntryMimePackageAndDefault) {
  // A list the user already has keeps its other lines.
  std::filesystem::create_directories(temp_ / "config");
  test::WriteFile(temp_ / "config/mimeapps.list",
                  "[Added Associations]\nimage/png=other.desktop;\n\n[Default Applications]\ntext/plain=ed.desktop;\n");
  // A file of the type holding text: before the registration the desktop takes it for text.
  const QString sample = QString::fromStdString(temp_ / "a.brmzq");
  test::WriteFile(sample.toStdString(), "some words\n");
  EXPECT_EQ(XdgMimeAnswer({"query", "filetype", sample}), "text/plain");
  TFileType t;
  t.SetFileExtension("brmzq");
  // The path holds a blank, a dollar sign, a quote and a percent sign, which need different
  // treatment in the Exec line.
  t.OpenWith = "/p/my prog$\"%.bin";
  ASSERT_TRUE(t.Register());
  EXPECT_EQ(t.MimeType(), "application/x-brmzq");
  // Two escapings are stacked: quoting puts a backslash before $ and ", then the rules for string
  // values double that backslash, so $ is written as \\$. The percent sign is doubled to %% so
  // that it is not read as a field code like the %f at the end.
  EXPECT_EQ(ReadAll(temp_ / "data/applications/brightmere-brmzq.desktop"),
            "[Desktop Entry]\nType=Application\nName=brmzq File\n"
            "Exec=\"/p/my prog\\\\$\\\\\"%%.bin\" %f\nMimeType=application/x-brmzq;\nNoDisplay=true\nTerminal=false\n");
  const std::string package = ReadAll(temp_ / "data/mime/packages/brightmere-brmzq.xml");
  EXPECT_NE(package.find("<mime-type type=\"application/x-brmzq\">"), std::string::npos);
  EXPECT_NE(package.find("<glob pattern=\"*.brmzq\"/>"), std::string::npos);
  // The new default joins the existing [Default Applications] group after the user's line; a
  // second group header would break the exact match.
  EXPECT_EQ(ReadAll(temp_ / "config/mimeapps.list"),
            "[Added Associations]\nimage/png=other.desktop;\n\n[Default Applications]\ntext/plain=ed.desktop;\n"
            "application/x-brmzq=brightmere-brmzq.desktop;\n");
  // The desktop's own tools (scripts/setup.sh installs them) accept the entry and see the glob,
  // the type and the default.
  const QString validate = QStandardPaths::findExecutable("desktop-file-validate");
  ASSERT_FALSE(validate.isEmpty()) << "desktop-file-validate is not installed";
  QProcess check;
  check.start(validate, {QString::fromStdString(temp_ / "data/applications/brightmere-brmzq.desktop")});
  ASSERT_TRUE(check.waitForFinished(20000));
  EXPECT_EQ(check.exitCode(), 0) << check.readAllStandardOutput().toStdString();
  // This file is generated from the packages, so finding the type here shows that the MIME
  // database was rebuilt and not merely that the package was written. The search starts at the
  // type because a globs2 line begins with a weight.
  EXPECT_NE(ReadAll(temp_ / "data/mime/globs2").find("application/x-brmzq:*.brmzq"), std::string::npos);
  EXPECT_EQ(XdgMimeAnswer({"query", "filetype", sample}), "application/x-brmzq");
  EXPECT_EQ(XdgMimeAnswer({"query", "default", "application/x-brmzq"}), "brightmere-brmzq.desktop");
  // Registering again replaces the default instead of adding a second line.
  ASSERT_TRUE(t.Register());
  const std::string list = ReadAll(temp_ / "config/mimeapps.list");
  // A second line for the type would make the first and last match differ.
  EXPECT_EQ(list.find("application/x-brmzq="), list.rfind("application/x-brmzq="));
}

// Names for files are built from the letters of the extension, in lower case: "../a b/C!" becomes
// "abc". The dots and slashes are dropped, so they cannot lead the entry out of the applications
// folder.
TEST_F(FileTypeTest, KnownTypesAreReusedAndNamesAreSafe) {
  TFileType t;
  t.SetFileExtension("../a b/C!");
  t.OpenWith = "/p/prog";
  ASSERT_TRUE(t.Register());
  EXPECT_EQ(t.DesktopEntryName(), "brightmere-abc.desktop");
  EXPECT_TRUE(std::filesystem::exists(temp_ / "data/applications/brightmere-abc.desktop"));
  TFileType png;
  png.SetFileExtension("png");
  png.OpenWith = "/p/prog";
  ASSERT_TRUE(png.Register());
  EXPECT_EQ(png.MimeType(), "image/png");  // the MIME database's own type, no package of ours
  EXPECT_FALSE(std::filesystem::exists(temp_ / "data/mime/packages/brightmere-png.xml"));
  // A type that is already known still gets its desktop entry set as the default; it is just the
  // package that is left out.
  EXPECT_NE(ReadAll(temp_ / "config/mimeapps.list").find("image/png=brightmere-png.desktop;\n"), std::string::npos);
}

}  // namespace
}  // namespace brm
