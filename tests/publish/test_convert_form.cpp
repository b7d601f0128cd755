// The batch conversion dialog, driven through its controls and handlers, with the results read
// back by our readers and by ImageMagick's identify.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "codecs/gif_image.h"
#include "codecs/picture_io.h"
#include "codecs/tif_lzw.h"
#include "common/outside_tools.h"
#include "common/sandbox.h"
#include "files/browsers/skinned_dialogs.h"
#include "files/image_pack.h"
#include "platform/alerts.h"
#include "platform/worker_pool.h"
#include "publish/batch/batch_convert.h"
#include "publish/batch/convert_form.h"
#include "shared/controls/tree_file_list.h"
#include "shared/dialogs/progress.h"
#include "shared/settings_section.h"

namespace brm {
namespace {

namespace fs = std::filesystem;
using testing_tools::ReadFileBytes;
using testing_tools::RunTool;

const char* const kConverted = "Your files have been coverted and now reside in\r";

// A picture of many colours whose look depends on the seed.
TRawImage Photo(int32_t w, int32_t h, uint32_t seed) {
  TRawImage img;
  img.Width = w;
  img.Height = h;
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x)
      img.Pixels.push_back(0xFF000000u | uint32_t((x * 255 / w + seed * 40) & 255) << 16 |
                           uint32_t((y * 255 / h + seed * 90) & 255) << 8 | uint32_t((x * y + seed * 17) & 255));
  return img;
}

class ConvertForm : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { InstallLzwCodecs(); }
  void SetUp() override {
    dir_ = fs::path(testing_tools::SandboxDir()) /
           ("convert_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "src");
    form_ = std::make_unique<TConvertForm>();
    form_->SplitEdit->setText(QString::fromStdString((dir_ / "out").string()));
    SetNameCase(1);
  }
  void TearDown() override {
    form_.reset();
    fs::remove_all(dir_);
  }
  static void SetNameCase(int32_t value) {
    TSettingsSection section(HKEY_CURRENT_USER, PictureDialogSettingsPath, true);
    section.WriteInteger("FileNameCase", value);
  }
  std::string Source(const std::string& name, const TRawImage& img) {
    const std::string file = (dir_ / "src" / name).string();
    WriteImageFile(file, img, {});
    return file;
  }
  std::string Out(const std::string& name) const { return (dir_ / "out" / name).string(); }
  // Chooses type, colours and dither by their texts, through the boxes' change handlers.
  void Choose(const char* type, const char* colours = nullptr, const char* dither = nullptr) {
    form_->ComboBox1->setCurrentText(type);
    form_->ComboBox1Change();
    if (colours) {
      form_->ComboBox2->setCurrentText(colours);
      form_->ComboBox2Change();
    }
    if (dither) form_->ComboBox3->setCurrentText(dither);
  }
  // The files the output folder holds, by name.
  std::set<std::string> OutFiles() const {
    std::set<std::string> out;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(dir_ / "out", ec)) out.insert(e.path().filename().string());
    return out;
  }
  static std::set<uint32_t> Colours(const std::string& file) {
    const TRawImage img = LoadPictureFile(file);
    std::set<uint32_t> out;
    for (uint32_t p : img.Pixels) out.insert(p | 0xFF000000u);
    return out;
  }
  fs::path dir_;
  std::unique_ptr<TConvertForm> form_;
};

TEST_F(ConvertForm, TypeAndColourChoicesEnableTheOtherBoxes) {
  struct TCase {
    const char* Type;
    const char* Colours;  // chosen after the type, when the box is enabled
    const char* ShownColours;
    bool ColoursEnabled, DitherEnabled;
  } cases[] = {
      {"GIF", nullptr, "256 Colors", false, true},
      {"JPG", nullptr, "16 Million Colors", false, false},
      {"BMP", "16 Million Colors", "16 Million Colors", true, false},
      {"PNG", "16 Colors", "16 Colors", true, true},
      {"PCX", "2 Colors", "2 Colors", true, true},
      {"TIF", "16 Million Colors", "16 Million Colors", true, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Type);
    Choose("JPG");  // disables everything it can first
    Choose(c.Type, c.Colours);
    EXPECT_EQ(form_->ComboBox2->currentText().toStdString(), c.ShownColours);
    EXPECT_EQ(form_->ComboBox2->isEnabled(), c.ColoursEnabled);
    EXPECT_EQ(form_->ComboBox3->isEnabled(), c.DitherEnabled);
    EXPECT_TRUE(form_->CheckBox1->isEnabled());
    EXPECT_TRUE(form_->SplitEdit->isEnabled());
  }
  // The dialog starts with BMP in full colour, without dithering.
  TConvertForm fresh;
  EXPECT_EQ(fresh.ComboBox1->currentText().toStdString(), "BMP");
  EXPECT_EQ(fresh.ComboBox2->currentText().toStdString(), "16 Million Colors");
  EXPECT_EQ(fresh.ComboBox3->currentText().toStdString(), "No Dither");
  EXPECT_FALSE(fresh.ComboBox3->isEnabled());
  EXPECT_EQ(fresh.windowTitle().toStdString(), "Convert");
}

