// The animation-effects and add-sound dialogs, headless: the effect list and its pages, the
// panels each effect shows, the wipe list with its icons and preview step, the filter list, and
// the sound test with its player.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QStackedWidget>
#include <QStyleOptionViewItem>
#include <QToolButton>
#include <filesystem>
#include <fstream>

#include "codecs/picture_io.h"
#include "common/test_util.h"
#include "document/frame_effects.h"
#include "effects/animation/ani_effect_form.h"
#include "effects/animation/wav_form.h"
#include "shared/controls/effect_icons.h"
#include "shared/controls/picture_show.h"

namespace brm {
namespace {

// The stream is a temporary, so the file is written out and closed before the path is returned,
// and a form built from that path reads the whole text. Binary mode keeps "\r\n" as given on every
// platform.
std::string WriteText(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
  return path;
}

TEST(AniEffectForm, ListsTheTwentyEffectsEachWithItsPage) {
  test::TTempDir dir;
  TAniEffectForm form(nullptr, WriteText(dir.Path() + "/filters.brm", ""));
  const std::vector<std::string> expected{"Blur",    "Brightness",  "Curl Edges",  "Dissolve",  "Filters",
                                          "Flash",   "Frame Range", "Motion",      "Pixelize",  "Reverse",
                                          "Ripple",  "Rotate",      "Scroll Text", "Spotlight", "Spray",
                                          "Texture", "Tint",        "Wave",        "Whirlpool", "Wipe"};
  ASSERT_EQ(form.ListBox1->count(), 20);
  ASSERT_EQ(form.Notebook1->count(), 20);
  for (int i = 0; i < 20; ++i) {
    EXPECT_EQ(form.ListBox1->item(i)->text().toStdString(), expected[size_t(i)]);
    // Choosing the row is what turns the page, so a page out of step with the list fails under its
    // own effect's name.
    form.ListBox1->setCurrentRow(i);
    EXPECT_EQ(form.ActivePage(), expected[size_t(i)]);
  }
  EXPECT_EQ(form.windowTitle().toStdString(), "Animation Effects");
  // An empty filter file leaves "Filters" empty.
  EXPECT_EQ(form.ComboBox3->count(), 0);
}

TEST(AniEffectForm, EachEffectShowsItsFramePanels) {
  test::TTempDir dir;
  // No file is written at this path, so the form must also open without a filter list.
  TAniEffectForm form(nullptr, dir.Path() + "/none.brm");
  struct Case {
    const char* page;
    bool toFrame, generate, existing;
  };
  // Blur and Tint want the same panels. Reverse is the one case here without the generate panel,
  // and Wipe and Frame Range are the two without the check box.
  for (const Case c :
       {Case{"Blur", false, true, true}, Case{"Reverse", true, false, true}, Case{"Wipe", true, true, false},
        Case{"Dissolve", true, true, true}, Case{"Frame Range", false, true, false}, Case{"Tint", false, true, true}}) {
    const auto found = form.ListBox1->findItems(c.page, Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1);
    form.ListBox1->setCurrentItem(found.front());
    // The form is never shown here, so isVisible() would be false for every panel. isHidden()
    // tells whether the panel itself was hidden, whatever its parents' state.
    EXPECT_EQ(!form.ToFramePanel->isHidden(), c.toFrame) << c.page;
    EXPECT_EQ(!form.GeneratePanel->isHidden(), c.generate) << c.page;
    EXPECT_EQ(!form.CheckBox2->isHidden(), c.existing) << c.page;
  }
}

TEST(AniEffectForm, TheWipeListHasItsStylesIconsAndPreviewStep) {
  test::TTempDir dir;
  TAniEffectForm form(nullptr, dir.Path() + "/none.brm");
  ASSERT_EQ(form.ComboBox1->count(), 122);
  EXPECT_EQ(form.ComboBox1->currentIndex(), 0);
  struct Entry {
    int number;
    const char* text;
    int icon;
  };
  // Style numbers count from 1 and the combo box's items from 0, so style 51, "Zoom In", is item
  // 50.
  for (const Entry e : {Entry{1, "Tilt", 5}, Entry{51, "Zoom In", 4}, Entry{55, "Cross Wipe", 2},
                        Entry{116, "PinWheel", 17}, Entry{118, "Fade", 4}, Entry{122, "Rotate", 14}}) {
    EXPECT_EQ(form.ComboBox1->itemText(e.number - 1).toStdString(), e.text) << e.number;
    EXPECT_EQ(TransitionStyleIcon(e.number), e.icon) << e.number;
    // Both pictures are brought to one pixel format, so that the comparison is about their pixels
    // and not about how each pixmap happens to store them.
    const QImage shown =
        form.ComboBox1->itemIcon(e.number - 1).pixmap(16, 16).toImage().convertToFormat(QImage::Format_ARGB32);
    const QImage icon = EffectIcon(e.icon).toImage().convertToFormat(QImage::Format_ARGB32);
    EXPECT_EQ(shown, icon) << "entry " << e.number << " draws zicon_" << e.icon;
  }
  // The step: the work image's width div the frames to generate, plus one (at most 100).
  TBitmap32 work;
  work.SetSize(300, 20);
  work.Clear(0xFF336699u);
  form.WorkImage = &work;
  struct Step {
    int generate, step;
  };
  // With a width of 300: 300 / 1 + 1 = 301 is held to 100, 300 / 20 + 1 = 16, and 300 / 300 + 1 =
  // 2.
  for (const Step s : {Step{1, 100}, Step{20, 16}, Step{300, 2}}) {
    form.SpinEdit1->setValue(s.generate);
    form.ReplayButton->click();
    EXPECT_EQ(form.MyPicShow1->Step(), s.step) << s.generate;
  }
  form.CheckBox1->setChecked(true);
  // ReplayButton is not clicked after this, so the choice alone must bring the new style to the
  // preview. Item 50 arrives there as style 51.
  form.ComboBox1->setCurrentIndex(50);
  EXPECT_EQ(form.MyPicShow1->Style(), 51);
  EXPECT_TRUE(form.MyPicShow1->Reverse());
  EXPECT_EQ(form.MyPicShow1->Picture()->Width(), 300);
  form.MyPicShow1->Stop();
}

TEST(AniEffectForm, ControlsFollowEachOther) {
  test::TTempDir dir;
  // The name is the text before a line's first comma, so "Edge finder,0,-1,0" is listed as "Edge
  // finder".
  TAniEffectForm form(nullptr, WriteText(dir.Path() + "/f.brm", "Soften,1,1,1\r\nEdge finder,0,-1,0\r\n"));
  // The filter list shows each line's name.
  ASSERT_EQ(form.ComboBox3->count(), 2);
  EXPECT_EQ(form.ComboBox3->itemText(0).toStdString(), "Soften");
  EXPECT_EQ(form.ComboBox3->itemText(1).toStdString(), "Edge finder");
  EXPECT_EQ(form.ComboBox3->currentIndex(), 0);
  // Changing the delay number selects its option whatever was chosen.
  form.RadioGroup7->SetItemIndex(0);
  // Option 0 was chosen just before, so finding option 3 afterwards can only come from the change
  // of the number.
  form.spSkinSpinEdit1->setValue(25);
  EXPECT_EQ(form.RadioGroup7->ItemIndex(), 3);
  EXPECT_EQ(form.RadioGroup7->ItemIndex(), 3);
  // The bars are mirrored as text.
  form.brightbar->setValue(-40);
  EXPECT_EQ(form.Edit2->text().toStdString(), "-40");
  form.anglebar->setValue(90);
  EXPECT_EQ(form.AngleEdit->text().toStdString(), "90");
  // With "Glare" the width copies into the height; "Diffuse" keeps them apart.
  form.SpinEdit35->setValue(33);
  // A new form stands on "Diffuse", so the height still has its starting value of 10 after the
  // width became 33.
  EXPECT_EQ(form.SpinEdit36->value(), 10);
  form.RadioButton6->setChecked(true);
  form.SpinEdit35->setValue(44);
  EXPECT_EQ(form.SpinEdit36->value(), 44);
}

TEST(AniEffectForm, TheValuesCarryEachControlToItsOwnField) {
  test::TTempDir dir;
  TAniEffectForm form(nullptr, WriteText(dir.Path() + "/f.brm", "Soften,1,1,1\r\n"));
  // Every control gets a value no other control has.
  form.SpinEdit2->setValue(2);
  form.SpinEdit3->setValue(3);
  form.SpinEdit1->setValue(4);
  form.brightbar->setValue(-30);
  form.RadioGroup5->SetItemIndex(2);
  form.ComboBox4->setCurrentIndex(3);
  form.Curlbar->setValue(50);
  form.GaugeBar6->setValue(200);
  form.spSkinSpinEdit1->setValue(19);
  // This has to follow the delay above: changing the delay selects option 3 by itself, which would
  // overwrite the 2 expected in RangeAction.
  form.RadioGroup7->SetItemIndex(2);
  form.MotionBar->setValue(5);
  form.anglebar->setValue(33);
  form.RadioGroup2->SetItemIndex(1);
  form.ampbar->setValue(11);
  form.Wavelenbar->setValue(13);
  form.phasebar->setValue(17);
  form.RadioGroup4->SetItemIndex(1);
  form.SpinEdit5->setValue(27);
  form.RadioGroup3->SetItemIndex(3);
  form.SpinEdit6->setValue(8);
  form.SpinEdit35->setValue(21);  // "Diffuse": the height stays apart
  form.SpinEdit36->setValue(22);
  form.SpinEdit37->setValue(23);
  form.SpinEdit38->setValue(24);
  form.TrackBar4->setValue(15);
  form.RadioGroup8->SetItemIndex(2);
  form.TrackBar2->setValue(9);
  form.Trackbar3->setValue(7);
  form.Whirlpoolbar->setValue(12);
  form.RadioGroup6->SetItemIndex(1);
  form.SpinEdit40->setValue(25);
  form.SpinEdit41->setValue(26);
  form.ComboBox1->setCurrentIndex(5);
  // The values are taken once, after the last control is set, so a setting that disturbed an
  // earlier control shows up as a wrong field below.
  const TFrameEffectValues v = form.Values();
  struct Field {
    const char* name;
    int32_t got, want;
  };
  // EXPECT_EQ lets the loop go on, so one run names every field that is wrong. WipeStyle is the
  // chosen index plus one, 5 giving 6, while CurlSide is the plain index 3.
  for (const Field f : {Field{"From", v.From, 2},
                        Field{"To", v.To, 3},
                        Field{"N", v.N, 4},
                        Field{"Brightness", v.Brightness, -30},
                        Field{"BrightnessChannels", v.BrightnessChannels, 2},
                        Field{"CurlSide", v.CurlSide, 3},
                        Field{"CurlSize", v.CurlSize, 50},
                        Field{"CurlOpacity", v.CurlOpacity, 200},
                        Field{"RangeDelay", v.RangeDelay, 19},
                        Field{"RangeAction", v.RangeAction, 2},
                        Field{"MotionAmount", v.MotionAmount, 5},
                        Field{"MotionAngle", v.MotionAngle, 33},
                        Field{"PixelizeShape", v.PixelizeShape, 1},
                        Field{"RippleAmplitude", v.RippleAmplitude, 11},
                        Field{"RippleWaveLength", v.RippleWaveLength, 13},
                        Field{"RipplePhase", v.RipplePhase, 17},
                        Field{"RotateKind", v.RotateKind, 1},
                        Field{"RotateDegrees", v.RotateDegrees, 27},
                        Field{"ScrollDirection", v.ScrollDirection, 3},
                        Field{"ScrollStart", v.ScrollStart, 8},
                        Field{"SpotWidth", v.SpotWidth, 21},
                        Field{"SpotHeight", v.SpotHeight, 22},
                        Field{"SpotX", v.SpotX, 23},
                        Field{"SpotY", v.SpotY, 24},
                        Field{"SprayRadius", v.SprayRadius, 15},
                        Field{"WaveKind", v.WaveKind, 2},
                        Field{"WaveLength", v.WaveLength, 9},
                        Field{"WaveAmplitude", v.WaveAmplitude, 7},
                        Field{"WhirlStrength", v.WhirlStrength, 12},
                        Field{"WhirlDirection", v.WhirlDirection, 1},
                        Field{"WhirlX", v.WhirlX, 25},
                        Field{"WhirlY", v.WhirlY, 26},
                        Field{"WipeStyle", v.WipeStyle, 6}})
    EXPECT_EQ(f.got, f.want) << f.name;
  // The test never checks RadioButton6, the "Glare" choice, so the flag keeps its starting state.
  EXPECT_FALSE(v.SpotGlare);
  // The value carries the filter's whole line without its line end, although the combo box shows
  // just the name.
  EXPECT_EQ(v.FilterLine, "Soften,1,1,1");
}

// Each bar and spin edit of the effect pages starts at its own range and value; the value at the
// low end shows that the range's first step is open.
TEST(AniEffectForm, TheBarsStartWithTheirRangesAndValues) {
  test::TTempDir dir;
  TAniEffectForm form(nullptr, dir.Path() + "/none.brm");
  struct Range {
    const char* name;
    int low, high, value;  // found
    int wantLow, wantHigh, wantValue;
  };
  // QSlider and QSpinBox share no base class that offers minimum(), maximum() and value(), so two
  // small helpers bring them to one record.
  auto bar = [](const char* name, const QSlider* b, int low, int high, int value) {
    return Range{name, b->minimum(), b->maximum(), b->value(), low, high, value};
  };
  auto spin = [](const char* name, const QSpinBox* s, int low, int high, int value) {
    return Range{name, s->minimum(), s->maximum(), s->value(), low, high, value};
  };
  // The widgets are read while this array is built, before anything on the form is changed, so
  // these are the starting values.
  const Range ranges[] = {
      bar("brightbar", form.brightbar, -255, 255, 10),
      bar("Curlbar", form.Curlbar, 6, 250, 100),
      bar("GaugeBar6", form.GaugeBar6, 0, 255, 255),
      bar("MotionBar", form.MotionBar, 2, 50, 2),
      bar("anglebar", form.anglebar, 0, 360, 45),
      bar("ampbar", form.ampbar, 1, 100, 6),
      bar("Wavelenbar", form.Wavelenbar, 1, 200, 6),
      bar("phasebar", form.phasebar, 0, 360, 2),
      bar("TrackBar4", form.TrackBar4, 2, 100, 6),
      bar("TrackBar2", form.TrackBar2, 2, 100, 6),
      bar("Trackbar3", form.Trackbar3, 2, 100, 6),
      bar("Whirlpoolbar", form.Whirlpoolbar, 1, 30, 10),
      spin("spSkinSpinEdit1", form.spSkinSpinEdit1, 1, 500, 10),
      spin("SpinEdit5", form.SpinEdit5, 1, 360, 45),
  };
  for (const Range& r : ranges) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(r.low, r.wantLow);
    EXPECT_EQ(r.high, r.wantHigh);
    EXPECT_EQ(r.value, r.wantValue);
  }
  // The motion amount reaches down to 2 and no further.
  form.MotionBar->setValue(1);
  // The slider clamps what it is given to its range, so the 1 set above becomes 2.
  EXPECT_EQ(form.Values().MotionAmount, 2);
}

TEST(AniEffectForm, TheTextureListHoldsTheFoldersBitmapsAndSkipsBrokenOnes) {
  test::TTempDir dir;
  TAniEffectForm form(nullptr, dir.Path() + "/none.brm");
  // Four opaque green pixels make a picture of 2 x 2. One plain colour stays the same when
  // stretched, so the thumbnail can be checked exactly.
  const std::vector<uint32_t> px(4, 0xFF00FF00u);
  SaveBitmapFile(dir.Path() + "/b.bmp", px.data(), 2, 2);
  // The upper-case ending must be accepted too. The rows are expected as A, b, c, although b.bmp
  // is written first.
  SaveBitmapFile(dir.Path() + "/A.BMP", px.data(), 2, 2);
  WriteText(dir.Path() + "/c.bmp", "not a bitmap");
  WriteText(dir.Path() + "/d.txt", "text");
  std::string stored;
  // Stands in for the folder chooser, so the click on the button below needs no answer from a
  // user.
  form.ChooseFolder = [&](const std::string&) { return dir.Path(); };
  form.OnTextureDir = [&](const std::string& f) { stored = f; };
  form.FolderButton->click();
  EXPECT_EQ(stored, dir.Path());
  // Three items means that c.bmp is listed by its ending although it cannot be read, while d.txt
  // is left out.
  ASSERT_EQ(form.ListBox4->count(), 3);
  EXPECT_EQ(form.ListBox4->currentRow(), 0);
  // Every item draws, the unreadable one as nothing, never an exception.
  form.ListBox1->setCurrentRow(15);
  form.resize(700, 500);
  form.show();
  QApplication::processEvents();
  EXPECT_FALSE(form.ListBox4->grab().isNull());
  form.hide();
  // Each item, drawn in its place, shows its picture stretched to 32 x 32 two pixels in from the
  // item's corner (and nothing else left of its name, which starts 40 pixels in, 10 down); the
  // unreadable file draws nothing at all.
  const QRgb ground = qRgb(32, 48, 64);
  const QRect place(10, 20, 160, 36);
  // Calls the item delegate directly on a picture of known ground. The option's state is just
  // "enabled", so no selection or focus is asked for that could colour the ground.
  const auto drawItem = [&](int row) {
    QImage image(180, 60, QImage::Format_ARGB32);
    image.fill(ground);
    QPainter p(&image);
    QStyleOptionViewItem option;
    option.rect = place;
    option.state = QStyle::State_Enabled;
    form.ListBox4->itemDelegate()->paint(&p, option, form.ListBox4->model()->index(row, 0));
    // The painter must be finished before the picture it paints on is handed back.
    p.end();
    return image;
  };
  for (const int row : {0, 1}) {
    SCOPED_TRACE(row);
    const QImage image = drawItem(row);
    int wrong = 0;
    for (int y = 0; y < 60; ++y)
      for (int x = 0; x < place.left() + 40; ++x) {
        // The item's corner is at 10, 20 and the thumbnail starts two pixels in, so its 32 x 32
        // pixels cover x 12 to 43 and y 22 to 53.
        const bool thumb = x >= 12 && x < 44 && y >= 22 && y < 54;
        // The count goes up only for a pixel that differs, and only the first one is reported with
        // its place; the total is checked after the loop.
        if (image.pixel(x, y) != (thumb ? qRgb(0, 255, 0) : ground) && wrong++ == 0)
          ADD_FAILURE() << "first wrong pixel " << x << "," << y;
      }
    EXPECT_EQ(wrong, 0);
    // Right of that lies exactly the item's name, written with its cell's top left corner 40
    // pixels in and 10 down.
    QImage named(180, 60, QImage::Format_ARGB32);
    named.fill(ground);
    QPainter np(&named);
    // drawText takes the baseline and not the top of the text, so the font's ascent is added: x is
    // 10 + 40 = 50 and y is 20 + 10 + ascent. The name is drawn without its ending.
    np.drawText(place.topLeft() + QPoint(40, 10 + np.fontMetrics().ascent()), row == 0 ? "A" : "b");
    np.end();
    int differing = 0;
    // Starts at x = 50, where the loop above stopped, so the two together cover the whole picture.
    for (int y = 0; y < 60; ++y)
      for (int x = place.left() + 40; x < 180; ++x) differing += image.pixel(x, y) != named.pixel(x, y);
    EXPECT_EQ(differing, 0);
  }
  // Row 2 is c.bmp. ASSERT_EQ ends the test at the first painted pixel, where EXPECT_EQ could
  // report up to 180 x 60 of them.
  const QImage broken = drawItem(2);
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < 180; ++x) ASSERT_EQ(broken.pixel(x, y), ground) << x << "," << y;

