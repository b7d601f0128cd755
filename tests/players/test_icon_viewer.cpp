#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRubberBand>
#include <QScrollArea>
#include <QScrollBar>
#include <QThread>
#include <QTimer>
#include <QToolButton>
#include <climits>
#include <filesystem>
#include <functional>

#include "files/icon_test_util.h"
#include "files/icons/icon_library.h"
#include "platform/alerts.h"
#include "platform/exceptions.h"
#include "platform/file_paths.h"
#include "players/common/player_dialogs.h"
#include "players/common/player_image_view.h"
#include "players/common/player_skin.h"
#include "players/common/print_layout.h"
#include "players/iconviewer/icon_album.h"
#include "players/iconviewer/icon_viewer_form.h"
#include "players/iconviewer/library_grid.h"
#include "players/player_fixtures.h"
#include "shared/dialogs/dialog_parts.h"

namespace brm::iconviewer {
namespace {

using namespace players_test;
using icontest::Bytes;
using icontest::IconFile;
using icontest::Put32;
using icontest::PutTag;
using icontest::Solid;

const char* const kNoIcons =
    "An error has occurred while attempting to extract your icons, as this\r"
    "file does not contain any viewable icons. You must use Glintmere\r"
    "to create an executable file in which to view your icons.";

using TItems = std::vector<std::pair<std::string, std::vector<uint8_t>>>;

IconAlbumTrailer IconTrailer(uint8_t flags = ifShowExport | ifShowPrint) {
  IconAlbumTrailer t;
  t.Title = "Desk Icons";
  t.Date = "May 2026";
  t.StatusText = "Forty icons for the desk";
  t.Author = "M. Okafor";
  t.Flags = flags;
  t.WindowWidth = 640;
  t.WindowHeight = 480;
  return t;
}

// A viewer copy: a stand-in program with the items, their entries and the trailer behind it.
std::string MakeCopy(const std::string& dir, const TItems& items, const IconAlbumTrailer& trailer) {
  const std::string program = dir + "/viewer.bin";
  WriteBytes(program, std::vector<uint8_t>(1000, 0x90));
  const std::string copy = dir + "/Icons.bin";
  WriteIconAlbum(program, copy, items, trailer);
  return copy;
}

// Rewrites bytes of a file in place.
void Patch(const std::string& path, size_t at, const std::vector<uint8_t>& bytes) {
  std::vector<uint8_t> b = ReadBytes(path);
  std::copy(bytes.begin(), bytes.end(), b.begin() + std::ptrdiff_t(at));
  WriteBytes(path, b);
}

std::vector<uint8_t> U32Bytes(uint32_t v) { return {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)}; }

Bytes Icon(int32_t size, int bits, uint32_t value, uint16_t type = 1) {
  return IconFile({Solid(size, size, bits, value)}, type);
}

// A library of `count` icons of size x size, 16 colours, every one its own group.
Bytes Library(int count, int size = 32) {
  TLibChain chain;
  for (int i = 0; i < count; ++i) {
    const Bytes file = Icon(size, 4, uint32_t(i % 16));
    TMemoryStream s(file);
    tLibRec* r = chain.Append();
    r->Icon.LoadFromStream(s);
    r->GroupId = i + 1;
    r->Name = "I" + std::to_string(i);
  }
  return BuildLibrary(chain);
}

// Moves the list to the row, as a click or the arrow keys do: the item is shown once.
void Select(TForm1& form, int row) {
  form.ListBox1->setCurrentRow(row);
  ASSERT_TRUE(form.ListBox1->item(row)->isSelected());
}

// A program file that carries no icons (no marker at its end), in a fresh folder `name`.
std::string PlainProgram(const std::string& name) {
  const std::string copy = FreshDir(name) + "/plain.bin";
  WriteBytes(copy, std::vector<uint8_t>(2000, 0x41));
  return copy;
}

TEST(IconViewer, WithoutTheMarkerItSaysSoAndTheButtonsDoNothing) {
  const std::string copy = PlainProgram("icons_none");
  TPromptRecorder prompts;
  TForm1 form(copy);
  form.FormCreate();
  ASSERT_EQ(prompts.Records.size(), 1u);
  EXPECT_EQ(prompts.Records[0].Caption, "Error");
  EXPECT_EQ(prompts.Records[0].Text, kNoIcons);
  EXPECT_EQ(form.ListBox1->count(), 0);
  // Without a trailer the window keeps its own client size.
  EXPECT_EQ(form.size(), QSize(636, 452));
  bool asked = false;
  form.ChooseFolder = [&](std::string&) { return asked = true; };
  form.SpeedButton1Click();
  form.SpeedButton3Click();
  EXPECT_FALSE(asked);
  EXPECT_EQ(form.SpeedButton3->text(), "Start");
  EXPECT_EQ(prompts.Records.size(), 1u);
}

// The export dialog: its caption and size, the "Export Method" group across the dialog with equal
// margins and its three choices inside it in order (the first chosen), the library box unticked
// and OK in the middle below them.
TEST(IconViewer, TheExportDialogShowsItsChoicesInOneColumn) {
  TForm2 f;
  EXPECT_EQ(f.windowTitle().toStdString(), "Export Icons...");
  EXPECT_EQ(f.size(), QSize(312, 174));
  EXPECT_EQ(f.RadioGroup1->title().toStdString(), "Export Method");
  const QRect group = f.RadioGroup1->geometry();
  EXPECT_EQ(group.left(), f.width() - 1 - group.right());
  EXPECT_TRUE(f.rect().contains(group));
  const char* const captions[] = {"Export icons and cursors unchanged", "Export all selected icons as cursors",
                                  "Export all selected cursors as icons"};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(f.Methods[i]->text().toStdString(), captions[i]);
    EXPECT_EQ(f.Methods[i]->parentWidget(), f.RadioGroup1);
    EXPECT_TRUE(f.RadioGroup1->rect().contains(f.Methods[i]->geometry())) << i;
    if (i > 0) {
      EXPECT_GT(f.Methods[i]->y(), f.Methods[i - 1]->geometry().bottom()) << i;
    }
  }
  EXPECT_EQ(f.ItemIndex(), 0);
  EXPECT_EQ(f.CheckBox1->text().toStdString(), "Export entire icon library");
  EXPECT_FALSE(f.CheckBox1->isChecked());
  EXPECT_GT(f.CheckBox1->y(), group.bottom());
  EXPECT_TRUE(f.rect().contains(f.CheckBox1->geometry()));
  EXPECT_EQ(f.OkButton->text().toStdString(), "OK");
  EXPECT_NEAR(f.OkButton->geometry().center().x(), f.width() / 2, 1);
  EXPECT_GT(f.OkButton->y(), f.CheckBox1->geometry().bottom());
  EXPECT_TRUE(f.rect().contains(f.OkButton->geometry()));
}