TEST_F(ConvertForm, ListAddDeleteClearAndTheEmptyListAlert) {
  TPromptRecorder prompts;
  const std::string a = Source("a.bmp", Photo(8, 8, 1)), b = Source("b.bmp", Photo(8, 8, 2));
  const std::string c = Source("c.bmp", Photo(8, 8, 3));
  form_->ChooseFile = [&](TFileRequest& r) {
    EXPECT_EQ(r.Caption, "Select an Image");
    // Either chooser takes several files; the skinned one is the picture dialog.
    EXPECT_EQ(r.DialogTitle, "Select an Image");
    EXPECT_TRUE(r.MultiSelect);
    EXPECT_TRUE(r.PictureDialog);
    EXPECT_TRUE(r.DialogMultiSelection);
    EXPECT_FALSE(r.Save);
    r.Files = {c, a, (dir_ / "src/missing.bmp").string(), b};
    r.FromDialog = false;
    return true;
  };
  form_->BitBtn1Click();
  // The list is sorted; the missing file is reported and left out. Every file is a picture item
  // (kind G, icon 8) with no attributes, time, size, open mark or level.
  EXPECT_EQ(form_->Files(), (std::vector<std::string>{a, b, c}));
  auto expectPictureItems = [&] {
    for (int32_t i = 0; i < form_->backuplist->Count(); ++i) {
      SCOPED_TRACE(form_->backuplist->GetItemPath(i));
      EXPECT_EQ(form_->backuplist->GetItemKind(i), 'G');
      EXPECT_EQ(form_->backuplist->GetItemIcon(i), 8);
      EXPECT_EQ(form_->backuplist->GetItemAttr(i), 0);
      EXPECT_EQ(form_->backuplist->GetItemTime(i), 0);
      EXPECT_EQ(form_->backuplist->GetItemSize(i), 0);
      EXPECT_EQ(form_->backuplist->GetItemOpen(i), 0);
      EXPECT_EQ(form_->backuplist->GetItemLevel(i), 0);
    }
  };
  expectPictureItems();
  ASSERT_EQ(prompts.Records.size(), 1u);
  EXPECT_EQ(prompts.Records[0].Caption, "Error");
  EXPECT_EQ(prompts.Records[0].Text, "Unable to open file " + (dir_ / "src/missing.bmp").string());
  form_->backuplist->clearSelection();
  form_->backuplist->item(0)->setSelected(true);
  form_->backuplist->item(2)->setSelected(true);
  form_->BitBtn2Click();
  EXPECT_EQ(form_->Files(), (std::vector<std::string>{b}));
  // The picture dialog's answer: a file gone meanwhile is passed over without a word.
  form_->ChooseFile = [&](TFileRequest& r) {
    r.Files = {(dir_ / "src/gone.bmp").string(), a};
    r.FromDialog = true;
    return true;
  };
  form_->BitBtn1Click();
  EXPECT_EQ(form_->Files(), (std::vector<std::string>{a, b}));
  expectPictureItems();
  EXPECT_EQ(prompts.Records.size(), 1u);
  // Browse puts the chosen folder into the destination field.
  std::string asked;
  form_->ChooseFolder = [&](const std::string& caption, std::string& folder) {
    asked = caption + "|" + folder;
    folder = "/chosen";
    return true;
  };
  form_->SplitEdit->setText("/start");
  form_->BrowseButtonClick();
  EXPECT_EQ(asked, "Select a directory|/start");
  EXPECT_EQ(form_->SplitEdit->text().toStdString(), "/chosen");
  form_->SplitEdit->setText(QString::fromStdString((dir_ / "out").string()));
  form_->ClearButtonClick();
  EXPECT_TRUE(form_->Files().empty());
  form_->FindButtonClick();
  ASSERT_EQ(prompts.Records.size(), 2u);
  EXPECT_EQ(prompts.Records[1].Caption, "Convert Image Error");
  EXPECT_EQ(prompts.Records[1].Text, "No files have been selected.\rTo add files, simply select the PLUS(+) button.");
  EXPECT_FALSE(fs::exists(dir_ / "out"));
}

