// The clip-art library window, driven through its controls and handlers, the stamp loaders and
// the stamp settings dialog.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <chrono>
#include <filesystem>
#include <thread>

#include "common/outside_tools.h"
#include "document/painting_host.h"
#include "files/icon_test_util.h"
#include "files/icons/icon_library.h"
#include "palettes/library_form.h"
#include "platform/alerts.h"
#include "platform/registry_store.h"
#include "platform/user_paths.h"
#include "shared/settings_section.h"

namespace brm {
namespace {

using namespace icontest;
using testing_tools::HaveTool;
using testing_tools::RunTool;
namespace fs = std::filesystem;

// A library of n one-image groups, each a 16 x 16 icon of its own colour, named "I0", "I1", ...
void WriteTestLibrary(const std::string& file, int n) {
  // The id, name and colour of each record all come from its index i, so a test can tell the icons
  // apart by any of them after a move, a deletion or a reload.
  TLibChain chain;
  for (int i = 0; i < n; ++i) {
    // The colour value is i * 40 + 10, so 10, 50, 90 and so on. From i = 7 (290, or 0x122) it no
    // longer fits the blue byte and carries into green, which still leaves each colour distinct.
    const Bytes ico = IconFile({Solid(16, 16, 32, 0xFF000000u | uint32_t(i * 40 + 10))});
    TMemoryStream s(ico);
    tLibRec* r = chain.Append();
    r->Icon.LoadFromStream(s);
    // Distinct ids make each icon a group of its own; images with the same id belong together.
    r->GroupId = 100 + i;
    r->Name = "I" + std::to_string(i);
  }
  WriteLibrary(file, chain);
}

std::vector<std::string> Names(const TLibChain& chain) {
  std::vector<std::string> out;
  // Walks the links from the head, so the result holds the order of the chain as well as its
  // contents. The drag and drop tests rely on that order.
  for (const tLibRec* r = chain.Head(); r; r = r->Next) out.push_back(r->Name);
  return out;
}

// Points the window's registry values at a library and the icon editor folder at `sibling`.
struct LibrarySetup {
  // Must stay above file, whose initialiser uses it: members are initialised in the order they are
  // declared.
  TempDir dir;
  std::string file = dir / "lib.icl";
  // A negative count writes no library and registers a path where no file exists, while 0 writes a
  // library without icons. Create the setup before the window, since the window reads these values
  // while it is constructed.
  explicit LibrarySetup(int icons, const std::string& sibling = "") {
    if (icons >= 0) WriteTestLibrary(file, icons);
    TSettingsSection s(HKEY_CURRENT_USER, LibrarySettingsKey, true);
    s.WriteString("LibraryFile", icons >= 0 ? file : dir / "missing.icl");
    // Left, top, width and height, in the same form the window writes when it closes.
    s.WriteString("LibWindow", "10,10,600,400");
    TSettingsSection g(HKEY_CURRENT_USER, IconEditorSettingsKey, true);
    // Without a sibling folder the value names the temporary folder, which holds no Glintmere.Exe,
    // so an attempt to edit there ends in an error prompt.
    g.WriteString("RegDir", sibling.empty() ? dir.Path() : sibling);
  }
};

// A point well inside the cell, so a simulated press lands on the icon. A press in the gap between
// cells starts a rubber band instead. Call LayoutGrid first if the paint box was resized, because
// the origin depends on the layout.
QPoint CellCentre(const TLibraryForm& f, int index) {
  return f.CellOrigin(index) + QPoint(f.CellWidth / 2, f.CellHeight / 2);
}

TEST(LibraryForm, NoLibraryGivesAnEmptyWindow) {
  LibrarySetup setup(-1);
  TLibraryForm form;
  EXPECT_EQ(form.windowTitle(), "Clipart library");
  EXPECT_GE(form.minimumWidth(), 475);
  EXPECT_GE(form.minimumHeight(), 380);
  EXPECT_EQ(form.IconCount, 0);
  EXPECT_FALSE(form.DelBtn->isEnabled());
  EXPECT_FALSE(form.EditBtn->isEnabled());
  EXPECT_TRUE(form.Edit1->text().isEmpty());
  // With no icons there is no current one, which is stored as -1 and not as 0.
  EXPECT_EQ(form.CurrentIndex, -1);
}

TEST(LibraryForm, TheLibraryIsFoundInTheUsersDataFolderFirst) {
  // The registered library does not exist, so the window has to fall back on DefaultLibraryFile.
  LibrarySetup setup(-1);
  std::error_code ec;
  fs::create_directories(UserDataDir(), ec);
  const std::string mine = UserDataDir() + "/Brightmere.icl";
  WriteTestLibrary(mine, 2);
  EXPECT_EQ(DefaultLibraryFile(), mine);
  {
    TLibraryForm form;
    EXPECT_EQ(form.LibraryFile, mine);
    EXPECT_EQ(form.IconCount, 2);
  }
  // The file lies in the user's data folder and not in the temporary one, so it is removed by
  // hand. Left behind, it would be found by other tests that expect no library.
  fs::remove(mine);
  // With no file there a path is still returned, in the same folder but with the ending spelled
  // ".Icl".
  EXPECT_EQ(DefaultLibraryFile(), UserDataDir() + "/Brightmere.Icl");
}

TEST(LibraryForm, AnIconThatCannotBeShownEmptiesTheLibrary) {
  LibrarySetup setup(2);
  TLibraryForm form;
  form.PaintBox1->resize(300, 200);
  // An image header claiming a size no icon may have.
  std::vector<uint8_t> bad = form.Chain.At(1)->Icon.Data();
  // An icon file starts with a 6-byte header and one 16-byte entry per image, so with one image
  // its bitmap header begins at byte 22. The width is stored 4 bytes into that header, lowest byte
  // first; setting its two low bytes to 0xFF turns 16 into 65535.
  bad[22 + 4] = 0xFF;
  bad[22 + 5] = 0xFF;
  TMemoryStream s(bad);
  // Loading the damaged data raises no prompt here; the failure shows when the icon is drawn.
  form.Chain.At(1)->Icon.LoadFromStream(s);
  TPromptRecorder prompts;
  QImage target(300, 200, QImage::Format_RGB32);
  // Render paints at once, without an event loop, so the alert is already recorded when the call
  // returns.
  form.PaintBox1->render(&target);
  ASSERT_EQ(prompts.Records.size(), 1u);
  EXPECT_EQ(prompts.Records[0].Caption, "Error in loading");
  EXPECT_EQ(prompts.Records[0].Text, "An error has occured in loading the image library.");
  // One bad icon drops the whole list, including the good icon before it.
  EXPECT_EQ(form.IconCount, 0);
  EXPECT_TRUE(form.Chain.Empty());
  EXPECT_FALSE(form.DelBtn->isEnabled());
}

TEST(LibraryForm, AddingIconFiles) {
  LibrarySetup setup(1);
  TLibraryForm form;
  ASSERT_EQ(form.IconCount, 1);
  const std::string two = setup.dir / "two.ico", bmp = setup.dir / "bmp.ico", cut = setup.dir / "cut.ico",
                    one = setup.dir / "one.cur";
  WriteFile(two, IconFile({Solid(32, 32, 32, 0xFF112233u), Solid(16, 16, 8, 1, std::vector<uint32_t>(256, 0x00FF00))}));
  Bytes b = IconFile({Solid(16, 16, 32, 0xFFFFFFFFu)});
  // The bytes "BM" mark a bitmap file and replace the zeros an icon starts with. The name still
  // ends in .ico, so only the contents can give the file away.
  b[0] = 'B';
  b[1] = 'M';
  WriteFile(bmp, b);
  Bytes truncated = IconFile({Solid(32, 32, 32, 0xFF445566u)});
  // The directory entry still promises the full image, but the last 100 bytes of it are gone.
  truncated.erase(truncated.end() - 100, truncated.end());
  WriteFile(cut, truncated);
  // The 2 is the type number that marks a cursor file, where an icon has 1.
  WriteFile(one, IconFile({Solid(24, 24, 32, 0xFF0000FFu)}, 2));

  TPromptRecorder prompts;
  // All four go in with one call, bad files between good ones, to show that a refused file does
  // not stop those after it.
  form.AddFiles({two, bmp, cut, one});
  // The warning for the bitmap, a report for the cut file, and both good files still added.
  ASSERT_EQ(prompts.Records.size(), 2u);
  EXPECT_EQ(prompts.Records[0].Caption, "Warning");
  EXPECT_EQ(prompts.Records[0].Text, bmp +
                                         "\r\rThis ICO file is actually a BMP file.\rTo use this file you must "
                                         "first change the file into a true .ICO icon.");
  EXPECT_FALSE(prompts.Records[1].Text.empty());
  ASSERT_EQ(form.IconCount, 4);
  ASSERT_EQ(form.Chain.Count(), 4);
  // Added icons come first, in reverse order: the cursor, then the two images of the icon.
  const tLibRec* r = form.Chain.Head();
  EXPECT_EQ(r->Width, 24);
  EXPECT_EQ(r->Next->Width, 16);
  EXPECT_EQ(r->Next->Next->Width, 32);
  // The two images from one icon file share a group, while the cursor, from another file, gets its
  // own.
  EXPECT_EQ(r->Next->GroupId, r->Next->Next->GroupId);
  EXPECT_NE(r->GroupId, r->Next->GroupId);
  EXPECT_EQ(r->Next->Next->Next->Name, "I0");
  for (int i = 0; i < 3; ++i, r = r->Next) {
    EXPECT_EQ(r->Name, "Untitled");
    EXPECT_FALSE(r->Selected);
  }
  EXPECT_TRUE(form.Modified);
  // The cells grow to fit the largest image: 32 among widths of 24, 16, 32 and 16.
  EXPECT_EQ(form.CellWidth, 32);
  EXPECT_EQ(form.CellHeight, 32);

  // An entry pointing past the end of the file is refused before anything is added.
  Bytes lying = IconFile({Solid(16, 16, 32, 0xFF000000u)});
  // The image offset is stored 12 bytes into the entry that follows the 6-byte header. Its low
  // byte changes from 22 to 0xF0, which is 240, while the stated length stays, so the image would
  // end 218 bytes past the end of the file.
  lying[6 + 12] = 0xF0;
  WriteFile(cut, lying);
  form.AddFiles({cut});
  EXPECT_EQ(form.IconCount, 4);
}

// Builds a DLL with icon resources and no code of its own. Each group becomes an icon file of two
// images and one line in a resource script, which windres compiles and ld links. The files take
// their names from name, so two programs in the same folder need different names. Check ok before
// using file.
struct BuiltProgram {
  std::string file;
  bool ok = false;
  BuiltProgram(const TempDir& dir, const std::string& name, int groups) {
    std::string rc;
    for (int g = 0; g < groups; ++g) {
      const std::string ico = name + std::to_string(g) + ".ico";
      WriteFile(dir / ico,
                IconFile({Solid(32, 32, 32, 0xFF000000u | uint32_t(g * 50)), Solid(16, 16, 32, 0xFF00FF00u)}));
      // Resource numbers start at 1, so the first line for "a" reads: 1 ICON "a0.ico".
      rc += std::to_string(g + 1) + " ICON \"" + ico + "\"\n";
    }
    WriteFile(dir / (name + ".rc"), Bytes(rc.begin(), rc.end()));
    file = dir / (name + ".dll");
    int status = 0;
    // The script names its icons without a folder, hence the cd. The steps are joined with &&, so
    // a failure in any of them stops the rest and gives a status other than 0.
    RunTool("cd '" + dir.Path() + "' && x86_64-w64-mingw32-windres --preprocessor=cpp " + name + ".rc -O coff -o " +
                name + ".o 2>&1 && x86_64-w64-mingw32-ld --dll -o " + name + ".dll " + name + ".o 2>&1",
            &status);
    ok = status == 0;
  }
};

TEST(LibraryForm, ProgramGroupsStayApartThroughSaveAndLoad) {
  // Without the cross tools this test fails; it is not skipped.
  ASSERT_TRUE(HaveTool("x86_64-w64-mingw32-windres") && HaveTool("x86_64-w64-mingw32-ld"));
  // An empty library, so the four icons counted below can come only from the programs: two
  // programs with one group of two images each.
  LibrarySetup setup(0);
  const BuiltProgram a(setup.dir, "a", 1), b(setup.dir, "b", 1);
  ASSERT_TRUE(a.ok && b.ok);
  TLibraryForm form;
  TPromptRecorder prompts;
  // Both programs number their only group 1. Adding them in separate calls shows that the window
  // gives out group ids of its own and does not merge the two.
  form.AddFiles({a.file});
  form.AddFiles({b.file});
  EXPECT_TRUE(prompts.Records.empty());
  ASSERT_EQ(form.IconCount, 4);
  for (const tLibRec* r = form.Chain.Head(); r; r = r->Next) EXPECT_EQ(r->Width, r->Height);
  EXPECT_TRUE(form.SaveLibrary());
  EXPECT_FALSE(form.Modified);

  // Read back from disk into a new chain, so the pairs below prove that the group borders were
  // stored and not just kept in memory.
  TLibChain read;
  ReadLibrary(setup.file, read);
  ASSERT_EQ(read.Count(), 4);
  const tLibRec* r = read.Head();
  EXPECT_EQ(r->GroupId, r->Next->GroupId);
  EXPECT_NE(r->Next->GroupId, r->Next->Next->GroupId);
  EXPECT_EQ(r->Next->Next->GroupId, r->Next->Next->Next->GroupId);
}

TEST(LibraryForm, ShiftSelectionAndOkFillTheStampList) {
  LibrarySetup setup(5);
  TStampList stamps;
  // An item already in the list, to show that OK replaces what was there: three icons chosen give
  // three stamps, not four.
  stamps.Items.push_back(std::make_unique<TStampItem>());
  TLibraryForm form(nullptr, &stamps);
  form.PaintBox1->resize(400, 200);
  form.LayoutGrid();
  ASSERT_EQ(form.IconCount, 5);
  form.GridMouseUp(CellCentre(form, 1), Qt::NoModifier);
  form.GridMouseUp(CellCentre(form, 3), Qt::ShiftModifier);
  // Shift adds the clicked icon alone and does not fill a range: after clicks on 1, 3 and 4, icon
  // 2 stays out.
  form.GridMouseUp(CellCentre(form, 4), Qt::ShiftModifier);
  // One name cannot stand for several icons, so the name field is off while more than one is
  // selected.
  EXPECT_FALSE(form.Edit1->isEnabled());
  form.OkClick();
  EXPECT_EQ(form.result(), mrOk);
  ASSERT_EQ(stamps.Items.size(), 3u);
  EXPECT_EQ(stamps.Items[0]->LibraryIndex, 1);
  EXPECT_EQ(stamps.Items[1]->LibraryIndex, 3);
  EXPECT_EQ(stamps.Items[2]->LibraryIndex, 4);
  EXPECT_EQ(stamps.Items[0]->Bitmap.Width(), 16);

  // The window opens with the icons the stamps came from selected.
  TLibraryForm again(nullptr, &stamps);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(again.RecordAt(i)->Selected, i == 1 || i == 3 || i == 4) << i;

  // A stamp from elsewhere selects nothing: OK with none selected cancels and empties the list.
  TStampList other;
  other.Items.push_back(std::make_unique<TStampItem>());
  TLibraryForm none(nullptr, &other);
  none.OkClick();
  EXPECT_EQ(none.result(), mrCancel);
  EXPECT_TRUE(other.Items.empty());
}

TEST(LibraryForm, RubberBandSelectsTheCoveredCells) {
  LibrarySetup setup(6);
  TLibraryForm form;
  form.PaintBox1->resize(400, 200);
  form.LayoutGrid();
  // The six cells must share one row; if they wrapped, the band would cover other cells than those
  // expected below.
  ASSERT_GE(form.Columns(), 6);
  // From the gap before cell 1 to the middle of cell 3.
  form.GridMouseDown(form.CellOrigin(1) - QPoint(3, 3), Qt::NoModifier);
  form.GridMouseMove(CellCentre(form, 3));
  form.GridMouseUp(CellCentre(form, 3), Qt::NoModifier);
  std::vector<bool> selected;
  for (const tLibRec* r = form.Chain.Head(); r; r = r->Next) selected.push_back(r->Selected);
  // The band ends in the middle of cell 3, so a cell that is only partly covered counts as
  // selected.
  EXPECT_EQ(selected, (std::vector<bool>{false, true, true, true, false, false}));
}

TEST(LibraryForm, DraggingARunAndSavingTheOrder) {
  LibrarySetup setup(5);
  TLibraryForm form;
  form.PaintBox1->resize(400, 200);
  form.LayoutGrid();
  form.GridMouseUp(CellCentre(form, 0), Qt::NoModifier);
  form.GridMouseUp(CellCentre(form, 1), Qt::ShiftModifier);
  // Drag the two selected icons onto the fourth: they go behind it as a run.
  form.GridMouseDown(CellCentre(form, 1), Qt::NoModifier);
  form.GridMouseMove(CellCentre(form, 3));
  // This box is visible only for the drag of icons; the drop is still to come.
  EXPECT_FALSE(form.PaintBox2->isHidden());
  form.GridMouseUp(CellCentre(form, 3), Qt::NoModifier);
  // Dragging to the right places the run after the target: I0 and I1 dropped on I3 leave I2 and I3
  // in front, with the run's own order kept.
  EXPECT_EQ(Names(form.Chain), (std::vector<std::string>{"I2", "I3", "I0", "I1", "I4"}));
  EXPECT_TRUE(form.Modified);
  // And back before the first.
  form.GridMouseDown(CellCentre(form, 2), Qt::NoModifier);
  form.GridMouseMove(CellCentre(form, 0));
  form.GridMouseUp(CellCentre(form, 0), Qt::NoModifier);
  EXPECT_EQ(Names(form.Chain), (std::vector<std::string>{"I0", "I1", "I2", "I3", "I4"}));
  // I0 and I1 are still selected and stand at 0 and 1 again. Moving them from 0 to 4 puts them
  // behind I4, by the same rule as a drag to the right.
  form.MoveSelectedRun(0, 4);
  EXPECT_EQ(Names(form.Chain), (std::vector<std::string>{"I2", "I3", "I4", "I0", "I1"}));
  TPromptRecorder prompts;
  // Answers are used up in the order the prompts appear, so they must be set before the call that
  // asks.
  prompts.Answers = {mrYes};
  form.BitBtn4Click();
  ASSERT_EQ(prompts.Records.size(), 1u);
  EXPECT_EQ(prompts.Records[0].Caption, "File already exists");
  EXPECT_EQ(prompts.Records[0].Text, setup.file + "\ralready exists on the system, Overwrite?");
  TLibChain read;
  ReadLibrary(setup.file, read);
  EXPECT_EQ(Names(read), (std::vector<std::string>{"I2", "I3", "I4", "I0", "I1"}));
}

TEST(LibraryForm, DropFromAnotherWindowMakesOneGroup) {
  LibrarySetup setup(3);
  // Both windows open the same registered library, so the target already holds its own I0, I1 and
  // I2 before the drop.
  TLibraryForm source, target;
  source.Chain.At(0)->Selected = source.Chain.At(2)->Selected = true;
  target.DropFrom(source);
  ASSERT_EQ(target.IconCount, 5);
  EXPECT_EQ(Names(target.Chain), (std::vector<std::string>{"I0", "I1", "I2", "I0", "I2"}));
  // In the source these two icons were in groups 100 and 102; the drop joins them in one new group
  // at the end of the chain.
  EXPECT_EQ(target.Chain.At(3)->GroupId, target.Chain.At(4)->GroupId);
  EXPECT_NE(target.Chain.At(2)->GroupId, target.Chain.At(3)->GroupId);
  EXPECT_FALSE(target.Chain.At(3)->Selected);
  EXPECT_TRUE(target.Modified);
  target.Modified = false;
  // A window dropped on itself adds nothing.
  target.DropFrom(target);
  EXPECT_EQ(target.IconCount, 5);
}

TEST(LibraryForm, KeysMoveTheCurrentIcon) {
  LibrarySetup setup(12);
  TLibraryForm form;
  // A column takes 26 pixels for these 16-pixel icons, and 5 more cover the margin. The width of
  // 109 therefore gives four columns, with icons 0 to 3, 4 to 7 and 8 to 11 in the rows.
  form.PaintBox1->resize(4 * 26 + 5, 200);
  form.LayoutGrid();
  ASSERT_EQ(form.Columns(), 4);
  struct Case {
    int key;
    int expected;
  };
  // Down and Up move by one row of four and stop at the ends of the list. From 9, Down would reach
  // 13 and is held at 11; from 2, Up would reach -2 and is held at 0.
  const Case cases[] = {{Qt::Key_Right, 1}, {Qt::Key_Down, 5}, {Qt::Key_Down, 9}, {Qt::Key_Down, 11},
                        {Qt::Key_Left, 10}, {Qt::Key_Up, 6},   {Qt::Key_Up, 2},   {Qt::Key_Up, 0}};
  form.SelectOnly(0);
  for (const Case& c : cases) {
    QKeyEvent press(QEvent::KeyPress, c.key, Qt::NoModifier);
    // The scroll bar receives the grid's keys, so the events go to it and not to the paint box.
    QApplication::sendEvent(form.ScrollBar1, &press);
    EXPECT_EQ(form.CurrentIndex, c.expected) << c.key;
    int selected = 0;
    for (const tLibRec* r = form.Chain.Head(); r; r = r->Next) selected += r->Selected;
    // The selection moves along with the current icon, so exactly one stays selected after each
    // key.
    EXPECT_EQ(selected, 1);
  }
  EXPECT_EQ(form.Edit1->text(), "I0");
  // The keys move the current icon, not the view: scrolled down one row, Up from the third row
  // to the second (still in view) leaves the scroll bar where it was.
  form.ScrollBar1->setValue(1);
  form.SelectOnly(9);
  for (const Case& c : {Case{Qt::Key_Up, 5}, Case{Qt::Key_Down, 9}, Case{Qt::Key_Left, 8}, Case{Qt::Key_Right, 9}}) {
    QKeyEvent press(QEvent::KeyPress, c.key, Qt::NoModifier);
    QApplication::sendEvent(form.ScrollBar1, &press);
    EXPECT_EQ(form.CurrentIndex, c.expected) << c.key;
    EXPECT_EQ(form.ScrollBar1->value(), 1) << c.key;
  }
}

// The grid answers the left button only: a click selects the icon under it, a double click is OK.
TEST(LibraryForm, TheGridAnswersTheLeftButton) {
  LibrarySetup setup(5);
  TStampList stamps;
  TLibraryForm form(nullptr, &stamps);
  form.PaintBox1->resize(400, 200);
  form.LayoutGrid();
  ASSERT_EQ(form.IconCount, 5);
  const auto send = [&](QEvent::Type type, int index, Qt::MouseButton button) {
    const QPointF at(CellCentre(form, index));
    // On a release Qt no longer lists the released button among those held, and the event is built
    // the same way.
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
    QMouseEvent e(type, at, form.PaintBox1->mapToGlobal(at), button, held, Qt::NoModifier);
    QApplication::sendEvent(form.PaintBox1, &e);
  };
  const auto selected = [&] {
    std::vector<bool> out;
    for (const tLibRec* r = form.Chain.Head(); r; r = r->Next) out.push_back(r->Selected);
    return out;
  };
  send(QEvent::MouseButtonPress, 2, Qt::LeftButton);
  send(QEvent::MouseButtonRelease, 2, Qt::LeftButton);
  EXPECT_EQ(selected(), (std::vector<bool>{false, false, true, false, false}));
  // Neither a click nor a double click with the right button changes the selection, and no stamps
  // are made.
  send(QEvent::MouseButtonPress, 4, Qt::RightButton);
  send(QEvent::MouseButtonRelease, 4, Qt::RightButton);
  send(QEvent::MouseButtonDblClick, 4, Qt::RightButton);
  EXPECT_EQ(selected(), (std::vector<bool>{false, false, true, false, false}));
  EXPECT_TRUE(stamps.Items.empty());
  // A left drag from the gap before cell 1 to cell 3 bands cells 1 to 3.
  const auto sendAt = [&](QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held) {
    QMouseEvent e(type, QPointF(at), form.PaintBox1->mapToGlobal(QPointF(at)), button, held, Qt::NoModifier);
    QApplication::sendEvent(form.PaintBox1, &e);
  };
  sendAt(QEvent::MouseButtonPress, form.CellOrigin(1) - QPoint(3, 3), Qt::LeftButton, Qt::LeftButton);
  sendAt(QEvent::MouseMove, CellCentre(form, 3), Qt::NoButton, Qt::LeftButton);
  sendAt(QEvent::MouseButtonRelease, CellCentre(form, 3), Qt::LeftButton, Qt::NoButton);
  EXPECT_EQ(selected(), (std::vector<bool>{false, true, true, true, false}));
  // The band left three icons selected. A plain click first narrows that to icon 2, so the double
  // click's OK yields a single stamp.
  send(QEvent::MouseButtonPress, 2, Qt::LeftButton);
  send(QEvent::MouseButtonRelease, 2, Qt::LeftButton);
  send(QEvent::MouseButtonDblClick, 2, Qt::LeftButton);
  EXPECT_EQ(form.result(), mrOk);
  ASSERT_EQ(stamps.Items.size(), 1u);
  EXPECT_EQ(stamps.Items[0]->LibraryIndex, 2);
}

// Enter on the grid edits the icon; Delete deletes the selected icons, but only marks the library
// changed while the name is being typed.
TEST(LibraryForm, EnterEditsAndDeleteSparesANameBeingTyped) {
  LibrarySetup setup(3);
  TLibraryForm form;
  TPromptRecorder prompts;
  // This is the Enter key of the number pad, which Qt reports with a code different from the main
  // Return key.
  QKeyEvent enter(QEvent::KeyPress, Qt::Key_Enter, Qt::KeypadModifier);
  QApplication::sendEvent(form.ScrollBar1, &enter);
  // The window ends with mrAbort although the editor could not be started; the failure itself
  // shows in the prompt.
  EXPECT_EQ(form.result(), mrAbort);
  ASSERT_EQ(prompts.Records.size(), 1u);
  EXPECT_EQ(prompts.Records[0].Caption, "Error in running ");

  form.SelectOnly(1);
  // Setting the flag puts the window in the state of a name being typed, without moving the focus.
  form.EditingName = true;
  form.Modified = false;
  QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
  // The key is taken as an edit of the name: the library counts as changed, but no question is
  // asked and no icon goes.
  QApplication::sendEvent(&form, &del);
  EXPECT_TRUE(form.Modified);
  EXPECT_EQ(prompts.Records.size(), 1u);
  EXPECT_EQ(form.IconCount, 3);

  form.EditingName = false;
  form.Modified = false;
  form.SelectOnly(1);
  prompts.Answers = {mrYes};
  QKeyEvent del2(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
  QApplication::sendEvent(&form, &del2);
  // The recorder keeps adding to its list, so the editor error from above is still record 0 and
  // the delete question is record 1.
  ASSERT_EQ(prompts.Records.size(), 2u);
  EXPECT_EQ(prompts.Records[1].Caption, "Delete Image");
  EXPECT_EQ(Names(form.Chain), (std::vector<std::string>{"I0", "I2"}));
  EXPECT_TRUE(form.Modified);
}

// The spinner moves the current icon like the arrow keys, after a short pause.
TEST(LibraryForm, TheSpinnerStepsAfterAPause) {
  LibrarySetup setup(12);
  TLibraryForm form;
  form.PaintBox1->resize(4 * 26 + 5, 200);
  form.LayoutGrid();
  ASSERT_EQ(form.Columns(), 4);
  form.SelectOnly(0);
  struct Case {
    QPushButton* button;
    int expected;
  };
  // Each step starts from where the last one ended: 0, right to 1, down a row to 5, left to 4, up
  // a row to 0.
  const Case cases[] = {{form.SpinRight, 1}, {form.SpinDown, 5}, {form.SpinLeft, 4}, {form.SpinUp, 0}};
  for (const Case& c : cases) {
    const int before = form.CurrentIndex;
    c.button->click();
    EXPECT_EQ(form.CurrentIndex, before);  // not before the pause
    // No event loop runs in the test, so processEvents has to let the pending step happen. The
    // loop gives up after 100 waits of 20 ms, about two seconds, and the check below then fails.
    for (int i = 0; i < 100 && form.CurrentIndex == before; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      QApplication::processEvents();
    }
    EXPECT_EQ(form.CurrentIndex, c.expected);
  }
}

// Loading another library shows its icons with the first one current and selected.
TEST(LibraryForm, LoadingAnotherLibrarySelectsItsFirstIcon) {
  LibrarySetup setup(2);
  const std::string other = setup.dir / "other.icl";
  WriteTestLibrary(other, 4);
  TLibraryForm form;
  // Makes the second icon current first, so the 0 expected below must come from the load and is
  // not left over.
  form.SelectOnly(1);
  // Stands in for the file dialog and returns the path to load.
  form.ChooseLibraryFile = [&] { return other; };
  form.BitBtn3->click();
  EXPECT_EQ(form.LibraryFile, other);
  ASSERT_EQ(form.IconCount, 4);
  EXPECT_EQ(form.CurrentIndex, 0);
  std::vector<bool> selected;
  for (const tLibRec* r = form.Chain.Head(); r; r = r->Next) selected.push_back(r->Selected);
  EXPECT_EQ(selected, (std::vector<bool>{true, false, false, false}));
}

TEST(LibraryForm, DeleteAsksForEachIcon) {
  LibrarySetup setup(4);
  TLibraryForm form;
  form.Chain.At(1)->Selected = form.Chain.At(2)->Selected = true;
  TPromptRecorder prompts;
  prompts.Answers = {mrYes, mrNo};
  form.DelBtnClick();
  ASSERT_EQ(prompts.Records.size(), 2u);
  EXPECT_EQ(prompts.Records[0].Caption, "Delete Image");
  EXPECT_EQ(prompts.Records[0].Text, "Delete \"I1\"\r from collection");
  EXPECT_EQ(prompts.Records[1].Text, "Delete \"I2\"\r from collection");
  // The yes removed I1 and the no kept I2. Deleting a record in mid-walk must not make the walk
  // skip the next selected one.
  EXPECT_EQ(Names(form.Chain), (std::vector<std::string>{"I0", "I2", "I3"}));
  EXPECT_EQ(form.IconCount, 3);
  // After a deletion the first icon becomes current and selected, even though I2 was selected and
  // kept.
  EXPECT_EQ(form.CurrentIndex, 0);
  EXPECT_TRUE(form.Chain.Head()->Selected);
  EXPECT_TRUE(form.Modified);
}

TEST(LibraryForm, CloseQuestionAfterARename) {
  LibrarySetup setup(2);
  {
    TLibraryForm form;
    form.SelectOnly(1);
    form.Edit1->setText("Renamed");
    form.Edit1Change("Renamed");
    EXPECT_EQ(form.Chain.At(1)->Name, "Renamed");
    TPromptRecorder prompts;
    prompts.Answers = {mrNo};
    // Answering no still allows the close; the new name is dropped, as the file read below shows.
    EXPECT_TRUE(form.FormCloseQuery());
    ASSERT_EQ(prompts.Records.size(), 1u);
    EXPECT_EQ(prompts.Records[0].Caption, "Save Library File");
    EXPECT_EQ(prompts.Records[0].Text, setup.file + "\r has been modified, Save?");
  }
  TLibChain read;
  ReadLibrary(setup.file, read);
  EXPECT_EQ(Names(read), (std::vector<std::string>{"I0", "I1"}));
  TLibraryForm form;
  form.SelectOnly(0);
  form.Edit1Change("Kept");
  TPromptRecorder prompts;
  prompts.Answers = {mrYes};
  // Answering yes saves first, and the close is allowed because that save succeeded.
  EXPECT_TRUE(form.FormCloseQuery());
  TLibChain again;
  ReadLibrary(setup.file, again);
  EXPECT_EQ(Names(again), (std::vector<std::string>{"Kept", "I1"}));
}

TEST(LibraryForm, ClosingTheWindowAsksOnce) {
  LibrarySetup setup(2);
  const Bytes before = ReadFile(setup.file);
  TLibraryForm form;
  form.show();
  form.SelectOnly(0);
  form.Edit1Change("Changed");
  TPromptRecorder prompts;
  prompts.Answers = {mrNo};
  EXPECT_TRUE(form.close());
  // Closing a visible window passes through several handlers, and the question must not be
  // repeated by a second one.
  EXPECT_EQ(prompts.Records.size(), 1u);
  EXPECT_FALSE(form.isVisible());
  EXPECT_EQ(ReadFile(setup.file), before);
}

TEST(LibraryForm, AFailedSaveKeepsTheOldFileAndTheWindow) {
  LibrarySetup setup(2);
  const Bytes before = ReadFile(setup.file);
  TLibraryForm form;
  form.SelectOnly(0);
  form.Edit1Change("Changed");
  // The new file cannot be made beside the library.
  fs::create_directory(setup.file + ".new");
  // A file inside makes the folder non-empty, so a plain delete cannot clear it away to make room
  // for the new file.
  WriteFile(setup.file + ".new/x", Bytes{1});
  TPromptRecorder prompts;
  // The first yes accepts the overwrite question, and the second answers the alert about the
  // failed write.
  prompts.Answers = {mrYes, mrYes};
  form.BitBtn4Click();
  ASSERT_EQ(prompts.Records.size(), 2u);
  EXPECT_EQ(prompts.Records[1].Kind, TPromptKind::Alert);
  EXPECT_EQ(ReadFile(setup.file), before);
  // The change still counts as unsaved, so the next attempt to close asks again.
  EXPECT_TRUE(form.Modified);
  prompts.Answers = {mrYes};
  // Yes was answered but the write failed, so closing is refused and the changes stay in the
  // window.
  EXPECT_FALSE(form.FormCloseQuery());
  EXPECT_EQ(prompts.Records.back().Kind, TPromptKind::Alert);
  // Closing the shown window: the question, the failed write, and the window stays.
  form.show();
  prompts.Answers = {mrYes};
  EXPECT_FALSE(form.close());
  EXPECT_TRUE(form.isVisible());
  EXPECT_EQ(ReadFile(setup.file), before);
}

TEST(LibraryForm, RegistryValuesOnClose) {
  LibrarySetup setup(1);
  {
    TLibraryForm form;
    form.setGeometry(20, 30, 500, 420);
    // Ending the dialog is what writes the values, so they are read only after this call.
    form.reject();
  }
  TSettingsSection s(HKEY_CURRENT_USER, LibrarySettingsKey, false);
  EXPECT_EQ(s.ReadString("LibraryFile", ""), setup.file);
  EXPECT_EQ(s.ReadString("LibWindow", ""), "20,30,500,420");
}

// Opening the window only reads its settings and the icon editor's: a store without them still
// has neither key while the window is up; closing it writes the window's values.
TEST(LibraryForm, OpeningReadsTheSettingsWithoutMakingThem) {
  TempDir dir;
  // Points the shared store at a fresh place with no keys. This has to happen before the window is
  // made, or the window would read the previous store.
  TRegistryStore::Instance().SetLocation(dir / "registry");
  {
    TLibraryForm form;
    // Opened with false, a section that does not exist stays closed and is not created, so the
    // check does not disturb what it tests.
    EXPECT_FALSE(TSettingsSection(HKEY_CURRENT_USER, LibrarySettingsKey, false).IsOpen());
    EXPECT_FALSE(TSettingsSection(HKEY_CURRENT_USER, IconEditorSettingsKey, false).IsOpen());
    form.reject();
  }
  TSettingsSection written(HKEY_CURRENT_USER, LibrarySettingsKey, false);
  EXPECT_TRUE(written.IsOpen());
  EXPECT_FALSE(written.ReadString("LibWindow", "").empty());
  // The store is shared by the whole process, so its location is put back for the tests that
  // follow.
  TRegistryStore::Instance().SetLocation(TRegistryStore::DefaultLocation());
}

TEST(LibraryForm, EditStartsTheIconEditor) {
  TempDir sibling;
  const std::string marker = sibling / "started";
  // Written aside and renamed, so the marker never stands half written.
  const std::string script =
      "#!/bin/sh\nprintf '%s' \"$1\" > '" + marker + ".part'\nmv '" + marker + ".part' '" + marker + "'\n";
  WriteFile(sibling / "Glintmere.Exe", Bytes(script.begin(), script.end()));
  // The script needs execute permission, or it could not be started as a program.
  fs::permissions(sibling / "Glintmere.Exe", fs::perms::owner_all);
  LibrarySetup setup(1, sibling.Path());
  TLibraryForm form;
  TPromptRecorder prompts;
  form.EditBtnClick();
  // The result is mrAbort here too, so it does not tell whether the editor started; the empty
  // prompt list does.
  EXPECT_EQ(form.result(), mrAbort);
  EXPECT_TRUE(prompts.Records.empty());
  // The editor runs as a separate process that the window does not wait for. The marker is polled
  // for up to 400 waits of 50 ms, about 20 seconds.
  for (int i = 0; i < 400 && !fs::exists(marker); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  const Bytes got = ReadFile(marker);
  // The script stores its first argument without a line end, so the marker must equal the library
  // path exactly.
  EXPECT_EQ(std::string(got.begin(), got.end()), setup.file);
}

TEST(LibraryForm, EditWithoutTheIconEditorIsReported) {
  LibrarySetup setup(1);
  TLibraryForm form;
  TPromptRecorder prompts;
  form.EditBtnClick();
  EXPECT_EQ(form.result(), mrAbort);
  ASSERT_EQ(prompts.Records.size(), 1u);
  EXPECT_EQ(prompts.Records[0].Caption, "Error in running ");
  // The message names the program's own folder, although the registered editor folder is the
  // temporary one.
  EXPECT_EQ(prompts.Records[0].Text, "Cannot locate " + ProgramDir() + "/Glintmere.Exe");
}

TEST(LibraryStamps, AlphaComesFromTheMask) {
  TestImage t = Solid(4, 2, 32, 0xFF102030u);
  t.px[1] = 0x00405060u;  // a colour with alpha 0 that the mask keeps opaque
  // One value per pixel, row by row; 1 means transparent and 0 opaque.
  t.mask = {0, 0, 1, 1, 1, 0, 0, 0};
  const Bytes ico = IconFile({t});
  TMemoryStream s(ico);
  tLibRec r;
  r.Icon.LoadFromStream(s);
  TStampList stamps;
  // With true the icon is appended as a new stamp, and 7 is kept as its place in the library.
  AddLibraryIconToStamps(r, 7, true, stamps);
  ASSERT_EQ(stamps.Items.size(), 1u);
  const TBitmap32& b = stamps.Items[0]->Bitmap;
  ASSERT_EQ(b.Width(), 4);
  ASSERT_EQ(b.Height(), 2);
  EXPECT_EQ(stamps.Items[0]->LibraryIndex, 7);
  EXPECT_EQ(b.DrawMode(), dmBlend);
  // The mask turned round, 0 giving 255 and 1 giving 0. Pixel 1 has alpha 0 in the image yet ends
  // at 255, and pixel 2 has 255 yet ends at 0, so the image's own alpha plays no part.
  const uint32_t alpha[] = {255, 255, 0, 0, 0, 255, 255, 255};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(b.Bits()[i] >> 24, alpha[i]) << i;
  EXPECT_EQ(b.Bits()[0] & 0xFFFFFF, 0x102030u);
  // Drawn over white at full strength: its opaque pixels cover the backdrop exactly, its clear
  // ones leave it.
  EXPECT_EQ(b.MasterAlpha(), 255u);
  TBitmap32 backdrop;
  backdrop.SetSize(4, 2);
  backdrop.Clear(0xFFFFFFFFu);
  stamps.Items[0]->Bitmap.DrawTo(&backdrop);
  EXPECT_EQ(backdrop.GetPixel(0, 0), 0xFF102030u);
  EXPECT_EQ(backdrop.GetPixel(2, 0), 0xFFFFFFFFu);
  // Replacing the current item.
  stamps.Index = 0;
  // With false the stamp at Index is replaced, so the count stays at one and only the library
  // index changes from 7 to 9.
  AddLibraryIconToStamps(r, 9, false, stamps);
  ASSERT_EQ(stamps.Items.size(), 1u);
  EXPECT_EQ(stamps.Items[0]->LibraryIndex, 9);
  EXPECT_EQ(stamps.Items[0]->Bitmap.MasterAlpha(), 255u);
}

TEST(LibraryStamps, LoadStampFromLibraryIndexes) {
  LibrarySetup setup(3);
  TStampList stamps;
  struct Case {
    int index;
    size_t count;
  };
  // Three icons make 0 to 2 the valid indexes. Both -1 and 3 lie just outside and add nothing; the
  // counts then build up, since the list is kept from one case to the next.
  for (const Case c : {Case{-1, 0}, Case{3, 0}, Case{2, 1}, Case{0, 2}}) {
    LoadStampFromLibrary(c.index, true, stamps);
    EXPECT_EQ(stamps.Items.size(), c.count) << c.index;
  }
  EXPECT_EQ(stamps.Items[0]->LibraryIndex, 2);
}

TEST(StamprefForm, OkWritesTheOptions) {
  for (bool tablet : {false, true}) {
    TPaintingOptions o;
    // A value other than 0, so the reset that OK makes can be seen at the end.
    o.StampNext = 5;
    o.StampFlowRate = 10;
    TStamprefForm form(nullptr, o, tablet);
    EXPECT_EQ(form.windowTitle(), "Advanced settings");
    EXPECT_EQ(form.CheckBox4->isEnabled(), tablet);
    EXPECT_TRUE(form.Random->isChecked());
    EXPECT_EQ(form.FlowRate->minimum(), 1);
    EXPECT_EQ(form.FlowRate->maximum(), 40);
    form.CheckBox1->setChecked(true);
    form.CheckBox2->setChecked(true);
    form.CheckBox3->setChecked(true);
    // A disabled box can still be ticked from code, so without a tablet the box is on when OK is
    // pressed. The option must nevertheless stay false, as checked below.
    form.CheckBox4->setChecked(true);
    form.InOrder->setChecked(true);
    form.FlowRate->setValue(33);
    form.OkBtn->click();
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_TRUE(o.StampReplaceRightColor);
    EXPECT_TRUE(o.StampWhileIdle);
    EXPECT_TRUE(o.StampContinuousFlow);
    EXPECT_EQ(o.StampUseTablet, tablet);
    EXPECT_EQ(o.StampSelection, 1);
    EXPECT_EQ(o.StampFlowRate, 33);
    // OK starts the stamp sequence again from the first one, whatever position was stored before.
    EXPECT_EQ(o.StampNext, 0);
  }
}

}  // namespace
}  // namespace brm
