// Picture > Set Palette... and the tool box's way to it: the palette editor over the real main
// window, and the document's picture reduced to the edited palette.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPushButton>
#include <filesystem>
#include <fstream>

#include "common/dialog_driving.h"
#include "document/child_form.h"
#include "files/browsers/selector_dialog.h"
#include "files/browsers/skinned_dialogs.h"
#include "mainwindow/editor_window.h"
#include "mainwindow/main_form.h"
#include "mainwindow/mainwindow_test_env.h"
#include "mainwindow/new_image_form.h"
#include "mainwindow/toolbox_host.h"
#include "palettes/palette_editor.h"
#include "palettes/tool_box.h"
#include "platform/alerts.h"
#include "raster/palette.h"
#include "views/image32.h"

namespace brm {
namespace {

using test::TMainWindowEnv;

// Runs the Set Palette command in a real main window without anyone at the screen: each test puts
// a lambda in form->RunModal, which receives the dialog, works its buttons and returns the modal
// result the command then acts on. New() makes the document to work on and borrows RunModal for
// the File > New dialog, so a test installs its own lambda after calling it. The edited colours
// land in ProgramPalette, which outlives the window, so the fixture copies the entries before the
// window exists and puts them back after it is gone.
struct SetPaletteCommand : ::testing::Test {
  TMainWindowEnv env;
  TPromptRecorder prompts;
  std::unique_ptr<TMainForm> form;
  std::vector<TPaletteEntry> before = ProgramPalette->palPalEntry;
  void SetUp() override {
    form = test::MainWindowWithToolBox();
    form->show();
  }
  void TearDown() override {
    form.reset();
    ProgramPalette->palPalEntry = before;
  }
  // File > New with the colour item (1 sixteen, 2 256 colours, 4 true colour), its picture
  // filled with one reddish colour.
  TChildForm* New(int32_t item) {
    // The lambda stays installed after New returns, so it captures item by value. Returning 1
    // accepts the dialog.
    form->RunModal = [item](QDialog& d) {
      if (auto* f = dynamic_cast<TNewForm*>(&d)) f->ComboBox1->setCurrentIndex(item);
      return 1;
    };
    form->New1->trigger();
    QApplication::processEvents();
    // subWindowList gives creation order by default, so the last window is the one just made. The
    // result is null if that window is not a TChildForm, which callers check.
    auto* doc = dynamic_cast<TChildForm*>(form->MDIClient->subWindowList().last());
    // Red 200 against green and blue 30: the channels differ, so a later grey pixel can only come
    // from the reduction.
    if (doc) doc->ImgView321->Bitmap()->FillRectS(0, 0, 10, 10, 0xFFC81E1Eu);
    return doc;
  }
};

TEST_F(SetPaletteCommand, OkReducesThePictureToTheEditedPalette) {
  TChildForm* doc = New(2);
  ASSERT_NE(doc, nullptr);
  // Cleared here so that the check at the end shows the command itself marks the document.
  doc->Modified = false;
  ASSERT_NE(form->SetPalette1, nullptr);
  EXPECT_EQ(form->SetPalette1->text().toStdString(), "Set Palette...");
  EXPECT_TRUE(form->Picture1->actions().contains(form->SetPalette1));
  int shown = 0;
  form->RunModal = [&](QDialog& d) {
    auto* editor = dynamic_cast<TColorForm*>(&d);
    EXPECT_NE(editor, nullptr);
    // ASSERT_NE returns without a value and so cannot be used in a lambda that returns int; this
    // line does the leaving instead.
    if (!editor) return 2;
    ++shown;
    EXPECT_EQ(editor->Columns, 16);
    editor->BitBtn2Click();  // Make All Gray
    editor->OkBtnClick();
    return editor->result();
  };
  form->SetPalette1->trigger();
  EXPECT_EQ(shown, 1);
  const TBitmap32* view = doc->ImgView321->Bitmap();
  const uint32_t reduced = view->Bits()[0];
  EXPECT_EQ(reduced >> 24, 0xFFu);
  EXPECT_EQ((reduced >> 16) & 0xFF, (reduced >> 8) & 0xFF);  // a grey of the palette
  EXPECT_EQ((reduced >> 8) & 0xFF, reduced & 0xFF);
  ASSERT_TRUE(doc->Palette);
  // Make All Gray gives entry i the colour (i, i, i), so entry 100 is (100, 100, 100), in the
  // document's palette and the program's alike.
  EXPECT_EQ(doc->Palette->palPalEntry[100], (TPaletteEntry{100, 100, 100, 0}));
  EXPECT_EQ(ProgramPalette->palPalEntry[100], (TPaletteEntry{100, 100, 100, 0}));
  EXPECT_TRUE(doc->Modified);
  EXPECT_EQ(doc->ColorLabelTag, 2);
}

TEST_F(SetPaletteCommand, CancelAndTrueColourChangeNothing) {
  TChildForm* doc = New(2);
  ASSERT_NE(doc, nullptr);
  const std::vector<TPaletteEntry> palette = ProgramPalette->palPalEntry;
  const uint32_t pixel = doc->ImgView321->Bitmap()->Bits()[0];
  form->RunModal = [](QDialog& d) {
    auto* editor = dynamic_cast<TColorForm*>(&d);
    if (!editor) return 2;
    // The palette is changed before Cancel, so the checks below cover discarding an edit, not just
    // closing an untouched editor.
    editor->BitBtn2Click();
    editor->CancelBtnClick();
    return editor->result();
  };
  form->SetPalette1->trigger();
  EXPECT_EQ(ProgramPalette->palPalEntry, palette);
  EXPECT_EQ(doc->ImgView321->Bitmap()->Bits()[0], pixel);

  TChildForm* truth = New(4);
  ASSERT_NE(truth, nullptr);
  int shown = 0;
  form->RunModal = [&](QDialog&) { return ++shown, 1; };
  // Calls the handler directly because a disabled QAction ignores trigger(); the handler itself
  // has to turn a true colour document away.
  form->SetPalette1Click();
  EXPECT_EQ(shown, 0);
}

TEST_F(SetPaletteCommand, WithoutADocumentTheEditorIsMadeAndNothingFails) {
  int shown = 0;
  form->RunModal = [&](QDialog&) { return ++shown, 1; };
  // With no document open the handler must return before running any dialog, and without an alert.
  form->SetPalette1Click();
  EXPECT_EQ(shown, 0);
  EXPECT_TRUE(prompts.Records.empty());
}

TEST_F(SetPaletteCommand, PickingTheSameToolBoxSwatchTwiceOpensTheEditorAtThatEntry) {
  TChildForm* doc = New(1);
  ASSERT_NE(doc, nullptr);
  auto* box = dynamic_cast<TDockableForm*>(form->DockableForm);
  ASSERT_NE(box, nullptr);
  int32_t selected = -1, columns = 0;
  form->RunModal = [&](QDialog& d) {
    if (auto* editor = dynamic_cast<TColorForm*>(&d)) selected = editor->SelectedIndex, columns = editor->Columns;
    return 2;
  };
  // Cells are 7 pixels wide and high, and the extra 1 lands inside the cell: (15, 8) is column 2,
  // row 1, and with 8 cells to a row that is 1 * 8 + 2 = 10.
  box->PaintBox2MouseUp(Qt::LeftButton, 7 * 2 + 1, 7 * 1 + 1);  // entry 10
  // Still the starting -1: the first click only picks the swatch, and the editor opens on the
  // second click on the same one.
  EXPECT_EQ(selected, -1);
  box->PaintBox2MouseUp(Qt::LeftButton, 7 * 2 + 1, 7 * 1 + 1);
  EXPECT_EQ(selected, 10);
  // A sixteen colour document gets 4 columns, where the 256 colour one above gets 16.
  EXPECT_EQ(columns, 4);
}

// Load Palette asks the program's own selector with UseMVStyle on, else the skinned picture
// dialog; both start in the palette folder and the chosen file's folder becomes it.
TEST_F(SetPaletteCommand, LoadPaletteAsksTheChooserTheSettingNames) {
  TChildForm* doc = New(2);
  ASSERT_NE(doc, nullptr);
  std::filesystem::create_directories(env / "pals");
  // Binary mode keeps the \r\n line ends as written on every platform. Each file holds a single
  // entry, which loads as entry 0.
  std::ofstream(env / "pals/one.pal", std::ios::binary) << "JASC-PAL\r\n0100\r\n1\r\n1 2 3\r\n";
  std::ofstream(env / "pals/two.pal", std::ios::binary) << "JASC-PAL\r\n0100\r\n1\r\n4 5 6\r\n";
  struct Case {
    bool selector;
    const char* file;
    TPaletteEntry entry0;
  };
  // The two rounds load different colours, so the second cannot pass on what the first left
  // behind.
  for (const Case c : {Case{true, "one.pal", {1, 2, 3, 0}}, Case{false, "two.pal", {4, 5, 6, 0}}}) {
    SCOPED_TRACE(c.file);
    form->UseMVStyle = c.selector;
    form->PalDir = env / "pals";
    std::string title, firstType, startDir;
    if (c.selector) {
      // Set up before the command runs, because the chooser opens from LoadPalClick, nested inside
      // the RunModal lambda below.
      testing_tools::WhenModal<TOpenSelectorDialog>([&](TOpenSelectorDialog& dialog) {
        title = dialog.windowTitle().toStdString();
        firstType = dialog.FilterList->itemText(0).toStdString();
        startDir = dialog.InitialDir;
        dialog.FName->setText(QString::fromStdString(env / "pals/one.pal"));
        dialog.OkButton->setFocus();
        dialog.OkButton->click();
      });
    } else {
      testing_tools::WhenModal<TspOpenPictureDlgForm>([&](TspOpenPictureDlgForm& dialog) {
        title = dialog.windowTitle().toStdString();
        firstType = dialog.FilterCombo->itemText(0).toStdString();
        // Read before ListFolder changes the folder, so it records where the dialog opened by
        // itself.
        startDir = dialog.ListedFolder();
        dialog.ListFolder(env / "pals");
        EXPECT_TRUE(dialog.SelectName("two.pal"));
        // If OK is refused the dialog would stay open and its modal loop would never end, so it is
        // rejected and the checks below report the failure.
        if (!dialog.OkAction()) dialog.reject();
      });
    }
    TPaletteEntry loaded{};
    form->RunModal = [&](QDialog& d) {
      auto* editor = dynamic_cast<TColorForm*>(&d);
      if (!editor) return 2;
      editor->LoadPalClick();
      // Read while the editor is still open: loading changes the program palette at once, and the
      // Cancel that follows drops the edit.
      loaded = ProgramPalette->palPalEntry[0];
      editor->CancelBtnClick();
      return editor->result();
    };
    form->SetPalette1Click();
    EXPECT_EQ(title, "Select a Palette File");
    EXPECT_EQ(firstType, c.selector ? "Palette Files" : "All Palette files");
    EXPECT_EQ(startDir, env / "pals");
    EXPECT_EQ(loaded, c.entry0);
    EXPECT_EQ(form->PalDir, env / "pals");
  }
}

}  // namespace
}  // namespace brm