// Dragging the splitter shows a line at the pointer, kept inside the window's body, and the release
// makes the list as wide as the pointer's place on the splitter plus the list less the splitter.
TEST(IconViewer, DraggingTheSplitterSetsTheListWidth) {
  const std::string copy = PlainProgram("icons_splitter");
  TPromptRecorder prompts;
  TForm1 form(copy);
  form.FormCreate();
  form.show();
  QCoreApplication::processEvents();
  form.FormResize();
  QFrame* splitter = form.Splitterpanel;
  QRubberBand* line = form.findChild<QRubberBand*>();
  ASSERT_NE(line, nullptr);
  const int listWidth = form.ListBox1->width(), bodyWidth = form.centralWidget()->width();
  ASSERT_EQ(splitter->x(), listWidth);
  ASSERT_GT(splitter->height(), 100);
  ASSERT_GT(bodyWidth, listWidth + 100);
  const auto send = [&](QEvent::Type type, int x) {
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent e(type, QPointF(x, 5), QPointF(x, 5), Qt::LeftButton, held, Qt::NoModifier);
    QCoreApplication::sendEvent(splitter, &e);
  };
  // A move before any press draws nothing.
  send(QEvent::MouseMove, 30);
  EXPECT_FALSE(line->isVisibleTo(&form));
  send(QEvent::MouseButtonPress, 2);
  EXPECT_TRUE(line->isVisibleTo(&form));
  EXPECT_EQ(line->geometry(), QRect(splitter->x() + 2, splitter->y() + 2, 2, splitter->height() - 2));
  send(QEvent::MouseMove, 60);
  EXPECT_EQ(line->x(), splitter->x() + 60);
  send(QEvent::MouseMove, 100000);
  EXPECT_EQ(line->x(), bodyWidth - 1);
  send(QEvent::MouseMove, -100000);
  EXPECT_EQ(line->x(), 0);
  send(QEvent::MouseButtonRelease, 60);
  EXPECT_FALSE(line->isVisibleTo(&form));
  EXPECT_EQ(form.ListBox1->width(), listWidth + 60 - splitter->width());
  EXPECT_EQ(splitter->x(), form.ListBox1->width());
  // Once released, moving no longer moves the line.
  const QRect released = line->geometry();
  send(QEvent::MouseMove, 10);
  EXPECT_EQ(line->geometry(), released);
  // Dragged far left the list keeps 20 pixels.
  send(QEvent::MouseButtonPress, 0);
  send(QEvent::MouseButtonRelease, -100000);
  EXPECT_EQ(form.ListBox1->width(), 20);
}

// The trailer's flags decide the buttons; Export takes Print's place when Print is hidden, and
// "Run Sparrowlines" shows only beside a sibling program.
TEST(IconViewer, TheTrailerGivesCaptionStatusAndButtons) {
  struct TCase {
    uint8_t Flags;
    bool Sibling;
    bool Export, Print, Run;
    int ExportX;
  } cases[] = {
      {0, false, false, false, false, 84},
      {ifShowExport, false, true, false, false, 84},
      {ifShowExport | ifShowPrint, false, true, true, false, 152},
      {ifRunSparrowlines, false, false, false, false, 84},
      {ifRunSparrowlines | ifShowPrint, true, false, true, true, 152},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(int(c.Flags) * 10 + c.Sibling);
    const std::string dir = FreshDir("icons_flags");
    if (c.Sibling) WriteBytes(dir + "/SPARROWLINE.EXE", {'M', 'Z'});
    const std::string copy = MakeCopy(dir, {{"a.txt", {'h', 'i'}}}, IconTrailer(c.Flags));
    TPromptRecorder prompts;
    TForm1 form(copy);
    form.FormCreate();
    EXPECT_TRUE(prompts.Records.empty());
    EXPECT_EQ(form.windowTitle(), "Desk Icons");
    EXPECT_EQ(form.StatusPanel->text(), "Forty icons for the desk");
    EXPECT_EQ(!form.SpeedButton1->isHidden(), c.Export);
    EXPECT_EQ(!form.SpeedButton2->isHidden(), c.Print);
    EXPECT_EQ(!form.SpeedButton5->isHidden(), c.Run);
    EXPECT_EQ(form.SpeedButton1->x(), c.ExportX);
    EXPECT_EQ(form.SpeedButton2->x(), 84);
    EXPECT_EQ(form.size(), QSize(640, 480));
    // Run and About keep their distance from the bar's right edge.
    EXPECT_EQ(form.EPanel1->width() - form.SpeedButton5->x(), 169);
    EXPECT_EQ(form.EPanel1->width() - form.SpeedButton4->x(), 77);
  }
}

// Each text of the trailer is a count byte and at most one character less than its field: a
// longer text is cut, and its count never reaches into the next field.
TEST(IconViewer, TheWriterKeepsEveryTrailerTextWithinItsField) {
  const std::string dir = FreshDir("icons_long_texts");
  IconAlbumTrailer t = IconTrailer();
  t.Title = std::string(60, 'T');
  t.Date = std::string(60, 'D');
  t.StatusText = std::string(200, 'S');
  t.Author = std::string(60, 'A');
  t.ExportFolder = std::string(200, 'E');
  const std::vector<uint8_t> file = ReadBytes(MakeCopy(dir, {{"a.txt", {'x'}}}, t));
  ASSERT_GT(file.size(), kIconTrailerSize);
  const uint8_t* trailer = file.data() + file.size() - kIconTrailerSize;
  struct TField {
    size_t at, size;
    char letter;
  } fields[] = {{1, 50, 'T'}, {51, 50, 'D'}, {101, 128, 'S'}, {229, 50, 'A'}, {279, 128, 'E'}};
  for (const TField& f : fields) {
    SCOPED_TRACE(f.letter);
    EXPECT_EQ(trailer[f.at], f.size - 1);
    EXPECT_EQ(trailer[f.at + f.size - 1], uint8_t(f.letter));
  }
  const IconAlbumTrailer back = DecodeIconAlbumTrailer(trailer);
  EXPECT_EQ(back.Title, std::string(49, 'T'));
  EXPECT_EQ(back.Date, std::string(49, 'D'));
}

