#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QKeyEvent>
#include <QListWidget>
#include <QTimer>
#include <QToolButton>

#include "players/player_fixtures.h"
#include "publish/album/slide_preview.h"
#include "shared/controls/picture_show.h"

namespace brm {
namespace {

using namespace players_test;

// Slide files on disk for the editor's show.
std::vector<std::string> SlideFiles(const std::string& dir, const std::vector<std::pair<std::string, int>>& files) {
  std::vector<std::string> paths;
  for (const auto& [name, width] : files) {
    const std::string path = dir + "/" + name;
    WriteBytes(path, name.ends_with(".txt") ? std::vector<uint8_t>{'x'} : PngBytes(width, 6, uint32_t(width)));
    paths.push_back(path);
  }
  return paths;
}

// Transitions of one step, so that a show runs quickly.
void FastTransitions(TPreview1Form& form) {
  form.MyPicShow2->SetStep(100);
  form.ScreenSizeOverride = QSize(800, 600);
}

TEST(SlideShow, TheFirstPictureComesTwoSecondsAfterCreationWhateverTheDelay) {
  for (int32_t bar : {0, 100}) {
    TPreview1Form form;
    form.SlideDelay = 6 * bar;
    EXPECT_TRUE(form.Timer1->isActive());
    EXPECT_EQ(form.Timer1->interval(), 2000);
    form.CheckTimer();  // the first check finds it enabled and idle: it stays
    EXPECT_EQ(form.Timer1->interval(), 2000);
  }
}

TEST(SlideShow, ThePauseAfterATransitionFollowsTheDelay) {
  struct TCase {
    int32_t SlideDelay;
    int Interval;
  } cases[] = {{0, 100}, {6 * 100, 60100}, {6 * 10, 6100}, {6 * 1, 700}};
  const std::string dir = FreshDir("show_pause");
  const std::vector<std::string> files = SlideFiles(dir, {{"a.png", 7}, {"b.png", 9}});
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.SlideDelay);
    TPreview1Form form;
    FastTransitions(form);
    form.SlideDelay = c.SlideDelay;
    form.AddLine(files[0] + "|0|0|0");
    form.AddLine(files[1] + "|0|0|0");
    form.FormShow();
    form.Timer1Timer();  // the first picture, then its pause
    EXPECT_EQ(form.Timer1->interval(), c.Interval);
    EXPECT_TRUE(form.Timer1->isActive());
  }
}

TEST(SlideShow, StepDelayGivesTheTransitionStepTime) {
  struct TCase {
    int Delay;
    int Step;
  } cases[] = {{0, 10}, {5, 60}, {100, 1010}, {256 + 5, 60}};  // only the low 8 bits count
  const std::string dir = FreshDir("show_step");
  const std::vector<std::string> files = SlideFiles(dir, {{"a.png", 7}});
  for (const TCase& c : cases) {
    TPreview1Form form;
    form.AddLine(files[0] + "|118|" + std::to_string(c.Delay) + "|4");
    form.ShowNextSlide();
    EXPECT_EQ(form.MyPicShow2->Delay(), c.Step) << c.Delay;
    EXPECT_EQ(form.MyPicShow2->Style(), 118);
    EXPECT_TRUE(form.MyPicShow2->Reverse());
  }
}

TEST(SlideShow, TextLinesAreSkippedAndTheIndexWraps) {
  const std::string dir = FreshDir("show_skip");
  const std::vector<std::string> files = SlideFiles(dir, {{"a.png", 7}, {"b.txt", 0}, {"c.png", 11}});
  TPreview1Form form;
  std::vector<int32_t> loaded;
  form.OnSlideLoaded = [&](int32_t index) { loaded.push_back(index); };
  for (const std::string& f : files) form.AddLine(f + "|0|5|0");
  for (int i = 0; i < 4; ++i) form.ShowNextSlide();
  EXPECT_EQ(loaded, (std::vector<int32_t>{0, 2, 0}));
  EXPECT_EQ(form.SlideIndex, 1);
  EXPECT_EQ(form.MyPicShow2->Picture()->Width(), 7);
}

