#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <QListWidget>
#include <QRadioButton>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QScrollBar>
#include <QSlider>
#include <QSpinBox>
#include <QToolButton>
#include <filesystem>
#include <fstream>
#include <random>

#include "common/outside_tools.h"
#include "common/sandbox.h"
#include "platform/alerts.h"
#include "platform/exceptions.h"
#include "players/albumviewer/album_viewer_form.h"
#include "publish/album_builder.h"
#include "publish/album_format.h"
#include "publish/slide_form.h"
#include "shared/controls/tree_file_list.h"

namespace brm {
namespace {

namespace fs = std::filesystem;

std::vector<uint8_t> Bytes(size_t n, unsigned seed) {
  std::mt19937 gen(seed);
  std::vector<uint8_t> v(n);
  for (auto& b : v) b = uint8_t(gen() % 11 + seed);  // compressible, different per file
  return v;
}

class SlideFormTest : public ::testing::Test {
 protected:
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
  void TearDown() override {
    form_.reset();
    fs::remove_all(dir_);
  }
  std::string Write(const fs::path& p, const std::vector<uint8_t>& bytes) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return p.string();
  }
  std::string Pic(const std::string& name, unsigned seed = 1) { return Write(dir_ / "pics" / name, Bytes(500, seed)); }
  // size bytes of a file from offset on.
  static std::vector<uint8_t> Range(const std::string& path, uint64_t offset, uint64_t size) {
    std::ifstream in(path, std::ios::binary);
    in.seekg(std::streamoff(offset));
    std::vector<uint8_t> out(size);
    in.read(reinterpret_cast<char*>(out.data()), std::streamsize(size));
    out.resize(size_t(in.gcount()));
    return out;
  }
  std::vector<std::string> Lines() const {
    std::vector<std::string> out;
    for (int i = 0; i < form_->SlideCount(); ++i) out.push_back(form_->SlideLine(i));
    return out;
  }
  std::vector<std::string> Files() const {
    std::vector<std::string> out;
    for (int i = 0; i < form_->Splitlist->Count(); ++i) out.push_back(form_->Splitlist->GetItemPath(i));
    return out;
  }
  fs::path dir_;
  std::unique_ptr<TSlideForm> form_;
};

TEST_F(SlideFormTest, AddedFilesGetDefaultLinesAndEditsRewriteTheSelectedOne) {
  const std::string a = Pic("c.bmp"), b = Pic("a.txt"), c = Pic("b.png");
  form_->AddFiles({a, b, c}, true);
  // The file list keeps the order files were added in, not a sorted one.
  EXPECT_EQ(Files(), (std::vector<std::string>{a, b, c}));
  EXPECT_EQ(Lines(), (std::vector<std::string>{a + "|0|5|0", b + "|0|5|0", c + "|0|5|0"}));
  EXPECT_EQ(form_->spSkinListBox1->item(1)->text().toStdString(), "a.txt");

  form_->SelectSlide(1);
  form_->spSkinComboBox2->setCurrentIndex(118);
  form_->SlideControlsChange();
  form_->GaugeBar2->setValue(40);  // the bar's change rewrites the line itself
  form_->spSkinCheckRadioBox6->setChecked(true);
  form_->SlideControlsChange();
  EXPECT_EQ(Lines()[1], b + "|118|40|2");
  EXPECT_EQ(Lines()[0], a + "|0|5|0");
  form_->spSkinSpeedButton5->click();  // reverse toggles down
  form_->spSkinCheckRadioBox5->setChecked(true);
  form_->SlideControlsChange();
  EXPECT_EQ(Lines()[1], b + "|118|40|7");
  form_->spSkinSpeedButton5->click();  // and up again
  EXPECT_EQ(Lines()[1], b + "|118|40|3");

  form_->spSkinSpeedButton6Click();  // apply to all keeps each path
  EXPECT_EQ(Lines(), (std::vector<std::string>{a + "|118|40|3", b + "|118|40|3", c + "|118|40|3"}));
  EXPECT_STREQ(SlideEffectName(118), "Fade");
  EXPECT_EQ(form_->spSkinComboBox2->count(), 123);
}

TEST_F(SlideFormTest, MissingAndUnlistablePathsAreRefused) {
  const std::string good = Pic("good.bmp");
  const std::string bar = Pic("x|1|2|3.bmp");
  const std::string missing = (dir_ / "pics" / "gone.bmp").string();
  TPromptRecorder rec;
  form_->AddFiles({missing, bar, good, "/tmp/line\nbreak.bmp"}, true);
  EXPECT_EQ(Files(), std::vector<std::string>{good});
  ASSERT_EQ(rec.Records.size(), 3u);
  EXPECT_EQ(rec.Records[0].Caption, "Error");
  EXPECT_EQ(rec.Records[0].Text, "Unable to open file " + missing);
  EXPECT_EQ(rec.Records[1].Text, "Unable to open file " + bar);
  // The picture dialog's files skip the existence test but not the separator test.
  form_->AddFiles({missing, bar}, false);
  EXPECT_EQ(Files(), (std::vector<std::string>{good, missing}));
  EXPECT_EQ(rec.Records.size(), 4u);
}

TEST_F(SlideFormTest, MovingAndDraggingMoveBothLists) {
  const std::string a = Pic("a.bmp"), b = Pic("b.bmp"), c = Pic("c.bmp");
  form_->AddFiles({a, b, c}, true);
  form_->SelectSlide(1);
  form_->GaugeBar2->setValue(9);  // marks b's line
  const std::string bLine = Lines()[1];

  form_->SelectSlide(2);
  form_->DropSlide(0);  // the third slide dragged onto the first
  EXPECT_EQ(Files(), (std::vector<std::string>{c, a, b}));
  EXPECT_EQ(ParseSlideLine(Lines()[0]).Path, c);
  EXPECT_EQ(Lines()[2], bLine);

  form_->SelectSlide(2);
  form_->spSkinSpeedButton1Click();  // up
  EXPECT_EQ(Files(), (std::vector<std::string>{c, b, a}));
  EXPECT_EQ(Lines()[1], bLine);
  form_->SelectSlide(0);
  form_->spSkinSpeedButton1Click();  // the first cannot go up
  form_->SelectSlide(2);
  form_->spSkinSpeedButton2Click();  // the last cannot go down
  EXPECT_EQ(Files(), (std::vector<std::string>{c, b, a}));
  form_->SelectSlide(0);
  form_->spSkinSpeedButton2Click();
  EXPECT_EQ(Files(), (std::vector<std::string>{b, c, a}));

  form_->Splitlist->SetItemIndex(1);
  form_->SpeedButton4Click();  // remove
  EXPECT_EQ(Files(), (std::vector<std::string>{b, a}));
  EXPECT_EQ(ParseSlideLine(Lines()[1]).Path, a);
}

TEST_F(SlideFormTest, RadioButtonsSwapTheExtensionAndSizesAreClamped) {
  form_->Edit1->setText("/x/Viewer.Exe");
  form_->spSkinCheckRadioBox1->click();
  EXPECT_EQ(form_->Edit1->text().toStdString(), "/x/Viewer.scr");
  form_->CheckBox4->click();
  EXPECT_EQ(form_->Edit1->text().toStdString(), "/x/Viewer.exe");
  form_->Edit1->setText("/x/Album");
  form_->spSkinCheckRadioBox1->click();
  EXPECT_EQ(form_->Edit1->text().toStdString(), "/x/Album.scr");

  const std::pair<int, int> cases[] = {{250, 300}, {299, 300}, {300, 300}, {2000, 2000}, {2001, 2000}, {2500, 2000}, {640, 640}};
  for (auto [typed, kept] : cases) {
    form_->spSkinSpinEdit1->setValue(typed);
    form_->SpinEdit2->setValue(typed);
    EXPECT_EQ(form_->spSkinSpinEdit1->value(), typed);  // kept until the mouse leaves
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(form_->spSkinSpinEdit1, &leave);
    form_->SpinEdit2MouseLeave();
    EXPECT_EQ(form_->spSkinSpinEdit1->value(), kept) << typed;
    EXPECT_EQ(form_->SpinEdit2->value(), kept) << typed;
  }

  form_->CheckBox6->click();  // run ticks export
  EXPECT_TRUE(form_->CheckBox5->isChecked());
  form_->CheckBox5->click();  // unticking export unticks run
  EXPECT_FALSE(form_->CheckBox6->isChecked());
}

TEST_F(SlideFormTest, CreateWarnsAboutAnEmptyListOrTarget) {
  TPromptRecorder rec;
  form_->Edit1->setText("Album");
  form_->FindButtonClick();
  form_->Edit1->clear();
  form_->AddFiles({Pic("a.bmp")}, true);
  form_->FindButtonClick();
  ASSERT_EQ(rec.Records.size(), 2u);
  EXPECT_EQ(rec.Records[0].Caption, "Warning");
  EXPECT_EQ(rec.Records[0].Text, "No images have been selected");
  EXPECT_EQ(rec.Records[1].Text, "An image library file name has not been entered");
  EXPECT_EQ(form_->result(), 0);
  EXPECT_EQ(form_->Splitlist->Count(), 1);
}

TEST_F(SlideFormTest, PlayerIsTakenFromTheSkinFolderElseTheProgramFolder) {
  const fs::path prog = dir_ / "prog";
  Write(prog / "BRMViewer", {1});
  Write(prog / "Skins" / "Blue" / "BRMSaver", {2});
  fs::create_directories(prog / "Skins" / "Red");
  EXPECT_EQ(FindPlayerProgram(prog.string(), "Blue", false), (prog / "BRMViewer").string());
  EXPECT_EQ(FindPlayerProgram(prog.string(), "Blue", true), (prog / "Skins" / "Blue" / "BRMSaver").string());
  EXPECT_EQ(FindPlayerProgram(prog.string(), "Default", true), "");
  EXPECT_EQ(FindPlayerProgram(prog.string(), "Red", false), (prog / "BRMViewer").string());

  form_->FormCreate();  // lists the skins after "Default"
  std::vector<std::string> skins;
  for (int i = 0; i < form_->spSkinComboBox1->count(); ++i) skins.push_back(form_->spSkinComboBox1->itemText(i).toStdString());
  std::sort(skins.begin() + 1, skins.end());
  EXPECT_EQ(skins, (std::vector<std::string>{"Default", "Blue", "Red"}));

  EXPECT_EQ(ResolveAlbumTarget("/a/b/Show.exe", "/v"), "/a/b/Show.exe");
  EXPECT_EQ(ResolveAlbumTarget("sub/Album", "/v"), "/v/Album");
  {
    testing_tools::TScopedEnv data("XDG_DATA_HOME", std::string("/d"));
    EXPECT_EQ(DefaultViewersDir(), "/d/Morrowvane/Brightmere/Viewers");
  }
}

TEST_F(SlideFormTest, AMissingPlayerIsReportedAndNothingIsWritten) {
  form_->AddFiles({Pic("a.bmp")}, true);
  const std::string old = Write(dir_ / "out" / "Show.scr", {9, 9, 9});
  form_->Edit1->setText(QString::fromStdString(old));
  form_->spSkinCheckRadioBox1->setChecked(true);
  Write(dir_ / "prog" / "BRMViewer", {1, 2, 3});  // only the viewer exists
  TPromptRecorder rec;
  form_->FindButtonClick();
  ASSERT_EQ(rec.Records.size(), 1u);
  EXPECT_NE(rec.Records[0].Text.find("BRMSaver"), std::string::npos);
  EXPECT_EQ(testing_tools::ReadFileBytes(old), (std::vector<uint8_t>{9, 9, 9}));
  EXPECT_EQ(form_->Splitlist->Count(), 1);  // the list is kept for another try
  EXPECT_EQ(form_->result(), 0);
}

// Builds a real album from a copy of the built viewer and opens it with the viewer's own window.
TEST_F(SlideFormTest, CreateBuildsAnAlbumTheViewerOpens) {
  fs::copy_file(BRM_VIEWER_PROGRAM, dir_ / "prog" / "BRMViewer");
  const std::string p1 = Write(dir_ / "pics" / "one.bmp", Bytes(3000, 3));
  const std::string p2 = Write(dir_ / "pics" / "two.jpg", Bytes(2000, 5));
  const std::string p3 = Write(dir_ / "pics" / "three.png", Bytes(1000, 7));
  const std::string txt = Write(dir_ / "pics" / "notes.txt", {'h', 'i', '\r', '\n', 0, 200});
  const std::string music = Write(dir_ / "pics" / "tune.wav", {1});
  form_->AddFiles({p1, p2, p3, txt}, true);
  form_->SelectSlide(1);
  form_->spSkinComboBox2->setCurrentIndex(118);
  form_->GaugeBar2->setValue(40);
  form_->spSkinCheckRadioBox6->setChecked(true);
  form_->SlideControlsChange();
  form_->Edit1->setText("Album");
  form_->CheckBox5->setChecked(true);  // export on, print off, start on (default)
  form_->spSkinCheckRadioBox4->setChecked(false);
  form_->spSkinScrollBar1->setValue(7);
  form_->spSkinSpinEdit2->setValue(3);
  form_->spSkinEdit1->setText(QString::fromStdString(music));
  TPromptRecorder rec;
  form_->FindButtonClick();
  EXPECT_TRUE(rec.Records.empty());
  EXPECT_EQ(form_->result(), QDialog::Accepted);

  const std::string album = (dir_ / "viewers" / "Album").string();
  EXPECT_EQ(form_->Splitlist->GetItemPath(0), album);
  ASSERT_EQ(Files(), (std::vector<std::string>{album, music}));
  EXPECT_EQ(form_->Splitlist->GetItemKind(0), 'H');
  EXPECT_NE(fs::status(album).permissions() & fs::perms::owner_exec, fs::perms::none);

  // The program part is the viewer unchanged.
  const uint64_t viewerSize = fs::file_size(BRM_VIEWER_PROGRAM);
  ASSERT_GT(fs::file_size(album), viewerSize);
  EXPECT_TRUE(Range(album, 0, viewerSize) == Range(BRM_VIEWER_PROGRAM, 0, viewerSize));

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
  EXPECT_EQ(t.Options, aoShowExport | aoShowStart | aoCenterPictures | aoFullScreen);
  EXPECT_EQ(t.SlideDelay, 7);
  EXPECT_EQ(t.LoopCount, 3);
  EXPECT_EQ(t.MusicFile, "tune.wav");
  EXPECT_EQ(t.Author, "The Artist");
  EXPECT_EQ(t.EntryCount, 4u);
  const auto& e = view.Album().Entries();
  EXPECT_EQ(e[0].DataOffset, viewerSize);
  EXPECT_EQ(e[1].Effect, 118);
  EXPECT_EQ(e[1].StepDelay, 40);
  EXPECT_EQ(e[1].Flags, afVcrPause);
  EXPECT_EQ(e[2].StepDelay, 5);

  // Each item, inflated by an outside raw-deflate reader, is its file byte for byte.
  const std::string sources[] = {p1, p2, p3, txt};
  std::string args;
  for (size_t i = 0; i < 4; ++i) {
    const fs::path packed = dir_ / ("item" + std::to_string(i));
    Write(packed, Range(album, e[i].DataOffset, e[i].DataSize));
    args += " '" + packed.string() + "' '" + sources[i] + "'";
  }
  const std::string out = testing_tools::RunTool(
      std::string(BRM_PYTHON) +
      " -c \"import sys,zlib;a=sys.argv[1:];print(' '.join('same' if zlib.decompress(open(a[i],'rb').read(),-15)=="
      "open(a[i+1],'rb').read() else 'differs' for i in range(0,len(a),2)))\"" + args);
  EXPECT_EQ(out, "same same same same\n");
}

TEST_F(SlideFormTest, AFailedBuildLeavesTheOldAlbumUntouched) {
  fs::copy_file(BRM_VIEWER_PROGRAM, dir_ / "prog" / "BRMViewer");
  const std::string a = Pic("a.bmp", 2), b = Pic("b.bmp", 4);
  const std::string target = Write(dir_ / "out" / "Show.exe", {4, 5, 6, 7});
  form_->AddFiles({a, b}, true);
  form_->Edit1->setText(QString::fromStdString(target));
  fs::remove(b);  // vanished after it was listed
  EXPECT_THROW(form_->AppendToViewer(), EInOutError);
  EXPECT_EQ(testing_tools::ReadFileBytes(target), (std::vector<uint8_t>{4, 5, 6, 7}));
  // No half-built file is left beside it.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_ / "out"), fs::directory_iterator()), 1);
  EXPECT_EQ(form_->Splitlist->Count(), 2);
}

}  // namespace
}  // namespace brm
