#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QTimer>

#include "platform/alerts.h"
#include "players/common/player_skin.h"
#include "players/player_fixtures.h"
#include "players/screensaver/saver_form.h"
#include "shared/controls/picture_show.h"
#include "shared/dialogs/alert.h"
#include "shared/dialogs/dialog_parts.h"

namespace brm {
namespace {

using namespace players_test;
using saver::TForm1;
using saver::TScreenSaver;

const char* const kNoSaverAlbum =
    "An error has occurred while attempting to extract your images, as this\n"
    "file does not contain any viewable images. You must use Brightmere\n"
    "to create a screensaver in which to view your slideshow.";

// A picture of one colour, so that the test can tell which item the saver shows.
std::vector<uint8_t> SolidPng(int32_t w, int32_t h, uint32_t colour) {
  const std::vector<uint32_t> px(size_t(w) * size_t(h), colour);
  return EncodePng(px.data(), w, h);
}

AlbumTrailer SaverTrailer(uint8_t slideDelay = 0, uint8_t options = aoFullScreen | aoScreenSaver) {
  AlbumTrailer t;
  t.Author = "M. Okafor";
  t.Date = "May 2026";
  t.SlideDelay = slideDelay;
  t.Options = options;
  return t;
}

// The colour at the middle of the picture the transition control changes to.
uint32_t ShownColour(const TForm1& form) {
  const TBitmap32* p = form.MyPicShow2->Picture();
  if (!p || p->Empty()) return 0;
  return p->GetPixel(p->Width() / 2, p->Height() / 2) | 0xFF000000u;
}

// The centre colours of the picture shown first and after each of `steps` next pictures.
std::vector<uint32_t> ShownColours(TForm1& form, int steps) {
  std::vector<uint32_t> shown = {ShownColour(form)};
  for (int i = 0; i < steps; ++i) {
    form.ShowNextPicture();
    shown.push_back(ShownColour(form));
  }
  return shown;
}

// Pumps events until the control's transition has ended (or a few seconds have passed).
void WaitForTransition(TForm1& form) {
  QElapsedTimer timer;
  timer.start();
  while (form.MyPicShow2->Busy() && timer.elapsed() < 5000) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

void MoveMouseOver(QWidget* widget) {
  QMouseEvent move(QEvent::MouseMove, QPointF(40, 30), widget->mapToGlobal(QPointF(40, 30)), Qt::NoButton, Qt::NoButton,
                   Qt::NoModifier);
  QCoreApplication::sendEvent(widget, &move);
}

TEST(ScreenSaver, TheCommandLineGivesModeAndHostWindow) {
  struct TCase {
    std::vector<std::string> Args;
    const char* Variable;
    char Mode;
    uint64_t Host;
    bool Fills;
  } cases[] = {
      {{}, nullptr, ' ', 0, false},
      {{"/s"}, nullptr, 'S', 0, false},
      {{"/S"}, nullptr, 'S', 0, false},
      {{"/p", "1234"}, nullptr, 'P', 1234, false},
      {{"/p:0x1f"}, nullptr, 'P', 31, false},
      {{"/p"}, nullptr, 'P', 0, false},
      {{"/p", "12ab"}, nullptr, 'P', 0, false},
      {{"/c:5678"}, nullptr, 'C', 0, false},
      {{"/a", "99"}, nullptr, 'A', 0, false},
      {{"-root"}, nullptr, 'S', 0, true},
      {{"-root"}, "0x2a", 'S', 42, true},
      {{"-window-id", "0x400007"}, nullptr, 'P', 0x400007, true},
      {{"-window-id", "junk"}, nullptr, 'P', 0, true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Args.empty() ? std::string("(none)") : c.Args[0]);
    TScreenSaver saver;
    saver.ParseCommandLine(c.Args, c.Variable);
    EXPECT_EQ(saver.Mode(), c.Mode);
    EXPECT_EQ(saver.HostWindow(), c.Host);
    EXPECT_EQ(saver.FillsHost(), c.Fills);
    EXPECT_TRUE(saver.PasswordCheck());
  }
}

TEST(ScreenSaver, WithoutAnAlbumItReportsItAndShowsABlackWindow) {
  const std::string dir = FreshDir("saver_plain");
  const std::string program = dir + "/plain.scr";
  WriteBytes(program, std::vector<uint8_t>(3000, 0x41));
  TPromptRecorder prompts;
  TForm1 form(program, {"/s"});
  form.ScreenSizeOverride = QSize(320, 240);
  form.FormCreate();
  ASSERT_EQ(prompts.Records.size(), 1u);
  EXPECT_EQ(prompts.Records[0].Caption, "Error");
  EXPECT_EQ(prompts.Records[0].Text, kNoSaverAlbum);
  EXPECT_EQ(form.ListBox1->count(), 0);
  form.Start();
  EXPECT_TRUE(form.isVisible());
  const QImage shot = form.grab().toImage();
  ASSERT_FALSE(shot.isNull());
  EXPECT_EQ(shot.pixel(shot.width() / 2, shot.height() / 2) & 0xFFFFFF, 0u);
  EXPECT_EQ(shot.pixel(shot.width() - 3, 2) & 0xFFFFFF, 0u);
  // The pause runs on without anything to show, and nothing more is reported.
  form.Timer1Timer();
  EXPECT_EQ(prompts.Records.size(), 1u);
  EXPECT_FALSE(form.Closed());
}

TEST(ScreenSaver, ThePauseAndTheStepTimeFollowTheAlbum) {
  struct TCase {
    uint8_t SlideDelay, StepDelay;
    int Pause, Step;
  } cases[] = {{0, 0, 100, 10}, {100, 5, 10100, 60}, {10, 100, 1100, 1010}, {1, 255, 200, 2560}};
  const std::string dir = FreshDir("saver_times");
  for (const TCase& c : cases) {
    SCOPED_TRACE(int(c.SlideDelay));
    const std::string album =
        MakeAlbum(dir, {{"a.png", PngBytes(9, 7), 118, c.StepDelay, 0}}, SaverTrailer(c.SlideDelay));
    TForm1 form(album, {"/s"});
    form.FormCreate();
    EXPECT_EQ(form.MyPicShow2->Delay(), c.Step);
    EXPECT_EQ(form.MyPicShow2->Style(), 118);
    // The transition ends (stopped early): the pause starts.
    form.MyPicShow2->Stop();
    WaitForTransition(form);
    EXPECT_TRUE(form.Timer1->isActive());
    EXPECT_EQ(form.Timer1->interval(), c.Pause);
    EXPECT_EQ(form.PauseInterval(), c.Pause);
  }
}

TEST(ScreenSaver, TheFirstTransitionRunsAtOnceAndMouseMovesCloseOnlyAfterTheFirstPause) {
  const std::string dir = FreshDir("saver_run");
  const std::string album = MakeAlbum(
      dir, {{"a.png", SolidPng(16, 12, 0xFFFF0000u), 118, 0, 0}, {"b.png", SolidPng(16, 12, 0xFF0000FFu), 5, 0, 0}},
      SaverTrailer(0));
  TPromptRecorder prompts;
  TForm1 form(album, {"/s"});
  form.MyPicShow2->SetStep(50);
  form.FormCreate();
  form.Start();
  // The first picture's transition has started; its pause timer waits for it to end.
  EXPECT_TRUE(form.MyPicShow2->Busy());
  EXPECT_FALSE(form.Timer1->isActive());
  EXPECT_EQ(ShownColour(form), 0xFFFF0000u);
  WaitForTransition(form);
  // During the first pause the next picture is loaded ahead and the pointer may move.
  EXPECT_TRUE(form.Timer1->isActive());
  EXPECT_EQ(ShownColour(form), 0xFF0000FFu);
  EXPECT_EQ(form.MyPicShow2->geometry(), form.rect()) << "the control fills the window";
  EXPECT_TRUE(form.FirstTick);
  MoveMouseOver(form.MyPicShow2);
  EXPECT_FALSE(form.Closed());
  // Moving over the window itself only brings the small picture under the pointer.
  QMouseEvent over(QEvent::MouseMove, QPointF(100, 80), form.mapToGlobal(QPointF(100, 80)), Qt::NoButton, Qt::NoButton,
                   Qt::NoModifier);
  QCoreApplication::sendEvent(&form, &over);
  EXPECT_EQ(form.Image1->pos(), QPoint(85, 65));
  EXPECT_FALSE(form.Closed());

  // The pause ends: the next transition runs, and from now on a mouse move ends the saver.
  QElapsedTimer timer;
  timer.start();
  while (form.FirstTick && timer.elapsed() < 5000) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  EXPECT_FALSE(form.FirstTick);
  MoveMouseOver(form.MyPicShow2);
  EXPECT_TRUE(form.Closed());
  EXPECT_FALSE(form.isVisible());
  EXPECT_FALSE(form.Timer1->isActive());
  EXPECT_TRUE(prompts.Records.empty());
}

TEST(ScreenSaver, KeysAndTheSmallPictureCloseIt) {
  const std::string dir = FreshDir("saver_keys");
  const std::string album = MakeAlbum(dir, {{"a.png", PngBytes(9, 7), 0, 0, 0}}, SaverTrailer(0));
  {
    TForm1 form(album, {"/s"});
    form.FormCreate();
    form.Start();
    QKeyEvent shift(QEvent::KeyPress, Qt::Key_Shift, Qt::ShiftModifier);
    QCoreApplication::sendEvent(&form, &shift);
    EXPECT_FALSE(form.Closed()) << "a key without a character";
    QKeyEvent key(QEvent::KeyPress, Qt::Key_Q, Qt::NoModifier, "q");
    QCoreApplication::sendEvent(&form, &key);
    EXPECT_TRUE(form.Closed());
  }
  {
    TForm1 form(album, {"/s"});
    form.FormCreate();
    form.Start();
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(3, 3), form.Image1->mapToGlobal(QPointF(3, 3)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(form.Image1, &press);
    EXPECT_TRUE(form.Closed());
  }
}

// Text items and items that cannot be read are skipped: the picture before stays for one more
// transition, no message appears, and the show goes round the list without end.
TEST(ScreenSaver, SkippedItemsKeepThePictureBeforeAndTheShowLoops) {
  const uint32_t red = 0xFFFF0000u, green = 0xFF00FF00u, blue = 0xFF0000FFu;
  enum TDamage { None, Deflate, PastTheFile, NotAPicture };
  for (TDamage damage : {None, Deflate, PastTheFile, NotAPicture}) {
    SCOPED_TRACE(int(damage));
    const std::string dir = FreshDir("saver_skip");
    std::vector<TAlbumItem> items = {
        {"one.png", SolidPng(8, 6, red)}, {"two.png", SolidPng(8, 6, green)}, {"three.png", SolidPng(8, 6, blue)}};
    if (damage == None) items[1] = {"notes.txt", {'h', 'i'}};
    if (damage == NotAPicture) items[1] = {"two.png", {'n', 'o', 't', ' ', 'P', 'N', 'G'}};
    const std::string album = MakeAlbum(dir, items, SaverTrailer(0));
    if (damage == Deflate || damage == PastTheFile) {
      AlbumReader reader;
      ASSERT_TRUE(reader.Open(album));
      std::vector<uint8_t> bytes = ReadBytes(album);
      const AlbumEntry e = reader.Entries()[1];
      if (damage == Deflate) {
        // Stored blocks of a reserved type: no inflater takes them.
        for (uint32_t i = 0; i < e.DataSize; ++i) bytes[e.DataOffset + i] = 0xFF;
      } else {
        const size_t at = bytes.size() - kAlbumTrailerSize - 2 * kAlbumEntrySize;
        AlbumEntry moved = e;
        moved.DataOffset = uint32_t(bytes.size() + 100);
        const std::vector<uint8_t> encoded = EncodeAlbumEntry(moved);
        std::copy(encoded.begin(), encoded.end(), bytes.begin() + std::ptrdiff_t(at));
      }
      WriteBytes(album, bytes);
    }
    TPromptRecorder prompts;
    TForm1 form(album, {"/s"});
    form.FormCreate();
    EXPECT_EQ(ShownColours(form, 5), (std::vector<uint32_t>{red, red, blue, red, red, blue}));
    EXPECT_TRUE(prompts.Records.empty());
    EXPECT_FALSE(form.Closed());
  }
}

// PCX and Targa pictures carry no signature: the saver knows them by the item's name.
TEST(ScreenSaver, PcxAndTargaItemsShowByTheirNames) {
  const uint32_t red = 0xFFFF0000u, green = 0xFF00FF00u, blue = 0xFF0000FFu;
  const std::vector<uint32_t> greenPx(8 * 6, green), bluePx(8 * 6, blue);
  const std::string dir = FreshDir("saver_pcx");
  const std::string album = MakeAlbum(dir,
                                      {{"one.png", SolidPng(8, 6, red)},
                                       {"two.PCX", EncodePcx(greenPx.data(), 8, 6)},
                                       {"three.tga", EncodeTga(bluePx.data(), 8, 6)}},
                                      SaverTrailer(0));
  TPromptRecorder prompts;
  TForm1 form(album, {"/s"});
  form.FormCreate();
  EXPECT_EQ(ShownColours(form, 3), (std::vector<uint32_t>{red, green, blue, red}));
  EXPECT_TRUE(prompts.Records.empty());
}

TEST(ScreenSaver, APictureLargerThanTheScreenIsStretched) {
  const std::string dir = FreshDir("saver_stretch");
  const std::string album = MakeAlbum(dir, {{"big.png", PngBytes(50, 20)}, {"small.png", PngBytes(30, 20)}},
                                      SaverTrailer(0, aoCenterPictures));
  TForm1 form(album, {"/s"});
  form.ScreenSizeOverride = QSize(40, 30);
  form.FormCreate();
  EXPECT_TRUE(form.MyPicShow2->Stretch());
  EXPECT_TRUE(form.MyPicShow2->StretchFine());
  EXPECT_TRUE(form.MyPicShow2->Center());
  form.MyPicShow2Complete();  // the small picture is loaded ahead
  form.Timer1Timer();
  EXPECT_FALSE(form.MyPicShow2->Stretch());
  // Not full screen: the window takes the picture's size in the middle of the screen.
  EXPECT_EQ(form.size(), QSize(30, 20));
  EXPECT_EQ(form.pos(), QPoint(40 / 2 - 30 / 2, 30 / 2 - 20 / 2));
}

// Not full screen, the window takes the picture's size: in the middle of the screen when the
// album centres its pictures, else at (10, 10).
TEST(ScreenSaver, AWindowedPictureStandsCentredOrAtTenTen) {
  struct Case {
    uint8_t Options;
    QPoint Pos;
  };
  for (const Case& c : {Case{aoCenterPictures, QPoint(400 / 2 - 30 / 2, 300 / 2 - 20 / 2)}, Case{0, QPoint(10, 10)}}) {
    SCOPED_TRACE(int(c.Options));
    const std::string dir = FreshDir("saver_windowed_" + std::to_string(c.Options));
    const std::string album =
        MakeAlbum(dir, {{"a.png", PngBytes(30, 20)}, {"b.png", PngBytes(30, 20)}}, SaverTrailer(0, c.Options));
    TForm1 form(album, {"/s"});
    form.ScreenSizeOverride = QSize(400, 300);
    form.FormCreate();
    EXPECT_FALSE(form.MyPicShow2->Stretch());
    EXPECT_EQ(form.size(), QSize(30, 20));
    EXPECT_EQ(form.pos(), c.Pos);
  }
}

TEST(ScreenSaver, TheConfigurationPanelShowsTheCredits) {
  const std::string dir = FreshDir("saver_config");
  for (const auto& [args, options, logo] : std::vector<std::tuple<std::vector<std::string>, uint8_t, bool>>{
           {{"/c"}, uint8_t(aoFullScreen | aoScreenSaver), true},
           {{}, uint8_t(aoFullScreen | aoScreenSaver), true},
           {{"/c:1234"}, uint8_t(aoFullScreen), false}}) {
    SCOPED_TRACE(args.empty() ? std::string("(none)") : args[0]);
    const std::string album = MakeAlbum(dir, {{"a.png", PngBytes(9, 7)}}, SaverTrailer(0, options));
    TForm1 form(album, args);
    form.FormCreate();
    form.Start();
    EXPECT_EQ(form.Label1->text().toStdString(),
              "This collection of images was compiled and distributed by M. Okafor, who is soley responsible "
              "for its contents.");
    EXPECT_EQ(form.Label2->text(), QString::fromUtf8("Copyright\u00A9 M. Okafor May 2026"));
    EXPECT_EQ(form.Label1->width(), 280);
    EXPECT_EQ(form.Label2->width(), 280);
    EXPECT_EQ(form.Panel1->isVisibleTo(form.Panel2), logo);
    QDialog* config = form.ScreenSaver1.ConfigWindow();
    ASSERT_NE(config, nullptr);
    EXPECT_TRUE(config->isVisible());
    EXPECT_EQ(form.Panel2->parentWidget(), config);
    EXPECT_EQ(form.Panel2->pos(), QPoint(0, 0));
    EXPECT_EQ(config->size(), form.Panel2->size());
    EXPECT_FALSE(form.isVisible());
    EXPECT_FALSE(form.Memo1->toPlainText().isEmpty());
    form.OkButton->click();
    EXPECT_TRUE(form.Closed());
    EXPECT_FALSE(config->isVisible());
  }
}

// A short silent WAV file.
std::vector<uint8_t> SilentWav() {
  const uint32_t samples = 800;
  std::vector<uint8_t> b = {'R', 'I', 'F', 'F', 0, 0, 0,   0,   'W', 'A',  'V',  'E', 'f', 'm',  't',
                            ' ', 16,  0,   0,   0, 1, 0,   1,   0,   0x40, 0x1F, 0,   0,   0x40, 0x1F,
                            0,   0,   1,   0,   8, 0, 'd', 'a', 't', 'a',  0,    0,   0,   0};
  auto put32 = [&](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + size_t(i)] = uint8_t(v >> (8 * i));
  };
  put32(4, 36 + samples);
  put32(40, samples);
  b.insert(b.end(), samples, 0x80);
  return b;
}

// The preview runs in the host's window at the preview size and plays no music; the full-screen
// run plays the music beside the program file. Headless there are no foreign windows: the
// preview falls back to a plain window of the preview size.
TEST(ScreenSaver, OnlyTheRunPlaysMusicAndThePreviewHasThePreviewSize) {
  const std::string dir = FreshDir("saver_music");
  AlbumTrailer t = SaverTrailer(0, aoFullScreen | aoLoopMusic);
  t.MusicFile = "tune.wav";
  const std::string album = MakeAlbum(dir, {{"a.png", PngBytes(9, 7)}}, t);
  WriteBytes(dir + "/tune.wav", SilentWav());
  {
    TForm1 form(album, {"/p", "4242"});
    form.FormCreate();
    form.Start();
    EXPECT_EQ(form.MediaPlayer1.FileName(), "");
    EXPECT_FALSE(form.ScreenSaver1.Embedded());
    EXPECT_EQ(form.size(), QSize(152, 112));
    EXPECT_TRUE(form.isVisible());
    // Inside its host the window keeps the host's size whatever the album asks.
    form.FullScreen = false;
    form.FitAndShow();
    EXPECT_EQ(form.size(), QSize(152, 112));
  }
  {
    TForm1 form(album, {"/s"});
    form.FormCreate();
    EXPECT_EQ(form.MediaPlayer1.FileName(), dir + "/tune.wav");
    EXPECT_TRUE(form.LoopMusic);
  }
}

// A host window that cannot be had (here an id no X window can carry) leaves the saver in a window
// of its own: full screen for a run, the preview's size for a preview.
TEST(ScreenSaver, AHostThatCannotBeHadLeavesAWindowOfItsOwn) {
  const std::string dir = FreshDir("saver_no_host");
  const std::string album = MakeAlbum(dir, {{"a.png", PngBytes(9, 7)}}, SaverTrailer());
  struct TCase {
    std::vector<std::string> Args;
    const char* Variable;
    bool FullScreen;
  } cases[] = {
      {{"-root"}, "0x100000000", true},
      {{"-window-id", "0x100000000"}, nullptr, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Args[0]);
    TForm1 form(album, c.Args, c.Variable);
    ASSERT_NE(form.ScreenSaver1.HostWindow(), 0u);
    form.FormCreate();
    form.Start();
    EXPECT_FALSE(form.ScreenSaver1.Embedded());
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(form.isFullScreen(), c.FullScreen);
    if (!c.FullScreen) {
      EXPECT_EQ(form.size(), QSize(152, 112));
    }
  }
}

// The saver's message dialog keeps the picture stored with it and does not beep; the viewers'
// dialogs show the skin's picture and beep.
TEST(ScreenSaver, ItsMessageDialogKeepsItsOwnPicture) {
  TPlayerServices services(SaverLook());
  SetMainServices(&services);
  EXPECT_FALSE(services.AlertBeeps());
  TAlertDialog dialog;
  QImage stored(20, 10, QImage::Format_RGB32);
  stored.fill(Qt::magenta);
  dialog.Image1->SetPicture(stored);
  AlertDialog = &dialog;
  TPromptRecorder prompts;
  QImage shown;
  prompts.OnPrompt = [&](const TUserPrompt& p) {
    if (auto* d = qobject_cast<TAlertDialog*>(p.Dialog)) shown = d->Image1->Picture();
  };
  ShowAlert("Error", "No pictures");
  AlertDialog = nullptr;
  SetMainServices(nullptr);
  ASSERT_EQ(prompts.Records.size(), 1u);
  EXPECT_EQ(shown, stored);
  EXPECT_TRUE(TPlayerServices().AlertBeeps());
}

// The saver installs its own services while it lives and takes them away when it goes; services
// installed by someone else meanwhile stay in place.
TEST(ScreenSaver, ItsServicesLeaveWithIt) {
  const std::string dir = FreshDir("saver_services");
  const std::string program = dir + "/plain.scr";
  WriteBytes(program, std::vector<uint8_t>(3000, 0x41));
  SetMainServices(nullptr);
  TMainServices* const fallback = &MainServices();
  TPromptRecorder prompts;
  for (const bool replaced : {false, true}) {
    SCOPED_TRACE(replaced);
    TPlayerServices other(SaverLook());
    {
      TForm1 form(program, {"/s"});
      EXPECT_NE(&MainServices(), fallback);
      if (replaced) SetMainServices(&other);
    }
    EXPECT_EQ(&MainServices(), replaced ? &other : fallback);
    SetMainServices(nullptr);
  }
}

}  // namespace
}  // namespace brm