TEST(SlideShow, BackShowsTheSlideBeforeTheOneOnScreenAlsoWithFewSlides) {
  struct TCase {
    int Slides;
    int32_t IndexBefore;
    int32_t Loaded;
  } cases[] = {
      {5, 3, 0},  // slide 1 on screen, 2 loaded ahead: Back loads slide 0
      {5, 1, 3},  // before the start: counted back from the end of the list
      {2, 0, 1},  // fewer than three slides: the index wraps instead of leaving the list
      {1, 0, 0},
  };
  const std::string dir = FreshDir("show_back");
  std::vector<std::pair<std::string, int>> names;
  for (int i = 0; i < 5; ++i) names.push_back({"p" + std::to_string(i) + ".png", 5 + i});
  const std::vector<std::string> files = SlideFiles(dir, names);
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Slides);
    TPreview1Form form;
    FastTransitions(form);
    for (int i = 0; i < c.Slides; ++i) form.AddLine(files[size_t(i)] + "|0|0|0");
    std::vector<int32_t> loaded;
    form.OnSlideLoaded = [&](int32_t index) { loaded.push_back(index); };
    form.SlideIndex = c.IndexBefore;
    form.PMultiMedia3Click();
    ASSERT_FALSE(loaded.empty());
    EXPECT_EQ(loaded.front(), c.Loaded);
  }
}

TEST(SlideShow, AVcrSlideStopsTheShowWithItsButtons) {
  const std::string dir = FreshDir("show_vcr");
  const std::vector<std::string> files = SlideFiles(dir, {{"a.png", 7}, {"b.png", 9}});
  TPreview1Form form;
  FastTransitions(form);
  form.AddLine(files[0] + "|0|0|2");
  form.AddLine(files[1] + "|0|0|0");
  form.FormShow();
  form.Timer1Timer();
  EXPECT_FALSE(form.Timer1->isActive());
  for (QToolButton* b : {form.PMultiMedia2, form.PMultiMedia3, form.PMultiMedia4, form.PMultiMedia5})
    EXPECT_FALSE(b->isHidden());
  form.PMultiMedia4Click();  // Play: the slide loaded ahead, and the timer runs again
  EXPECT_TRUE(form.PMultiMedia2->isHidden());
  EXPECT_TRUE(form.Timer1->isActive());
  EXPECT_EQ(form.MyPicShow2->Picture()->Width(), 7);  // the next one (a) is loaded ahead again
}

// A windowed show waits out of sight until its first picture places the window.
TEST(SlideShow, WindowedPicturesStandAtTenTenWithTheirSize) {
  const std::string dir = FreshDir("show_windowed");
  const std::vector<std::string> files = SlideFiles(dir, {{"a.png", 23}});
  TPreview1Form form;
  FastTransitions(form);
  form.FullScreen = false;
  form.CenterPictures = false;
  form.AddLine(files[0] + "|0|0|0");
  form.FormShow();
  EXPECT_EQ(form.pos(), QPoint(-2300, -2300));
  form.FitAndShow();
  EXPECT_EQ(form.pos(), QPoint(10, 10));
  EXPECT_EQ(form.size(), QSize(23, 6));
  EXPECT_FALSE(form.MyPicShow2->Stretch());
}

// A full-screen show fills the window with its picture control; the picture stands in the
// middle when the show centres its pictures, else at the top left.
TEST(SlideShow, FullScreenPicturesAreCentredWhenAsked) {
  const std::string dir = FreshDir("show_centred");
  const std::string file = dir + "/a.png";
  WriteBytes(file, PngBytes(40, 30, 7));
  const std::vector<uint32_t> px = Gradient(40, 30, 7);
  for (const bool centre : {true, false}) {
    SCOPED_TRACE(centre);
    TPreview1Form form;
    FastTransitions(form);
    form.FullScreen = true;
    form.CenterPictures = centre;
    form.AddLine(file + "|0|0|0");
    form.FormShow();
    form.FitAndShow();
    for (int i = 0; i < 500 && form.MyPicShow2->Busy(); ++i) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    ASSERT_FALSE(form.MyPicShow2->Busy());
    EXPECT_EQ(form.MyPicShow2->geometry(), QRect(QPoint(0, 0), QSize(800, 600)));
    const QImage shot = form.MyPicShow2->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QPoint origin = centre ? QPoint((800 - 40) / 2, (600 - 30) / 2) : QPoint(0, 0);
    EXPECT_EQ(shot.pixel(origin + QPoint(20, 15)), px[15 * 40 + 20]);
    EXPECT_EQ(shot.pixel(origin + QPoint(39, 29)), px[29 * 40 + 39]);
    const QPoint outside = centre ? QPoint(5, 5) : QPoint(400, 300);
    EXPECT_EQ(shot.pixel(outside), 0xFF000000u);
  }
}