// A file that is not there is "file not found" (I/O error 2) for the writer's program and for the
// album the viewer opens; the writer then makes no copy at all.
TEST(IconViewer, AMissingFileIsReportedAsNotFound) {
  const std::string dir = FreshDir("icons_missing");
  const std::string missing = dir + "/absent.bin";
  const std::string copy = dir + "/Icons.bin";
  struct TCase {
    const char* what;
    std::function<void()> run;
  } cases[] = {
      {"writer",
       [&] {
         WriteIconAlbum(missing, copy, {{"a.txt", {'x'}}}, IconTrailer());
       }},
      {"reader", [&] { TIconAlbum().Open(missing); }},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    try {
      c.run();
      ADD_FAILURE() << "no error raised";
    } catch (const EInOutError& e) {
      EXPECT_EQ(e.ErrorCode, 2);
      EXPECT_NE(std::string(e.what()).find(missing), std::string::npos) << e.what();
    }
  }
  EXPECT_FALSE(std::filesystem::exists(copy));
}

TEST(IconViewer, StoredTextsAndSizesAreKeptInBounds) {
  const std::string dir = FreshDir("icons_bounds");
  IconAlbumTrailer t = IconTrailer();
  t.WindowWidth = 120;
  t.WindowHeight = 60000;
  const std::string copy = MakeCopy(dir, {{"a.txt", {'x'}}, {"b.txt", {'y'}}}, t);
  const size_t length = ReadBytes(copy).size();
  // The first entry's name claims 200 characters: it ends with its field.
  Patch(copy, length - kIconTrailerSize - 2 * kIconEntrySize, {200});
  TPromptRecorder prompts;
  TForm1 form(copy);
  form.FormCreate();
  ASSERT_EQ(form.ListBox1->count(), 2);
  EXPECT_EQ(form.ListBox1->item(0)->text().size(), 49);
  EXPECT_EQ(form.width(), 300);
  EXPECT_LE(form.height(), 60000);
  EXPECT_GE(form.height(), 300);

  // A count whose table would start before the file: an empty list, no message.
  Patch(copy, length - kIconTrailerSize + 412, U32Bytes(1000000000u));
  TForm1 counted(copy);
  counted.FormCreate();
  EXPECT_EQ(counted.ListBox1->count(), 0);
  EXPECT_TRUE(prompts.Records.empty());
}

// The label of an icon: two blanks, width x height x colour value ("16M " for true colour), the
// item's size in bytes. ".cu" items show as icons too; a width of 0 shows an empty picture.
TEST(IconViewer, IconsShowWithTheirLabel) {
  const std::string dir = FreshDir("icons_labels");
  // A 32 x 32 sixteen-colour icon of 744 bytes: its image starts at the file's own first byte
  // (the decoder reads the bit count at 14, the palette at 40 and the rows after it).
  Bytes sixteen(744, 0);
  sixteen[2] = 1;
  sixteen[4] = 1;
  sixteen[6] = 32;
  sixteen[7] = 32;
  sixteen[14] = 4;
  for (int i = 0; i < 16; ++i) sixteen[size_t(40 + 4 * i + 2)] = uint8_t(i * 16);  // red ramp
  std::fill(sixteen.begin() + 104, sixteen.begin() + 616, 0x33);                   // every pixel index 3
  Bytes trueColour = Icon(48, 24, 0x0000FF);
  trueColour.resize(9640, 0);
  Bytes zeroWide = Icon(16, 4, 1);
  zeroWide[6] = 0;
  const std::string copy =
      MakeCopy(dir, {{"a.ico", sixteen}, {"b.ico", trueColour}, {"c.cu", Icon(16, 4, 2, 2)}, {"d.ico", zeroWide}},
               IconTrailer());
  TPromptRecorder prompts;
  TForm1 form(copy);
  form.FormCreate();
  EXPECT_FALSE(form.Image2->isHidden());
  EXPECT_EQ(form.InfoLabel->text(), "  32x32x16 744 bytes");
  // The icon sits at (8, 8) of the viewer; its label in the bottom bar starts under its left edge.
  const QPoint icon = form.Image2->mapTo(form.ViewerPanel, QPoint(0, 0));
  EXPECT_EQ(icon, QPoint(8, 8));
  EXPECT_EQ(form.InfoLabel->mapTo(form.ViewerPanel, QPoint(0, 0)).x(), icon.x());
  // The bottom bar is 32 high, across the whole viewer and flush with its lower edge.
  EXPECT_FALSE(form.Panel8->isHidden());
  EXPECT_EQ(form.Panel8->geometry(), QRect(0, form.ViewerPanel->height() - 32, form.ViewerPanel->width(), 32));
  EXPECT_EQ(form.Image2->Picture().size(), QSize(32, 32));
  EXPECT_EQ(form.Image2->Picture().pixel(5, 5), 0xFF300000u);
  Select(form, 1);
  EXPECT_EQ(form.InfoLabel->text(), "  48x48x16M 9640 bytes");
  EXPECT_EQ(form.Image2->Picture().pixel(40, 40), 0xFF0000FFu);
  Select(form, 2);
  EXPECT_FALSE(form.Image2->isHidden());
  EXPECT_EQ(form.Items()[2].Width, 16);
  Select(form, 3);
  EXPECT_TRUE(form.Image2->Picture().isNull() || form.Image2->Picture().width() == 0);
  EXPECT_TRUE(prompts.Records.empty());
}

