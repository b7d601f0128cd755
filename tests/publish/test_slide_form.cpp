/*
 * Drives the album-building dialog the way a user would, by setting controls, clicking buttons or
 * calling handlers, and then reads back its lists, prompts, saved layouts and finished albums. The
 * fixture gives a test its own folder tree and form. Two parallel lists carry most of the state:
 * file paths, and slide lines of the shape path|effect|delay|flags, where row i of both belongs to
 * the same file. Choosers and the slide show are mostly replaced by callbacks, and prompts are
 * collected by a recorder; some tests run the real modal dialogs instead. Layout tests address
 * saved lines by number, so any change to the layout's order or length moves those numbers.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QFileSystemModel>
#include <QIcon>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QPalette>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <filesystem>
#include <fstream>
#include <random>

#include "common/dialog_driving.h"
#include "common/outside_tools.h"
#include "common/sandbox.h"
#include "files/browsers/skinned_dialogs.h"
#include "platform/alerts.h"
#include "platform/exceptions.h"
#include "players/albumviewer/album_viewer_form.h"
#include "publish/album/album_builder.h"
#include "publish/album/album_format.h"
#include "publish/album/slide_form.h"
#include "publish/album/slide_preview.h"
#include "shared/controls/effect_icons.h"
#include "shared/controls/tree_file_list.h"
#include "shared/help_recorder.h"

namespace brm {
namespace {

namespace fs = std::filesystem;

// The values lie between seed and seed + 10, since gen() % 11 gives 0 to 10. The generator is
// seeded too, so the same arguments give the same bytes in every run.
std::vector<uint8_t> Bytes(size_t n, unsigned seed) {
  std::mt19937 gen(seed);
  std::vector<uint8_t> v(n);
  for (auto& b : v) b = uint8_t(gen() % 11 + seed);  // compressible, different per file
  return v;
}

// Holds what the form tests share. The form is only constructed here; a test that needs the work
// of FormCreate or FormShow calls it itself.
class SlideFormTest : public ::testing::Test {
 protected:
  // The folder carries the running test's name, so tests do not see each other's files. It is
  // removed before it is made, because a run that was broken off may have left one behind.
  // "viewers" is deliberately not created: the album test relies on the build to produce that
  // folder when it writes there.
  void SetUp() override {
    dir_ = fs::path(testing_tools::SandboxDir()) /
           ("slides_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "prog");
    fs::create_directories(dir_ / "pics");
    form_ = std::make_unique<TSlideForm>();
    form_->ProgramFolder = (dir_ / "prog").string();
    form_->ViewersDir = (dir_ / "viewers").string();
  }
  // The form is destroyed before its folder is deleted, so nothing belonging to the form outlives
  // the files it refers to.
  void TearDown() override {
    form_.reset();
    fs::remove_all(dir_);
  }
  // Creates the parent folders as needed and returns the path as a string, so a call can stand
  // directly in a list of files or in an expected value.
  std::string Write(const fs::path& p, const std::vector<uint8_t>& bytes) {
    fs::create_directories(p.parent_path());
    // The stream is a temporary that closes at the end of this statement, so the bytes are on disk
    // before the path is returned. Binary mode keeps bytes such as 13 and 10 as they are.
    std::ofstream(p, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return p.string();
  }
  // The content is 500 patterned bytes whatever the extension, not a decodable picture. That
  // suffices for listing, moving and packing; tests that display a picture save a real QImage
  // instead.
  std::string Pic(const std::string& name, unsigned seed = 1) { return Write(dir_ / "pics" / name, Bytes(500, seed)); }
  // size bytes of a file from offset on.
  static std::vector<uint8_t> Range(const std::string& path, uint64_t offset, uint64_t size) {
    std::ifstream in(path, std::ios::binary);
    in.seekg(std::streamoff(offset));
    std::vector<uint8_t> out(size);
    in.read(reinterpret_cast<char*>(out.data()), std::streamsize(size));
    // Near the end of the file fewer bytes may arrive than were asked for. Cutting the buffer to
    // the count read makes a short file differ in length rather than compare equal through padding
    // zeros.
    out.resize(size_t(in.gcount()));
    return out;
  }
  // Reads the slide lines through the form's own accessors. Comparing this with Files() shows
  // whether the two lists still agree after an operation.
  std::vector<std::string> Lines() const {
    std::vector<std::string> out;
    for (int i = 0; i < form_->SlideCount(); ++i) out.push_back(form_->SlideLine(i));
    return out;
  }
  // Reads the paths of the file list in display order, the counterpart of Lines().
  std::vector<std::string> Files() const {
    std::vector<std::string> out;
    for (int i = 0; i < form_->Splitlist->Count(); ++i) out.push_back(form_->Splitlist->GetItemPath(i));
    return out;
  }
  fs::path dir_;
  // Owned through a pointer so that TearDown can destroy it at a chosen moment, ahead of the
  // folder's removal.
  std::unique_ptr<TSlideForm> form_;
};

TEST_F(SlideFormTest, AddedFilesGetDefaultLinesAndEditsRewriteTheSelectedOne) {
  // The names are out of alphabetical order on purpose: c, a, b. A list that sorted its entries
  // would give a, b, c and fail the comparison.
  const std::string a = Pic("c.bmp"), b = Pic("a.txt"), c = Pic("b.png");
  form_->AddFiles({a, b, c}, true);
  // The file list keeps the order files were added in, not a sorted one.
  EXPECT_EQ(Files(), (std::vector<std::string>{a, b, c}));
  // A new slide starts with effect 0, delay 5 and no flags, hence the tail |0|5|0.
  EXPECT_EQ(Lines(), (std::vector<std::string>{a + "|0|5|0", b + "|0|5|0", c + "|0|5|0"}));
  // The slide list displays the bare file name, while the line behind it keeps the full path.
  EXPECT_EQ(form_->spSkinListBox1->item(1)->text().toStdString(), "a.txt");

  // From here the controls act on the middle slide. The first one is checked again below to show
  // that an edit does not spill over to its neighbours.
  form_->SelectSlide(1);
  form_->spSkinComboBox2->setCurrentIndex(118);
  form_->SlideControlsChange();
  form_->GaugeBar2->setValue(40);  // the bar's change rewrites the line itself
  form_->spSkinCheckRadioBox6->setChecked(true);
  form_->SlideControlsChange();
  // The last field is a sum of bits, and spSkinCheckRadioBox6 contributes 2.
  EXPECT_EQ(Lines()[1], b + "|118|40|2");
  EXPECT_EQ(Lines()[0], a + "|0|5|0");
  form_->spSkinSpeedButton5->click();  // reverse toggles down
  form_->spSkinCheckRadioBox5->setChecked(true);
  form_->SlideControlsChange();
  // The flags now add up to 7: 4 for reverse, 2 from before and 1 for spSkinCheckRadioBox5.
  EXPECT_EQ(Lines()[1], b + "|118|40|7");
  form_->spSkinSpeedButton5->click();  // and up again
  // Releasing reverse takes 4 off, 7 - 4 = 3. No call of SlideControlsChange stands between the
  // click and this check, so the button has to rewrite the line by itself.
  EXPECT_EQ(Lines()[1], b + "|118|40|3");

  form_->spSkinSpeedButton6Click();  // apply to all keeps each path
  EXPECT_EQ(Lines(), (std::vector<std::string>{a + "|118|40|3", b + "|118|40|3", c + "|118|40|3"}));
  EXPECT_STREQ(SlideEffectName(118), "Fade");
  // The entries run from index 0 to 122, which is why 118 is a valid effect number above.
  EXPECT_EQ(form_->spSkinComboBox2->count(), 123);
}

// What a user gets who creates an album without visiting every tab: the switches, texts and
// numbers the dialog opens with.
TEST_F(SlideFormTest, ANewDialogOpensWithItsDefaults) {
  // One row of the table of switches. What appears only in a failure message, to tell which row
  // was wrong.
  struct TSwitch {
    const char* What;
    // The common base class lets check boxes and radio buttons stand in one table, since only
    // isChecked() is needed.
    const QAbstractButton* Button;
    bool On;
  };
  // The viewer and screen saver rows are a pair of alternatives: exactly one of them is expected
  // to be on.
  const TSwitch switches[] = {
      {"viewer program", form_->CheckBox4, true},
      {"screen saver", form_->spSkinCheckRadioBox1, false},
      {"installation program", form_->CheckBox8, true},
      {"uninstall program", form_->CheckBox1, true},
      {"desktop icon", form_->CheckBox3, true},
      {"disk-sized files", form_->CheckBox2, false},
      {"export feature", form_->CheckBox5, false},
      {"print feature", form_->CheckBox7, false},
      {"start feature", form_->CheckBox9, true},
      {"run feature", form_->CheckBox6, false},
      {"centre images", form_->spSkinCheckRadioBox3, true},
      {"full screen", form_->spSkinCheckRadioBox2, true},
      {"self running", form_->spSkinCheckRadioBox4, false},
      {"loop music", form_->spSkinCheckRadioBox7, false},
  };
  for (const TSwitch& s : switches) EXPECT_EQ(s.Button->isChecked(), s.On) << s.What;
  struct TText {
    const char* What;
    const QLineEdit* Edit;
    const char* Text;
  };
  const TText texts[] = {
      {"destination folder", form_->Edit2, "Galleryworks"},
      {"group name", form_->Edit9, "Galleryworks"},
      {"installer title", form_->Edit10, "Galleryworks"},
      {"version", form_->Edit13, "Version 1.0"},
      {"viewer title", form_->Edit4, "Galleryworks"},
      {"author", form_->Edit8, "The Artist"},
      {"logo", form_->Edit12, ""},
      {"licence", form_->Edit14, ""},
      {"export folder", form_->Edit6, ""},
      {"hidden target name", form_->Edit3, "Viewer.Exe"},
      {"music", form_->spSkinEdit1, ""},
  };
  // The edit's text becomes a std::string, so the comparison is by content and not by the address
  // of the literal.
  for (const TText& t : texts) EXPECT_EQ(t.Edit->text().toStdString(), t.Text) << t.What;
  EXPECT_EQ(form_->ComboBox1->currentText().toStdString(), "Blue");
  EXPECT_EQ(form_->ComboBox2->currentText().toStdString(), "Teal");
  EXPECT_EQ(form_->spSkinSpinEdit1->value(), 640);
  EXPECT_EQ(form_->SpinEdit2->value(), 480);
  // This box becomes the album's loop count and the scroll bar below its slide delay, as the build
  // test shows with 3 and 7. Both open at zero.
  EXPECT_EQ(form_->spSkinSpinEdit2->value(), 0);
  EXPECT_EQ(form_->spSkinScrollBar1->value(), 0);
}

TEST_F(SlideFormTest, HelpOpensTheTopicOfThePageOnTop) {
  test::THelpRecorder help;
  // One topic for each tab, in tab order. Adding or moving a page means changing this list as
  // well.
  const std::vector<int32_t> topics = {1970, 1972, 1980, 1990, 2000};
  // An assertion rather than an expectation: with a different number of pages, the comparison of
  // topics at the end would say little.
  ASSERT_EQ(form_->Tabs->count(), int(topics.size()));
  for (int page = 0; page < form_->Tabs->count(); ++page) {
    form_->Tabs->setCurrentIndex(page);
    form_->HelpButton->click();
  }
  // Comparing the whole sequence checks the order too, and that one click asks for exactly one
  // topic.
  EXPECT_EQ(help.Topics, topics);
}

// The status bar text made at opening is longer than its box: it shows from its start.
TEST_F(SlideFormTest, LongTextsShowFromTheirStart) {
  form_->FormShow();
  EXPECT_TRUE(form_->Edit7->text().startsWith("Copyright"));
  // QLineEdit::setText leaves the cursor behind the last character and scrolls the box to it. A
  // cursor at 0 therefore means that the beginning of the text is in view.
  EXPECT_EQ(form_->Edit7->cursorPosition(), 0);
}

// The viewer's switches stand one under another below the skin list, none covering another, so
// that each can be seen and clicked.
TEST_F(SlideFormTest, TheViewerSwitchesStandOneUnderAnother) {
  // The page is looked up by its caption, so this test does not depend on the order of the tabs.
  // The value -1 remains if no caption matches and stops the test at the assertion.
  int page = -1;
  for (int i = 0; i < form_->Tabs->count(); ++i)
    if (form_->Tabs->tabText(i) == "Image Viewer") page = i;
  ASSERT_GE(page, 0);
  form_->Tabs->setCurrentIndex(page);
  // The page has to be shown and its events processed before positions are read: until then a
  // widget may not have its final geometry, and isVisible() is false.
  form_->show();
  QApplication::processEvents();
  const QWidget* above = form_->spSkinComboBox1;
  for (const QCheckBox* box : {form_->CheckBox5, form_->CheckBox7, form_->CheckBox9}) {
    SCOPED_TRACE(box->text().toStdString());
    ASSERT_TRUE(box->isVisible());
    const QRect a = above->geometry(), b = box->geometry();
    // geometry() is measured from the parent widget. The comparisons that follow mean something
    // only when both widgets have the same parent.
    EXPECT_EQ(box->parentWidget(), above->parentWidget());
    // QRect::bottom() is the last row inside the rectangle, top + height - 1. A box at top 10 with
    // height 20 has bottom 29, so the next one may begin at 30.
    EXPECT_GE(b.top(), a.bottom() + 1);
    EXPECT_FALSE(a.intersects(b));
    // The current box becomes the upper neighbour of the next, so the three are checked as a chain
    // beneath the skin list.
    above = box;
  }
  form_->hide();
}

TEST_F(SlideFormTest, ButtonsWithoutCaptionsShowAPicture) {
  for (QToolButton* b :
       {form_->spSkinSpeedButton1, form_->spSkinSpeedButton2, form_->spSkinSpeedButton7, form_->spSkinSpeedButton8}) {
    // A button without a caption is explained by its tool tip alone, so the text must exist as
    // well as the icon.
    EXPECT_FALSE(b->toolTip().isEmpty());
    EXPECT_FALSE(b->icon().isNull()) << b->toolTip().toStdString();
  }
}

TEST_F(SlideFormTest, MissingAndUnlistablePathsAreRefused) {
  const std::string good = Pic("good.bmp");
  // This file really exists on disk, so its refusal can come only from the bars in its name. Bars
  // separate the fields of a slide line, and such a path would be read as extra fields.
  const std::string bar = Pic("x|1|2|3.bmp");
  const std::string missing = (dir_ / "pics" / "gone.bmp").string();
  TPromptRecorder rec;
  form_->AddFiles({missing, bar, good, "/tmp/line\nbreak.bmp"}, true);
  EXPECT_EQ(Files(), std::vector<std::string>{good});
  // Three of the four paths are refused with one prompt each: the missing file, the name with bars
  // and the name with a line break. A line break would split the entry when a layout is saved as
  // lines.
  ASSERT_EQ(rec.Records.size(), 3u);
  EXPECT_EQ(rec.Records[0].Caption, "Error");
  EXPECT_EQ(rec.Records[0].Text, "Unable to open file " + missing);
  EXPECT_EQ(rec.Records[1].Text, "Unable to open file " + bar);
  // The picture dialog's files skip the existence test but not the separator test.
  form_->AddFiles({missing, bar}, false);
  // With the existence test switched off, the missing path is accepted. The one with bars is still
  // refused and brings the fourth prompt.
  EXPECT_EQ(Files(), (std::vector<std::string>{good, missing}));
  EXPECT_EQ(rec.Records.size(), 4u);
}

TEST_F(SlideFormTest, MovingAndDraggingMoveBothLists) {
  const std::string a = Pic("a.bmp"), b = Pic("b.bmp"), c = Pic("c.bmp");
  form_->AddFiles({a, b, c}, true);
  form_->SelectSlide(1);
  // The delay 9 differs from the default 5, which makes b's line recognisable. If a move rebuilt
  // the line from defaults instead of carrying it along, the comparisons with bLine would fail.
  form_->GaugeBar2->setValue(9);  // marks b's line
  const std::string bLine = Lines()[1];

  form_->SelectSlide(2);
  // The selected slide is the one dragged, and the argument is the row it lands on. Moving row 2
  // to row 0 turns a, b, c into c, a, b: the others shift down and no two slides merely swap.
  form_->DropSlide(0);  // the third slide dragged onto the first
  EXPECT_EQ(Files(), (std::vector<std::string>{c, a, b}));
  EXPECT_EQ(ParseSlideLine(Lines()[0]).Path, c);
  EXPECT_EQ(Lines()[2], bLine);

  form_->SelectSlide(2);
  // b stands at row 2 and changes places with a, giving c, b, a.
  form_->spSkinSpeedButton1Click();  // up
  EXPECT_EQ(Files(), (std::vector<std::string>{c, b, a}));
  EXPECT_EQ(Lines()[1], bLine);
  // At either end of the list a move must do nothing: no wrapping round, and no change of order in
  // one list only.
  form_->SelectSlide(0);
  form_->spSkinSpeedButton1Click();  // the first cannot go up
  form_->SelectSlide(2);
  form_->spSkinSpeedButton2Click();  // the last cannot go down
  EXPECT_EQ(Files(), (std::vector<std::string>{c, b, a}));
  form_->SelectSlide(0);
  // c moves down past b, so the order becomes b, c, a.
  form_->spSkinSpeedButton2Click();
  EXPECT_EQ(Files(), (std::vector<std::string>{b, c, a}));

  // Row 1 is c at this point. Removal has to take it out of the file list and out of the slide
  // lines, which leaves a at row 1 in both.
  form_->Splitlist->SetItemIndex(1);
  form_->SpeedButton4Click();  // remove
  EXPECT_EQ(Files(), (std::vector<std::string>{b, a}));
  EXPECT_EQ(ParseSlideLine(Lines()[1]).Path, a);
}

TEST_F(SlideFormTest, RadioButtonsSwapTheExtensionAndSizesAreClamped) {
  // The original ending is ".Exe" with a capital, which shows that an extension is recognised
  // regardless of case. The replacement is written in lower case.
  form_->Edit1->setText("/x/Viewer.Exe");
  form_->spSkinCheckRadioBox1->click();
  EXPECT_EQ(form_->Edit1->text().toStdString(), "/x/Viewer.scr");
  form_->CheckBox4->click();
  EXPECT_EQ(form_->Edit1->text().toStdString(), "/x/Viewer.exe");
  // A name without an extension gets one appended.
  form_->Edit1->setText("/x/Album");
  form_->spSkinCheckRadioBox1->click();
  EXPECT_EQ(form_->Edit1->text().toStdString(), "/x/Album.scr");

  // Pairs of a typed size and the size kept. The limits are 300 and 2000: 299 rises to 300, 2001
  // falls to 2000, and 300, 640 and 2000 stay as they are.
  const std::pair<int, int> cases[] = {{250, 300},   {299, 300},   {300, 300}, {2000, 2000},
                                       {2001, 2000}, {2500, 2000}, {640, 640}};
  for (auto [typed, kept] : cases) {
    form_->spSkinSpinEdit1->setValue(typed);
    form_->SpinEdit2->setValue(typed);
    EXPECT_EQ(form_->spSkinSpinEdit1->value(), typed);  // kept until the mouse leaves
    // The width box is sent a real leave event, which also tests that the event is connected. For
    // the height box the handler is called directly.
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(form_->spSkinSpinEdit1, &leave);
    form_->SpinEdit2MouseLeave();
    EXPECT_EQ(form_->spSkinSpinEdit1->value(), kept) << typed;
    EXPECT_EQ(form_->SpinEdit2->value(), kept) << typed;
  }

  // Running a program depends on exporting it, so the two boxes are coupled in both directions:
  // run switches export on, and losing export switches run off. Clicks are used because the
  // coupling is a reaction to the user's action.
  form_->CheckBox6->click();  // run ticks export
  EXPECT_TRUE(form_->CheckBox5->isChecked());
  form_->CheckBox5->click();  // unticking export unticks run
  EXPECT_FALSE(form_->CheckBox6->isChecked());
}

TEST_F(SlideFormTest, CreateWarnsAboutAnEmptyListOrTarget) {
  TPromptRecorder rec;
  // The two prompts are provoked in turn. First there is a target but no picture, then a picture
  // but no target.
  form_->Edit1->setText("Album");
  form_->FindButtonClick();
  form_->Edit1->clear();
  form_->AddFiles({Pic("a.bmp")}, true);
  form_->FindButtonClick();
  ASSERT_EQ(rec.Records.size(), 2u);
  EXPECT_EQ(rec.Records[0].Caption, "Warning");
  EXPECT_EQ(rec.Records[0].Text, "No images have been selected");
  EXPECT_EQ(rec.Records[1].Text, "An image library file name has not been entered");
  // The value 0 is QDialog::Rejected, which here means that the dialog has not been accepted. The
  // picture added must still be listed so that the user can correct the target and go on.
  EXPECT_EQ(form_->result(), 0);
  EXPECT_EQ(form_->Splitlist->Count(), 1);
}

TEST_F(SlideFormTest, PlayerIsTakenFromTheSkinFolderElseTheProgramFolder) {
  const fs::path prog = dir_ / "prog";
  // The folders are arranged so that each branch of the search is met: the program folder has the
  // viewer only, the skin Blue the saver only, and the skin Red nothing.
  Write(prog / "BRMViewer", {1});
  Write(prog / "Skins" / "Blue" / "BRMSaver", {2});
  fs::create_directories(prog / "Skins" / "Red");
  EXPECT_EQ(FindPlayerProgram(prog.string(), (prog / "Skins").string(), "Blue", false), (prog / "BRMViewer").string());
  EXPECT_EQ(FindPlayerProgram(prog.string(), (prog / "Skins").string(), "Blue", true),
            (prog / "Skins" / "Blue" / "BRMSaver").string());
  // The saver exists only inside Blue. For "Default" it is found nowhere, and the empty string
  // reports that.
  EXPECT_EQ(FindPlayerProgram(prog.string(), (prog / "Skins").string(), "Default", true), "");
  EXPECT_EQ(FindPlayerProgram(prog.string(), (prog / "Skins").string(), "Red", false), (prog / "BRMViewer").string());

  form_->FormCreate();  // lists the skins after "Default"
  std::vector<std::string> skins;
  for (int i = 0; i < form_->spSkinComboBox1->count(); ++i)
    skins.push_back(form_->spSkinComboBox1->itemText(i).toStdString());
  // Folder listings come in no fixed order, so the names after the first are sorted before the
  // comparison. The first is left out of the sort because "Default" has to lead the list by
  // itself.
  std::sort(skins.begin() + 1, skins.end());
  EXPECT_EQ(skins, (std::vector<std::string>{"Default", "Blue", "Red"}));

  EXPECT_EQ(ResolveAlbumTarget("/a/b/Show.exe", "/v"), "/a/b/Show.exe");
  // An absolute target is used as given. A relative one loses its folder part and lands in the
  // viewers folder, so "sub/Album" becomes "/v/Album".
  EXPECT_EQ(ResolveAlbumTarget("sub/Album", "/v"), "/v/Album");
  {
    // The block limits the changed environment variable to the one check that needs it.
    testing_tools::TScopedEnv data("XDG_DATA_HOME", std::string("/d"));
    EXPECT_EQ(DefaultViewersDir(), "/d/Morrowvane/Brightmere/Viewers");
  }
}

TEST_F(SlideFormTest, AMissingPlayerIsReportedAndNothingIsWritten) {
  form_->AddFiles({Pic("a.bmp")}, true);
  // An earlier album already stands at the target. Its three bytes show whether a build that
  // cannot succeed touches the file.
  const std::string old = Write(dir_ / "out" / "Show.scr", {9, 9, 9});
  form_->Edit1->setText(QString::fromStdString(old));
  form_->spSkinCheckRadioBox1->setChecked(true);
  Write(dir_ / "prog" / "BRMViewer", {1, 2, 3});  // only the viewer exists
  TPromptRecorder rec;
  form_->FindButtonClick();
  ASSERT_EQ(rec.Records.size(), 1u);
  // The prompt has to name the program that is missing, and here that is the saver because the
  // screen saver switch is on.
  EXPECT_NE(rec.Records[0].Text.find("BRMSaver"), std::string::npos);
  EXPECT_EQ(testing_tools::ReadFileBytes(old), (std::vector<uint8_t>{9, 9, 9}));
  EXPECT_EQ(form_->Splitlist->Count(), 1);  // the list is kept for another try
  EXPECT_EQ(form_->result(), 0);
}

// Builds a real album from a copy of the built viewer and opens it with the viewer's own window.
TEST_F(SlideFormTest, CreateBuildsAnAlbumTheViewerOpens) {
  // The program folder gets the real viewer, because the album starts with a copy of that program
  // and its exact size is needed below.
  fs::copy_file(BRM_VIEWER_PROGRAM, dir_ / "prog" / "BRMViewer");
  const std::string p1 = Write(dir_ / "pics" / "one.bmp", Bytes(3000, 3));
  const std::string p2 = Write(dir_ / "pics" / "two.jpg", Bytes(2000, 5));
  const std::string p3 = Write(dir_ / "pics" / "three.png", Bytes(1000, 7));
  // Carriage return, line feed, zero and a byte above 127 are the values that text handling would
  // alter or stop at. They show that items are packed as raw bytes.
  const std::string txt = Write(dir_ / "pics" / "notes.txt", {'h', 'i', '\r', '\n', 0, 200});
  const std::string music = Write(dir_ / "pics" / "tune.wav", {1});
  form_->AddFiles({p1, p2, p3, txt}, true);
  form_->SelectSlide(1);
  form_->spSkinComboBox2->setCurrentIndex(118);
  form_->GaugeBar2->setValue(40);
  form_->spSkinCheckRadioBox6->setChecked(true);
  form_->SlideControlsChange();
  // A bare name without a folder or extension, so the album must appear as "Album" in the viewers
  // folder.
  form_->Edit1->setText("Album");
  form_->CheckBox5->setChecked(true);  // export on, print off, start on (default)
  form_->spSkinCheckRadioBox4->setChecked(false);
  form_->spSkinScrollBar1->setValue(7);
  form_->spSkinSpinEdit2->setValue(3);
  form_->spSkinEdit1->setText(QString::fromStdString(music));
  TPromptRecorder rec;
  form_->FindButtonClick();
  // A successful build asks and reports nothing; any prompt here is a failure that was shown to
  // the user.
  EXPECT_TRUE(rec.Records.empty());
  EXPECT_EQ(form_->result(), QDialog::Accepted);

  const std::string album = (dir_ / "viewers" / "Album").string();
  EXPECT_EQ(form_->Splitlist->GetItemPath(0), album);
  // After the build the file list no longer holds the pictures. It holds what has to be
  // distributed: the album first, then the music file, which stays a separate file.
  ASSERT_EQ(Files(), (std::vector<std::string>{album, music}));
  EXPECT_EQ(form_->Splitlist->GetItemKind(0), 'H');
  // The album begins with the viewer and is started like it, so its owner needs the right to
  // execute it.
  EXPECT_NE(fs::status(album).permissions() & fs::perms::owner_exec, fs::perms::none);

  // The program part is the viewer unchanged.
  const uint64_t viewerSize = fs::file_size(BRM_VIEWER_PROGRAM);
  ASSERT_GT(fs::file_size(album), viewerSize);
  // The vectors are compared inside EXPECT_TRUE rather than with EXPECT_EQ, so a failure does not
  // try to print the contents of a whole program.
  EXPECT_TRUE(Range(album, 0, viewerSize) == Range(BRM_VIEWER_PROGRAM, 0, viewerSize));

  // The viewer's window class is given the album's path and reads the data appended to it, so
  // writer and reader are tested against each other.
  TForm1 view(album);
  view.FormCreate();
  ASSERT_TRUE(view.HasAlbum());
  std::vector<std::string> names;
  for (int i = 0; i < view.ListBox1->count(); ++i) names.push_back(view.ListBox1->item(i)->text().toStdString());
  EXPECT_EQ(names, (std::vector<std::string>{"one.bmp", "two.jpg", "three.png", "notes.txt"}));
  const AlbumTrailer& t = view.Album().Trailer();
  EXPECT_EQ(t.Title, "Galleryworks");
  EXPECT_EQ(t.WindowWidth, 640);
  EXPECT_EQ(t.WindowHeight, 480);
  // Export was ticked above; start, centring and full screen come from the dialog's defaults.
  // Print, self running and the rest must be absent, since the whole value is compared.
  EXPECT_EQ(t.Options, aoShowExport | aoShowStart | aoCenterPictures | aoFullScreen);
  EXPECT_EQ(t.SlideDelay, 7);
  EXPECT_EQ(t.LoopCount, 3);
  // The album records the file name of the music without its folder.
  EXPECT_EQ(t.MusicFile, "tune.wav");
  EXPECT_EQ(t.Author, "The Artist");
  EXPECT_EQ(t.EntryCount, 4u);
  const auto& e = view.Album().Entries();
  // The first item begins exactly where the viewer ends, with no gap between them. This is also
  // why the viewer's size was taken beforehand.
  EXPECT_EQ(e[0].DataOffset, viewerSize);
  EXPECT_EQ(e[1].Effect, 118);
  EXPECT_EQ(e[1].StepDelay, 40);
  EXPECT_EQ(e[1].Flags, afVcrPause);
  // The third slide was never edited and so has the default delay, while its neighbour has 40.
  // This shows that settings are stored per slide.
  EXPECT_EQ(e[2].StepDelay, 5);

  // Each item, inflated by an outside raw-deflate reader, is its file byte for byte.
  const std::string sources[] = {p1, p2, p3, txt};
  std::string args;
  for (size_t i = 0; i < 4; ++i) {
    // Each packed item is cut out of the album with its own offset and size and saved as a
    // separate file. The arguments therefore alternate between packed file and source file, and
    // the quotes keep paths with spaces whole.
    const fs::path packed = dir_ / ("item" + std::to_string(i));
    Write(packed, Range(album, e[i].DataOffset, e[i].DataSize));
    args += " '" + packed.string() + "' '" + sources[i] + "'";
  }
  // The negative window size -15 makes zlib expect raw deflate data with no header or checksum.
  // The script walks the arguments in steps of two and prints one word per pair.
  const std::string out = testing_tools::RunTool(
      std::string(BRM_PYTHON) +
      " -c \"import sys,zlib;a=sys.argv[1:];print(' '.join('same' if zlib.decompress(open(a[i],'rb').read(),-15)=="
      "open(a[i+1],'rb').read() else 'differs' for i in range(0,len(a),2)))\"" +
      args);
  EXPECT_EQ(out, "same same same same\n");
}

// Every switch of the viewer controls and the slide show sets its own bit of the album's options
// and no other: two albums with complementary switches, so that each switch is on in one and off
// in the other. The slides' switches set the bits of their entries the same way.
TEST_F(SlideFormTest, EachSwitchSetsItsOwnOptionBit) {
  // Three bytes are enough for a player here: the build puts the album data behind them, and
  // nothing in this test runs the result. Both programs are present because one case makes a
  // viewer and the other a screen saver.
  Write(dir_ / "prog" / "BRMViewer", {1, 2, 3});
  Write(dir_ / "prog" / "BRMSaver", {4, 5, 6});
  const std::vector<std::string> pics = {Pic("a.bmp", 1), Pic("b.bmp", 2), Pic("c.bmp", 3), Pic("d.bmp", 4)};
  // The settings of one album and the option bits expected from them. The second row negates every
  // switch of the first, so a switch wired to a wrong bit shows up in at least one of the two.
  struct Case {
    bool exportOn, printOn, startOn, centre, fullScreen, selfRunning, loopMusic, saver;
    uint8_t options;
  } cases[] = {
      {true, false, false, true, false, true, false, true,
       aoShowExport | aoCenterPictures | aoSelfRunning | aoScreenSaver},
      {false, true, true, false, true, false, true, false, aoShowPrint | aoShowStart | aoFullScreen | aoLoopMusic},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "options " << int(c.options));
    // A new form for each case, because a finished build replaces the file list and the switches
    // would keep the values of the previous case.
    TSlideForm form;
    form.ProgramFolder = (dir_ / "prog").string();
    form.ViewersDir = (dir_ / "viewers").string();
    form.AddFiles(pics, true);
    // Slide i gets the flag bits of i + 1 (the last all three).
    for (int i = 0; i < 4; ++i) {
      // For rows 0, 1 and 2 the shift gives 1, 2 and 4, a single flag each. Row 3 gets 7, all
      // three together.
      const int flags = i == 3 ? 7 : 1 << i;
      form.SelectSlide(i);
      form.spSkinCheckRadioBox5->setChecked(flags & 1);
      form.spSkinCheckRadioBox6->setChecked(flags & 2);
      form.spSkinSpeedButton5->setChecked(flags & 4);
      // Commits the three controls to the selected line. It has to run before the next row is
      // selected, as otherwise the settings of this one would not be stored.
      form.SlideControlsChange();
    }
    form.CheckBox5->setChecked(c.exportOn);
    form.CheckBox7->setChecked(c.printOn);
    form.CheckBox9->setChecked(c.startOn);
    form.spSkinCheckRadioBox3->setChecked(c.centre);
    form.spSkinCheckRadioBox2->setChecked(c.fullScreen);
    form.spSkinCheckRadioBox4->setChecked(c.selfRunning);
    form.spSkinCheckRadioBox7->setChecked(c.loopMusic);
    (c.saver ? form.spSkinCheckRadioBox1 : form.CheckBox4)->setChecked(true);
    // The counter gives the two cases different targets, so the second build does not meet the
    // album of the first.
    form.Edit1->setText(QString::fromStdString("Album" + std::to_string(n++)));
    TPromptRecorder rec;
    form.FindButtonClick();
    // The text after the assertion is evaluated only when it fails, and then there is at least one
    // record, so reading Records[0] is valid.
    ASSERT_TRUE(rec.Records.empty()) << rec.Records[0].Text;
    AlbumReader album;
    // After a successful build row 0 of the file list is the album itself, which saves working out
    // its path again.
    ASSERT_TRUE(album.Open(form.Splitlist->GetItemPath(0)));
    // Converted to int because a uint8_t would be printed as a character in a failure message.
    EXPECT_EQ(int(album.Trailer().Options), int(c.options));
    ASSERT_EQ(album.Entries().size(), 4u);
    const uint8_t flags[] = {afClearPrevious, afVcrPause, afReverse, afClearPrevious | afVcrPause | afReverse};
    for (size_t i = 0; i < 4; ++i) EXPECT_EQ(int(album.Entries()[i].Flags), int(flags[i])) << i;
  }
}

TEST_F(SlideFormTest, AFailedBuildLeavesTheOldAlbumUntouched) {
  fs::copy_file(BRM_VIEWER_PROGRAM, dir_ / "prog" / "BRMViewer");
  const std::string a = Pic("a.bmp", 2), b = Pic("b.bmp", 4);
  const std::string target = Write(dir_ / "out" / "Show.exe", {4, 5, 6, 7});
  form_->AddFiles({a, b}, true);
  form_->Edit1->setText(QString::fromStdString(target));
  fs::remove(b);  // vanished after it was listed
  // The build step is called directly instead of through the button, so the exception arrives in
  // the test. The first picture can still be read; the error comes with the second, when work has
  // already begun.
  EXPECT_THROW(form_->AppendToViewer(), EInOutError);
  EXPECT_EQ(testing_tools::ReadFileBytes(target), (std::vector<uint8_t>{4, 5, 6, 7}));
  // No half-built file is left beside it.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_ / "out"), fs::directory_iterator()), 1);
  // The list is emptied only by success, so both entries must still be there for another attempt.
  EXPECT_EQ(form_->Splitlist->Count(), 2);
}

// Returns the lines without their endings. If crlf is given, it becomes true only when each line
// ended with carriage return and line feed; a file with no lines also gives true, so a caller
// should check the count as well.
std::vector<std::string> FileLines(const std::string& path, bool* crlf = nullptr) {
  std::ifstream in(path, std::ios::binary);
  std::vector<std::string> lines;
  bool all = true;
  for (std::string line; std::getline(in, line);) {
    // This test has to come before the carriage return is removed in the next statement, since it
    // looks at the same character.
    all = all && !line.empty() && line.back() == '\r';
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  if (crlf) *crlf = all;
  return lines;
}

// Ends each line with carriage return and line feed, as SaveLayout does, so hand-made layouts look
// like saved ones. Binary mode prevents any further translation.
void WriteLines(const std::string& path, const std::vector<std::string>& lines) {
  std::ofstream out(path, std::ios::binary);
  for (const std::string& l : lines) out << l << "\r\n";
}

TEST_F(SlideFormTest, LayoutSavesEveryValueAndLoadsThemBack) {
  const std::string a = Pic("a.bmp"), b = Pic("b.txt"), c = Pic("c.png");
  form_->AddFiles({a, b, c}, true);
  form_->SelectSlide(2);
  // Each setting gets a value different from its default. A value that was not saved or not loaded
  // would otherwise go unnoticed, because a new form would show the same.
  form_->GaugeBar2->setValue(33);
  form_->Edit1->setText("/x/Viewer.Exe");
  form_->Edit9->setText("Group");
  form_->spSkinSpinEdit1->setValue(777);
  form_->ComboBox1->setCurrentIndex(3);
  form_->spSkinScrollBar1->setValue(12);
  form_->CheckBox2->setChecked(true);
  form_->CheckBox9->setChecked(false);
  const std::vector<std::string> savedFiles = Files();
  const std::vector<std::string> savedLines = Lines();

  // The name is passed with ".txt" and comes back with ".BRS". The return value is the path
  // actually written, and its folder is remembered for the next chooser.
  const std::string name = form_->SaveLayout((dir_ / "show.txt").string());
  EXPECT_EQ(name, (dir_ / "show.BRS").string());
  EXPECT_EQ(form_->SlideShowDir, dir_.string());
  bool crlf = false;
  const std::vector<std::string> lines = FileLines(name, &crlf);
  // A layout without files has 38 lines, and each file adds two: one for the file list and one for
  // its slide line. Three files give 38 + 2 × 3 = 44.
  ASSERT_EQ(lines.size(), 44u);
  EXPECT_TRUE(crlf);
  EXPECT_EQ(lines[0], "Brightmere 4");
  // The third line holds the number of files. It tells the reader how many file lines and slide
  // lines follow before the settings begin.
  EXPECT_EQ(lines[2], "3");
  EXPECT_EQ(lines[3], form_->Splitlist->ItemText(0));
  EXPECT_EQ(lines[8], c + "|0|33|0");
  EXPECT_EQ(lines[9], "/x/Viewer.Exe");
  EXPECT_EQ(lines[24], "777");
  EXPECT_EQ(lines[27], "3");   // background colour
  EXPECT_EQ(lines[28], "6");   // logo colour
  EXPECT_EQ(lines[29], "12");  // slide delay
  EXPECT_EQ(lines[36], "1");   // multiple disks
  EXPECT_EQ(lines[43], "0");   // start

  // A second form with untouched defaults loads the file, so any matching value must have come
  // from the layout and not from the form that saved it.
  TSlideForm other;
  other.LoadLayout(name);
  std::vector<std::string> files, slides;
  for (int i = 0; i < other.Splitlist->Count(); ++i) files.push_back(other.Splitlist->GetItemPath(i));
  for (int i = 0; i < other.SlideCount(); ++i) slides.push_back(other.SlideLine(i));
  EXPECT_EQ(files, savedFiles);
  EXPECT_EQ(slides, savedLines);
  EXPECT_EQ(other.Edit9->text().toStdString(), "Group");
  EXPECT_EQ(other.spSkinSpinEdit1->value(), 777);
  EXPECT_EQ(other.ComboBox1->currentIndex(), 3);
  EXPECT_EQ(other.spSkinScrollBar1->value(), 12);
  EXPECT_TRUE(other.CheckBox2->isChecked());
  EXPECT_FALSE(other.CheckBox9->isChecked());
  // Loading sets the viewer switch as a click does, which gives the target the extension ".exe".
  EXPECT_EQ(other.Edit1->text().toStdString(), "/x/Viewer.exe");
  std::vector<std::string> expected = lines;
  expected[9] = "/x/Viewer.exe";
  // Writing the layout again and comparing every line covers the settings not checked singly
  // above. The target is the one line allowed to differ.
  EXPECT_EQ(other.LayoutLines(), expected);
}

TEST_F(SlideFormTest, SavingOverAFileAsksFirst) {
  const std::string name = Write(dir_ / "ImageLib.BRS", {'o', 'l', 'd'});
  TPromptRecorder rec;
  // The two answers are used in order: the first save is declined, the second confirmed.
  rec.Answers = {mrNo, mrYes};
  // An empty string tells the caller that nothing was written. The old bytes are read again below
  // to confirm it.
  EXPECT_EQ(form_->SaveLayout(name), "");
  ASSERT_EQ(rec.Records.size(), 1u);
  EXPECT_EQ(rec.Records[0].Caption, "File already exists");
  EXPECT_EQ(rec.Records[0].Text, name + "\n already exists on the system, Overwrite?");
  EXPECT_EQ(testing_tools::ReadFileBytes(name), (std::vector<uint8_t>{'o', 'l', 'd'}));
  EXPECT_EQ(form_->SaveLayout(name), name);
  // No files are listed, so the overwritten layout has the basic 38 lines.
  EXPECT_EQ(FileLines(name).size(), 38u);
}

TEST_F(SlideFormTest, LoadingSetsSwitchesAsClicksDo) {
  std::vector<std::string> lines = form_->LayoutLines();  // no files: 38 lines
  ASSERT_EQ(lines.size(), 38u);
  lines[3] = "/shows/Sea.exe";  // Edit1
  // The screen saver line comes before the image viewer line, whose 0 must not switch back. The
  // target therefore ends in ".scr".
  lines[24] = "1";              // screen saver
  lines[32] = "0";              // image viewer
  // Export is stored as off and run as on. Export is read first; run then ticks it again, as a
  // click would, so both end up on.
  lines[33] = "0";              // export
  lines[34] = "1";              // run program
  const std::string file = (dir_ / "switches.BRS").string();
  WriteLines(file, lines);
  form_->LoadLayout(file);
  EXPECT_EQ(form_->Edit1->text().toStdString(), "/shows/Sea.scr");
  EXPECT_TRUE(form_->spSkinCheckRadioBox1->isChecked());
  EXPECT_TRUE(form_->CheckBox5->isChecked());
  EXPECT_TRUE(form_->CheckBox6->isChecked());
}

TEST_F(SlideFormTest, MissingUnknownAndBrokenLayouts) {
  form_->AddFiles({Pic("a.bmp")}, true);
  // A layout that cannot be opened returns false, yet the lists have been emptied by then. A
  // caller cannot count on the earlier selection surviving a failed load.
  EXPECT_FALSE(form_->LoadLayout((dir_ / "gone.BRS").string()));
  EXPECT_EQ(form_->Splitlist->Count(), 0);
  EXPECT_EQ(form_->SlideCount(), 0);

  form_->AddFiles({Pic("b.bmp")}, true);
  const std::string unknown = (dir_ / "unknown.BRS").string();
  // The first line identifies the format. An unknown one is refused with false instead of an
  // exception, and again the lists are left empty.
  WriteLines(unknown, {"Something 5", "0", "0"});
  EXPECT_FALSE(form_->LoadLayout(unknown));
  EXPECT_EQ(form_->Splitlist->Count(), 0);

  std::vector<std::string> lines = form_->LayoutLines();
  // The numbers 3, 6, 18 and 19 hold for a layout without files. The lists were emptied by the
  // failed load just before, so that is the case here.
  lines[3] = "/read/first.exe";
  lines[6] = "New title";  // Edit4
  lines[18] = "wide";      // width: no number here
  lines[19] = "999";
  const std::string broken = (dir_ / "broken.BRS").string();
  WriteLines(broken, lines);
  form_->spSkinSpinEdit1->setValue(640);
  form_->SpinEdit2->setValue(480);
  try {
    form_->LoadLayout(broken);
    // Reached only if the load returns normally, which would mean that the word was accepted as a
    // number.
    ADD_FAILURE() << "no conversion error";
  } catch (const EInOutError& e) {
    EXPECT_EQ(e.ErrorCode, 106);
  }
  // Settings are applied while the file is being read and are not undone by an error. What stood
  // before the broken line has changed; the width keeps 640, and the valid height 999 behind it is
  // never reached.
  EXPECT_EQ(form_->Edit1->text().toStdString(), "/read/first.exe");
  EXPECT_EQ(form_->Edit4->text().toStdString(), "New title");
  EXPECT_EQ(form_->spSkinSpinEdit1->value(), 640);
  EXPECT_EQ(form_->SpinEdit2->value(), 480);
}

// The chooser question of the layout buttons: several files may be chosen, both forms start in
// `start` and show the distribution files first.
void ExpectLayoutRequest(const TFileRequest& r, const std::string& caption, bool save, const std::string& start) {
  EXPECT_EQ(r.Caption, caption);
  EXPECT_EQ(r.Save, save);
  EXPECT_TRUE(r.MultiSelect);
  EXPECT_EQ(r.InitialDir, start);
  EXPECT_EQ(r.DialogInitialDir, start);
  // The same choice is carried in two notations: the selector's filter ends each pair with a
  // semicolon, while the dialog's filter has bars throughout.
  EXPECT_EQ(r.Filter, "Distribution files|*.BRS;All files (*.*)|*.*;");
  EXPECT_EQ(r.DialogFilter, "Distribution files|*.BRS|All files (*.*)|*.*");
}

TEST_F(SlideFormTest, LayoutButtonsAskForAFileAndTakeTheFirstChosen) {
  // Save and Load each ask the file chooser once; they act only when the chooser answers OK with
  // at least one file, and then on the first one.
  const std::string ready = (dir_ / "ready.BRS").string();
  form_->Edit9->setText("Saved group");
  // Saved in advance with a recognisable group name, so that a later load can be told from no load
  // at all.
  ASSERT_EQ(form_->SaveLayout(ready), ready);
  const std::string start = (dir_ / "pics").string();
  const struct {
    bool ok;
    std::vector<std::string> files;
    bool acts;
  } answers[] = {
      {true, {"first", "second"}, true},
      {false, {"first"}, false},  // cancelled: whatever the list holds is not used
      {true, {}, false},          // OK with nothing chosen
  };
  for (const auto& a : answers) {
    SCOPED_TRACE(::testing::Message() << "ok " << a.ok << ", " << a.files.size() << " files");
    std::vector<TFileRequest> asked;
    std::vector<std::string> named;
    for (const std::string& f : a.files) named.push_back((dir_ / (f + ".txt")).string());
    // The lambda refers to asked and named instead of copying them. Clearing and refilling them
    // further down therefore changes what the same chooser records and answers for the load.
    form_->ChooseFile = [&](TFileRequest& r) {
      // The request is copied before the answer is filled in, so the record shows the question as
      // the form asked it.
      asked.push_back(r);
      r.Files = named;
      return a.ok;
    };
    // Set again in each round, because a successful save or load moves it to the layout's own
    // folder.
    form_->SlideShowDir = start;
    form_->BitBtn1->click();
    ASSERT_EQ(asked.size(), 1u);
    ExpectLayoutRequest(asked[0], "Save Distribution Layout", true, start);
    // The proposed name lies in the program folder even though the chooser starts elsewhere.
    EXPECT_EQ(asked[0].ProposedName, (dir_ / "prog" / "ImageLib.BRS").string());
    // The chosen name "first.txt" is written as "first.BRS". The second name must not be written
    // even when the chooser returned two.
    EXPECT_EQ(fs::exists(dir_ / "first.BRS"), a.acts);
    EXPECT_FALSE(fs::exists(dir_ / "second.BRS"));
    EXPECT_EQ(form_->SlideShowDir, a.acts ? dir_.string() : start);
    // Clears the way for the next round, where the file's absence is what shows that nothing was
    // saved. Removing a file that is not there is no error.
    fs::remove(dir_ / "first.BRS");

    // Loading the layout saved above brings its group name back.
    asked.clear();
    named.assign(a.files.size(), (dir_ / "none.BRS").string());
    // Only the first name is a real layout; any other points to a file that does not exist.
    // Loading a later one would not bring the group name back.
    if (!named.empty()) named[0] = ready;
    form_->Edit9->setText("Before");
    form_->SlideShowDir = start;
    form_->BitBtn2->click();
    ASSERT_EQ(asked.size(), 1u);
    ExpectLayoutRequest(asked[0], "Load Distribution Layout", false, start);
    EXPECT_EQ(form_->Edit9->text().toStdString(), a.acts ? "Saved group" : "Before");
    EXPECT_EQ(form_->SlideShowDir, a.acts ? dir_.string() : start);
  }
}

TEST_F(SlideFormTest, OlderLayoutKeepsWhatItDoesNotHold) {
  const std::string a = Pic("a.bmp");
  // These four settings get values that the older file has no lines for, so they can show that
  // loading leaves them alone.
  form_->Edit9->setText("Kept group");
  form_->Edit13->setText("Version 9");
  form_->spSkinSpinEdit1->setValue(800);
  form_->spSkinCheckRadioBox2->setChecked(false);
  const std::string file = (dir_ / "old.BRS").string();
  // The older format orders its lines differently: five header lines come first, then one file
  // line and one slide line, then the settings. The numbers used for the newer layout do not apply
  // here.
  WriteLines(file, {"Brightmere 3",
                    "anything",
                    "17",
                    "0",
                    "1",
                    "G0000" + a,
                    a + "|3|7|1",
                    "/old/Viewer.exe",
                    "255",
                    "0",
                    "0",
                    "Viewer.Exe",
                    "Old title",
                    "Old date",
                    "Old status",
                    "Old author",
                    "/old/export",
                    "OldDest",
                    "0",
                    "1",
                    "1",
                    "1",
                    "0",
                    "1",
                    "1",
                    "0",
                    "1",
                    "264",
                    "/m/tune.wav",
                    "258"});
  EXPECT_TRUE(form_->LoadLayout(file));
  EXPECT_EQ(form_->SpinEdit1->value(), 17);
  EXPECT_EQ(form_->SlideCount(), 1);
  EXPECT_EQ(form_->SlideLine(0), a + "|3|7|1");
  EXPECT_EQ(form_->Edit1->text().toStdString(), "/old/Viewer.exe");
  EXPECT_EQ(form_->Edit4->text().toStdString(), "Old title");
  EXPECT_EQ(form_->Edit6->text().toStdString(), "/old/export");
  EXPECT_EQ(form_->Edit2->text().toStdString(), "OldDest");
  // The stored colour 255 is read with red in the lowest byte, so it becomes pure red and not
  // blue.
  EXPECT_EQ(form_->DestinationLabel->palette().color(QPalette::WindowText), QColor(255, 0, 0));
  EXPECT_FALSE(form_->CheckBox1->isChecked());
  EXPECT_TRUE(form_->CheckBox2->isChecked());
  EXPECT_TRUE(form_->CheckBox5->isChecked());  // export 0, then run 1 ticks it again
  EXPECT_TRUE(form_->CheckBox6->isChecked());
  EXPECT_FALSE(form_->CheckBox8->isChecked());
  EXPECT_TRUE(form_->CheckBox9->isChecked());
  EXPECT_EQ(form_->spSkinScrollBar1->value(), 8);  // low 8 bits of 264
  EXPECT_EQ(form_->spSkinEdit1->text().toStdString(), "/m/tune.wav");
  EXPECT_EQ(form_->spSkinSpinEdit2->value(), 2);  // low 8 bits of 258
  // What the older layout does not hold keeps its value.
  EXPECT_EQ(form_->Edit9->text().toStdString(), "Kept group");
  EXPECT_EQ(form_->Edit13->text().toStdString(), "Version 9");
  EXPECT_EQ(form_->spSkinSpinEdit1->value(), 800);
  EXPECT_FALSE(form_->spSkinCheckRadioBox2->isChecked());
}

TEST_F(SlideFormTest, PlaySlideShowNeedsEveryFile) {
  const std::string a = Pic("a.bmp"), b = Pic("b.png"), music = Pic("tune.wav");
  form_->AddFiles({a, b}, true);
  form_->SelectSlide(1);
  form_->spSkinScrollBar1->setValue(4);
  form_->spSkinCheckRadioBox2->setChecked(false);
  form_->spSkinEdit1->setText(QString::fromStdString(music));
  form_->spSkinCheckRadioBox7->setChecked(true);
  // Counts how often the show was really started. The second attempt must leave it unchanged.
  int runs = 0;
  // Takes the place of the show window. The form has prepared the show completely by the time this
  // runs, so its settings can be examined without displaying anything.
  form_->RunShow = [&](TPreview1Form& show) {
    ++runs;
    EXPECT_EQ(show.LineCount(), 2);
    // Position 4 on the scroll bar arrives as 24, six times as much. The pause then works out as
    // 24 × 100 + 100 = 2500 milliseconds.
    EXPECT_EQ(show.SlideDelay, 24);
    EXPECT_EQ(show.PauseInterval(), 2500);  // 4 x 600 + 100 ms
    // The show starts at the slide selected in the dialog, not at the first one.
    EXPECT_EQ(show.SlideIndex, 1);
    EXPECT_FALSE(show.FullScreen);
    EXPECT_TRUE(show.CenterPictures);
    EXPECT_EQ(show.MusicFile, music);
    EXPECT_TRUE(show.LoopMusic);
    return 1;
  };
  form_->spSkinSpeedButton4Click();
  EXPECT_EQ(runs, 1);
  // One of the two pictures disappears. The other is still there, but the show must not start with
  // an incomplete list.
  fs::remove(b);
  form_->spSkinSpeedButton4Click();
  EXPECT_EQ(runs, 1);
}

// Played in a window, the show stands each picture at (10, 10), or in the middle of the screen
// when the show centres its pictures, and takes the picture's size.
TEST_F(SlideFormTest, AWindowedShowPlacesThePictureAsTheCentringBoxSays) {
  // Both sides are odd, so the expected positions also fix how halves are rounded.
  QImage picture(37, 21, QImage::Format_RGB32);
  picture.fill(0xFF204060u);
  const std::string a = (dir_ / "pics" / "a.png").string();
  ASSERT_TRUE(picture.save(QString::fromStdString(a)));
  form_->AddFiles({a}, true);
  form_->spSkinCheckRadioBox2->setChecked(false);  // not full screen
  struct TCase {
    bool Centre;
    QPoint At;
  };
  // Centred on 800 × 600, the corner is half the screen less half the picture, with halves cut to
  // whole pixels: 400 - 37 / 2 = 382 and 300 - 21 / 2 = 290.
  const TCase cases[] = {{false, QPoint(10, 10)}, {true, QPoint(400 - 18, 300 - 10)}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Centre);
    form_->spSkinCheckRadioBox3->setChecked(c.Centre);
    QPoint at;
    QSize size;
    form_->RunShow = [&](TPreview1Form& show) {
      // A fixed screen size makes the centred position independent of the machine the test runs
      // on.
      show.ScreenSizeOverride = QSize(800, 600);
      show.show();          // loads the first picture while the window waits off the screen
      show.Timer1->stop();  // and the pause timer's tick places it
      show.Timer1Timer();
      // Position and size are taken while the window is still open and are checked after the
      // callback, once the show has ended.
      at = show.pos();
      size = show.size();
      show.close();
      return 1;
    };
    form_->spSkinSpeedButton4Click();
    EXPECT_EQ(at, c.At);
    EXPECT_EQ(size, QSize(37, 21));
  }
}

TEST_F(SlideFormTest, ChoosersFillTheListsTargetAndLayouts) {
  const std::string a = Pic("a.bmp"), b = Pic("b.gif");
  const std::string missing = (dir_ / "pics" / "gone.png").string();
  std::vector<TSlideForm::TFileRequest> asked;
  // One answer for each button pressed below, in that order. The first contains a missing file
  // between two good ones.
  std::vector<std::vector<std::string>> answers = {
      {a, missing, b}, {"/shows/Sea.exe"}, {(dir_ / "saved.txt").string()}, {(dir_ / "saved.BRS").string()}};
  form_->ChooseFile = [&](TSlideForm::TFileRequest& r) {
    // Recorded first, because the size of the list then gives the number of this question: after
    // the first push it is 1, and answer 0 is used.
    asked.push_back(r);
    r.Files = answers[asked.size() - 1];
    return true;
  };
  TPromptRecorder rec;
  form_->SpeedButton3Click();
  // This answer is not marked as coming from the dialog, so each path is tested for existence. The
  // missing one is reported and the other two are kept in order.
  EXPECT_EQ(Files(), (std::vector<std::string>{a, b}));
  ASSERT_EQ(rec.Records.size(), 1u);
  EXPECT_EQ(rec.Records[0].Text, "Unable to open file " + missing);
  form_->TempDirBrowseClick();
  EXPECT_EQ(form_->Edit1->text().toStdString(), "/shows/Sea.exe");
  form_->BitBtn1Click();
  EXPECT_TRUE(fs::exists(dir_ / "saved.BRS"));
  // The list is emptied so that the paths found afterwards can come only from the layout just
  // saved.
  form_->Splitlist->ClearItems();
  form_->BitBtn2Click();
  EXPECT_EQ(Files(), (std::vector<std::string>{a, b}));
  ASSERT_EQ(asked.size(), 4u);
  EXPECT_EQ(asked[0].Caption, "Select a File");
  EXPECT_EQ(asked[1].Caption, "Select a Executable File");
  EXPECT_EQ(asked[2].Caption, "Save Distribution Layout");
  EXPECT_TRUE(asked[2].Save);
  EXPECT_EQ(asked[2].ProposedName, (dir_ / "prog" / "ImageLib.BRS").string());
  EXPECT_EQ(asked[3].Caption, "Load Distribution Layout");
  EXPECT_EQ(asked[3].InitialDir, dir_.string());  // the folder of the layout saved before
}

// The builder's real choosers, as a person uses them: in the "+" picker a folder typed into the
// name box is listed, a click previews a picture, a Ctrl+click adds a second, Open adds both to
// the lists; the layout picker takes a full path typed into its name box.
TEST_F(SlideFormTest, TheRealPickersPreviewTakeSeveralFilesAndATypedPath) {
  // The two pictures are given different widths, 30 and 12, so the width of the preview tells
  // which of them is shown.
  QImage picture(30, 20, QImage::Format_RGB32);
  picture.fill(QColor(201, 37, 94));
  const std::string a = (dir_ / "pics" / "a.bmp").string(), b = (dir_ / "pics" / "b.bmp").string();
  ASSERT_TRUE(picture.save(QString::fromStdString(a), "BMP"));
  ASSERT_TRUE(picture.copy(0, 0, 12, 20).save(QString::fromStdString(b), "BMP"));
  form_->FormCreate();  // the real choosers: the skinned dialogs while the selector is off
  std::vector<int> previewed;
  bool seen = false;
  // Arranged before the button is pressed, because the press does not return until the dialog
  // closes. The callback works inside the dialog while it is open, and seen records that it ran.
  testing_tools::WhenModal<TspOpenPictureDlgForm>(
      [&](TspOpenPictureDlgForm& dialog) {
        EXPECT_EQ(dialog.windowTitle().toStdString(), "Select a File");
        dialog.NameEdit->setText(QString::fromStdString((dir_ / "pics").string()));
        // Return in the name box has to open the typed folder and not accept it as the chosen
        // file, so the dialog must stay open.
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(dialog.NameEdit, &enter);
        EXPECT_EQ(dialog.ListedFolder(), (dir_ / "pics").string());
        // QFileSystemModel reads folders in the background. Without waiting, the rows might be
        // missing or still change places under the clicks.
        EXPECT_TRUE(testing_tools::WaitForListOrder(dialog.Model, {a, b}));
        for (const auto& [path, modifiers] :
             {std::pair<std::string, Qt::KeyboardModifiers>{a, Qt::NoModifier}, {b, Qt::ControlModifier}}) {
          QModelIndex item;
          // The index is fetched again on each attempt, since it stays invalid until the model
          // knows the file.
          testing_tools::WaitUntil([&] {
            item = dialog.Model->index(QString::fromStdString(path));
            return item.isValid();
          });
          EXPECT_TRUE(testing_tools::ClickItem(dialog.ListView, item, modifiers));
          // A hidden preview is recorded as 0, which cannot be confused with either picture's
          // width.
          previewed.push_back(dialog.Viewer->isVisibleTo(&dialog) ? dialog.Viewer->pixmap().width() : 0);
        }
        testing_tools::ClickAt(dialog.OkButton, dialog.OkButton->rect().center());
      },
      &seen);
  form_->SpeedButton3Click();
  EXPECT_TRUE(seen);
  EXPECT_EQ(previewed, (std::vector<int>{30, 12}));
  EXPECT_EQ(Files(), (std::vector<std::string>{a, b}));
  EXPECT_EQ(Lines(), (std::vector<std::string>{a + "|0|5|0", b + "|0|5|0"}));

  fs::create_directories(dir_ / "layouts");
  const std::string layout = form_->SaveLayout((dir_ / "layouts" / "show.BRS").string());
  ASSERT_FALSE(layout.empty());
  // Both lists are cleared, as otherwise the earlier entries could pass for loaded ones.
  form_->Splitlist->ClearItems();
  form_->spSkinListBox1->clear();
  seen = false;
  testing_tools::WhenModal<TspOpenDlgForm>(
      [&](TspOpenDlgForm& dialog) {
        EXPECT_EQ(dialog.windowTitle().toStdString(), "Load Distribution Layout");
        // The typed value is a full path in another folder than the one listed. It must be taken
        // as it stands and not be joined to the listed folder.
        dialog.NameEdit->setText(QString::fromStdString(layout));
        testing_tools::ClickAt(dialog.OkButton, dialog.OkButton->rect().center());
      },
      &seen);
  form_->SlideShowDir = (dir_ / "pics").string();  // the picker lists another folder first
  form_->BitBtn2Click();
  EXPECT_TRUE(seen);
  EXPECT_EQ(Files(), (std::vector<std::string>{a, b}));
}

TEST_F(SlideFormTest, LogoLicenceAndMusicChoosersFillTheirBoxes) {
  const std::string logo = Pic("logo.bmp"), licence = Write(dir_ / "docs" / "licence.txt", Bytes(40, 3));
  const std::string music = Write(dir_ / "sound" / "tune.wav", Bytes(80, 4));
  std::vector<TSlideForm::TFileRequest> asked;
  // The music button is pressed twice: its first answer names a file that does not exist, its
  // second a real one.
  std::vector<std::vector<std::string>> answers = {
      {logo}, {licence}, {(dir_ / "sound" / "gone.wav").string()}, {music}};
  form_->ChooseFile = [&](TSlideForm::TFileRequest& r) {
    asked.push_back(r);
    r.Files = answers[asked.size() - 1];
    return true;
  };
  form_->SpeedButton1Click();
  form_->SpeedButton2Click();
  // Kept for comparison, because the folder may change only when a music file is accepted.
  const std::string folderBefore = form_->MusicFolder;
  form_->spSkinSpeedButton7Click();  // a missing music file changes nothing
  EXPECT_EQ(form_->spSkinEdit1->text().toStdString(), "");
  EXPECT_EQ(form_->MusicFolder, folderBefore);
  form_->spSkinSpeedButton7Click();
  EXPECT_EQ(form_->Edit12->text().toStdString(), logo);
  EXPECT_EQ(form_->Edit14->text().toStdString(), licence);
  EXPECT_EQ(form_->spSkinEdit1->text().toStdString(), music);
  // Accepting the file also remembers its folder, where the next music chooser will start.
  EXPECT_EQ(form_->MusicFolder, (dir_ / "sound").string());
  ASSERT_EQ(asked.size(), 4u);
  // Each question carries both forms: the selector's filter and the standard one.
  EXPECT_EQ(asked[0].Filter, "Bmp files|*.Bmp;All files (*.*)|*.*;");
  EXPECT_EQ(asked[0].DialogFilter, "Bitmap files|*.Bmp|All files (*.*)|*.*");
  EXPECT_TRUE(asked[0].PictureDialog);
  EXPECT_EQ(asked[1].Caption, "Select a License File");
  EXPECT_EQ(asked[1].InitialDir, "");
  EXPECT_FALSE(asked[1].PictureDialog);
  // Both music questions start in the same folder: the refused answer did not change it, and the
  // accepted one changed it only after its question had been asked.
  EXPECT_EQ(asked[2].InitialDir, folderBefore);
  EXPECT_EQ(asked[3].InitialDir, folderBefore);
  // The music question: the selector's WAV filter, or the picture dialog with the music filter.
  for (size_t k : {2u, 3u}) {
    EXPECT_EQ(asked[k].Caption, "Select a music file") << k;
    EXPECT_EQ(asked[k].DialogTitle, "Select a music file") << k;
    EXPECT_EQ(asked[k].Filter, "Wav files|*.Wav;All files (*.*)|*.*;") << k;
    EXPECT_EQ(asked[k].DialogFilter, "music files|*.MP3 *.MP1;*.MP2;*.WAV|All files (*.*)|*.*") << k;
    EXPECT_TRUE(asked[k].PictureDialog) << k;
  }
}

// The choosers that fill one box take a name only when the chooser answers OK with at least one
// file: a cancelled chooser leaves the box as it was, whatever its list holds.
TEST_F(SlideFormTest, CancelledOrEmptyChoosersLeaveTheirBoxes) {
  const std::string chosen = Write(dir_ / "sound" / "chosen.wav", Bytes(60, 5));
  const struct {
    // A row joins a handler with the box it fills by means of pointers to members, so one loop can
    // run the same checks on four choosers.
    const char* name;
    void (TSlideForm::*click)();
    QLineEdit* TSlideForm::*box;
  } choosers[] = {
      {"program", &TSlideForm::TempDirBrowseClick, &TSlideForm::Edit1},
      {"logo", &TSlideForm::SpeedButton1Click, &TSlideForm::Edit12},
      {"licence", &TSlideForm::SpeedButton2Click, &TSlideForm::Edit14},
      {"music", &TSlideForm::spSkinSpeedButton7Click, &TSlideForm::spSkinEdit1},
  };
  const struct {
    bool ok;
    // The three ways to end without a choice: cancelled with a name in the list, cancelled with
    // none, and confirmed with none.
    std::vector<std::string> files;
  } answers[] = {{false, {chosen}}, {false, {}}, {true, {}}};
  for (const auto& c : choosers) {
    for (const auto& a : answers) {
      SCOPED_TRACE(::testing::Message() << c.name << ", ok " << a.ok << ", " << a.files.size() << " files");
      int asked = 0;
      form_->ChooseFile = [&](TSlideForm::TFileRequest& r) {
        ++asked;
        r.Files = a.files;
        return a.ok;
      };
      (form_.get()->*c.box)->setText("before");
      (form_.get()->*c.click)();
      EXPECT_EQ(asked, 1);
      // The text set beforehand must survive. An empty box would be wrong too, since that would
      // mean the old entry had been wiped.
      EXPECT_EQ((form_.get()->*c.box)->text().toStdString(), "before");
    }
    // An OK answer fills the box, so the cases above tell.
    form_->ChooseFile = [&](TSlideForm::TFileRequest& r) {
      r.Files = {chosen};
      return true;
    };
    (form_.get()->*c.click)();
    EXPECT_EQ((form_.get()->*c.box)->text().toStdString(), chosen) << c.name;
  }
}

TEST_F(SlideFormTest, PictureDialogAnswersAreAddedWithoutTheExistenceTest) {
  const std::string a = Pic("a.bmp");
  // This path is never created. It can reach the list only if the test for existence is left out.
  const std::string later = (dir_ / "pics" / "later.png").string();
  form_->ChooseFile = [&](TSlideForm::TFileRequest& r) {
    EXPECT_TRUE(r.PictureDialog && r.DialogMultiSelection);
    r.Files = {a, later};
    // The marker makes the difference from an answer of the program's own selector, whose missing
    // files are reported and dropped.
    r.FromDialog = true;
    return true;
  };
  TPromptRecorder rec;
  form_->SpeedButton3Click();
  EXPECT_EQ(Files(), (std::vector<std::string>{a, later}));
  EXPECT_TRUE(rec.Records.empty());
}

TEST(EffectIcons, OnePictureForEveryNumberEachItsOwn) {
  std::vector<QImage> pictures;
  for (int n = 1; n <= kEffectIconCount; ++n) {
    const QPixmap p = EffectIcon(n);
    ASSERT_FALSE(p.isNull()) << n;
    EXPECT_EQ(p.size(), QSize(16, 16));
    // All pictures are brought to one format with an alpha channel, so transparency can be counted
    // and two images compare by their pixels.
    QImage image = p.toImage().convertToFormat(QImage::Format_ARGB32);
    int drawn = 0;
    // Counts the pixels that are not fully transparent, out of 16 × 16 = 256.
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x) drawn += qAlpha(image.pixel(x, y)) > 0;
    EXPECT_GT(drawn, 12) << n;  // a visible picture, not a speck
    // Each new picture is compared with all earlier ones, so every pair is covered once. Position
    // k in the list belongs to number k + 1, since numbering starts at 1.
    for (size_t k = 0; k < pictures.size(); ++k) EXPECT_NE(image, pictures[k]) << n << " looks like " << k + 1;
    pictures.push_back(image);
  }
  // The valid numbers run from 1 to kEffectIconCount. The neighbours on both sides give a null
  // pixmap and no error.
  EXPECT_TRUE(EffectIcon(0).isNull());
  EXPECT_TRUE(EffectIcon(kEffectIconCount + 1).isNull());
}

TEST_F(SlideFormTest, EffectListShowsTheNumberedPictures) {
  QComboBox* list = form_->spSkinComboBox2;
  ASSERT_EQ(list->count(), kSlideEffectCount);
  // Entry 0 has no picture, so the numbered pictures begin with entry 1.
  EXPECT_TRUE(list->itemIcon(0).isNull());
  // Includes the first and the last entry with a picture, 1 and 122, and three from between.
  const int samples[] = {1, 55, 108, 118, 122};
  for (int i : samples) {
    const QImage shown = list->itemIcon(i).pixmap(16, 16).toImage().convertToFormat(QImage::Format_ARGB32);
    // Two steps lead to the picture: the effect's position gives a picture number, and that number
    // gives the drawing. Several effects may share one number.
    const QImage drawn = EffectIcon(SlideEffectIcon(i)).toImage().convertToFormat(QImage::Format_ARGB32);
    EXPECT_EQ(shown, drawn) << i;
  }
  // Fade (118) is drawn with picture 4, Dissolve (108) with picture 1.
  EXPECT_EQ(SlideEffectIcon(118), 4);
  EXPECT_EQ(SlideEffectIcon(108), 1);
}

TEST_F(SlideFormTest, WithoutTheOwnSelectorsTheSkinnedDialogChooses) {
  // The default chooser: the program's own selectors are off by default, so the skinned picture
  // dialog asks for the logo.
  form_->ChooseFile = nullptr;
  form_->FormCreate();
  const std::string logo = Pic("logo.bmp");
  std::string title, filter;
  // Queued before the button is pressed, since the press blocks until the dialog closes. The timer
  // fires once the dialog's own event loop is running.
  QTimer::singleShot(0, [&] {
    auto* dialog = qobject_cast<TspOpenPictureDlgForm*>(QApplication::activeModalWidget());
    if (dialog == nullptr) {
      ADD_FAILURE() << "no picture dialog is shown";
      // If some other dialog is open, it is closed here. Otherwise its event loop would go on and
      // the test would never return.
      if (auto* other = qobject_cast<QDialog*>(QApplication::activeModalWidget())) other->reject();
      return;
    }
    title = dialog->windowTitle().toStdString();
    filter = dialog->FilterCombo->itemText(0).toStdString();
    dialog->ListFolder((dir_ / "pics").string());
    EXPECT_TRUE(dialog->SelectName("logo.bmp"));
    // If the dialog does not accept the selected name, it is cancelled so that the click can
    // return and the checks below can report the failure.
    if (!dialog->OkAction()) dialog->reject();
  });
  form_->SpeedButton1Click();
  EXPECT_EQ(form_->Edit12->text().toStdString(), logo);
  EXPECT_EQ(title, "Select an Image File");
  EXPECT_EQ(filter, "Bitmap files");
}

// Numbers in a layout take at most 18 digits (with leading zeros); a longer one is the
// conversion error, as a word is, and never a number read from part of it.
TEST_F(SlideFormTest, LayoutNumbersTakeAtMostEighteenDigits) {
  struct TCase {
    const char* Width;
    // The value -2 marks a number that is read correctly but exceeds what the width box can hold,
    // so the box's maximum is expected.
    int Expected;  // -1: the conversion error
  };
  // Eighteen digits pass and nineteen fail, even when the extra digit is a leading zero. The last
  // row shows that blanks in front, a plus sign and text after the number are tolerated and that
  // the sign does not count as a digit.
  const TCase cases[] = {{"000000000000000700", 700},
                         {"0000000000000000700", -1},
                         {"999999999999999999", -2},
                         {"9999999999999999999", -1},
                         {"  +000000000000000650 px", 650}};
  for (const TCase& c : cases) {
    std::vector<std::string> lines = form_->LayoutLines();
    lines[18] = c.Width;
    const std::string file = (dir_ / "digits.BRS").string();
    WriteLines(file, lines);
    // Reset to 640 before each load, so that a width left by the previous case cannot be taken for
    // a result.
    form_->spSkinSpinEdit1->setValue(640);
    try {
      form_->LoadLayout(file);
      // Reached when the load raised nothing, so it fails for the rows that expect the error. The
      // handler below makes the opposite check.
      EXPECT_NE(c.Expected, -1) << c.Width << ": no conversion error";
      EXPECT_EQ(form_->spSkinSpinEdit1->value(), c.Expected == -2 ? form_->spSkinSpinEdit1->maximum() : c.Expected)
          << c.Width;
    } catch (const EInOutError& e) {
      EXPECT_EQ(c.Expected, -1) << c.Width;
      EXPECT_EQ(e.ErrorCode, 106) << c.Width;
      EXPECT_EQ(std::string(e.what()), "Invalid numeric input") << c.Width;
    }
  }
}

// The two colour indexes load from the low 8 bits of their numbers, up to the last colour, 15.
TEST_F(SlideFormTest, ColourIndexesLoadFromTheirLowByte) {
  // Two different positions are chosen so that the checks below prove which line belongs to which
  // box before the lines are altered.
  form_->ComboBox1->setCurrentIndex(5);
  form_->ComboBox2->setCurrentIndex(9);
  std::vector<std::string> lines = form_->LayoutLines();  // no files: 38 lines
  ASSERT_EQ(lines.size(), 38u);
  ASSERT_EQ(lines[21], "5");  // background colour
  ASSERT_EQ(lines[22], "9");  // logo colour
  const struct {
    const char* stored;
    // Only the remainder after division by 256 counts: 271 - 256 = 15 and 258 - 256 = 2.
    int index;
  } cases[] = {{"15", 15}, {"271", 15}, {"258", 2}, {"0", 0}};
  const std::string file = (dir_ / "colours.BRS").string();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored);
    lines[21] = lines[22] = c.stored;
    WriteLines(file, lines);
    // Position 7 is not the expected result of any case, so each load has to change both boxes to
    // pass.
    form_->ComboBox1->setCurrentIndex(7);
    form_->ComboBox2->setCurrentIndex(7);
    form_->LoadLayout(file);
    EXPECT_EQ(form_->ComboBox1->currentIndex(), c.index);
    EXPECT_EQ(form_->ComboBox2->currentIndex(), c.index);
  }
}

}  // namespace
}  // namespace brm