// FileNameCase 0 writes ".bmp", any other value (2 when there is none) ".BMP"; a destination that
// cannot be made stops the command with its message.
TEST_F(ConvertForm, NameCaseAndDestination) {
  TPromptRecorder prompts;
  const std::string tif = Source("scan.tif", Photo(20, 10, 4));
  form_->AddFiles({tif}, true);
  Choose("BMP", "256 Colors");
  for (int32_t value : {0, 1, 2}) {
    SetNameCase(value);
    form_->FindButtonClick();
    const std::string want = value == 0 ? "scan.bmp" : "scan.BMP";
    EXPECT_EQ(OutFiles(), (std::set<std::string>{want})) << value;
    fs::remove_all(dir_ / "out");
  }
  ASSERT_EQ(prompts.Records.size(), 3u);
  EXPECT_EQ(prompts.Records[2].Caption, "Group Conversion");
  EXPECT_EQ(prompts.Records[2].Text, kConverted + (dir_ / "out").string());

  testing_tools::WriteFileBytes(dir_ / "plain", {1, 2, 3});
  const std::string impossible = (dir_ / "plain" / "sub").string();
  form_->SplitEdit->setText(QString::fromStdString(impossible));
  form_->FindButtonClick();
  ASSERT_EQ(prompts.Records.size(), 4u);
  EXPECT_EQ(prompts.Records[3].Caption, "Error");
  EXPECT_EQ(prompts.Records[3].Text, "Unable to open file " + impossible);
}

// GIF results have at most 256 colours; with the palette box every later result uses only the
// first result's colours; an icon becomes a GIF transparent on the paper colour; PNG results
// make the paper colour transparent.
TEST_F(ConvertForm, ColoursPalettesAndTransparency) {
  TPromptRecorder prompts;
  const std::string a = Source("a.bmp", Photo(64, 48, 1)), b = Source("b.png", Photo(50, 40, 5));
  const std::string c = Source("c.tif", Photo(30, 60, 9));
  form_->AddFiles({a, b, c}, true);
  Choose("GIF", nullptr, "Floyd");
  form_->FindButtonClick();
  for (const char* name : {"a.GIF", "b.GIF", "c.GIF"}) {
    const std::string count = RunTool("identify -format %k '" + Out(name) + "' 2>/dev/null");
    EXPECT_LE(std::stoi(count), 256) << name;
    EXPECT_GT(std::stoi(count), 16) << name;
  }
  fs::remove_all(dir_ / "out");

  Choose("BMP", "16 Colors", "Burkes");
  form_->CheckBox1->setChecked(true);
  form_->FindButtonClick();
  const std::set<uint32_t> first = Colours(Out("a.BMP"));
  EXPECT_LE(first.size(), 16u);
  EXPECT_GT(first.size(), 8u);
  for (const char* name : {"b.BMP", "c.BMP"}) {
    const std::set<uint32_t> later = Colours(Out(name));
    for (uint32_t colour : later) EXPECT_TRUE(first.count(colour)) << name << " " << std::hex << colour;
  }
  fs::remove_all(dir_ / "out");

  // An icon with transparent pixels, and a picture with white (the paper colour) in it.
  form_->ClearButtonClick();
  form_->CheckBox1->setChecked(false);
  const std::string icon = (fs::path(BRM_TESTDATA) / "images/ico/python.ico").string();
  TRawImage white = Photo(16, 16, 2);
  for (int32_t i = 0; i < 16 * 4; ++i) white.Pixels[size_t(i)] = 0xFFFFFFFFu;
  const std::string paper = Source("paper.bmp", white);
  form_->AddFiles({icon, paper}, true);
  Choose("GIF");
  form_->FindButtonClick();
  const std::vector<uint8_t> gif = ReadFileBytes(Out("python.GIF"));
  const TGifFile decoded = ReadGif(gif.data(), gif.size());
  ASSERT_EQ(decoded.Frames.size(), 1u);
  const TGifFrame& frame = decoded.Frames[0];
  ASSERT_GE(frame.TransparentIndex, 0);
  EXPECT_EQ(frame.Palette[size_t(frame.TransparentIndex)] | 0xFF000000u, 0xFFFFFFFFu);
  // Exactly the icon's transparent pixels (and none of its colours) are transparent.
  TRawImage read;
  TImagePackParams iconParams;
  iconParams.IconBackground = 0x00FFFFFFu;
  ReadImageFile(icon, read, iconParams);
  ASSERT_EQ(frame.Indexes.size(), read.Pixels.size());
  size_t clear = 0;
  for (size_t i = 0; i < read.Pixels.size(); ++i) {
    const bool key = (read.Pixels[i] & 0xFFFFFFu) == 0xFFFFFFu;
    clear += key;
    EXPECT_EQ(frame.Indexes[i] == frame.TransparentIndex, key) << i;
  }
  EXPECT_GT(clear, 0u);
  // A picture that is no icon gets no transparency, although it holds the paper colour.
  const std::vector<uint8_t> plain = ReadFileBytes(Out("paper.GIF"));
  EXPECT_LT(ReadGif(plain.data(), plain.size()).Frames[0].TransparentIndex, 0);

  Choose("PNG", "256 Colors");
  form_->FindButtonClick();
  TRawImage png;
  TImagePackParams params;
  ReadImageFile(Out("paper.PNG"), png, params);
  EXPECT_EQ(png.Pixels[0] >> 24, 0u);                 // white: transparent
  EXPECT_EQ(png.Pixels[size_t(16 * 8)] >> 24, 255u);  // the rest: opaque
  EXPECT_EQ(prompts.Records.back().Caption, "Group Conversion");
}