// Texts show up to their first zero byte; a name without extension and an entry whose data run
// past the file show nothing, without harm.
TEST(IconViewer, TextsUnknownItemsAndBrokenEntries) {
  const std::string dir = FreshDir("icons_texts");
  const std::string copy = MakeCopy(dir,
                                    {{"a.txt", {'o', 'n', 'e', '\n', 't', 'w', 'o', 0, 'x'}},
                                     {"b.txt", {'a', 'l', 'l'}},
                                     {"README", {'z'}},
                                     {"d.ico", Icon(16, 4, 1)}},
                                    IconTrailer());
  const size_t length = ReadBytes(copy).size();
  Patch(copy, length - kIconTrailerSize - kIconEntrySize + 50, U32Bytes(uint32_t(length - 10)));
  TPromptRecorder prompts;
  TForm1 form(copy);
  form.FormCreate();
  EXPECT_FALSE(form.Memo1->isHidden());
  EXPECT_EQ(form.Memo1->toPlainText(), "one\ntwo");
  EXPECT_TRUE(form.Panel8->isHidden());
  Select(form, 1);
  EXPECT_EQ(form.Memo1->toPlainText(), "all");
  Select(form, 2);
  for (QWidget* view : std::initializer_list<QWidget*>{form.Image2, form.PaintBox1, form.ImageEn1, form.Memo1,
                                                       form.ScrollBox1, form.Panel8})
    EXPECT_TRUE(view->isHidden());
  EXPECT_TRUE(prompts.Records.empty());
  Select(form, 3);
  EXPECT_TRUE(form.Image2->Picture().isNull());
  ASSERT_EQ(prompts.Records.size(), 1u);
  EXPECT_EQ(prompts.Records[0].Text, "Disk read error! File may be damaged.");
}

// Pictures load into the picture view from their bytes; one that does not load leaves it empty.
TEST(IconViewer, PicturesShowInThePictureView) {
  const std::string dir = FreshDir("icons_pictures");
  const std::string copy =
      MakeCopy(dir, {{"a.png", PngBytes(13, 9)}, {"b.jpg", {1, 2, 3}}, {"c.wmf", {1, 2}}}, IconTrailer());
  TPromptRecorder prompts;
  TForm1 form(copy);
  form.FormCreate();
  EXPECT_FALSE(form.ImageEn1->isHidden());
  EXPECT_EQ(form.ImageEn1->Picture().size(), QSize(13, 9));
  EXPECT_FALSE(form.StretchBtn->isHidden());
  form.StretchBtnClick();
  EXPECT_TRUE(form.ImageEn1->Fit());
  Select(form, 1);
  EXPECT_TRUE(form.ImageEn1->Picture().isNull());
  Select(form, 2);
  EXPECT_FALSE(form.Panel8->isHidden());
  EXPECT_TRUE(form.StretchBtn->isHidden());
  EXPECT_TRUE(prompts.Records.empty());
}

// ---- export ---------------------------------------------------------------------------------------

class IconExport : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = FreshDir("icons_export");
    target_ = dir_ + "/out";
    fs::create_directories(target_);
  }
  std::unique_ptr<TForm1> Open(const TItems& items, const IconAlbumTrailer& trailer = IconTrailer()) {
    copy_ = MakeCopy(dir_, items, trailer);
    auto form = std::make_unique<TForm1>(copy_);
    form->FormCreate();
    form->ChooseFolder = [this](std::string& folder) {
      offered_ = folder;
      folder = target_;
      return true;
    };
    form->RunExportForm = [this](TForm2& f) {
      f.SetItemIndex(method_);
      f.CheckBox1->setChecked(all_);
    };
    return form;
  }
  void SelectOnly(TForm1& form, int row) {
    form.ListBox1->clearSelection();
    form.ListBox1->item(row)->setSelected(true);
  }
  std::string dir_, target_, copy_, offered_;
  int method_ = 0;
  bool all_ = false;
};

TEST_F(IconExport, IconsBecomeCursorsAndBack) {
  const Bytes ico = Icon(16, 4, 1);
  const Bytes cur = Icon(16, 4, 2, 2);
  struct TCase {
    int Method;
    const char* Name;
    const Bytes* Data;
    const char* Written;
    uint8_t Type;
  } cases[] = {
      {1, "a.ico", &ico, "a.CUR", 2}, {2, "a.ico", &ico, "a.ico", 1}, {2, "b.cur", &cur, "b.ICO", 1},
      {1, "b.cur", &cur, "b.cur", 2}, {0, "a.ico", &ico, "a.ico", 1},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.Method) + c.Name);
    fs::remove_all(target_);
    fs::create_directories(target_);
    method_ = c.Method;
    TPromptRecorder prompts;
    auto form = Open({{c.Name, *c.Data}});
    SelectOnly(*form, 0);
    form->SpeedButton1Click();
    const std::vector<uint8_t> written = ReadBytes(target_ + "/" + c.Written);
    ASSERT_EQ(written.size(), c.Data->size());
    EXPECT_EQ(written[2], c.Type);
    EXPECT_TRUE(std::equal(written.begin() + 4, written.end(), c.Data->begin() + 4));
    EXPECT_EQ(std::distance(fs::directory_iterator(target_), fs::directory_iterator()), 1);
  }
  // An item under 4 bytes is written as it is.
  fs::remove_all(target_);
  fs::create_directories(target_);
  method_ = 1;
  TPromptRecorder prompts;  // showing the tiny icon reports that its data end early
  auto form = Open({{"tiny.ico", {0, 0, 1}}});
  SelectOnly(*form, 0);
  form->SpeedButton1Click();
  EXPECT_EQ(ReadBytes(target_ + "/tiny.ico"), (std::vector<uint8_t>{0, 0, 1}));
}