class AlbumShow : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string dir = FreshDir("show_album");
    AlbumTrailer t;
    t.Options = aoFullScreen;
    album_ = MakeAlbum(dir,
                       {{"one.png", PngBytes(5, 4, 1), 0, 0, 0},
                        {"two.txt", {'t'}, 0, 0, 0},
                        {"three.png", PngBytes(6, 4, 2), 0, 0, afReverse},
                        {"four.png", PngBytes(7, 4, 3), 0, 0, 0}},
                       t);
    ASSERT_TRUE(reader_.Open(album_));
  }
  void Fill(TPreview1Form& form, int32_t loopCount) {
    FastTransitions(form);
    form.SetAlbum(&reader_);
    for (const AlbumEntry& e : reader_.Entries())
      form.AddLine(e.Name + "|" + std::to_string(e.Effect) + "|" + std::to_string(e.StepDelay));
    form.LoopCount = loopCount;
    form.SlideDelay = 0;
  }
  std::string album_;
  AlbumReader reader_;
};

TEST_F(AlbumShow, OnePassShowsEachPictureOnceAndClosesAfterTheLastPause) {
  TPreview1Form form;
  Fill(form, 1);
  std::vector<int32_t> loaded;
  std::vector<int32_t> shown;
  form.OnSlideLoaded = [&](int32_t index) { loaded.push_back(index); };
  form.MyPicShow2->OnChange = [&](QObject*) {};
  QEventLoop loop;
  QObject::connect(&form, &QDialog::finished, &loop, &QEventLoop::quit);
  QTimer guard;
  guard.setSingleShot(true);
  QObject::connect(&guard, &QTimer::timeout, &loop, &QEventLoop::quit);
  guard.start(10000);
  form.show();         // runs FormShow: the first picture is loaded ahead
  form.Timer1Timer();  // no need to wait the first two seconds
  if (form.isVisible()) loop.exec();
  EXPECT_TRUE(guard.isActive()) << "the show did not end by itself";
  EXPECT_EQ(form.result(), QDialog::Accepted);
  // Pictures 1, 3, 4 each loaded once in the pass; the text item counts for nothing; the
  // closing step reads the first line again before it closes.
  EXPECT_EQ(loaded, (std::vector<int32_t>{0, 2, 3, 0}));
  EXPECT_TRUE(form.Finished);
  EXPECT_FALSE(form.Timer1->isActive());
}

// A PCX slide carries no signature: the show knows it by its name.
TEST(AlbumShowPictures, APcxSlideLoadsByItsName) {
  const std::string dir = FreshDir("show_album_pcx");
  const std::string album = MakeAlbum(dir, {{"one.png", PngBytes(5, 4, 1)}, {"two.pcx", PcxBytes(9, 3, 2)}}, {});
  AlbumReader reader;
  ASSERT_TRUE(reader.Open(album));
  TPreview1Form form;
  FastTransitions(form);
  form.SetAlbum(&reader);
  for (const AlbumEntry& e : reader.Entries()) form.AddLine(e.Name + "|0|0");
  std::vector<int32_t> loaded;
  form.OnSlideLoaded = [&](int32_t index) { loaded.push_back(index); };
  form.SlideIndex = 1;
  form.ShowNextSlide();
  EXPECT_EQ(loaded, std::vector<int32_t>{1});
  ASSERT_NE(form.MyPicShow2->Picture(), nullptr);
  EXPECT_EQ(form.MyPicShow2->Picture()->Width(), 9);
  EXPECT_EQ(form.MyPicShow2->Picture()->Height(), 3);
}

TEST_F(AlbumShow, TheEntryFlagsDriveTheSlideAndAKeyStopsTheTimer) {
  TPreview1Form form;
  Fill(form, 0);
  form.SlideIndex = 2;
  form.ShowNextSlide();
  EXPECT_TRUE(form.MyPicShow2->Reverse());
  EXPECT_EQ(form.MyPicShow2->Picture()->Width(), 6);
  // Endless: wrapping round the list never finishes the show.
  form.ShowNextSlide();
  EXPECT_EQ(form.SlideIndex, 0);
  EXPECT_FALSE(form.Finished);

  QKeyEvent key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a");
  QCoreApplication::sendEvent(&form, &key);
  EXPECT_FALSE(form.Timer1->isActive());
  EXPECT_EQ(form.result(), QDialog::Accepted);
}

}  // namespace
}  // namespace brm