// a.bmp and a.jpg both to PNG give a.png and a_2.png; eight workers write the bytes one does.
TEST_F(ConvertForm, RepeatedNamesAndWorkerCounts) {
  TPromptRecorder prompts;
  std::vector<std::string> sources = {Source("a.bmp", Photo(40, 30, 1)), Source("a.jpg", Photo(40, 30, 2))};
  for (uint32_t i = 0; i < 10; ++i) sources.push_back(Source("p" + std::to_string(i) + ".bmp", Photo(90, 70, i + 3)));
  form_->AddFiles(sources, true);
  SetNameCase(0);
  Choose("PNG", "256 Colors", "Floyd");
  form_->FindButtonClick();
  EXPECT_TRUE(fs::exists(Out("a.png")));
  EXPECT_TRUE(fs::exists(Out("a_2.png")));
  EXPECT_EQ(Colours(Out("a.png")), Colours(Out("a.png")));
  EXPECT_EQ(LoadPictureFile(Out("a_2.png")).Width, 40);

  TConvertSettings s;
  s.Destination = "/d";
  s.UpperCaseExtension = false;
  s.FileType = 4;
  EXPECT_EQ(ConvertOutputNames({"/x/a.bmp", "/y/a.jpg", "/x/a_2.gif", "/x/A.bmp", "/x/.hidden", "/x/noext"}, s),
            (std::vector<std::string>{"/d/a.png", "/d/a_2.png", "/d/a_2_2.png", "/d/A.png", "/d/.hidden.png",
                                      "/d/noext.png"}));

  // Every type and depth, with and without the common palette, by 1 and by 8 workers.
  const struct {
    const char* Type;
    const char* Colours;
    const char* Dither;
    bool Common;
  } runs[] = {{"GIF", nullptr, "Floyd", true},
              {"BMP", "16 Colors", "Bayer", false},
              {"PCX", "2 Colors", "Burkes", true},
              {"TIF", "256 Colors", "No Dither", false},
              {"JPG", nullptr, nullptr, false}};
  for (const auto& r : runs) {
    SCOPED_TRACE(r.Type);
    std::vector<std::vector<uint8_t>> results[2];
    for (int pass = 0; pass < 2; ++pass) {
      TWorkerCountScope workers(pass == 0 ? 1 : 8);
      fs::remove_all(dir_ / "out");
      Choose(r.Type, r.Colours, r.Dither);
      form_->CheckBox1->setChecked(r.Common);
      form_->FindButtonClick();
      const std::set<std::string> names = OutFiles();
      ASSERT_EQ(names.size(), sources.size());
      for (const std::string& n : names) results[pass].push_back(ReadFileBytes(Out(n)));
    }
    EXPECT_TRUE(results[0] == results[1]);
  }
  for (const auto& record : prompts.Records) EXPECT_EQ(record.Caption, "Group Conversion");
}