TEST_F(IconExport, TheSelectionOrTheWholeListIsWrittenInsideTheFolder) {
  TPromptRecorder prompts;
  auto form = Open({{"one.txt", {'1'}}, {"..\\two.ico", Icon(16, 4, 1)}, {"three.txt", {'3'}}});
  SelectOnly(*form, 1);
  form->SpeedButton1Click();
  EXPECT_EQ(ReadBytes(target_ + "/two.ico"), Icon(16, 4, 1));
  EXPECT_FALSE(fs::exists(target_ + "/one.txt"));
  EXPECT_FALSE(fs::exists(target_ + "/three.txt"));
  EXPECT_FALSE(fs::exists(dir_ + "/two.ico"));
  EXPECT_TRUE(prompts.Records.empty());

  // The whole list: three items, each asked about (they exist now), the progress counting three.
  WriteBytes(target_ + "/one.txt", {'o'});
  WriteBytes(target_ + "/three.txt", {'o'});
  all_ = true;
  std::vector<std::pair<int, int>> progress;
  prompts.OnPrompt = [&](const TUserPrompt&) {
    if (auto* p = form->findChild<players::TProgressReport*>()) progress.emplace_back(p->Position, p->Maximum);
  };
  prompts.Answers = {mrYes, mrNo, players::mrYesToAll};
  form->SpeedButton1Click();
  ASSERT_EQ(prompts.Records.size(), 3u);
  EXPECT_EQ(prompts.Records[0].Caption, "Exporting");
  EXPECT_EQ(prompts.Records[0].Text, "The file " + target_ + "/one.txt already exists on system. Overwrite?");
  EXPECT_EQ(progress, (std::vector<std::pair<int, int>>{{1, 3}, {2, 3}, {3, 3}}));
  EXPECT_EQ(ReadBytes(target_ + "/one.txt"), (std::vector<uint8_t>{'1'}));
  EXPECT_EQ(ReadBytes(target_ + "/three.txt"), (std::vector<uint8_t>{'3'}));
}

TEST_F(IconExport, NamesThatNameNoFileAreSkippedAndAFailedWriteEndsTheExport) {
  TPromptRecorder prompts;
  all_ = true;
  auto form = Open({{"..", {'1'}}, {"b.txt", {'2'}}, {"c.txt", {'3'}}, {"d.txt", {'4'}}});
  // A folder where c.txt would go: that write fails.
  fs::create_directories(target_ + "/c.txt");
  prompts.Answers = {mrOk, mrYes};  // the skipped name, then "overwrite" for c.txt
  form->SpeedButton1Click();
  ASSERT_EQ(prompts.Records.size(), 3u);
  EXPECT_EQ(prompts.Records[0].Caption, "Exporting");
  EXPECT_EQ(prompts.Records[0].Text, "The name \"..\" is not a file name; the item is not exported.");
  EXPECT_EQ(prompts.Records[1].Kind, TPromptKind::Question);
  EXPECT_EQ(prompts.Records[2].Kind, TPromptKind::Alert);
  EXPECT_EQ(prompts.Records[2].Text, IOErrorText(5));  // a folder stands where the file would go
  EXPECT_EQ(ReadBytes(target_ + "/b.txt"), (std::vector<uint8_t>{'2'}));
  EXPECT_FALSE(fs::exists(target_ + "/d.txt"));
  EXPECT_EQ(form->findChild<players::TProgressReport*>(), nullptr);
}

// The stored export folder is offered when it is a folder here, and made only once chosen; one
// written for another system gives way to the copy's folder.
TEST_F(IconExport, TheStoredFolderIsOfferedAndMadeOnlyWhenChosen) {
  IconAlbumTrailer t = IconTrailer();
  t.ExportFolder = dir_ + "/stored/icons";
  auto form = Open({{"a.txt", {'a'}}}, t);
  form->ListBox1->item(0)->setSelected(true);
  form->ChooseFolder = [this](std::string& folder) {
    offered_ = folder;
    return false;
  };
  form->SpeedButton1Click();
  EXPECT_EQ(offered_, dir_ + "/stored/icons");
  EXPECT_FALSE(fs::exists(dir_ + "/stored"));
  form->ChooseFolder = [](std::string&) { return true; };
  form->SpeedButton1Click();
  EXPECT_EQ(ReadBytes(dir_ + "/stored/icons/a.txt"), (std::vector<uint8_t>{'a'}));

  t.ExportFolder = "C:\\Icons";
  auto other = Open({{"a.txt", {'a'}}}, t);
  other->ListBox1->item(0)->setSelected(true);
  other->SpeedButton1Click();
  EXPECT_EQ(offered_, dir_);
  EXPECT_FALSE(fs::exists("C:\\Icons"));
}

// ---- slide show, closing and the sibling program --------------------------------------------------

TEST(IconViewer, TheSlideShowStepsOverTextsAndACloseRequestOnlyStopsIt) {
  const std::string dir = FreshDir("icons_show");
  const std::string copy =
      MakeCopy(dir, {{"a.ico", Icon(16, 4, 1)}, {"b.txt", {'b'}}, {"c.ico", Icon(16, 4, 2)}}, IconTrailer());
  TForm1 form(copy);
  form.FormCreate();
  form.SlideMilliseconds = 40;
  form.show();
  std::vector<int> shown;
  QTimer watch;
  QObject::connect(&watch, &QTimer::timeout, [&] {
    const int row = form.ListBox1->currentRow();
    if (form.SlideShowRunning() && (shown.empty() || shown.back() != row) && form.ListBox1->item(row)->isSelected())
      shown.push_back(row);
    if (shown.size() >= 4) form.close();
  });
  watch.start(5);
  form.SpeedButton3Click();
  EXPECT_FALSE(form.SlideShowRunning());
  EXPECT_TRUE(form.isVisible());  // the close request only stopped the show
  EXPECT_EQ(form.SpeedButton3->text(), "Start");
  ASSERT_GE(shown.size(), 4u) << ::testing::PrintToString(shown);
  EXPECT_EQ(std::vector<int>(shown.begin(), shown.begin() + 4), (std::vector<int>{0, 2, 0, 2}));
  // Stopped, a close request closes.
  EXPECT_TRUE(form.close());
  EXPECT_EQ(TForm1(copy).SlideMilliseconds, 1800);
}

