/*
 * Drives the album viewer's form without a user. Most tests build an album file in a fresh folder,
 * construct TForm1 on its path, call FormCreate, which reads the album and fills the list, and
 * then compare the widgets with the items that went in. Prompts are caught by a TPromptRecorder
 * set up before FormCreate, since alerts can come during start-up. The folder dialog and the slide
 * show are replaced through the form's ChooseFolder and RunShow callbacks. Tests of damaged albums
 * rewrite the entry table near the file's end between building and opening.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QToolButton>
#include <filesystem>

#include "codecs/gif_image.h"
#include "codecs/lzw_hooks.h"
#include "codecs/tif_lzw.h"
#include "platform/alerts.h"
#include "players/albumviewer/album_viewer_form.h"
#include "players/common/player_dialogs.h"
#include "players/player_fixtures.h"
#include "publish/album/slide_preview.h"
#include "shared/controls/back_image_panel.h"
#include "shared/dialogs/dialog_parts.h"

namespace brm {
namespace {

using namespace players_test;

// Compared whole with the recorded alert, so the line breaks inside the sentences count as well.
const char* const kNoAlbum =
    "An error has occurred while attempting to extract your images, as this\n"
    "file does not contain any viewable images. You must use Brightmere\n"
    "to create an executable file in which to view your images.";

// Rewrites the stored Name of entry `index` of an album of `count` entries.
void PatchEntryName(const std::string& album, size_t index, size_t count, const std::string& name) {
  // The entry table ends where the trailer begins, so an entry is found by counting back from the
  // end of the file. For index 1 of 3 that is the trailer and two entries back. `count` must be
  // the album's real number of entries, or another place is overwritten.
  std::vector<uint8_t> bytes = ReadBytes(album);
  const size_t at = bytes.size() - kAlbumTrailerSize - kAlbumEntrySize * count + kAlbumEntrySize * index;
  // Decoding the stored entry first keeps its other fields, such as the data offset. The encoded
  // entry goes back over the same bytes, so nothing behind it moves.
  AlbumEntry e = DecodeAlbumEntry(bytes.data() + at);
  e.Name = name;
  const std::vector<uint8_t> encoded = EncodeAlbumEntry(e);
  std::copy(encoded.begin(), encoded.end(), bytes.begin() + std::ptrdiff_t(at));
  WriteBytes(album, bytes);
}

// Default trailer with all three buttons on. Tests that need other options pass their own set,
// which replaces the default and is not added to it.
AlbumTrailer Trailer(uint8_t options = aoShowExport | aoShowPrint | aoShowStart) {
  AlbumTrailer t;
  t.Title = "Summer Walk";
  t.StatusText = "Twelve pictures of the coast";
  t.Author = "R. Lindqvist";
  t.Date = "3 June 2026";
  t.Options = options;
  t.WindowWidth = 700;
  t.WindowHeight = 500;
  return t;
}

// Takes the rows from top to bottom, so comparing the result checks the number and the order of
// the items along with their names.
std::vector<std::string> ListNames(const TForm1& form) {
  std::vector<std::string> names;
  for (int i = 0; i < form.ListBox1->count(); ++i) names.push_back(form.ListBox1->item(i)->text().toStdString());
  return names;
}

// 4,000 equal bytes hold no album trailer. The form must then report that once and stay usable
// with an empty list and its own title.
TEST(AlbumViewer, AFileWithoutAlbumReportsItAndListsNothing) {
  const std::string dir = FreshDir("viewer_plain");
  const std::string program = dir + "/plain.bin";
  WriteBytes(program, std::vector<uint8_t>(4000, 0x33));
  TPromptRecorder prompts;
  TForm1 form(program);
  form.FormCreate();
  ASSERT_EQ(prompts.Records.size(), 1u);
  EXPECT_EQ(prompts.Records[0].Caption, "Error");
  EXPECT_EQ(prompts.Records[0].Text, kNoAlbum);
  EXPECT_EQ(form.ListBox1->count(), 0);
  EXPECT_FALSE(form.HasAlbum());
  EXPECT_EQ(form.windowTitle().toStdString(), "Galleryworks");
  // Buttons on an empty list do nothing and ask nothing.
  form.SpeedButton1Click();
  form.SpeedButton2Click();
  // The one record is still the alert from start-up.
  EXPECT_EQ(prompts.Records.size(), 1u);
}

TEST(AlbumViewer, AnAlbumGivesCaptionStatusNamesAndShowsTheFirstPicture) {
  const std::string dir = FreshDir("viewer_album");
  // The items cover the cases the view tells apart: two picture formats, a text with a zero byte
  // in it, and a name without an extension.
  const std::string album = MakeAlbum(dir,
                                      {{"beach.png", PngBytes(37, 23, 1)},
                                       {"notes.txt", {'t', 'i', 'd', 'e', '\n', 'l', 'o', 'w', 0, 'X', 'Y'}},
                                       {"pier.bmp", BmpBytes(19, 17, 2)},
                                       {"README", {'n', 'o'}}},
                                      Trailer());
  TPromptRecorder prompts;
  TForm1 form(album);
  form.FormCreate();
  EXPECT_TRUE(prompts.Records.empty());
  EXPECT_EQ(form.windowTitle().toStdString(), "Summer Walk");
  EXPECT_EQ(form.spSkinStatusPanel1->text().toStdString(), "Twelve pictures of the coast");
  EXPECT_EQ(ListNames(form), (std::vector<std::string>{"beach.png", "notes.txt", "pier.bmp", "README"}));
  EXPECT_EQ(form.width(), 700);
  EXPECT_EQ(form.height(), 500);
  // The first item is shown at once, as decoded from the album.
  ASSERT_EQ(form.ImageEn1->Picture().size(), QSize(37, 23));
  // Gradient pixels are opaque, so the alpha of the shown pixel is forced to 255 and the colours
  // alone decide. Column 5 of row 7 is element 7 * 37 + 5 = 264.
  const std::vector<uint32_t> expected = Gradient(37, 23, 1);
  EXPECT_EQ(form.ImageEn1->Picture().pixel(5, 7) | 0xFF000000u, expected[7 * 37 + 5]);
  EXPECT_FALSE(form.Panel8->isHidden());

  // A text item shows its text up to the first zero byte, not its compressed bytes.
  form.ListBox1->setCurrentRow(1);
  form.ListBox1ListBoxClick();
  // The zero stands at index 8, right after the eight characters of "tide\nlow", so the X and Y
  // behind it must not appear.
  EXPECT_EQ(form.Memo1->toPlainText().toStdString(), "tide\nlow");
  EXPECT_TRUE(form.ImageEn1->isHidden());
  EXPECT_TRUE(form.Panel8->isHidden());

  // An item whose name has no extension loads nothing: the view keeps the picture it had.
  form.ListBox1->setCurrentRow(2);
  // Showing this picture first makes the next check tell something: 19 x 17 on the README row can
  // come from here, but not from the first picture at 37 x 23.
  form.ListBox1ListBoxClick();
  EXPECT_EQ(form.ImageEn1->Picture().size(), QSize(19, 17));
  form.ListBox1->setCurrentRow(3);
  form.ListBox1ListBoxClick();
  EXPECT_EQ(form.ImageEn1->Picture().size(), QSize(19, 17));
  EXPECT_TRUE(prompts.Records.empty());
}

// The album's texts and names show as typed in the builder, accents and signs included.
TEST(AlbumViewer, AccentedTextsShowAsTyped) {
  // The title and status text travel in the trailer and the item's name in its entry, so both ways
  // are tried. The narrow literals are taken as UTF-8, which is why the expected QStrings go
  // through fromUtf8.
  const std::string dir = FreshDir("viewer_accents");
  AlbumTrailer t = Trailer();
  t.Title = "Caf\u00E9 Br\u00FCcke";
  t.StatusText = "Copyright \u00A92024 All Rights Reserved";
  const std::string album = MakeAlbum(dir, {{"cr\u00E8me.png", PngBytes(5, 4, 1)}}, t);
  TForm1 form(album);
  form.FormCreate();
  EXPECT_EQ(form.windowTitle(), QString::fromUtf8("Caf\u00E9 Br\u00FCcke"));
  EXPECT_EQ(form.spSkinStatusPanel1->text(), QString::fromUtf8("Copyright \u00A92024 All Rights Reserved"));
  EXPECT_EQ(ListNames(form), (std::vector<std::string>{"cr\u00E8me.png"}));
  EXPECT_EQ(form.ImageEn1->Picture().size(), QSize(5, 4));
}

// The arrow keys move the list's selection and the view follows, as it follows a click; each
// item is shown once for each move.
TEST(AlbumViewer, TheArrowKeysShowTheItemTheyMoveTo) {
  const std::string dir = FreshDir("viewer_keys");
  // The two pictures differ in size and the third item is a text, so each stop on the way down,
  // down, up, home (rows 1, 2, 1, 0) can be told from the one before.
  const std::string album = MakeAlbum(
      dir, {{"beach.png", PngBytes(37, 23, 1)}, {"pier.bmp", BmpBytes(19, 17, 2)}, {"notes.txt", {'t', 'i', 'd', 'e'}}},
      Trailer());
  TForm1 form(album);
  form.FormCreate();
  form.show();
  ASSERT_EQ(form.ImageEn1->Picture().size(), QSize(37, 23));
  // sendEvent delivers the key before it returns, so the view can be checked at once. The click
  // handler is not called here: the view has to follow the selection by itself.
  const auto press = [&](int key) {
    QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
    QCoreApplication::sendEvent(form.ListBox1, &event);
  };
  press(Qt::Key_Down);
  EXPECT_EQ(form.ListBox1->currentRow(), 1);
  EXPECT_EQ(form.ImageEn1->Picture().size(), QSize(19, 17));
  press(Qt::Key_Down);
  EXPECT_EQ(form.Memo1->toPlainText().toStdString(), "tide");
  EXPECT_FALSE(form.Memo1->isHidden());
  press(Qt::Key_Up);
  EXPECT_TRUE(form.Memo1->isHidden());
  EXPECT_EQ(form.ImageEn1->Picture().size(), QSize(19, 17));
  press(Qt::Key_Home);
  EXPECT_EQ(form.ImageEn1->Picture().size(), QSize(37, 23));
  EXPECT_FALSE(form.ImageEn1->isHidden());
}

TEST(AlbumViewer, GifItemsReadThroughTheCodecsTheViewerInstalls) {
  // Encoding the GIF needs the LZW codecs too, and no form has installed them at this point.
  InstallLzwCodecs();
  const std::vector<uint32_t> px = Gradient(12, 10, 9);
  TGifWriteOptions options;
  const std::vector<uint8_t> gif = EncodeGifImage(px.data(), 12, 10, options);
  // The hooks are shared by the whole process, so they are cleared after encoding. A GifDecode
  // that is set again at the end must come from opening the form.
  DefaultLzwHooks = TLzwHooks{};  // as in a program that has not installed them yet
  const std::string dir = FreshDir("viewer_gif");
  const std::string album = MakeAlbum(dir, {{"Moving.GIF", gif}}, Trailer());
  TPromptRecorder prompts;
  TForm1 form(album);
  form.FormCreate();
  ASSERT_EQ(form.ImageEn1->Picture().size(), QSize(12, 10));
  EXPECT_NE(DefaultLzwHooks.GifDecode, nullptr);
  EXPECT_TRUE(prompts.Records.empty());
}

// A PCX picture carries no signature: the viewer knows it by the item's name. A Targa item is not
// one the viewer shows: the view keeps the picture before it.
TEST(AlbumViewer, PcxItemsShowByTheirNames) {
  const std::string dir = FreshDir("viewer_pcx");
  const std::string album = MakeAlbum(
      dir, {{"beach.png", PngBytes(10, 8, 1)}, {"Pier.PCX", PcxBytes(13, 9, 2)}, {"cliff.tga", TgaBytes(11, 6, 3)}},
      Trailer());
  TPromptRecorder prompts;
  TForm1 form(album);
  form.FormCreate();
  ASSERT_EQ(form.ListBox1->count(), 3);
  // Row 2 is the Targa item: the view stays at the 13 x 9 of the PCX before it and does not go to
  // 11 x 6. The steps then go back to row 0 and to the PCX again, to show that the refused item
  // does not block later ones.
  const std::pair<int, QSize> steps[] = {{1, {13, 9}}, {2, {13, 9}}, {0, {10, 8}}, {1, {13, 9}}};
  for (const auto& [row, size] : steps) {
    SCOPED_TRACE(row);
    form.ListBox1->setCurrentRow(row);
    form.ListBox1ListBoxClick();
    EXPECT_EQ(form.ImageEn1->Picture().size(), size);
  }
  // The bottom right pixel, element 8 * 13 + 12 = 116 of the gradient, is right only if every row
  // was unpacked to its proper length. Alpha is compared too.
  EXPECT_EQ(form.ImageEn1->Picture().pixel(12, 8), Gradient(13, 9, 2)[8 * 13 + 12]);
  EXPECT_TRUE(prompts.Records.empty());
}

TEST(AlbumViewer, AnEntryPointingPastTheFileShowsNothing) {
  const std::string dir = FreshDir("viewer_broken");
  const std::string album = MakeAlbum(dir, {{"a.png", PngBytes(11, 13)}, {"b.png", PngBytes(9, 7)}}, Trailer());
  // Point the second entry far past the end of the file.
  std::vector<uint8_t> bytes = ReadBytes(album);
  // The second of two entries is the last one, so it begins one entry before the trailer.
  const size_t at = bytes.size() - kAlbumTrailerSize - kAlbumEntrySize;
  AlbumEntry e = DecodeAlbumEntry(bytes.data() + at);
  // The table stays well formed and just this offset is bad, so both names must still be listed
  // and the first picture must still load.
  e.DataOffset = uint32_t(bytes.size() + 5000);
  const std::vector<uint8_t> encoded = EncodeAlbumEntry(e);
  std::copy(encoded.begin(), encoded.end(), bytes.begin() + std::ptrdiff_t(at));
  WriteBytes(album, bytes);

  // Keeps any alert from waiting for a user. Its records are not checked, so the test leaves open
  // whether the viewer reports the entry.
  TPromptRecorder prompts;
  TForm1 form(album);
  form.FormCreate();
  ASSERT_EQ(form.ListBox1->count(), 2);
  EXPECT_EQ(form.ImageEn1->Picture().size(), QSize(11, 13));
  form.ListBox1->setCurrentRow(1);
  form.ListBox1ListBoxClick();
  EXPECT_EQ(form.ImageEn1->Picture().size(), QSize(11, 13));  // kept
}

// Export normally stands at x 152 and moves to 84 when Print is hidden. The third case checks that
// it keeps 152 while Print is shown, even though Export itself is hidden.
TEST(AlbumViewer, ButtonsFollowTheAlbumOptions) {
  struct TCase {
    uint8_t Options;
    bool Export, Print, Start;
    int ExportX;
  } cases[] = {
      {aoShowExport | aoShowPrint | aoShowStart, true, true, true, 152},
      {aoShowExport, true, false, false, 84},  // Export takes Print's place
      {aoShowPrint | aoShowStart, false, true, true, 152},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(int(c.Options));
    const std::string dir = FreshDir("viewer_options");
    const std::string album = MakeAlbum(dir, {{"a.png", PngBytes(5, 5)}}, Trailer(c.Options));
    TForm1 form(album);
    form.FormCreate();
    // isHidden tells whether the button itself was hidden. isVisible would be false for all of
    // them, because the form is not shown in this test.
    EXPECT_EQ(!form.SpeedButton1->isHidden(), c.Export);
    EXPECT_EQ(!form.SpeedButton2->isHidden(), c.Print);
    EXPECT_EQ(!form.SpeedButton3->isHidden(), c.Start);
    EXPECT_EQ(form.SpeedButton1->x(), c.ExportX);
  }
}

// Gives each test an album of three items and an empty target folder. FreshDir clears the folder
// on every SetUp, so files exported by one test cannot raise overwrite questions in the next.
class AlbumExport : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = FreshDir("viewer_export");
    items_ = {{"one.png", PngBytes(13, 9, 4)}, {"two.txt", {'s', 'e', 'a', '\n'}}, {"three.bmp", BmpBytes(7, 5, 6)}};
    album_ = MakeAlbum(dir_, items_, Trailer());
    target_ = dir_ + "/out";
    fs::create_directories(target_);
  }
  // Call it after FormCreate, as the rows do not exist before. It also answers the folder dialog
  // with target_, where true means that a folder was chosen. The callback holds the fixture's
  // `this`, so the form must not outlive the fixture.
  void SelectAll(TForm1& form) {
    for (int i = 0; i < form.ListBox1->count(); ++i) form.ListBox1->item(i)->setSelected(true);
    form.ChooseFolder = [this](std::string& folder) {
      folder = target_;
      return true;
    };
  }
  std::string dir_, album_, target_;
  std::vector<TAlbumItem> items_;
};

// Two of the three files exist already. The question for one.png is answered for the whole export,
// so three.bmp is replaced without a second question.
TEST_F(AlbumExport, YesToAllAsksOnceAndOverwritesTheRest) {
  WriteBytes(target_ + "/one.png", {'o', 'l', 'd'});
  WriteBytes(target_ + "/three.bmp", {'o', 'l', 'd'});
  TPromptRecorder prompts;
  prompts.Answers = {players::mrYesToAll};
  TForm1 form(album_);
  form.FormCreate();
  SelectAll(form);
  form.SpeedButton1Click();
  ASSERT_EQ(prompts.Records.size(), 1u);
  EXPECT_EQ(prompts.Records[0].Caption, "Exporting");
  EXPECT_EQ(prompts.Records[0].Text, "The file " + target_ + "/one.png already exists on system. Overwrite?");
  EXPECT_EQ(prompts.Records[0].Buttons, (std::vector<std::string>{"Yes", "Yes to All", "No"}));
  // The exported files must equal the bytes that went into the album, not the form in which the
  // album stores them.
  for (const TAlbumItem& item : items_) EXPECT_EQ(ReadBytes(target_ + "/" + item.Name), item.Data) << item.Name;
}

TEST_F(AlbumExport, NoKeepsTheFileAndGoesOn) {
  WriteBytes(target_ + "/one.png", {'o', 'l', 'd'});
  WriteBytes(target_ + "/three.bmp", {'o', 'l', 'd'});
  TPromptRecorder prompts;
  // The answers are used in order: No for one.png, Yes for three.bmp. The file two.txt does not
  // exist yet and asks nothing, so two questions are expected for three items.
  prompts.Answers = {mrNo, mrYes};
  TForm1 form(album_);
  form.FormCreate();
  SelectAll(form);
  form.SpeedButton1Click();
  ASSERT_EQ(prompts.Records.size(), 2u);
  EXPECT_EQ(ReadBytes(target_ + "/one.png"), (std::vector<uint8_t>{'o', 'l', 'd'}));
  EXPECT_EQ(ReadBytes(target_ + "/two.txt"), items_[1].Data);
  EXPECT_EQ(ReadBytes(target_ + "/three.bmp"), items_[2].Data);
}

TEST_F(AlbumExport, OnlySelectedItemsAreWrittenAndCancelWritesNothing) {
  TPromptRecorder prompts;
  TForm1 form(album_);
  form.FormCreate();
  // Returning false stands for a cancelled folder dialog.
  form.ChooseFolder = [](std::string&) { return false; };
  form.SpeedButton1Click();
  EXPECT_TRUE(fs::is_empty(target_));

  // The same form goes on after the cancelled export, which must not have left it unable to
  // export. SelectAll replaces the cancelling callback.
  SelectAll(form);
  form.ListBox1->item(0)->setSelected(false);
  form.SpeedButton1Click();
  EXPECT_FALSE(fs::exists(target_ + "/one.png"));
  EXPECT_EQ(ReadBytes(target_ + "/two.txt"), items_[1].Data);
  EXPECT_EQ(ReadBytes(target_ + "/three.bmp"), items_[2].Data);
  EXPECT_TRUE(prompts.Records.empty());
}

// Export keeps the part of a stored name after its last slash or backslash: "../x.txt" becomes
// x.txt and "sub\..\y.bmp" becomes y.bmp. From ".." no usable name is left, and the other items
// are still written.
TEST_F(AlbumExport, StoredNamesNeverLeaveTheFolder) {
  // The names are changed in the finished album because MakeAlbum also uses them as paths for the
  // item files it writes.
  PatchEntryName(album_, 0, 3, "../x.txt");
  PatchEntryName(album_, 1, 3, "..");
  PatchEntryName(album_, 2, 3, "sub\\..\\y.bmp");
  TPromptRecorder prompts;
  TForm1 form(album_);
  form.FormCreate();
  SelectAll(form);
  form.SpeedButton1Click();
  EXPECT_EQ(ReadBytes(target_ + "/x.txt"), items_[0].Data);
  // This is where "../x.txt" would land if it were followed from the target folder.
  EXPECT_FALSE(fs::exists(dir_ + "/x.txt"));
  EXPECT_EQ(ReadBytes(target_ + "/y.bmp"), items_[2].Data);
  ASSERT_EQ(prompts.Records.size(), 1u);  // the ".." entry is refused with an alert
  EXPECT_EQ(prompts.Records[0].Kind, TPromptKind::Alert);
  EXPECT_NE(prompts.Records[0].Text.find("\"..\""), std::string::npos);
  // Two files in all means that the refused entry left nothing behind under some other name.
  size_t files = 0;
  for (const auto& entry : fs::directory_iterator(target_)) files += entry.is_regular_file() ? 1 : 0;
  EXPECT_EQ(files, 2u);
}

TEST(AlbumViewer, StartHandsTheShowItsSlidesAndEndsASelfRunningAlbum) {
  const std::string dir = FreshDir("viewer_start");
  // These options leave out full screen, which is why the show must get FullScreen as false.
  AlbumTrailer t = Trailer(aoShowStart | aoSelfRunning | aoCenterPictures);
  t.SlideDelay = 10;
  t.LoopCount = 2;
  const std::string album = MakeAlbum(dir, {{"a.png", PngBytes(5, 5), 7, 3, 0}, {"b.txt", {'b'}, 0, 9, 0}}, t);
  TForm1 form(album);
  std::vector<std::string> lines;
  // Each variable starts with a value that differs from the expected one, so the checks fail if
  // the show is not run or a setting is not passed on.
  int32_t slideDelay = -1, loopCount = -1;
  bool viewHidden = false, centred = false, fullScreen = true;
  // Has to be set before FormCreate, which runs the show for this album. The settings are copied
  // out inside the callback, and the view's state is read there because the view is hidden just
  // for the length of the show.
  form.RunShow = [&](TPreview1Form& show) {
    for (int i = 0; i < show.LineCount(); ++i) lines.push_back(show.ListBox1->item(i)->text().toStdString());
    slideDelay = show.SlideDelay;
    loopCount = show.LoopCount;
    centred = show.CenterPictures;
    fullScreen = show.FullScreen;
    viewHidden = form.ImageEn1->isHidden();
    return 1;
  };
  form.FormCreate();  // a self-running album plays during start-up
  // A slide's line is name, effect and step delay joined by bars: effect 7 and delay 3 of a.png
  // give "a.png|7|3".
  EXPECT_EQ(lines, (std::vector<std::string>{"a.png|7|3", "b.txt|0|9"}));
  // The trailer's 10 reaches the show as 60, so the delay is converted on the way and not handed
  // over as stored.
  EXPECT_EQ(slideDelay, 60);
  EXPECT_EQ(loopCount, 2);
  EXPECT_TRUE(centred);
  EXPECT_FALSE(fullScreen);
  EXPECT_TRUE(viewHidden);
  EXPECT_FALSE(form.ImageEn1->isHidden());
  EXPECT_TRUE(form.QuitRequested);
}

TEST(AlbumViewer, SplitterStretchButtonAndAboutPlace) {
  const std::string dir = FreshDir("viewer_layout");
  const std::string album = MakeAlbum(dir, {{"wide.png", PngBytes(900, 20, 3)}}, Trailer());
  TForm1 form(album);
  form.FormCreate();
  form.show();
  // Lets the layout that follows showing or resizing the window take place before positions are
  // read.
  QCoreApplication::processEvents();
  EXPECT_EQ(form.ListBox1->width(), 200);
  EXPECT_EQ(form.SpeedButton4->x(), form.EPanel1->width() - 77);
  // The pointer is at 200 + 54 = 254 in the window. The splitter, 4 wide, ends up with its right
  // edge there, which leaves 250 for the list.
  form.SplitterMoved(54);  // the pointer 54 pixels right of the splitter's left edge
  EXPECT_EQ(form.ListBox1->width(), 250);
  EXPECT_EQ(form.Splitterpanel->x(), 250);
  form.resize(900, 500);
  QCoreApplication::processEvents();
  // The button keeps its distance of 77 from the bar's right end after the window has grown.
  EXPECT_EQ(form.SpeedButton4->x(), form.EPanel1->width() - 77);
  EXPECT_EQ(form.ImageEn1->Background(), form.Backdrop());

  // Fitting shows the wide picture within the view; switching back shows it at its own size.
  EXPECT_EQ(form.ImageEn1->ShownSize(), QSize(900, 20));
  form.StretchBtnClick();
  // The list and the splitter take 254 of the window's 900 pixels, so at most 646 are left for the
  // view and the 900 wide picture has to shrink.
  EXPECT_LE(form.ImageEn1->ShownSize().width(), form.ImageEn1->width());
  EXPECT_LT(form.ImageEn1->ShownSize().width(), 900);
  form.StretchBtnClick();
  EXPECT_EQ(form.ImageEn1->ShownSize(), QSize(900, 20));
  EXPECT_TRUE(form.FormCloseQuery());
  EXPECT_EQ(form.SpeedButton3->text().toStdString(), "Start");
}

// Dragging the splitter with the mouse sets the list's width once, on the release that ends the
// drag; a later move and release without a press leave the layout alone.
TEST(AlbumViewer, OnlyTheReleaseOfADragMovesTheSplitter) {
  const std::string dir = FreshDir("viewer_drag");
  const std::string album = MakeAlbum(dir, {{"a.png", PngBytes(5, 5)}}, Trailer());
  TForm1 form(album);
  form.FormCreate();
  form.show();
  QCoreApplication::processEvents();
  ASSERT_EQ(form.ListBox1->width(), 200);
  // Builds events as Qt sends them: a move names no button of its own and reports the held ones in
  // `buttons`, while a release names the left button and reports none as still held. x counts from
  // the splitter's left edge.
  auto mouse = [&](QEvent::Type type, int x, Qt::MouseButtons buttons) {
    const QPointF at(x, 10);
    QMouseEvent e(type, at, form.Splitterpanel->mapToGlobal(at),
                  type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(form.Splitterpanel, &e);
  };
  mouse(QEvent::MouseButtonPress, 2, Qt::LeftButton);
  mouse(QEvent::MouseMove, 30, Qt::LeftButton);
  EXPECT_EQ(form.ListBox1->width(), 200);  // not while dragging
  mouse(QEvent::MouseButtonRelease, 54, Qt::NoButton);
  EXPECT_EQ(form.ListBox1->width(), 250);  // 54 + 200 - 4
  EXPECT_EQ(form.Splitterpanel->x(), 250);
  // If the drag were still on, this release would set the list to 20 + 250 - 4 = 266.
  mouse(QEvent::MouseMove, 20, Qt::NoButton);
  mouse(QEvent::MouseButtonRelease, 20, Qt::NoButton);
  EXPECT_EQ(form.ListBox1->width(), 250);
  EXPECT_EQ(form.Splitterpanel->x(), 250);
}

TEST(AlbumViewer, AboutBoxNamesTheAuthorAndDate) {
  struct TCase {
    std::string Date, Line2;
  } cases[] = {{"3 June 2026", "Copyright\u00A9 R. Lindqvist 3 June 2026"}, {"", "Copyright\u00A9 R. Lindqvist "}};
  // The date follows the author after a space, so an empty date leaves that space at the end of
  // the line. The box needs no album or main form, and it is given a null image here.
  for (const TCase& c : cases) {
    players::Taboutform about("Summer Walk", "R. Lindqvist", c.Date, QImage());
    EXPECT_EQ(about.windowTitle().toStdString(), "About Summer Walk");
    EXPECT_EQ(about.Label1->text().toStdString(),
              "This collection of images was compiled and distributed by R. Lindqvist, who is soley responsible "
              "for its contents.");
    EXPECT_EQ(about.Label2->text().toStdString(), c.Line2);
  }
}

TEST(AlbumViewer, TheBackdropAndTheIconComeFromTheCompiledInSkin) {
  const std::string dir = FreshDir("viewer_skin");
  const std::string album = MakeAlbum(dir, {{"a.png", PngBytes(5, 5)}}, Trailer());
  TForm1 form(album);
  form.FormCreate();
  EXPECT_EQ(form.Backdrop(), 0xFFDCE4ECu);
  // The label's text has the same colour as the backdrop. rgb() reports alpha as 255, so the whole
  // value can be compared.
  EXPECT_EQ(form.Label1->palette().color(QPalette::WindowText).rgb(), 0xFFDCE4ECu);
  const QImage icon = form.Image1->Picture();
  ASSERT_EQ(icon.size(), QSize(32, 32));
  // Outside the round emblem the icon is transparent: the backdrop shows; inside it is not.
  EXPECT_EQ(icon.pixel(0, 0) | 0xFF000000u, 0xFFDCE4ECu);
  EXPECT_NE(icon.pixel(16, 16) | 0xFF000000u, 0xFFDCE4ECu);
}

// An icon of the album shows its transparent pixels in the skin's backdrop (white is for paper):
// a 2 x 1 true-colour icon, its left pixel opaque red, its right one fully transparent.
TEST(AlbumViewer, AShownIconLetsTheBackdropThroughItsTransparentPixels) {
  // Room for the file header (6), one directory entry (16) and the bitmap header (40). The pixels
  // and the mask are appended behind these 62 bytes.
  std::vector<uint8_t> icon(6 + 16 + 40, 0);
  // Writes the low n bytes of v, lowest first, as icon files store numbers: put(22, 40, 4) gives
  // 40, 0, 0, 0.
  auto put = [&](size_t at, uint32_t v, int n) {
    for (int i = 0; i < n; ++i) icon[at + size_t(i)] = uint8_t(v >> (8 * i));
  };
  put(2, 1, 2), put(4, 1, 2);  // an icon file of one image
  icon[6] = 2, icon[7] = 1;    // 2 x 1
  put(6 + 12, 22, 4);          // the image follows the directory
  // The bitmap header: its size of 40, width 2, height 2, one plane, 32 bits a pixel. The height
  // is twice the picture's one row because it counts the mask's rows as well.
  put(22, 40, 4), put(26, 2, 4), put(30, 2, 4), put(34, 1, 2), put(36, 32, 2);
  // The transparent pixel has the colour 9, 9, 9, so a viewer that ignored alpha would show near
  // black in place of the backdrop.
  for (const uint8_t b : {0, 0, 255, 255, 9, 9, 9, 0}) icon.push_back(b);  // (B, G, R, A) per pixel
  // Two mask bits padded to four bytes. All are zero, which marks no pixel as transparent, so the
  // transparency has to come from the alpha bytes.
  for (int i = 0; i < 4; ++i) icon.push_back(0);                           // the AND mask row
  const std::string dir = FreshDir("viewer_icon");
  const std::string album = MakeAlbum(dir, {{"tip.ico", icon}}, Trailer());
  TForm1 form(album);
  form.FormCreate();
  const QImage shown = form.ImageEn1->Picture();
  ASSERT_EQ(shown.size(), QSize(2, 1));
  const QRgb red = shown.pixel(0, 0);  // the blend of an opaque pixel may round by one
  EXPECT_EQ(qRed(red), 255);
  EXPECT_LE(qGreen(red), 1);
  EXPECT_LE(qBlue(red), 1);
  EXPECT_EQ(shown.pixel(1, 0), 0xFFDCE4ECu);
}

// The button bar is 92 pixels high; the list, the splitter and the views fill what lies below it,
// whatever the window's size.
TEST(AlbumViewer, TheButtonBarIs92HighAndTheBodyFillsTheRest) {
  const std::string dir = FreshDir("viewer_bar");
  const std::string album =
      MakeAlbum(dir, {{"dune.png", PngBytes(40, 30, 4)}, {"log.txt", {'s', 'a', 'n', 'd'}}}, Trailer());
  TForm1 form(album);
  form.FormCreate();
  form.show();
  // The second size is smaller both ways, so the parts must also shrink again and not just grow
  // with the window.
  for (const QSize size : {QSize(700, 500), QSize(420, 333)}) {
    form.resize(size);
    QCoreApplication::processEvents();
    // The parts are placed within the central widget, so its size counts and not the form's. With
    // a height of 500 the list would be 500 - 92 = 408 high.
    const int w = form.centralWidget()->width(), h = form.centralWidget()->height();
    SCOPED_TRACE(testing::Message() << w << " x " << h);
    EXPECT_EQ(form.EPanel1->geometry(), QRect(0, 0, w, 92));
    EXPECT_EQ(form.ListBox1->geometry(), QRect(0, 92, 200, h - 92));
    EXPECT_EQ(form.Splitterpanel->geometry(), QRect(200, 92, 4, h - 92));
    // A picture: the image view from the bar down to the bottom bar, which ends at the foot.
    form.ListBox1->setCurrentRow(0);
    form.ListBox1ListBoxClick();
    EXPECT_EQ(form.ImageEn1->geometry().topLeft(), QPoint(204, 92));
    EXPECT_EQ(form.ImageEn1->width(), w - 204);
    // QRect::bottom() is the last row inside the rectangle, so one more gives the row where the
    // next part begins: no gap and no overlap.
    EXPECT_EQ(form.ImageEn1->geometry().bottom() + 1, form.Panel8->y());
    EXPECT_EQ(form.Panel8->geometry().bottom() + 1, h);
    // A text: the text view takes the whole height below the bar.
    form.ListBox1->setCurrentRow(1);
    form.ListBox1ListBoxClick();
    // The bottom bar is hidden for a text, so its height goes to the text view. Left of the view
    // are the list and the splitter, 200 + 4 = 204.
    EXPECT_EQ(form.Memo1->geometry(), QRect(204, 92, w - 204, h - 92));
  }
}

}  // namespace
}  // namespace brm
