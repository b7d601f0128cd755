#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QIcon>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <memory>
#include <vector>

#include "document/child_form.h"
#include "document/document_host_double.h"
#include "files/browsers/browser_host.h"
#include "files/browsers/file_request.h"
#include "palettes/color_palette.h"
#include "palettes/fill_palette.h"
#include "palettes/gradient_list.h"
#include "platform/alerts.h"
#include "raster/fills.h"
#include "raster/gradient_fill.h"
#include "views/image32.h"

namespace brm {
namespace {

std::string FpPath(const QTemporaryDir& dir, const char* name) { return dir.filePath(name).toStdString(); }

// An 8 x 8 checker pattern of black and white.
void FpWritePattern(const std::string& path) {
  TBitmap32 b;
  b.SetSize(8, 8);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) b.SetPixel(x, y, ((x / 2 + y / 2) & 1) ? 0xFFFFFFFFu : 0xFF000000u);
  b.SaveToFile(path);
}

bool FpSameColours(const TBitmap32& a, const TBitmap32& b) {
  if (a.Width() != b.Width() || a.Height() != b.Height()) return false;
  for (int y = 0; y < a.Height(); ++y)
    for (int x = 0; x < a.Width(); ++x)
      if ((a.GetPixel(x, y) & 0xFFFFFF) != (b.GetPixel(x, y) & 0xFFFFFF)) return false;
  return true;
}

// The gradient the preview should show, drawn on a bitmap of its own.
std::unique_ptr<TBitmap32> FpGradient(const TFillPalette& f, int style, int angle, TPoint centre) {
  auto b = std::make_unique<TBitmap32>();
  b->SetSize(110, 100);
  b->GradientStyle = style;
  b->GradientAngle = angle;
  GradientFill(*b, *b, WinColor(f.Color1), WinColor(f.Color2), centre.X, centre.Y);
  return b;
}

TEST(FillPalette, GradientsAndPatternsExcludeEachOtherAndBothMayBeOff) {
  QTemporaryDir dir;
  TFillPalette f(nullptr, dir.path().toStdString());
  f.Color1 = 0xFF204060u;
  EXPECT_EQ(f.GradientStyle, 1);
  EXPECT_EQ(f.Preview().GradientCenter.X, 55);
  EXPECT_EQ(f.Preview().GradientCenter.Y, 50);
  f.CheckBox2->click();
  EXPECT_TRUE(f.CheckBox2->isChecked());
  f.CheckBox1->click();
  EXPECT_TRUE(f.CheckBox1->isChecked());
  EXPECT_FALSE(f.CheckBox2->isChecked());
  EXPECT_TRUE(f.Trackbar4->isVisibleTo(&f));
  EXPECT_TRUE(FpSameColours(f.Preview(), *FpGradient(f, 1, 0, {55, 50})));
  f.CheckBox2->click();
  EXPECT_FALSE(f.CheckBox1->isChecked());
  EXPECT_TRUE(f.CheckBox2->isChecked());
  EXPECT_FALSE(f.Trackbar4->isVisibleTo(&f));
  f.CheckBox2->click();
  EXPECT_FALSE(f.CheckBox1->isChecked());
  EXPECT_FALSE(f.CheckBox2->isChecked());
  EXPECT_EQ(f.Preview().GetPixel(3, 3), 0xFF204060u);
  // The preview bitmap carries the choice back to the caller.
  f.RadioButton2->setChecked(true);
  f.BitBtn1->click();
  EXPECT_EQ(f.result(), 1);
  EXPECT_FALSE(f.Preview().UseGradient);
  EXPECT_FALSE(f.Preview().UsePattern);
  EXPECT_TRUE(f.Preview().Hollow);
}

// Each gradient button shows its own style, drawn black to white: the linear one runs dark to
// light from left to right, and no two buttons show the same picture.
TEST(FillPalette, EachGradientButtonShowsItsStyle) {
  QTemporaryDir dir;
  TFillPalette f(nullptr, dir.path().toStdString());
  std::vector<QImage> pictures;
  for (QToolButton* b : f.GradientButtons) {
    ASSERT_FALSE(b->icon().isNull()) << b->objectName().toStdString();
    pictures.push_back(b->icon().pixmap(b->iconSize()).toImage());
  }
  const QImage& linear = pictures[0];
  ASSERT_EQ(f.GradientButtons[0]->property("Tag").toInt(), 1);
  const int y = linear.height() / 2;
  EXPECT_LT(qGray(linear.pixel(1, y)), 64);
  EXPECT_GT(qGray(linear.pixel(linear.width() - 2, y)), 192);
  EXPECT_EQ(qAlpha(linear.pixel(1, y)), 255);
  for (size_t i = 0; i < pictures.size(); ++i)
    for (size_t j = i + 1; j < pictures.size(); ++j) EXPECT_NE(pictures[i], pictures[j]) << i << " " << j;
}

// The note under the gradients shows whole, above the buttons.
TEST(FillPalette, TheNoteUnderTheGradientsIsNotCut) {
  QTemporaryDir dir;
  TFillPalette f(nullptr, dir.path().toStdString());
  const QRect note = f.Balloon2->geometry();
  EXPECT_LE(f.Balloon2->heightForWidth(note.width()), note.height());
  EXPECT_LE(note.bottom(), f.BitBtn1->geometry().top());
  EXPECT_GE(note.top(), f.RadioButton1->geometry().bottom());
  EXPECT_LE(f.BitBtn1->geometry().bottom(), f.height());
}

TEST(FillPalette, APredefinedGradientGivesStyleItemPlusFourteen) {
  QTemporaryDir dir;
  for (int item : {0, 5, 26}) {
    TFillPalette f(nullptr, dir.path().toStdString());
    f.Color1 = 0xFFFF0000u;
    f.Color2 = 0xFF0000FFu;
    f.GradientButtons[2]->click();
    EXPECT_TRUE(f.GradientButtons[2]->isChecked());
    int okResult = -1, cancelResult = -1;
    f.RunGradientList = [&](TGradientform& list) {
      EXPECT_EQ(f.GradientList(), &list);
      EXPECT_EQ(list.CheckListBox1->count(), 27);
      // OK and Cancel of the dialog do nothing while the list is up.
      f.BitBtn1->click();
      okResult = f.result();
      f.BitBtn2->click();
      QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
      QApplication::sendEvent(&f, &esc);
      cancelResult = f.result();
      list.CheckListBox1->setCurrentRow(item);
      list.CheckListBox1Click();
      return list.ModalResult;
    };
    f.SpeedButton9->click();
    EXPECT_EQ(okResult, 0);
    EXPECT_EQ(cancelResult, 0);
    EXPECT_EQ(f.GradientList(), nullptr);
    EXPECT_EQ(f.GradientStyle, item + 14);
    EXPECT_TRUE(f.CheckBox1->isChecked());
    EXPECT_FALSE(f.GradientButtons[2]->isChecked());
    EXPECT_TRUE(FpSameColours(f.Preview(), *FpGradient(f, item + 14, 0, {55, 50})));
    // After the list is gone OK works again.
    f.BitBtn1->click();
    EXPECT_EQ(f.result(), 1);
  }
}

TEST(FillPalette, EscOrAClickOutsideTheListChangesNeitherStyleNorPreview) {
  QTemporaryDir dir;
  for (bool esc : {true, false}) {
    TFillPalette f(nullptr, dir.path().toStdString());
    f.GradientButtons[4]->click();  // reflected, style 8
    TBitmap32 before;
    before.Assign(&f.Preview());
    QWidget outside;
    outside.resize(20, 20);
    QTimer::singleShot(0, &f, [&] {
      if (esc) {
        QKeyEvent key(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(&outside, &key);
      } else {
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QApplication::sendEvent(&outside, &press);
      }
    });
    f.SpeedButton9->click();  // the real list, ended by the key or the click
    EXPECT_EQ(f.GradientStyle, 8) << esc;
    EXPECT_TRUE(FpSameColours(f.Preview(), before)) << esc;
    EXPECT_EQ(f.GradientList(), nullptr);
  }
}

TEST(FillPalette, AClickOnThePreviewMovesTheCentreOnlyWhileGradientsAreOn) {
  QTemporaryDir dir;
  TFillPalette f(nullptr, dir.path().toStdString());
  auto click = [&](int x, int y) {
    for (QEvent::Type t : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
      QMouseEvent e(t, QPointF(x, y), f.Image321->mapToGlobal(QPointF(x, y)), Qt::LeftButton,
                    t == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
      QApplication::sendEvent(f.Image321, &e);
    }
  };
  click(30, 20);
  EXPECT_EQ(f.GradientCentre.X, 55);
  EXPECT_EQ(f.GradientCentre.Y, 50);
  f.GradientButtons[3]->click();  // ellipses, style 6
  click(30, 20);                  // the 100-pixel bitmap stands 4 pixels above the 92-pixel control
  EXPECT_EQ(f.GradientCentre.X, 30);
  EXPECT_EQ(f.GradientCentre.Y, 24);
  EXPECT_EQ(f.Preview().GradientCenter.X, 30);
  EXPECT_EQ(f.Preview().GradientCenter.Y, 24);
  EXPECT_TRUE(FpSameColours(f.Preview(), *FpGradient(f, 6, 0, {30, 24})));

  // "Center Gradient" draws about the middle but keeps the chosen centre for the angle bar.
  f.SpeedButton2->click();
  EXPECT_TRUE(FpSameColours(f.Preview(), *FpGradient(f, 6, 0, {55, 50})));
  EXPECT_EQ(f.Preview().GradientCenter.X, 55);
  f.Trackbar4->setValue(30);
  EXPECT_EQ(f.Edit1->text(), "30");
  EXPECT_EQ(f.Preview().GradientAngle, 30);
  EXPECT_TRUE(FpSameColours(f.Preview(), *FpGradient(f, 6, 30, {30, 24})));
  EXPECT_FALSE(FpSameColours(f.Preview(), *FpGradient(f, 6, 30, {55, 50})));
}

TEST(FillPalette, PatternsAreAddedLastRemovedAndTheFolderChanged) {
  QTemporaryDir home, source, images;
  const std::string patterns = FpPath(home, "Patterns");
  QDir().mkpath(QString::fromStdString(patterns));
  FpWritePattern(patterns + "/a.bmp");
  FpWritePattern(FpPath(source, "c.bmp"));
  struct TFpHost : TBrowserHost {
    std::string Images;
    std::string ImageDir() const override { return Images; }
  } host;
  host.Images = images.path().toStdString();
  SetBrowserHost(&host);
  struct TRestoreHost {
    ~TRestoreHost() { SetBrowserHost(nullptr); }
  } restore;

  TFillPalette f(nullptr, patterns);
  f.Color1 = 0xFF102030u;
  f.Color2 = 0xFFF0E0D0u;
  f.LastSavePictureName = "/somewhere/last.bmp";
  ASSERT_EQ(f.ListBox1->count(), 1);
  TFileRequest asked;
  f.ChooseFiles = [&](TFileRequest& r) {
    asked = r;
    r.Files = {FpPath(source, "c.bmp")};
    return true;
  };
  f.SpeedButton4->click();
  EXPECT_EQ(asked.Caption, "Select an Image to use as a pattern");
  EXPECT_EQ(asked.Filter, "Bitmap (BMP)|*.BMP;");
  EXPECT_EQ(asked.InitialDir, host.Images);
  EXPECT_EQ(asked.ProposedName, "/somewhere/last.bmp");
  ASSERT_EQ(f.ListBox1->count(), 2);
  EXPECT_EQ(f.ListBox1->currentRow(), 1);
  EXPECT_EQ(f.SelectedPattern(), patterns + "/c.bmp");
  EXPECT_TRUE(QFile::exists(QString::fromStdString(patterns + "/c.bmp")));
  // The pattern's white pixels take colour 2, its black ones keep colour 1.
  EXPECT_EQ(f.Preview().PatternFile, patterns + "/c.bmp");
  EXPECT_EQ(f.Preview().GetPixel(0, 0) & 0xFFFFFF, 0x102030u);
  EXPECT_EQ(f.Preview().GetPixel(2, 0) & 0xFFFFFF, 0xF0E0D0u);

  // Edit pattern needs a selection; Create new pattern ends with 5.
  f.SpeedButton7->click();
  EXPECT_EQ(f.result(), 3);

  TPromptRecorder prompts;
  prompts.Answers = {mrYes, mrYes};
  f.ListBox1->setCurrentRow(0);
  f.MVSpeedButton2->click();
  EXPECT_EQ(prompts.Records.at(0).Text, "Delete Pattern a.bmp?");
  ASSERT_EQ(f.ListBox1->count(), 1);
  EXPECT_FALSE(QFile::exists(QString::fromStdString(patterns + "/a.bmp")));
  // Removing the last pattern leaves an empty list and the preview as it was.
  TBitmap32 before;
  before.Assign(&f.Preview());
  f.MVSpeedButton2->click();
  EXPECT_EQ(f.ListBox1->count(), 0);
  EXPECT_TRUE(FpSameColours(f.Preview(), before));
  EXPECT_TRUE(f.isEnabled());
  f.SpeedButton7Click();
  f.SpeedButton3->click();
  EXPECT_EQ(f.result(), 5);

  // Another folder: its bitmaps are listed and the folder is kept for the caller.
  QTemporaryDir other;
  FpWritePattern(FpPath(other, "x.bmp"));
  FpWritePattern(FpPath(other, "y.BMP"));
  f.ChooseFolder = [&](std::string& folder) {
    EXPECT_EQ(folder, patterns);
    folder = other.path().toStdString();
    return true;
  };
  f.changedir1->trigger();
  EXPECT_EQ(f.TextureDir, other.path().toStdString());
  EXPECT_EQ(f.ListBox1->count(), 2);
}

// A chosen file that is gone by the time it is added is neither copied nor listed: the list, its
// selection and the pattern folder stay as they were; a file that exists is added after them.
TEST(FillPalette, AChosenPatternThatIsGoneIsNotListed) {
  QTemporaryDir home, source;
  const std::string patterns = FpPath(home, "Patterns");
  QDir().mkpath(QString::fromStdString(patterns));
  FpWritePattern(patterns + "/a.bmp");
  FpWritePattern(FpPath(source, "c.bmp"));
  TFillPalette f(nullptr, patterns);
  ASSERT_EQ(f.ListBox1->count(), 1);
  f.ListBox1->setCurrentRow(0);
  std::vector<std::string> chosen;
  f.ChooseFiles = [&](TFileRequest& r) {
    r.Files = chosen;
    return true;
  };
  chosen = {FpPath(source, "gone.bmp")};
  f.SpeedButton4->click();
  EXPECT_EQ(f.ListBox1->count(), 1);
  EXPECT_EQ(f.SelectedPattern(), patterns + "/a.bmp");
  EXPECT_EQ(QDir(QString::fromStdString(patterns)).entryList(QDir::Files), QStringList{"a.bmp"});
  chosen = {FpPath(source, "c.bmp")};
  f.SpeedButton4->click();
  ASSERT_EQ(f.ListBox1->count(), 2);
  EXPECT_EQ(f.SelectedPattern(), patterns + "/c.bmp");
}

TEST(FillPalette, TheColoursComeBackFromThePaletteWhateverItsResult) {
  QTemporaryDir dir;
  TFillPalette f(nullptr, dir.path().toStdString());
  f.Color1 = 0xFF000000u;
  f.Color2 = 0xFFFFFFFFu;
  f.RunColorPalette = [&](TColorPalette& p) {
    EXPECT_EQ(p.QelBtn1.Color, 0u);
    EXPECT_EQ(p.QelBtn1.Color2, 0xFFFFFFu);
    p.QelBtn1.Color = 0x0000FF;   // red
    p.QelBtn1.Color2 = 0xFF0000;  // blue
    return 2;
  };
  f.SpeedButton12->click();
  EXPECT_EQ(f.Color1, 0xFFFF0000u);
  EXPECT_EQ(f.Color2, 0xFF0000FFu);
  EXPECT_EQ(f.Preview().GetPixel(10, 10), 0xFFFF0000u);
}

TEST(FillPalette, AnUnreadablePatternIsReportedAndTheDialogStays) {
  QTemporaryDir dir;
  {
    QFile junk(dir.filePath("bad.bmp"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("garbage");
  }
  TFillPalette f(nullptr, dir.path().toStdString());
  f.Color1 = 0xFF112233u;
  f.Preview().Clear(f.Color1);
  TPromptRecorder prompts;
  f.ListBox1->setCurrentRow(0);
  f.ListBox1Click();
  EXPECT_EQ(prompts.Texts(TPromptKind::Alert).size(), 1u);
  EXPECT_EQ(f.Preview().GetPixel(1, 1), 0xFF112233u);
  EXPECT_EQ(f.result(), 0);
}

TEST(GradientList, TwentySevenSamplesAndAClickEndsWithOk) {
  TGradientform list;
  ASSERT_EQ(list.CheckListBox1->count(), 27);
  EXPECT_EQ(list.ItemIndex(), -1);
  // Item i is the sample of style i + 1 inside a margin of 4 and 2 pixels.
  auto draw = [&](int item) {
    QImage image(60, 40, QImage::Format_RGB32);
    image.fill(Qt::magenta);
    QPainter p(&image);
    list.CheckListBox1DrawItem(p, item, QRect(0, 0, 60, 40));
    return image;
  };
  const QImage radial = draw(0), linear = draw(9);
  EXPECT_NE(radial, linear);
  EXPECT_EQ(radial.pixel(1, 20), linear.pixel(1, 20));
  EXPECT_EQ(radial.pixel(30, 0), linear.pixel(30, 0));
  EXPECT_NE(radial.pixel(30, 20), QColor(Qt::magenta).rgb());
  // A linear sample is a ramp, not one colour.
  EXPECT_TRUE(linear.pixel(5, 20) != linear.pixel(54, 20) || linear.pixel(30, 3) != linear.pixel(30, 36));

  QTimer::singleShot(0, &list, [&] {
    const QModelIndex index = list.CheckListBox1->model()->index(2, 0);
    list.CheckListBox1->scrollTo(index);
    const QPoint at = list.CheckListBox1->visualRect(index).center();
    for (QEvent::Type t : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
      QMouseEvent e(t, QPointF(at), list.CheckListBox1->viewport()->mapToGlobal(QPointF(at)), Qt::LeftButton,
                    t == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
      QApplication::sendEvent(list.CheckListBox1->viewport(), &e);
    }
  });
  EXPECT_EQ(list.Popup(0, 0), 1);
  EXPECT_EQ(list.ItemIndex(), 2);
}

// The angle bar, its label and its edit belong to gradients: a fresh dialog, whose gradient is
// off, hides them; turning the gradient on shows them and a pattern hides them again.
TEST(FillPalette, TheAngleControlsShowOnlyWhileTheGradientIsOn) {
  QTemporaryDir dir;
  TFillPalette f(nullptr, dir.path().toStdString());
  ASSERT_FALSE(f.CheckBox1->isChecked());
  for (QWidget* w : std::initializer_list<QWidget*>{f.Trackbar4, f.Label1, f.Edit1})
    EXPECT_FALSE(w->isVisibleTo(&f)) << w->objectName().toStdString();
  f.CheckBox1->click();
  for (QWidget* w : std::initializer_list<QWidget*>{f.Trackbar4, f.Label1, f.Edit1}) EXPECT_TRUE(w->isVisibleTo(&f));
  f.CheckBox2->click();
  for (QWidget* w : std::initializer_list<QWidget*>{f.Trackbar4, f.Label1, f.Edit1}) EXPECT_FALSE(w->isVisibleTo(&f));
  // Gradients ticked and then unticked: the controls go, the preview is colour 1.
  f.Color1 = 0xFF204060u;
  f.CheckBox1->click();
  ASSERT_TRUE(f.Trackbar4->isVisibleTo(&f));
  f.CheckBox1->click();
  for (QWidget* w : std::initializer_list<QWidget*>{f.Trackbar4, f.Label1, f.Edit1}) EXPECT_FALSE(w->isVisibleTo(&f));
  EXPECT_EQ(f.Preview().GetPixel(30, 70), 0xFF204060u);
}

// After the colours are chosen the gradient is drawn again about the middle of the preview.
TEST(FillPalette, NewColoursRedrawTheGradientAboutTheMiddle) {
  QTemporaryDir dir;
  TFillPalette f(nullptr, dir.path().toStdString());
  f.CheckBox1->click();
  f.Image321MouseUp(10, 20);
  ASSERT_EQ(f.GradientCentre.X, 10);
  f.RunColorPalette = [&](TColorPalette& p) {
    p.QelBtn1.Color = 0x0000FF;
    p.QelBtn1.Color2 = 0x00FF00;
    return 1;
  };
  f.SpeedButton12->click();
  EXPECT_EQ(f.GradientCentre.X, 55);
  EXPECT_EQ(f.GradientCentre.Y, 50);
  EXPECT_TRUE(FpSameColours(f.Preview(), *FpGradient(f, f.GradientStyle, f.Trackbar4->value(), {55, 50})));
}

// With a document the palette's extra button shows only for the colour-depth codes 1 and 3.
TEST(FillPalette, TheExtraPaletteButtonFollowsTheDocumentsColourDepth) {
  QTemporaryDir dir;
  for (int code : {0, 1, 2, 3, 4}) {
    testing_tools::TDocumentHostDouble host;
    TChildForm doc(&host);
    doc.setAttribute(Qt::WA_DeleteOnClose, false);
    doc.ColorLabelTag = code;
    TFillPalette f(nullptr, dir.path().toStdString());
    f.ActiveDocument = &doc;
    bool shown = false;
    f.RunColorPalette = [&](TColorPalette& p) {
      shown = !p.SpeedButton8->isHidden();
      return 2;
    };
    f.SpeedButton12->click();
    EXPECT_EQ(shown, code == 1 || code == 3) << code;
  }
}

// A second press of the predefined-gradient button, or Help, while the list is up closes the list
// with Cancel: the style stays.
TEST(FillPalette, TheGradientButtonOrHelpClosesAnOpenList) {
  QTemporaryDir dir;
  for (int via : {0, 1}) {
    TFillPalette f(nullptr, dir.path().toStdString());
    const int style = f.GradientStyle;
    int closedWith = -1;
    f.RunGradientList = [&](TGradientform& list) {
      list.CheckListBox1->setCurrentRow(3);
      if (via == 0)
        f.SpeedButton9->click();
      else
        f.BitBtn3Click();
      closedWith = list.ModalResult;
      return list.ModalResult;
    };
    f.SpeedButton9->click();
    EXPECT_EQ(closedWith, 2) << via;
    EXPECT_EQ(f.GradientStyle, style) << via;
    EXPECT_FALSE(f.CheckBox1->isChecked()) << via;
  }
}

}  // namespace
}  // namespace brm
