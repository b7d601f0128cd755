/*
 * Drives a TLineWidthPalette through its controls and handlers and checks labels, previews, brush
 * shape, brush list and files on disk. Each test gives the constructor a temporary brush folder,
 * and files meant to be listed at the start are written before the palette exists. Expected tips
 * are drawn again with MakeBrushTip and compared pixel by pixel with the palette's own tip image.
 * Popup blocks until ModalResult or Esc ends it, so tests that use it queue their actions on a
 * zero timer first. Questions and file dialogs are answered by TPromptRecorder and the replaceable
 * ChooseFiles.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>

#include "files/browsers/file_request.h"
#include "palettes/line_width_palette.h"
#include "platform/alerts.h"
#include "raster/brush_tip.h"
#include "views/image32.h"

namespace brm {
namespace {

std::string LwPath(const QTemporaryDir& dir, const char* name) { return dir.filePath(name).toStdString(); }

// A 10 x 10 bitmap: the left half white, the right half black (or one colour throughout).
void LwWriteBrush(const std::string& path, TColor32 left = 0xFFFFFFFFu, TColor32 right = 0xFF000000u) {
  TBitmap32 b;
  b.SetSize(10, 10);
  // Columns 0 to 4 take the left colour and 5 to 9 the right. Stretched to 100 pixels the border
  // falls at x = 50, so probes at 20 and 80 are well inside one half.
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 10; ++x) b.SetPixel(x, y, x < 5 ? left : right);
  b.SaveToFile(path);
}

// Compares colour only: the mask drops the top byte, so two images that differ just in alpha count
// as equal. The size test comes first, which keeps the reads from b inside its bounds.
bool LwSamePixels(const TBitmap32& a, const TBitmap32& b) {
  if (a.Width() != b.Width() || a.Height() != b.Height()) return false;
  for (int y = 0; y < a.Height(); ++y)
    for (int x = 0; x < a.Width(); ++x)
      if ((a.GetPixel(x, y) & 0xFFFFFF) != (b.GetPixel(x, y) & 0xFFFFFF)) return false;
  return true;
}

TEST(LineWidthPalette, TheSizeBarSetsTheLabelAndThePreviewScale) {
  QTemporaryDir dir;
  TLineWidthPalette p(nullptr, dir.path().toStdString());
  EXPECT_EQ(p.LineWidth(), 1);
  struct Case {
    int size;
    const char* label;
    float scale;
  };
  // The scale is one more than the size, divided by 100, so size 0 still gives 0.01 and size 99
  // gives exactly 1. The label has a word of its own for 0.
  for (const Case& c : {Case{0, "Pen Size: None", 0.01f}, Case{99, "Pen Size: 99", 1.0f},
                        Case{100, "Pen Size: 100", 1.01f}, Case{5, "Pen Size: 5", 0.06f}}) {
    p.GaugeBar1->setValue(c.size);
    EXPECT_EQ(p.Label1->text().toStdString(), c.label);
    EXPECT_FLOAT_EQ(p.Image321->Scale(), c.scale) << c.size;
  }
}

// Each bar's label stands just above it, starting at the bar's own left edge.
TEST(LineWidthPalette, EachLabelStandsAboveItsBar) {
  QTemporaryDir dir;
  TLineWidthPalette p(nullptr, dir.path().toStdString());
  // The numbering is crossed: Label3 belongs to GaugeBar2 and Label2 to GaugeBar3.
  const struct {
    QLabel* label;
    QScrollBar* bar;
  } pairs[] = {{p.Label1, p.GaugeBar1}, {p.Label3, p.GaugeBar2}, {p.Label2, p.GaugeBar3}};
  for (const auto& c : pairs) {
    const QRect l = c.label->geometry(), b = c.bar->geometry();
    EXPECT_EQ(l.left(), b.left()) << c.label->text().toStdString();
    // QRect::bottom() is the last row inside the label, so the two checks allow it to end level
    // with the bar's top row or up to 4 pixels above it.
    EXPECT_LE(l.bottom(), b.top()) << c.label->text().toStdString();
    EXPECT_GE(l.bottom(), b.top() - 4) << c.label->text().toStdString();
  }
}

TEST(LineWidthPalette, TheSquareTipFallsOffByKindThreeEveryOtherShapeByKindFour) {
  QTemporaryDir dir;
  TLineWidthPalette p(nullptr, dir.path().toStdString());
  p.GaugeBar3->setValue(200);  // softness step 57
  p.GaugeBar2->setValue(100);
  // Until a shape is chosen the preview's master alpha follows the intensity bar. The click below
  // puts it back to 255 without moving the bar.
  EXPECT_EQ(p.Image321->Bitmap()->MasterAlpha(), 100u);
  struct Case {
    QToolButton* button;
    int shape, kind;
  };
  for (const Case& c :
       {Case{p.boxtool, 1, 3}, Case{p.Circletool, 0, 4}, Case{p.DiamondTool, 6, 4}, Case{p.tbtool, 4, 4}}) {
    c.button->click();
    EXPECT_EQ(p.BrushShape, c.shape);
    TBitmap32 expected, otherKind;
    expected.SetSize(100, 100);
    otherKind.SetSize(100, 100);
    MakeBrushTip(expected, 0xFFFFFFFFu, 0xFF000000u, c.kind, c.shape, 57, 100, 100);
    // The kinds in the table are 3 and 4, so 7 less the kind gives the other one.
    MakeBrushTip(otherKind, 0xFFFFFFFFu, 0xFF000000u, 7 - c.kind, c.shape, 57, 100, 100);
    EXPECT_TRUE(LwSamePixels(*p.Image322->Bitmap(), expected)) << c.shape;
    // The two kinds are required to differ just for shapes 0 and 1. For shapes 4 and 6 the test
    // makes no claim about the other kind.
    if (c.shape <= 1) {
      EXPECT_FALSE(LwSamePixels(*p.Image322->Bitmap(), otherKind)) << c.shape;
    }
    // The preview is the tip's silhouette: black, its alpha the tip's grey level, fully opaque
    // again although the intensity bar stays where it was.
    const TBitmap32& preview = *p.Image321->Bitmap();
    // The whole pixel is compared here, so the three colour bytes have to be zero as well as the
    // alpha being right.
    EXPECT_EQ(preview.GetPixel(50, 50), TColor32(Intensity(expected.GetPixel(50, 50))) << 24);
    EXPECT_EQ(preview.GetPixel(30, 60) >> 24, TColor32(Intensity(expected.GetPixel(30, 60))));
    EXPECT_EQ(preview.MasterAlpha(), 255u);
    EXPECT_EQ(p.GaugeBar2->value(), 100);
    // A built-in shape has a soft edge to set but no file behind it: the edge bar stays usable,
    // while Edit and Remove are off.
    EXPECT_TRUE(p.GaugeBar3->isEnabled());
    EXPECT_FALSE(p.SpeedButton1->isEnabled());
    EXPECT_FALSE(p.MVSpeedButton2->isEnabled());
  }
}

// The tip's softness step is 257 less the edge bar's position also when a shape is chosen after
// the bar was set. Even steps are the telling ones: a step and the odd one above it draw alike.
TEST(LineWidthPalette, AShapeChosenAfterTheEdgeBarTakesTheBarsStep) {
  QTemporaryDir dir;
  TLineWidthPalette p(nullptr, dir.path().toStdString());
  struct Case {
    int bar;
    QToolButton* button;
    int shape, kind;
  };
  // The bars give steps 257 - 201 = 56, 257 - 129 = 128 and 257 - 251 = 6, all even.
  for (const Case& c : {Case{201, p.Circletool, 0, 4}, Case{129, p.boxtool, 1, 3}, Case{251, p.Circletool, 0, 4}}) {
    SCOPED_TRACE(c.bar);
    p.GaugeBar3->setValue(c.bar);
    c.button->click();
    ASSERT_EQ(p.BrushShape, c.shape);
    TBitmap32 expected, stepBelow;
    expected.SetSize(100, 100);
    stepBelow.SetSize(100, 100);
    MakeBrushTip(expected, 0xFFFFFFFFu, 0xFF000000u, c.kind, c.shape, 257 - c.bar, 100, 100);
    MakeBrushTip(stepBelow, 0xFFFFFFFFu, 0xFF000000u, c.kind, c.shape, 256 - c.bar, 100, 100);
    // Guards the test itself: if steps 56 and 55 drew the same tip, the comparison below would
    // also pass with a step that is one too low.
    ASSERT_FALSE(LwSamePixels(expected, stepBelow));
    EXPECT_TRUE(LwSamePixels(*p.Image322->Bitmap(), expected));
  }
}

TEST(LineWidthPalette, EscStillCopiesTheSizeBarIntoTheLineWidth) {
  QTemporaryDir dir;
  TLineWidthPalette p(nullptr, dir.path().toStdString());
  // Esc is sent to a widget outside the palette, so the palette has to notice keys that are not
  // addressed to it.
  QWidget elsewhere;
  p.GaugeBar1->setValue(37);
  // Popup does not return until the palette ends, so the key press is queued beforehand and
  // delivered by the event loop that runs inside Popup.
  QTimer::singleShot(0, &p, [&] {
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(&elsewhere, &esc);
  });
  EXPECT_EQ(p.Popup(0, 0), 2);
  // The width was 1 at the start, so 37 can only come from the size bar, even though the result 2
  // is not the 1 that other tests end with.
  EXPECT_EQ(p.LineWidth(), 37);
}

TEST(LineWidthPalette, ACustomTipIsShapeSevenWithoutTheEdgeBar) {
  QTemporaryDir dir;
  LwWriteBrush(LwPath(dir, "half.bmp"));
  TLineWidthPalette p(nullptr, dir.path().toStdString());
  ASSERT_EQ(p.ListBox1->count(), 1);
  EXPECT_EQ(p.ListBox1->item(0)->text().toStdString(), LwPath(dir, "half.bmp"));
  // A listed brush is not enough to enable Edit: it waits until a custom tip has been taken from
  // the list.
  EXPECT_FALSE(p.SpeedButton1->isEnabled());
  p.ListBox1ListBoxClick();  // nothing selected: the first entry
  EXPECT_EQ(p.ListBox1->currentRow(), 0);
  EXPECT_EQ(p.BrushShape, 7);
  EXPECT_TRUE(p.DrawingTool->isChecked());
  EXPECT_FALSE(p.GaugeBar3->isEnabled());
  EXPECT_FALSE(p.Label2->isEnabled());
  EXPECT_TRUE(p.SpeedButton1->isEnabled());
  EXPECT_TRUE(p.MVSpeedButton2->isEnabled());
  // The file is stretched over the 100 x 100 tip.
  EXPECT_EQ(p.Image322->Bitmap()->GetPixel(20, 50) & 0xFFFFFF, 0xFFFFFFu);
  EXPECT_EQ(p.Image322->Bitmap()->GetPixel(80, 50) & 0xFFFFFF, 0u);
  // White in the file becomes opaque in the preview and black becomes clear, the same
  // grey-to-alpha rule as for the built-in shapes.
  EXPECT_EQ(p.Image321->Bitmap()->GetPixel(20, 50) >> 24, 255u);
  EXPECT_EQ(p.Image321->Bitmap()->GetPixel(80, 50) >> 24, 0u);
  // Edit ends the palette with 3.
  p.SpeedButton1->click();
  EXPECT_EQ(p.ModalResult, 3);
}

TEST(LineWidthPalette, WithAnEmptyBrushFolderRemoveAndEditStayDisabled) {
  QTemporaryDir dir;
  TLineWidthPalette p(nullptr, dir.path().toStdString());
  EXPECT_EQ(p.ListBox1->count(), 0);
  // With no first entry to fall back on, the handler leaves the shape at 0.
  p.ListBox1ListBoxClick();
  EXPECT_EQ(p.BrushShape, 0);
  p.lrtool->click();
  EXPECT_EQ(p.BrushShape, 5);
  EXPECT_FALSE(p.SpeedButton1->isEnabled());
  EXPECT_FALSE(p.MVSpeedButton2->isEnabled());
}

TEST(LineWidthPalette, AddingCopiesWithoutOverwritingAndSelectsTheFirstEntry) {
  QTemporaryDir home, source;
  const std::string brushes = LwPath(home, "Brushes");
  QDir().mkpath(QString::fromStdString(brushes));
  // The brush in the folder is all white and the one added under the same name all black, so a
  // single pixel tells later which of them is on disk.
  LwWriteBrush(brushes + "/same.bmp", 0xFFFFFFFFu, 0xFFFFFFFFu);
  TLineWidthPalette p(nullptr, brushes);
  ASSERT_EQ(p.ListBox1->count(), 1);
  LwWriteBrush(LwPath(source, "same.bmp"), 0xFF000000u, 0xFF000000u);
  LwWriteBrush(LwPath(source, "new.bmp"));
  std::vector<TFileRequest> asked;
  std::vector<std::string> answers = {LwPath(source, "same.bmp"), LwPath(source, "new.bmp")};
  // Stands in for the file dialog. The request is stored before Files is filled in, so asked holds
  // what the palette sent; its new size less one picks the answer, 0 for the first click and 1 for
  // the second.
  p.ChooseFiles = [&](TFileRequest& r) {
    asked.push_back(r);
    r.Files = {answers[asked.size() - 1]};
    return true;
  };
  p.MVSpeedButton1->click();
  p.MVSpeedButton1->click();
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_EQ(asked[0].Caption, "Select an Image to use as a brush");
  EXPECT_EQ(asked[0].InitialDir, brushes);
  EXPECT_EQ(asked[0].DialogFilter, "Bitmap (BMP)|*.BMP");
  // rfind with start position 0 can match only at the front, so this tests the beginning of the
  // filter and leaves its rest open.
  EXPECT_EQ(asked[0].Filter.rfind("Glintmere files|*.BMP *.PCX", 0), 0u);
  EXPECT_FALSE(asked[0].MultiSelect);
  // One entry at the start plus one for each add: the path of same.bmp is listed a second time
  // although its file was not copied.
  ASSERT_EQ(p.ListBox1->count(), 3);
  EXPECT_EQ(p.ListBox1->item(1)->text().toStdString(), brushes + "/same.bmp");
  EXPECT_EQ(p.ListBox1->item(2)->text().toStdString(), brushes + "/new.bmp");
  // The old file of the same name is kept.
  TBitmap32 kept;
  kept.LoadFromFile(brushes + "/same.bmp");
  EXPECT_EQ(kept.GetPixel(7, 3) & 0xFFFFFF, 0xFFFFFFu);
  EXPECT_TRUE(QFile::exists(QString::fromStdString(brushes + "/new.bmp")));
  EXPECT_EQ(p.ListBox1->currentRow(), 0);
  EXPECT_EQ(p.BrushShape, 7);
  EXPECT_TRUE(p.isEnabled());

  // A brush folder that is missing is made by the first add.
  const std::string missing = LwPath(home, "More/Brushes");
  // Two folder levels are absent here, so the add has to make More as well as Brushes before it
  // can copy.
  TLineWidthPalette q(nullptr, missing);
  q.ChooseFiles = [&](TFileRequest& r) {
    r.Files = {LwPath(source, "new.bmp")};
    return true;
  };
  q.MVSpeedButton1Click();
  ASSERT_EQ(q.ListBox1->count(), 1);
  EXPECT_TRUE(QFile::exists(QString::fromStdString(missing + "/new.bmp")));
}

TEST(LineWidthPalette, AnUnreadableBrushIsReportedAndThePaletteStaysOpen) {
  QTemporaryDir dir;
  {
    // The inner block closes the file, which writes its bytes out before the palette looks at the
    // folder.
    QFile junk(dir.filePath("junk.bmp"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("not a picture at all");
  }
  TLineWidthPalette p(nullptr, dir.path().toStdString());
  TBitmap32 before;
  before.Assign(p.Image322->Bitmap());
  TPromptRecorder prompts;
  bool open = false;
  QTimer::singleShot(0, &p, [&] {
    p.ListBox1ListBoxClick();
    // Read inside the pop-up, straight after the failed load: ModalResult still 0 means the error
    // did not end the palette. The next line ends it, and Popup returns that 1.
    open = p.isVisible() && p.ModalResult == 0;
    p.ModalResult = 1;
  });
  EXPECT_EQ(p.Popup(0, 0), 1);
  EXPECT_TRUE(open);
  EXPECT_EQ(prompts.Texts(TPromptKind::Alert).size(), 1u);
  EXPECT_EQ(p.BrushShape, 0);
  EXPECT_TRUE(LwSamePixels(*p.Image322->Bitmap(), before));
}

TEST(LineWidthPalette, RemovingAsksAndDeletesOnlyOnYes) {
  QTemporaryDir dir;
  LwWriteBrush(LwPath(dir, "a.bmp"));
  LwWriteBrush(LwPath(dir, "b.bmp"));
  TLineWidthPalette p(nullptr, dir.path().toStdString());
  ASSERT_EQ(p.ListBox1->count(), 2);
  // The name is taken from the list, so the test does not depend on the order in which the folder
  // is read.
  const std::string first = p.ListBox1->item(0)->text().toStdString();
  p.ListBox1->setCurrentRow(0);
  TPromptRecorder prompts;
  // Answers are used in turn: the first Remove gets No and must change nothing, the second gets
  // Yes.
  prompts.Answers = {mrNo, mrYes};
  p.MVSpeedButton2Click();
  EXPECT_EQ(p.ListBox1->count(), 2);
  EXPECT_TRUE(QFile::exists(QString::fromStdString(first)));
  p.MVSpeedButton2Click();
  ASSERT_EQ(prompts.Records.size(), 2u);
  EXPECT_EQ(prompts.Records[1].Text, "Delete Brush " + first.substr(first.rfind('/') + 1) + "?");
  EXPECT_FALSE(QFile::exists(QString::fromStdString(first)));
  ASSERT_EQ(p.ListBox1->count(), 1);
  // After a deletion the entry that is left becomes the selected one and its picture the current
  // tip, hence shape 7 again.
  EXPECT_EQ(p.ListBox1->currentRow(), 0);
  EXPECT_EQ(p.BrushShape, 7);
}

TEST(LineWidthPalette, ABrushThatCannotBeDeletedIsReportedAndKeptInTheList) {
  QTemporaryDir dir;
  // A folder named like a brush, with something in it, cannot be removed as a file.
  const std::string stuck = LwPath(dir, "stuck.bmp");
  QDir().mkpath(QString::fromStdString(stuck + "/inside"));
  TLineWidthPalette p(nullptr, dir.path().toStdString());
  // The entry is put in by hand. The final count of 1 also shows that the constructor did not list
  // the folder itself.
  p.ListBox1->addItem(QString::fromStdString(stuck));
  p.ListBox1->setCurrentRow(0);
  TPromptRecorder prompts;
  prompts.Answers = {mrYes};
  p.MVSpeedButton2Click();
  // The first record is the question and the second the alert about the failed deletion.
  ASSERT_EQ(prompts.Records.size(), 2u);
  EXPECT_EQ(prompts.Records[1].Kind, TPromptKind::Alert);
  EXPECT_NE(prompts.Records[1].Text.find("stuck.bmp"), std::string::npos) << prompts.Records[1].Text;
  EXPECT_EQ(p.ListBox1->count(), 1);
}

// The brushes show as 40 x 40 tiles that fill the list's width row by row, left to right, so every
// brush is reached without scrolling sideways.
TEST(LineWidthPalette, TheBrushTilesFillTheListRowByRow) {
  QTemporaryDir dir;
  for (int i = 0; i < 12; ++i) LwWriteBrush(LwPath(dir, ("brush" + std::to_string(i) + ".bmp").c_str()));
  TLineWidthPalette p(nullptr, dir.path().toStdString());
  ASSERT_EQ(p.ListBox1->count(), 12);
  // The viewport has its real width only after the window is shown and its layout events have run,
  // and the tiles per row are worked out from that width.
  p.show();
  QApplication::processEvents();
  const int room = p.ListBox1->viewport()->width();
  const int perRow = room / 40;
  // At least two tiles in a row and fewer than twelve make sure that the list really wraps;
  // otherwise a single row or column would satisfy the formula.
  ASSERT_GE(perRow, 2);
  ASSERT_LT(perRow, 12);
  for (int i = 0; i < 12; ++i) {
    const QRect tile = p.ListBox1->visualItemRect(p.ListBox1->item(i));
    // With five tiles in a row, for example, tile 7 stands at column 2, row 1, which is x = 80, y
    // = 40.
    EXPECT_EQ(tile, QRect((i % perRow) * 40, (i / perRow) * 40, 40, 40)) << i;
  }
  EXPECT_FALSE(p.ListBox1->horizontalScrollBar()->isVisible());
}

}  // namespace
}  // namespace brm