// A list of texts only has nothing to show: Start ends the show at once and offers Start again.
TEST(IconViewer, AShowOfTextsOnlyEndsAtOnce) {
  const std::string dir = FreshDir("icons_show_texts");
  const std::string copy = MakeCopy(dir, {{"a.txt", {'a'}}, {"b.txt", {'b'}}}, IconTrailer());
  TForm1 form(copy);
  form.FormCreate();
  form.SlideMilliseconds = 40;
  form.show();
  ASSERT_EQ(form.ListBox1->count(), 2);
  form.SpeedButton3Click();
  EXPECT_FALSE(form.SlideShowRunning());
  EXPECT_EQ(form.SpeedButton3->text(), "Start");
}

// Stop and Start handled together while an item is on show: the clicks return at once (no show
// runs inside the show) and the show begins again with the first item.
TEST(IconViewer, StoppingAndStartingAgainBeginsTheShowWithTheFirstItem) {
  const std::string dir = FreshDir("icons_restart");
  const std::string copy =
      MakeCopy(dir, {{"a.ico", Icon(16, 4, 1)}, {"b.ico", Icon(16, 4, 2)}, {"c.ico", Icon(16, 4, 3)}}, IconTrailer());
  TForm1 form(copy);
  form.FormCreate();
  form.SlideMilliseconds = 40;
  form.show();
  std::vector<int> shown;
  bool restarted = false;
  QTimer watch;
  QObject::connect(&watch, &QTimer::timeout, [&] {
    const int row = form.ListBox1->currentRow();
    if (form.SlideShowRunning() && (shown.empty() || shown.back() != row) && form.ListBox1->item(row)->isSelected())
      shown.push_back(row);
    if (!restarted && shown == std::vector<int>{0, 1}) {
      restarted = true;
      form.SpeedButton3Click();
      form.SpeedButton3Click();
      EXPECT_TRUE(form.SlideShowRunning());  // back while the show goes on
      EXPECT_EQ(form.SpeedButton3->text(), "Stop");
    }
    if (shown.size() >= 4) form.close();
  });
  watch.start(5);
  // A show that never stops on its own is ended after a while.
  QTimer::singleShot(3000, &form, [&] { form.close(); });
  form.SpeedButton3Click();
  EXPECT_FALSE(form.SlideShowRunning());
  ASSERT_GE(shown.size(), 4u) << ::testing::PrintToString(shown);
  EXPECT_EQ(std::vector<int>(shown.begin(), shown.begin() + 4), (std::vector<int>{0, 1, 0, 1}));
}

TEST(IconViewer, RunSparrowlinesStartsTheSiblingOrSaysItCannot) {
  const std::string dir = FreshDir("icons_run");
  const std::string sibling = dir + "/Sparrowline.Exe";
  WriteBytes(sibling, {'n', 'o', 't'});  // not a program it can start
  const std::string copy = MakeCopy(dir, {{"a.txt", {'a'}}}, IconTrailer(ifRunSparrowlines));
  TPromptRecorder prompts;
  TForm1 form(copy);
  form.FormCreate();
  ASSERT_FALSE(form.SpeedButton5->isHidden());
  form.SpeedButton5Click();
  ASSERT_EQ(prompts.Records.size(), 1u);
  EXPECT_EQ(prompts.Records[0].Caption, "Cannot Run Program");
  EXPECT_EQ(prompts.Records[0].Text,
            "Unable to run Sparrowlines!\r\rThe program file Sparrowline.EXE may be missing\ror corrupted.");
  // A program that starts: itself, run without arguments and without a shell, writes a mark.
  const std::string mark = dir + "/started";
  WriteBytes(sibling, std::vector<uint8_t>());
  {
    std::ofstream script(sibling);
    // Written aside and renamed, so the mark never stands half written.
    script << "#!/bin/sh\necho \"$#\" > '" << mark << ".part'\nmv '" << mark << ".part' '" << mark << "'\n";
  }
  fs::permissions(sibling, fs::perms::owner_all);
  form.SpeedButton5Click();
  for (int i = 0; i < 1000 && !fs::exists(mark); ++i) QThread::msleep(20);
  EXPECT_EQ(ReadBytes(mark), (std::vector<uint8_t>{'0', '\n'}));
  EXPECT_EQ(prompts.Records.size(), 1u);
}

// ---- animated cursors -----------------------------------------------------------------------------

void PutChunk(Bytes& b, const char* tag, const Bytes& data) {
  PutTag(b, tag);
  Put32(b, uint32_t(data.size()));
  b.insert(b.end(), data.begin(), data.end());
}

Bytes Words(const std::vector<uint32_t>& v) {
  Bytes b;
  for (uint32_t x : v) Put32(b, x);
  return b;
}

Bytes Ani(const std::vector<Bytes>& frames, uint32_t steps, const std::vector<uint32_t>& rates,
          const std::vector<uint32_t>& seq) {
  Bytes body;
  PutTag(body, "ACON");
  PutChunk(body, "anih", Words({36, uint32_t(frames.size()), steps, 0, 0, 0, 0, 10, 1}));
  if (!rates.empty()) PutChunk(body, "rate", Words(rates));
  if (!seq.empty()) PutChunk(body, "seq ", Words(seq));
  Bytes fram;
  PutTag(fram, "fram");
  for (const Bytes& f : frames) PutChunk(fram, "icon", f);
  PutChunk(body, "LIST", fram);
  Bytes file;
  PutChunk(file, "RIFF", body);
  return file;
}

