/*
 * Builds the main window with a private settings store and work folders, drives it by direct
 * calls, menu triggers and close(), and compares the results with what reached the fixture's
 * recorders, the store and the disk. A test puts its stored values in place before it constructs
 * the form, because construction and the first show read them; closing writes them back. Files to
 * open, modal dialogs, started programs, the tool box and palettes come in through replaceable
 * callbacks, so most tests need no document window. Process-wide values such as the default
 * palette and the display's colour count are put back by the tests that change them.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QAction>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QHelpEvent>
#include <QInputDevice>
#include <QLayout>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPointingDevice>
#include <atomic>
#include <filesystem>
#include <thread>

#include "codecs/lzw_hooks.h"
#include "codecs/postscript_reader.h"
#include "mainwindow/desktop_colors.h"
#include "mainwindow/instance_handover.h"
#include "mainwindow/main_form.h"
#include "mainwindow/mainwindow_test_env.h"
#include "mainwindow/program_start.h"
#include "platform/alerts.h"
#include "platform/sys_colors.h"
#include "platform/user_paths.h"
#include "preferences/pref_form.h"
#include "raster/bitmap32.h"
#include "raster/palette.h"
#include "shared/help_routing.h"

namespace brm {
namespace {

using test::TMainWindowEnv;
using Names = std::vector<std::string>;

// The six messages the form's construction shows under the trace switch, in order. Two tests
// compare with this list, and the program test puts its own two messages in front of it.
const Names StartTrace = {"Creating Main Window", "Checking for Tablet", "Enable Gif Support",
                          "loading Cursors",      "loading ClipArt",     "loading Defaults"};

// Members are built in this order and destroyed in reverse. The environment is therefore ready
// before anything else and outlasts each form, since the forms are locals of the test bodies and
// their destructors still sweep the work folder.
struct MainFormTest : ::testing::Test {
  TMainWindowEnv env;
  TPromptRecorder prompts;
  Names opened;
  // The callback holds the fixture's address and appends each name to `opened`, so the tests can
  // check order, spelling and repeats without decoding a picture. Tests that need more callbacks
  // start from this set and add to it.
  TMainFormParts Parts() {
    TMainFormParts parts;
    parts.OpenImageFile = [this](const std::string& name) { opened.push_back(name); };
    return parts;
  }
  static bool Has(const std::string& name) {
    std::string text;
    return TMainWindowEnv::Stored(name, text);
  }
  // A value that is not stored comes back as "<missing>", so a failed comparison tells an absent
  // value from one stored as empty text.
  static std::string StoredText(const std::string& name) {
    std::string text;
    return TMainWindowEnv::Stored(name, text) ? text : "<missing>";
  }
};

TEST_F(MainFormTest, CreationMakesTheSharedObjectsAndSweepsOldWorkFiles) {
  // Of these three, 00000012.BMP is swept at start. 12345678.BMP has eight digits but no leading
  // zeros, and "000 holiday.bmp" has the zeros but not the digits; both must survive, as they
  // could be a user's own pictures.
  for (const char* name : {"00000012.BMP", "12345678.BMP", "000 holiday.bmp"})
    TMainWindowEnv::Touch(env.WorkDir() + "/" + name);
  const std::string viewers = env.DataHome() + "/Morrowvane/Brightmere/Viewers";
  std::filesystem::create_directories(viewers);
  TMainWindowEnv::Touch(viewers + "/album.exe");
  // A Ghostscript folder that an editor which died while drawing left behind.
  const pid_t ended = fork();
  // _exit ends the child at once, without running the exit handlers and destructors it copied from
  // the test process.
  if (ended == 0) _exit(0);
  // Until it is waited for, an ended child still holds its process id. After this call the id
  // belongs to no running process, which is what makes the folder named after it a leftover.
  waitpid(ended, nullptr, 0);
  const std::string drawing =
      PostScriptFolderParent() + "/brm-gs-" + std::to_string(ended) + "-left" + std::to_string(getpid());
  std::filesystem::create_directory(drawing);
  TMainWindowEnv::Touch(drawing + "/page.ppm");
  std::string brushFile;
  {
    // The inner block ends the form's life before the checks below it, which look at what
    // destruction leaves behind.
    TMainForm form({"brightmere"}, Parts());
    EXPECT_FALSE(std::filesystem::exists(drawing));
    EXPECT_EQ(MainForm, &form);
    // A base class part can lie at another address than the whole object, so the form is converted
    // to TMainServices* before the addresses are compared.
    EXPECT_EQ(&MainServices(), static_cast<TMainServices*>(&form));
    EXPECT_NE(GlobalMask, nullptr);
    EXPECT_NE(GlobalMaskScratch, nullptr);
    EXPECT_NE(DefaultLzwHooks.GifDecode, nullptr);
    EXPECT_NE(DefaultLzwHooks.TiffEncode, nullptr);
    EXPECT_EQ(form.geometry().size(), QSize(660, 480));
    EXPECT_EQ(form.TempDir, env.WorkDir());
    // The brush work file fits the sweep's pattern, yet the sweep at start leaves it alone.
    brushFile = form.BrushTempFile;
    EXPECT_EQ(brushFile, env.WorkDir() + "/00099991.bmp");
    EXPECT_TRUE(std::filesystem::exists(brushFile));
    EXPECT_FALSE(std::filesystem::exists(env.WorkDir() + "/00000012.BMP"));
    EXPECT_TRUE(std::filesystem::exists(env.WorkDir() + "/12345678.BMP"));
    EXPECT_TRUE(std::filesystem::exists(env.WorkDir() + "/000 holiday.bmp"));
    EXPECT_FALSE(std::filesystem::exists(viewers + "/album.exe"));
    EXPECT_TRUE(form.FirstActivation);
    EXPECT_TRUE(form.ApplyStartupTool);
    EXPECT_FALSE(form.RepairRequested);
    EXPECT_EQ(form.RecentColors, (std::array<int32_t, 8>{0, 0xFFFFFF, -1, -1, -1, -1, -1, -1}));
    EXPECT_EQ(form.SkinFormPictureIndex(), 21);
    EXPECT_EQ(form.SkinBarPictureIndex, 26);
    EXPECT_EQ(form.UndoLevels, 8);
    EXPECT_TRUE(prompts.Records.empty());
  }
  // Destruction frees the masks and sweeps this run's work files too.
  EXPECT_EQ(MainForm, nullptr);
  EXPECT_EQ(GlobalMask, nullptr);
  EXPECT_FALSE(std::filesystem::exists(brushFile));
  // This file has now passed both sweeps, the one at start and the one at destruction.
  EXPECT_TRUE(std::filesystem::exists(env.WorkDir() + "/12345678.BMP"));
}

// A mouse and a keyboard are no tablet: the editor starts without one, and the preferences' tablet
// switch cannot be turned on.
TEST_F(MainFormTest, AMouseAndAKeyboardAreNoTablet) {
  ASSERT_NE(QPointingDevice::primaryPointingDevice(), nullptr);
  ASSERT_NE(QInputDevice::primaryKeyboard(), nullptr);
  ASSERT_FALSE(QInputDevice::devices().isEmpty());
  // The result means something only if no other kind of device is attached. The ASSERTs stop the
  // test on a machine where that does not hold, before the form is made.
  for (const QInputDevice* device : QInputDevice::devices()) {
    const auto type = device->type();
    ASSERT_TRUE(type == QInputDevice::DeviceType::Mouse || type == QInputDevice::DeviceType::Keyboard)
        << device->name().toStdString();
  }
  TMainForm form({"brightmere"}, Parts());
  EXPECT_FALSE(form.TabletPresent);
  int shown = 0;
  // RunModal takes the place of the dialog's own modal loop: the callback inspects the preferences
  // while they exist and returns at once, so nothing waits for a person.
  form.RunModal = [&](QDialog& d) {
    if (auto* preferences = dynamic_cast<TPrefForm*>(&d)) {
      ++shown;
      EXPECT_FALSE(preferences->CheckBox11->isEnabled());
    }
    return 2;
  };
  ASSERT_NE(form.SetPreferences1, nullptr);
  form.SetPreferences1->trigger();
  // Without this count the test would pass even if the menu item opened no preferences and the
  // check inside the callback did not run.
  EXPECT_EQ(shown, 1);
}

TEST_F(MainFormTest, TheTraceSwitchShowsTheStartUpSteps) {
  { TMainForm form({"brightmere", "/T"}, Parts()); }
  EXPECT_EQ(prompts.Texts(TPromptKind::MessageBox), StartTrace);
  // Records pile up across forms, so they are cleared before the next start; otherwise the second
  // comparison would see twelve messages instead of six.
  prompts.Records.clear();
  { TMainForm form({"brightmere", "/t", "x.bmp"}, Parts()); }
  EXPECT_EQ(prompts.Texts(TPromptKind::MessageBox), StartTrace);
  prompts.Records.clear();
  // Only the first argument is a switch, and only in these two spellings.
  { TMainForm form({"brightmere", "x.bmp", "/t"}, Parts()); }
  { TMainForm form({"brightmere", "-t"}, Parts()); }
  EXPECT_TRUE(prompts.Records.empty());
}

TEST_F(MainFormTest, TheProgramTracesFromItsFirstStep) {
  TEditorProgram program(Parts());
  // Start gives -1 when the editor is to go on running, and Form() then holds the window. The
  // reset switch gives 0 and leaves Form() null.
  EXPECT_EQ(program.Start({"brightmere", "/t"}, env.Root()), -1);
  ASSERT_NE(program.Form(), nullptr);
  Names expected = {"loading Brightmere", "initializing Brightmere"};
  expected.insert(expected.end(), StartTrace.begin(), StartTrace.end());
  EXPECT_EQ(prompts.Texts(TPromptKind::MessageBox), expected);
  EXPECT_EQ(program.Form()->windowTitle().toStdString(), "Brightmere Verdant");
  // Help stays the local HTML pages: the start names no compiled help file.
  EXPECT_TRUE(ApplicationHelpFile().ends_with("index.html")) << ApplicationHelpFile();
}

TEST_F(MainFormTest, HandedOverNamesOpenAfterTheCommandLine) {
  TEditorProgram program(Parts());
  ASSERT_EQ(program.Start({"brightmere", "first.bmp"}, env.Root()), -1);
  // A second start while the window is still coming up: its names wait for the first activation.
  std::atomic<bool> done{false};
  // The sender has a thread of its own because this one must keep processing events to receive the
  // names. The flag is atomic since one thread writes it while the other polls it. The first
  // argument is the program's name and is not opened; "later.bmp" is joined to the sender's folder
  // as "/sender/later.bmp", while the absolute name stays as it is.
  std::thread second([&] {
    HandOverToRunningInstance(InstanceSocketPath(), {"brightmere", "later.bmp", "/abs/Other.BMP"}, "/sender");
    done = true;
  });
  while (!done) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  second.join();
  // One more pass handles events that were still queued when the sender reported that it was done.
  QCoreApplication::processEvents();
  EXPECT_EQ(opened, (Names{"first.bmp", "/sender/later.bmp", "/abs/Other.BMP"}));
}

TEST_F(MainFormTest, TheResetSwitchErasesTheSectionAndEnds) {
  for (const char* sw : {"/r", "/R"}) {
    // Each round fills the section again, since the round before erased it. The second value lies
    // under the tools key, so the check covers user-added programs as well as plain settings.
    TMainWindowEnv::PutText("UndoLevels", "5");
    TMainWindowEnv::PutText("Editor", "/bin/ed", ToolsKeyPath);
    prompts.Records.clear();
    TEditorProgram program(Parts());
    EXPECT_EQ(program.Start({"brightmere", sw}, env.Root()), 0) << sw;
    EXPECT_EQ(program.Form(), nullptr);
    EXPECT_FALSE(TMainWindowEnv::SectionExists()) << sw;
    EXPECT_EQ(prompts.Texts(TPromptKind::MessageBox),
              Names{"The Registry Defaults for Brightmere have been restored."});
  }
  // Without a section the message is the same.
  prompts.Records.clear();
  TEditorProgram again(Parts());
  EXPECT_EQ(again.Start({"brightmere", "/r"}, env.Root()), 0);
  EXPECT_EQ(prompts.Texts(TPromptKind::MessageBox).size(), 1u);
  // As a later argument it is a file name.
  TMainWindowEnv::PutText("UndoLevels", "5");
  TEditorProgram editor(Parts());
  EXPECT_EQ(editor.Start({"brightmere", "a.bmp", "/r"}, env.Root()), -1);
  EXPECT_TRUE(TMainWindowEnv::SectionExists());
  // The window is not shown here, so the first activation is called by hand; that is the step that
  // opens the command line's names.
  editor.Form()->FormActivate();
  EXPECT_EQ(opened, (Names{"a.bmp", "/r"}));
}

TEST_F(MainFormTest, ClosingWritesTheSettings) {
  // The form's code is not asked to change this value, so finding 31 again after the close shows
  // that writing the settings carries a stored value through.
  TMainWindowEnv::PutText("Overlay", "31");
  TMainForm form({"brightmere"}, Parts());
  form.UndoLevels = 12;
  EXPECT_TRUE(form.close());
  EXPECT_EQ(StoredText("UndoLevels"), "12");
  // The four numbers are left, top, width and height, the same order in which the stored bounds
  // are read back at the first activation.
  EXPECT_EQ(StoredText("Window"), "0,0,660,480");
  EXPECT_EQ(StoredText("NoMouse"), "1");
  EXPECT_EQ(StoredText("Overlay"), "31");
  EXPECT_FALSE(Has("StartMagnify"));
}

TEST_F(MainFormTest, RepairAnsweredYesErasesAndNothingIsWrittenAtClose) {
  TMainWindowEnv::PutText("UndoLevels", "5");
  TMainForm form({"brightmere"}, Parts());
  // The answer is for the question alone; the note that follows it is recorded as the second
  // prompt.
  prompts.Answers = {mrYes};
  form.Restore1Click();
  ASSERT_EQ(prompts.Records.size(), 2u);
  EXPECT_EQ(prompts.Records[0].Kind, TPromptKind::Question);
  EXPECT_EQ(prompts.Records[0].Caption, "Warning");
  EXPECT_EQ(prompts.Records[0].Text,
            "Brightmere will now restore the default generic user settings.\r"
            "You will, therefor, lose all of the user settings you may have\r"
            "changed during the course of using Brightmere.\r\rDo you wish to continue?");
  EXPECT_EQ(prompts.Records[1].Text,
            "Note: Brightmere must be closed and restarted in order\rfor the changes to take effect.");
  EXPECT_FALSE(TMainWindowEnv::SectionExists());
  EXPECT_EQ(form.UndoLevels, 5);  // the running program keeps its settings
  // The close is accepted as usual but must not write: the settings still in memory, such as the 5
  // undo levels, would bring the erased section back.
  EXPECT_TRUE(form.close());
  EXPECT_FALSE(TMainWindowEnv::SectionExists());
}

TEST_F(MainFormTest, RepairAnsweredNoChangesNothing) {
  TMainForm form({"brightmere"}, Parts());
  prompts.Answers = {mrNo};
  form.Restore1Click();
  EXPECT_EQ(prompts.Records.size(), 1u);
  // With the flag still false the close below writes the settings as it normally does, here with
  // the default of 8 undo levels.
  EXPECT_FALSE(form.RepairRequested);
  EXPECT_TRUE(form.close());
  EXPECT_EQ(StoredText("UndoLevels"), "8");
}

// A document window that answers its close query as told.
class TDocument : public QWidget {
 public:
  bool Refuse = true;

 protected:
  // In Qt a widget refuses to close by leaving its close event unaccepted. The main window has to
  // pass that refusal on as its own, so its close() returns false.
  void closeEvent(QCloseEvent* event) override { event->setAccepted(!Refuse); }
};

TEST_F(MainFormTest, ADocumentThatRefusesKeepsEverythingOpen) {
  TMainForm form({"brightmere"}, Parts());
  form.TempImageName = env / "image.tmp";
  TMainWindowEnv::Touch(form.TempImageName);
  // The MDI area puts the widget into a subwindow that becomes its parent, so it is freed with the
  // form and needs no delete here.
  auto* document = new TDocument;
  form.MDIClient->addSubWindow(document);
  form.show();
  EXPECT_FALSE(form.close());
  EXPECT_TRUE(form.isVisible());
  // The settings are written only after the documents have agreed to close; a refused close leaves
  // the store untouched.
  EXPECT_FALSE(TMainWindowEnv::SectionExists());
  // With a document open the temporary image stays.
  document->Refuse = false;
  EXPECT_TRUE(form.close());
  EXPECT_TRUE(TMainWindowEnv::SectionExists());
  EXPECT_TRUE(std::filesystem::exists(form.TempImageName));
}

TEST_F(MainFormTest, ClosingWithNoDocumentDeletesTheTemporaryImage) {
  TMainForm form({"brightmere"}, Parts());
  form.TempImageName = env / "image.tmp";
  TMainWindowEnv::Touch(form.TempImageName);
  EXPECT_TRUE(form.close());
  EXPECT_FALSE(std::filesystem::exists(form.TempImageName));
}

TEST_F(MainFormTest, TheFirstActivationOpensTheCommandLineOnce) {
  // Only left, top and width are stored, which leaves the height without a stored value to compare
  // with.
  TMainWindowEnv::PutText("Window", "3,4,700");
  TMainForm form({"/usr/bin/brightmere", "b.bmp", "A.BMP", "b.bmp"}, Parts());
  int calls = 0;
  form.OnFirstActivation = [&] { ++calls; };
  // Against the stored 3, 4 and 700 these bounds give 10 - 3 = 7, 20 - 4 = 16 and 700 - 700 = 0.
  // The height is compared with itself, 500 - 500 = 0.
  form.setGeometry(10, 20, 700, 500);
  form.FormActivate();
  // The second activation must add nothing: the names are opened once and the callback runs once.
  // The repeated "b.bmp" is in the list because it was given twice on the command line.
  form.FormActivate();
  EXPECT_EQ(opened, (Names{"b.bmp", "A.BMP", "b.bmp"}));
  EXPECT_EQ(calls, 1);
  EXPECT_FALSE(form.FirstActivation);
  // The difference to the stored bounds; the missing height counts as the actual one.
  EXPECT_EQ(form.WindowDelta, (std::array<int32_t, 4>{7, 16, 0, 0}));
}

TEST_F(MainFormTest, HandedOverNamesAndMacroLines) {
  TMainForm form({"brightmere"}, Parts());
  // Each name ends with a bar. Relative names are joined to the folder given first, keeping their
  // case, and the absolute one is passed on unchanged.
  form.ReceiveHandOver("/home/user/pictures", "a.bmp|Sub/B.Png|/abs/c.gif|");
  // A text that begins with "glintmere" opens nothing, not even the x.bmp after it.
  form.ReceiveHandOver("/home/user", "glintmere|x.bmp|");
  EXPECT_EQ(opened, (Names{"/home/user/pictures/a.bmp", "/home/user/pictures/Sub/B.Png", "/abs/c.gif"}));
  opened.clear();
  // These names go on exactly as given, with no folder put before them.
  form.WWW_OpenURLExecuteMacro({"first.bmp", "Second.BMP"});
  EXPECT_EQ(opened, (Names{"first.bmp", "Second.BMP"}));
}

TEST_F(MainFormTest, ToolsMenuRunsTheUsersProgramsWithoutAShell) {
  TMainWindowEnv::PutText("Alpha", "/bin/alpha", ToolsKeyPath);
  TMainWindowEnv::PutText("Zed", "/bin/zed", ToolsKeyPath);
  TMainWindowEnv::PutText("&Amp", "/bin/amp", ToolsKeyPath);
  Names started;
  TMainFormParts parts = Parts();
  // This callback takes the place of starting a process. It reports failure for an empty text,
  // which is what makes the form show its error for the "&Amp" item.
  parts.StartProgram = [&](const std::string& program) {
    started.push_back(program);
    return !program.empty();
  };
  TMainForm form({"brightmere"}, parts);
  Names captions;
  for (QAction* a : form.Tools1->actions()) captions.push_back(a->text().toStdString());
  // Each item goes in at position 1, so they end up in the reverse of the store's order.
  EXPECT_EQ(captions, (Names{"Html Editor", "Zed", "Alpha", "&Amp", "Convert a Group of Images", "E-Mail Images",
                             "Create Album or Slide Show"}));
  // Position 0 is the fixed "Html Editor" and 1 is "Zed", so 2 is "Alpha".
  form.Tools1->actions()[2]->trigger();
  EXPECT_EQ(started, Names{"/bin/alpha"});
  EXPECT_TRUE(prompts.Records.empty());
  // "&Amp" is looked up as "Amp", which is not there: nothing to run.
  form.Tools1->actions()[3]->trigger();
  EXPECT_EQ(started, (Names{"/bin/alpha", ""}));
  ASSERT_EQ(prompts.Records.size(), 1u);
  EXPECT_EQ(prompts.Records[0].Caption, "Error");
  EXPECT_EQ(prompts.Records[0].Text, "Cannot Run Program ");
}

TEST_F(MainFormTest, AToolsProgramTextIsNeverGivenToAShell) {
  const std::string marker = env / "made-by-shell";
  TMainWindowEnv::PutText("Sneaky", "true; touch " + marker, ToolsKeyPath);
  // StartProgram is left unset, so the form's own way of starting programs is tried. A shell would
  // run `true` and then create the marker file; taken whole as a program's name, the text matches
  // nothing, and the error repeats it in full.
  TMainForm form({"brightmere"}, Parts());
  form.Tools1->actions()[1]->trigger();
  EXPECT_FALSE(std::filesystem::exists(marker));
  ASSERT_EQ(prompts.Records.size(), 1u);
  EXPECT_EQ(prompts.Records[0].Text, "Cannot Run Program true; touch " + marker);
}

TEST_F(MainFormTest, TheToolBoxDocksAsTheSettingSays) {
  struct Case {
    const char* align;
    int site;  // 0 left, 1 right, -1 floating
  };
  // 0 and 1 choose a dock site. 5 lies beyond them and -1 below them, and both leave the tool box
  // floating.
  for (const Case& c : {Case{"0", 0}, Case{"1", 1}, Case{"5", -1}, Case{"-1", -1}}) {
    TMainWindowEnv::PutText("AlignBarLeft", c.align);
    TMainFormParts parts = Parts();
    // Qt::Tool makes the widget a window of its own at first, so finding a dock panel as its
    // parent later proves that the form moved it there.
    parts.CreateToolBox = [](TMainForm& form) { return new QWidget(&form, Qt::Tool); };
    TMainForm form({"brightmere"}, parts);
    form.show();
    ASSERT_NE(form.DockableForm, nullptr);
    QWidget* parent = form.DockableForm->parentWidget();
    if (c.site == 0) {
      EXPECT_EQ(parent, form.Panel2) << c.align;
      EXPECT_EQ(form.spSkinPanel1->width(), 6) << c.align;
      EXPECT_EQ(form.Panel2->width(), form.centralWidget()->width() / 3) << c.align;
    } else if (c.site == 1) {
      EXPECT_EQ(parent, form.spSkinPanel1) << c.align;
      EXPECT_EQ(form.Panel2->width(), 6) << c.align;
    } else {
      EXPECT_TRUE(form.DockableForm->isWindow()) << c.align;
      EXPECT_TRUE(form.DockableForm->isVisible()) << c.align;
    }
  }
}

// A palette window that records what it is told.
class TFakePalette : public TPaletteWindow {
 public:
  // The widget is a plain member without a parent, so the form must not delete it, and the palette
  // has to outlive the form that points to it.
  QWidget widget;
  bool rolled = false;
  QWidget* Window() override { return &widget; }
  bool RolledUp() const override { return rolled; }
  void SetRolledUp(bool value) override { rolled = value; }
};

TEST_F(MainFormTest, PalettesArePlacedAtShowAndReadBackAtClose) {
  TMainWindowEnv::PutText("Previewx", "50");
  TMainWindowEnv::PutText("previewRollUp", "1");
  TMainWindowEnv::PutText("ShowLayers", "0");
  // Declared before the form, so they are destroyed after it.
  TFakePalette drop, layers;
  TMainFormParts parts = Parts();
  parts.DropForm = [&] { return &drop; };
  parts.LayersForm = [&] { return &layers; };
  TMainForm form({"brightmere"}, parts);
  form.show();
  EXPECT_TRUE(drop.widget.isVisible());
  EXPECT_FALSE(layers.widget.isVisible());
  // Only the left edge comes from the store, 50; top, width and height are the defaults. The
  // hidden layers palette below is placed too, so that it has its bounds whenever it is shown.
  EXPECT_EQ(drop.widget.geometry(), QRect(50, 44, 256, 191));
  EXPECT_EQ(layers.widget.geometry(), QRect(386, 44, 254, 191));
  EXPECT_TRUE(drop.rolled);
  EXPECT_FALSE(layers.rolled);
  drop.widget.setGeometry(70, 80, 300, 250);
  drop.rolled = false;
  EXPECT_TRUE(form.close());
  EXPECT_EQ(StoredText("Previewx"), "70");
  EXPECT_EQ(StoredText("Previewh"), "250");
  EXPECT_EQ(StoredText("PreviewRollUp"), "0");
}

TEST_F(MainFormTest, TheDefaultPaletteFileReplacesTheBuiltInTable) {
  std::filesystem::create_directories(env.DataHome() + "/brightmere");
  std::string pal = "JASC-PAL\r\n0100\r\n256\r\n";
  // Colour i is i, 255 - i and the low byte of 3 * i, so no two entries are equal. Entry 10 gives
  // 10, 245, 30, and entry 255 gives 255, 0, 253, because 765 & 255 is 253.
  for (int i = 0; i < 256; ++i)
    pal += std::to_string(i) + " " + std::to_string(255 - i) + " " + std::to_string((i * 3) & 255) + "\r\n";
  TMainWindowEnv::Touch(env.DataHome() + "/brightmere/Default.pal", pal);
  {
    TMainForm form({"brightmere"}, Parts());
    EXPECT_EQ(DefaultPalette256[10], (TPaletteEntry{10, 245, 30, 0}));
    EXPECT_EQ(DefaultPalette256[255], (TPaletteEntry{255, 0, 253, 0}));
    EXPECT_NE(FactoryPalette256[10], DefaultPalette256[10]);
  }
  // The table is a global that keeps the file's colours after the form is gone, so later tests
  // would start with them.
  DefaultPalette256 = FactoryPalette256;
}

TEST_F(MainFormTest, AShownWindowOpensTheCommandLineEvenWithoutActivation) {
  TMainForm form({"brightmere", "one.bmp"}, Parts());
  form.show();
  QCoreApplication::processEvents();
  EXPECT_EQ(opened, Names{"one.bmp"});
  EXPECT_FALSE(form.FirstActivation);
}

TEST(DesktopColors, SystemColoursComeFromTheApplicationsPalette) {
  const QPalette saved = QGuiApplication::palette();
  QPalette p = saved;
  p.setColor(QPalette::Active, QPalette::Button, QColor(0x12, 0x34, 0x56));
  p.setColor(QPalette::Active, QPalette::Base, QColor(0xA1, 0xB2, 0xC3));
  p.setColor(QPalette::Active, QPalette::Highlight, QColor(0x0F, 0x1E, 0x2D));
  QGuiApplication::setPalette(p);
  InstallDesktopColors();
  // The high bit marks a system colour and the low byte is its index, here 15. Red sits in the low
  // byte, so the palette's 12 34 56 reads as 0x563412.
  EXPECT_EQ(ColorToRGB(int32_t(0x8000000F)), 0x563412);  // button face, red in the low byte
  EXPECT_EQ(ColorToRGB(int32_t(0x80000005)), 0xC3B2A1);  // window
  EXPECT_EQ(ColorToRGB(int32_t(0x8000000D)), 0x2D1E0F);  // highlight
  EXPECT_EQ(ColorToRGB(0x00ABCDEF), 0x00ABCDEF);         // a plain colour stays
  EXPECT_EQ(DesktopSysColor(int32_t(0x8000001F)), 0);    // past the table
  // The resolver and the palette belong to the whole process, so both are put back for the tests
  // that follow.
  SetSysColorResolver(nullptr);
  QGuiApplication::setPalette(saved);
}

TEST_F(MainFormTest, HintsFollowTheSetting) {
  TMainWindowEnv::PutText("ShowHints", "0");
  TMainForm form({"brightmere"}, Parts());
  QWidget elsewhere;
  QHelpEvent tip(QEvent::ToolTip, QPoint(1, 1), QPoint(1, 1));
  // True from an event filter swallows the event, so no hint appears. The filter sees events of
  // widgets outside the form too and has to let those through.
  EXPECT_TRUE(form.eventFilter(form.listbox1, &tip));
  EXPECT_FALSE(form.eventFilter(&elsewhere, &tip));  // other windows keep theirs
  // The setting is looked up at each event, so turning it on works at once for the same widget.
  form.ShowHints = true;
  EXPECT_FALSE(form.eventFilter(form.listbox1, &tip));
}

TEST_F(MainFormTest, OnAPalettedDisplayTheWarningIsShownAndTheLookIsPlain) {
  struct TRestore {
    int32_t saved = DisplayColors;
    // A destructor restores the colour count even when a failed ASSERT leaves the test early.
    ~TRestore() { DisplayColors = saved; }
  } restore;
  // The two values lie on either side of the limit: 256 colours still count as a paletted display,
  // 257 do not.
  for (int32_t colours : {256, 257}) {
    DisplayColors = colours;
    prompts.Records.clear();
    // The first round's close stores "Plain" as 1. Without this deletion the second form would
    // read it and be plain for the wrong reason.
    TRegistryStore::Instance().DeleteKey(HKEY_CURRENT_USER, SettingsKeyPath);
    TMainForm form({"brightmere"}, Parts());
    if (colours == 256) {
      ASSERT_EQ(prompts.Records.size(), 1u);
      EXPECT_EQ(prompts.Records[0].Caption, "Warning");
      EXPECT_EQ(prompts.Records[0].Text,
                "Brightmere has detected that your system is set to use only\r"
                "256 (8 bit) colors. In order for Brightmere to operate correctly\r"
                "your system must be configured for at least 64k (15 bit) color.");
      EXPECT_TRUE(form.Plain);
    } else {
      EXPECT_TRUE(prompts.Records.empty());
      EXPECT_FALSE(form.Plain);
    }
    EXPECT_TRUE(form.close());
    EXPECT_EQ(StoredText("Plain"), colours == 256 ? "1" : "0");
  }
}

TEST_F(MainFormTest, DockSitesAreSizedByWhatTheyHold) {
  TMainForm form({"brightmere"}, Parts());
  form.resize(900, 600);
  form.show();
  auto* a = new QWidget(form.Panel2);
  form.Panel2->layout()->addWidget(a);
  a->hide();
  // The widget is hidden when passed in; opening the site also shows it.
  form.SizeDockPanel(form.Panel2, true, a);
  EXPECT_EQ(form.Panel2->width(), form.centralWidget()->width() / 3);
  EXPECT_TRUE(a->isVisible());
  // With two windows docked, one leaving does not close the site.
  auto* b = new QWidget(form.Panel2);
  form.Panel2->layout()->addWidget(b);
  b->show();
  form.SizeDockPanel(form.Panel2, false, nullptr);
  EXPECT_GT(form.Panel2->width(), 0);
  // The first widget is still shown, yet the next call closes the site: one shown window counts as
  // the one that is leaving, while two mean that another stays.
  b->hide();
  form.SizeDockPanel(form.Panel2, false, nullptr);
  EXPECT_EQ(form.Panel2->width(), 0);
}

TEST_F(MainFormTest, HelpPagesAreSoughtInTheUsersDataFolderFirst) {
  // The build lays the help pages out as the install does, in ../share/brightmere beside the
  // programs; a page that is nowhere is named beside the program.
  const std::string installed = ProgramDataSearchPath()[1];
  // The test's own data folder holds no such page yet, so the search goes on to the second folder
  // of the path.
  EXPECT_EQ(HelpTopicPath(600), installed + "/help/600.html");
  EXPECT_TRUE(std::filesystem::is_regular_file(HelpTopicPath(600)));
  EXPECT_EQ(HelpTopicPath(99999), ProgramDir() + "/help/99999.html");
  std::filesystem::create_directories(env.DataHome() + "/brightmere/help");
  TMainWindowEnv::Touch(env.DataHome() + "/brightmere/help/395.html");
  EXPECT_EQ(HelpTopicPath(395), env.DataHome() + "/brightmere/help/395.html");
}

// A tool box made inside a dock site opens that site at a third of the work area at once; one
// made inside any other widget leaves that widget's size alone.
TEST_F(MainFormTest, AToolBoxMadeInsideADockSiteOpensItAtOnce) {
  for (const int site : {0, 1, 2}) {
    // The callback fills this in while the form is being constructed. The widget is a child of the
    // form and is freed with it.
    QWidget* own = nullptr;
    TMainFormParts parts = Parts();
    parts.CreateToolBox = [&](TMainForm& form) -> QWidget* {
      QWidget* host = site == 0 ? form.Panel2 : site == 1 ? form.spSkinPanel1 : nullptr;
      if (!host) {
        own = new QWidget(&form);
        own->resize(0, 0);
        host = own;
      }
      return new QWidget(host);
    };
    TMainForm form({"brightmere"}, parts);
    ASSERT_NE(form.DockableForm, nullptr);
    const int third = form.centralWidget()->width() / 3;
    // A third of zero would make an unopened site look correctly sized.
    ASSERT_GT(third, 0);
    if (site < 2) {
      EXPECT_EQ((site == 0 ? form.Panel2 : form.spSkinPanel1)->width(), third) << site;
    } else {
      ASSERT_NE(own, nullptr);
      EXPECT_EQ(own->size(), QSize(0, 0));
      // The unchanged maximum shows that no fixed size was set on the widget, which its current
      // size alone would not tell.
      EXPECT_EQ(own->maximumSize(), QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
      EXPECT_EQ(form.Panel2->width(), 0);
    }
  }
}

}  // namespace
}  // namespace brm