  // A folder that does not exist empties the list.
  form.Edit4->setText(QString::fromStdString(dir.Path() + "/missing"));
  // Changing the text is enough to read the folder again; FolderButton is not clicked here.
  EXPECT_EQ(form.ListBox4->count(), 0);
}

// A media player that records what the dialog asks of it.
class TRecordingPlayer : public TMediaPlayerPort {
 public:
  // The name stays empty until a file is opened, which is how the test sees that a missing file
  // never reached the player.
  void Open(const std::string& fileName) override { Opened = fileName; }
  void Play() override { playing_ = true; }
  void Stop() override {
    playing_ = false;
    ++Stops;
  }
  void Close() override { ++Closes; }
  bool Playing() const override { return playing_; }
  std::string Opened;
  // Counters rather than flags, so that a second stop or close would be noticed.
  int Stops = 0, Closes = 0;

 private:
  bool playing_ = false;
};

TEST(WavForm, TheTestSoundPlaysAndClosingStopsIt) {
  test::TTempDir dir;
  const std::string wav = WriteText(dir.Path() + "/tone.wav", "RIFF....WAVE");
  // Declared outside the block below, so that it outlives the form and can still be asked once the
  // form is destroyed.
  TRecordingPlayer player;
  {
    TWavForm form(nullptr, &player);
    EXPECT_EQ(form.windowTitle().toStdString(), "Add audio file to animation");
    // A name of no file does nothing.
    form.Edit1->setText(QString::fromStdString(dir.Path() + "/missing.wav"));
    form.SoundTestBtn->click();
    EXPECT_TRUE(player.Opened.empty());
    EXPECT_FALSE(player.Playing());
    form.Edit1->setText(QString::fromStdString(wav));
    form.SoundTestBtn->click();
    EXPECT_EQ(player.Opened, wav);
    EXPECT_TRUE(player.Playing());
    form.CancelBtn->click();
    EXPECT_FALSE(player.Playing());
    EXPECT_EQ(player.Stops, 1);
    EXPECT_EQ(player.Closes, 1);
  }
  // The form is gone by now. Cancel had already closed the player, and destroying the form must
  // not close it again.
  EXPECT_EQ(player.Closes, 1) << "closed once";
  // Browsing puts the chosen name into the edit; Cancel of the chooser keeps it.
  TWavForm form(nullptr, &player);
  form.ChooseFile = [](std::string& name) {
    name = "/sounds/a.wav";
    return true;
  };
  form.BrowseButton->click();
  EXPECT_EQ(form.Edit1->text().toStdString(), "/sounds/a.wav");
  // This chooser changes the name and still returns false, so the edit has to go by the result and
  // not by the changed name.
  form.ChooseFile = [](std::string& name) {
    name = "/sounds/b.wav";
    return false;
  };
  form.BrowseButton->click();
  EXPECT_EQ(form.Edit1->text().toStdString(), "/sounds/a.wav");
}

}  // namespace
}  // namespace brm