TEST(IconViewer, AnimatedCursorsPlayTheirSteps) {
  const std::string dir = FreshDir("icons_ani");
  const Bytes red = IconFile({Solid(32, 32, 32, 0xFFFF0000u)}, 2);
  const Bytes green = IconFile({Solid(32, 32, 32, 0xFF00FF00u)}, 2);
  Bytes refused = Ani({red, green}, 2, {5, 5}, {});
  // The "rate" chunk's size claims 2^31 bytes.
  const Bytes sizeField = U32Bytes(0x80000000u);
  std::copy(sizeField.begin(), sizeField.end(), refused.begin() + 12 + 8 + 36 + 4);
  const std::string copy = MakeCopy(dir,
                                    {{"plain.ani", Ani({red, green}, 2, {}, {})},
                                     {"repeat.ani", Ani({red}, 3, {}, {0, 0, 0})},
                                     {"refused.ani", refused}},
                                    IconTrailer());
  TPromptRecorder prompts;
  TForm1 form(copy);
  form.FormCreate();
  form.show();
  EXPECT_FALSE(form.PaintBox1->isHidden());
  EXPECT_FALSE(form.PlayBtn->isHidden());
  EXPECT_FALSE(form.Panel8->isHidden());
  EXPECT_EQ(form.StepCount(), 2);
  EXPECT_EQ(form.DisplayFrame(true), 166);  // 10 jiffies a step without "rate"
  form.PlayBtnClick();
  EXPECT_TRUE(form.PlayBtn->isHidden());
  EXPECT_FALSE(form.StopBtn->isHidden());
  EXPECT_TRUE(form.Timer1->isActive());
  EXPECT_EQ(form.Timer1->interval(), 166);
  form.StopBtnClick();
  EXPECT_FALSE(form.Timer1->isActive());
  QImage shown = form.PaintBox1->grab().toImage();
  EXPECT_EQ(shown.pixel(20, 20) & 0xFFFFFF, 0xFF0000u);

  // A "seq " that repeats frame 0 reads no further "icon" chunk: one frame, three steps.
  Select(form, 1);
  EXPECT_EQ(form.StepCount(), 3);
  EXPECT_EQ(form.DistinctFrames(), 1);
  EXPECT_TRUE(prompts.Records.empty());

  // A "rate" chunk larger than the file is refused with the reader's message: nothing plays.
  Select(form, 2);
  EXPECT_EQ(form.StepCount(), 0);
  ASSERT_EQ(prompts.Records.size(), 1u);
  EXPECT_EQ(prompts.Records[0].Text, "Stream read error");
  EXPECT_EQ(form.DisplayFrame(false), 1);
}

// Each tick of the playing animation shows the next step and waits that step's own time.
TEST(IconViewer, EachTickShowsTheNextStepForItsOwnTime) {
  const std::string dir = FreshDir("icons_ani_ticks");
  const Bytes red = IconFile({Solid(32, 32, 32, 0xFFFF0000u)}, 2);
  const Bytes green = IconFile({Solid(32, 32, 32, 0xFF00FF00u)}, 2);
  const std::string copy = MakeCopy(dir, {{"rates.ani", Ani({red, green}, 2, {6, 30}, {})}}, IconTrailer());
  TPromptRecorder prompts;
  TForm1 form(copy);
  form.FormCreate();
  form.show();
  ASSERT_EQ(form.StepCount(), 2);
  form.PlayBtnClick();
  EXPECT_EQ(form.Timer1->interval(), 100);  // 6 jiffies
  const auto tick = [&] { ASSERT_TRUE(QMetaObject::invokeMethod(form.Timer1, "timeout", Qt::DirectConnection)); };
  const auto shown = [&] { return form.PaintBox1->grab().toImage().pixel(20, 20) & 0xFFFFFF; };
  tick();
  EXPECT_EQ(shown(), 0xFF0000u);
  EXPECT_EQ(form.Timer1->interval(), 100);
  EXPECT_TRUE(form.Timer1->isActive());
  tick();
  EXPECT_EQ(shown(), 0x00FF00u);
  EXPECT_EQ(form.Timer1->interval(), 500);  // 30 jiffies
  tick();                                   // round again to the first step
  EXPECT_EQ(shown(), 0xFF0000u);
  EXPECT_EQ(form.Timer1->interval(), 100);
  form.StopBtnClick();
}

TEST(IconViewer, StepTimesAreComputedWithoutOverflow) {
  const struct {
    int32_t Jiffies, Milliseconds;
  } cases[] = {{10, 166}, {1, 16}, {0, 1}, {-1, 1}, {60, 1000}, {INT32_MAX, INT32_MAX}, {INT32_MIN, 1}};
  for (const auto& c : cases) EXPECT_EQ(AniStepMilliseconds(c.Jiffies), c.Milliseconds) << c.Jiffies;
}

// ---- icon libraries -------------------------------------------------------------------------------

TEST(IconViewer, ALibraryLiesInAGridOfItsCells) {
  const std::string dir = FreshDir("icons_library");
  const std::string copy = MakeCopy(dir, {{"desk.icl", Library(40)}, {"a.txt", {'a'}}}, IconTrailer());
  TPromptRecorder prompts;
  TForm1 form(copy);
  form.FormCreate();
  // The box is 300 wide: the window less the list (200) and the splitter (4).
  form.resize(504, 400);
  form.show();
  Select(form, 1);
  Select(form, 0);
  ASSERT_EQ(form.ScrollBox1->width(), 300);
  EXPECT_FALSE(form.ScrollBox1->isHidden());
  EXPECT_TRUE(form.Panel8->isHidden());
  EXPECT_EQ(form.CellSize(), QSize(32, 32));
  const auto expectNinePerRow = [&] {
    const std::vector<QLabel*> images = form.GridImages();
    ASSERT_EQ(images.size(), 40u);
    for (size_t i = 0; i < images.size(); ++i) {
      EXPECT_EQ(images[i]->pos(), QPoint(10 + 32 * int(i % 9), 10 + 32 * int(i / 9))) << i;
      EXPECT_EQ(images[i]->size(), QSize(32, 32));
    }
  };
  expectNinePerRow();
  form.resize(700, 400);
  EXPECT_GT(form.GridImages()[9]->pos().y(), 10 - 1);
  form.resize(504, 400);
  expectNinePerRow();
  EXPECT_TRUE(prompts.Records.empty());
}

TEST(IconViewer, GridPlacesOfEveryLayout) {
  std::vector<QSize> sizes(40, QSize(32, 32));
  const std::vector<QPoint> loaded = LoadedGridPlaces(sizes, QSize(32, 32), 300);
  const std::vector<QPoint> resized = ResizedGridPlaces(40, QSize(32, 32), 300);
  EXPECT_EQ(loaded, resized);
  EXPECT_EQ(loaded[8], QPoint(266, 10));
  EXPECT_EQ(loaded[9], QPoint(10, 42));
  EXPECT_EQ(loaded[39], QPoint(10 + 32 * 3, 10 + 32 * 4));
  // Cells of different sizes: the cell is the largest width and height.
  const std::vector<QPoint> mixed = LoadedGridPlaces({QSize(16, 16), QSize(48, 48), QSize(16, 16)}, QSize(48, 48), 120);
  EXPECT_EQ(mixed, (std::vector<QPoint>{{10, 10}, {58, 10}, {10, 58}}));
}