// Stop ends the run after the files being written, leaves no partial file and shows no alert; a
// damaged third file of five shows its message and keeps the first two results.
TEST_F(ConvertForm, StopAndErrorsEndTheRun) {
  TPromptRecorder prompts;
  std::vector<std::string> sources;
  for (uint32_t i = 0; i < 40; ++i)
    sources.push_back(Source("s" + std::to_string(100 + i) + ".bmp", Photo(200, 150, i)));
  form_->AddFiles(sources, true);
  Choose("GIF", nullptr, "Floyd");
  bool busy = false;
  form_->OnProgress = [&](TProgressReport& progress) {
    // While the run goes, Convert and Close wait; a second Convert does nothing.
    busy = !form_->FindButton->isEnabled() && !form_->CancelButton->isEnabled();
    form_->FindButtonClick();
    progress.Cancelled = true;
  };
  for (int32_t workers : {1, 8}) {
    SCOPED_TRACE(workers);
    TWorkerCountScope scope(workers);
    fs::remove_all(dir_ / "out");
    form_->FindButtonClick();
    const std::set<std::string> written = OutFiles();
    EXPECT_LT(written.size(), sources.size());
    EXPECT_LE(written.size(), size_t(workers));
    for (const std::string& name : written) {
      EXPECT_EQ(name.find(".saving-"), std::string::npos) << name;
      EXPECT_EQ(LoadPictureFile(Out(name)).Width, 200) << name;
    }
  }
  EXPECT_TRUE(prompts.Records.empty());
  EXPECT_TRUE(busy);
  EXPECT_TRUE(form_->FindButton->isEnabled());

  form_->OnProgress = nullptr;
  form_->ClearButtonClick();
  std::vector<std::string> five;
  for (int i = 0; i < 5; ++i) five.push_back(Source("f" + std::to_string(i) + ".bmp", Photo(60, 40, uint32_t(i))));
  const std::vector<uint8_t> whole = ReadFileBytes(five[2]);
  testing_tools::WriteFileBytes(five[2], std::vector<uint8_t>(whole.begin(), whole.begin() + 100));
  form_->AddFiles(five, true);
  for (int32_t workers : {1, 8}) {
    SCOPED_TRACE(workers);
    TWorkerCountScope scope(workers);
    fs::remove_all(dir_ / "out");
    const size_t before = prompts.Records.size();
    form_->FindButtonClick();
    EXPECT_TRUE(fs::exists(Out("f0.GIF")));
    EXPECT_TRUE(fs::exists(Out("f1.GIF")));
    EXPECT_FALSE(fs::exists(Out("f2.GIF")));
    ASSERT_EQ(prompts.Records.size(), before + 1);
    EXPECT_NE(prompts.Records.back().Caption, "Group Conversion");
    EXPECT_NE(prompts.Records.back().Text.find("nvalid"), std::string::npos) << prompts.Records.back().Text;
    for (const std::string& name : OutFiles()) EXPECT_EQ(name.find(".saving-"), std::string::npos) << name;
  }
}

// Each control is headed by its caption: the three choice boxes have theirs on their left on the
// same line, the file list and the destination field have theirs just above them.
TEST_F(ConvertForm, EachCaptionStandsWithItsControl) {
  form_->show();
  form_->layout()->activate();
  const auto box = [this](const QWidget* w) { return QRect(w->mapTo(form_.get(), QPoint(0, 0)), w->size()); };
  const QList<QLabel*> labels = form_->findChildren<QLabel*>();
  struct Case {
    const char* caption;
    const QWidget* control;
    bool beside;  // else above
  };
  const Case cases[] = {
      {"Graphics to convert:", form_->backuplist, false},
      {"Convert all images to file type of:", form_->ComboBox1, true},
      {"Convert all images to resolution of:", form_->ComboBox2, true},
      {"Destination Directory in which to store converted images:", form_->SplitEdit, false},
      {"Dither images of different resolutions using:", form_->ComboBox3, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.caption);
    const QLabel* label = nullptr;
    for (const QLabel* l : labels)
      if (l->text() == c.caption) label = l;
    ASSERT_NE(label, nullptr);
    ASSERT_TRUE(label->isVisible());
    const QRect r = box(label), k = box(c.control);
    if (c.beside) {
      EXPECT_LT(r.right(), k.left());
      EXPECT_GE(r.center().y(), k.top());
      EXPECT_LE(r.center().y(), k.bottom());
    } else {
      EXPECT_LT(r.bottom(), k.top());
      EXPECT_LE(r.left(), k.right());
      // No other caption stands between this one and its control.
      for (const QLabel* l : labels) {
        if (l == label || !l->isVisible()) continue;
        EXPECT_FALSE(box(l).top() > r.bottom() && box(l).bottom() < k.top()) << l->text().toStdString();
      }
    }
  }
}

}  // namespace
}  // namespace brm