// The grid's cell is as wide as the widest icon and as high as the highest, whatever their shapes.
TEST(IconViewer, TheCellIsTheWidestIconByTheHighest) {
  struct Case {
    std::vector<QSize> Icons;
    QSize Cell;
  };
  const Case cases[] = {
      {{QSize(16, 32)}, QSize(16, 32)},
      {{QSize(24, 8)}, QSize(24, 8)},
      {{QSize(16, 32), QSize(24, 8)}, QSize(24, 32)},
      {{QSize(24, 8), QSize(16, 32)}, QSize(24, 32)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Icons.size());
    TLibChain chain;
    for (size_t i = 0; i < c.Icons.size(); ++i) {
      const Bytes file = IconFile({Solid(c.Icons[i].width(), c.Icons[i].height(), 4, 1)});
      TMemoryStream s(file);
      tLibRec* r = chain.Append();
      r->Icon.LoadFromStream(s);
      r->GroupId = int(i) + 1;
      r->Name = "I" + std::to_string(i);
    }
    const Bytes library = BuildLibrary(chain);
    const TLibraryIcons icons = LoadLibraryIcons(library.data(), library.size(), 0xFF808080u, false);
    EXPECT_TRUE(icons.Error.empty()) << icons.Error;
    ASSERT_EQ(icons.Pictures.size(), c.Icons.size());
    EXPECT_EQ(icons.Cell, c.Cell);
  }
}

// Printed, the library is one picture: transparent pixels white, the icons 2 pixels apart, the
// gaps white.
TEST(IconViewer, APrintedLibraryIsOnePictureWithWhiteGaps) {
  const std::string dir = FreshDir("icons_library_print");
  // Two icons whose pixel (0, 0) is masked: it takes the backdrop on screen and white in print.
  icontest::TestImage masked = Solid(32, 32, 4, 9, std::vector<uint32_t>(16, 0x000080));
  masked.mask.assign(32 * 32, 0);
  masked.mask[0] = 1;
  TLibChain chain;
  for (int i = 0; i < 2; ++i) {
    const Bytes file = IconFile({masked});
    TMemoryStream s(file);
    tLibRec* r = chain.Append();
    r->Icon.LoadFromStream(s);
    r->GroupId = i + 1;
    r->Name = "M" + std::to_string(i);
  }
  const std::string copy = MakeCopy(dir, {{"two.icl", BuildLibrary(chain)}}, IconTrailer(ifShowPrint));
  TForm1 form(copy);
  form.FormCreate();
  form.resize(504, 400);
  form.show();
  const QImage onScreen = form.GridImages()[0]->pixmap().toImage();
  EXPECT_EQ(onScreen.pixel(0, 0), form.Backdrop() | 0xFF000000u);
  // The layout dialog runs modally: once it is up, keep its picture and close it.
  QImage composed;
  bool iconViewerLayout = false;
  QTimer::singleShot(0, [&] {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* dialog = qobject_cast<tBRMprintdialog*>(w); dialog && dialog->isVisible()) {
        composed = dialog->Drawingimage;
        // The icon viewer's own layout: the zoom bar across, under the miniature page.
        iconViewerLayout = dialog->trackbar1->orientation() == Qt::Horizontal &&
                           dialog->trackbar1->y() == dialog->Panel4->geometry().bottom() + 1 + 10;
        dialog->reject();
      }
  });
  form.SpeedButton2Click();
  EXPECT_TRUE(iconViewerLayout);
  ASSERT_EQ(composed.size(), QSize(2 + 32 + 2 + 32, 2 + 32));
  EXPECT_EQ(composed.pixel(0, 0), 0xFFFFFFFFu);    // the border
  EXPECT_EQ(composed.pixel(34, 10), 0xFFFFFFFFu);  // the gap
  EXPECT_EQ(composed.pixel(35, 10), 0xFFFFFFFFu);
  EXPECT_EQ(composed.pixel(2, 2), 0xFFFFFFFFu);  // the masked pixel: white on paper
  EXPECT_EQ(composed.pixel(10, 10), 0xFF000080u);
  EXPECT_EQ(composed.pixel(36 + 10, 10), 0xFF000080u);
  // The grid on screen is back, with the backdrop in its transparent pixels.
  ASSERT_EQ(form.GridImages().size(), 2u);
  EXPECT_EQ(form.GridImages()[1]->pixmap().toImage().pixel(0, 0), form.Backdrop() | 0xFF000000u);
}

TEST(IconViewer, LibrariesThatCannotBeReadShowNothing) {
  Bytes shifted = Library(3);
  // The resource table's alignment shift: 16 moves every resource out of reach.
  const uint32_t ne = icontest::Get32(shifted, 60);
  const uint16_t table = icontest::Get16(shifted, ne + 36);
  shifted[ne + table] = 16;
  shifted[ne + table + 1] = 0;
  const Bytes whole = Library(3);
  ASSERT_GT(whole.size(), 300u);
  const Bytes cut(whole.begin(), whole.end() - 300);
  const struct {
    const char* What;
    Bytes Data;
    size_t Pictures;
    bool Message;
  } cases[] = {
      {"not an NE file", Bytes(500, 'x'), 0, false},
      {"alignment shift 16", shifted, 0, false},
      {"the last icon cut short", cut, 2, true},
      {"whole", Library(3), 3, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    const TLibraryIcons icons = LoadLibraryIcons(c.Data.data(), c.Data.size(), 0xFF808080u, false);
    EXPECT_EQ(icons.Pictures.size(), c.Pictures);
    EXPECT_EQ(!icons.Error.empty(), c.Message) << icons.Error;
  }
}

}  // namespace
}  // namespace brm::iconviewer
