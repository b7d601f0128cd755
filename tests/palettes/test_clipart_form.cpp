#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>

#include "document/child_form.h"
#include "document/document_host_double.h"
#include "palettes/clipart_form.h"
#include "platform/alerts.h"
#include "raster/bitmap_layer.h"
#include "raster/layers.h"
#include "raster/paint_context.h"

namespace brm {
namespace {

using testing_tools::TDocumentHostDouble;

// A clip-art file of the given width and height 6: picture columns in colour `tone`, mask columns
// grey at 40 + 5 x column, and (for an odd width) a last column of pure black.
void CaWriteClipArt(const std::string& path, int width, uint8_t tone) {
  TBitmap32 b;
  b.SetSize(width, 6);
  const int half = width / 2;
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < width; ++x) {
      TColor32 c = 0xFF000000u;
      if (x < half)
        c = Color32FromRGBA(tone, uint8_t(x), uint8_t(y), 255);
      else if (x < 2 * half)
        c = Gray32(uint8_t(40 + 5 * (x - half)), 255);
      b.SetPixel(x, y, c);
    }
  b.SaveToFile(path);
}

struct CaMain {
  QTemporaryDir dir;
  QListWidget listbox1;
  TStampList stamps;
  TLayerCollection layers;
  TBitmapLayer* preview = new TBitmapLayer(&layers);
  int32_t clipArtIndex = -1;
  TBitmap32 mvImage1;

  explicit CaMain(int files = 5) {
    for (int i = 0; i < files; ++i) {
      const std::string path = dir.filePath(QString("c%1.bmp").arg(i)).toStdString();
      CaWriteClipArt(path, 12, uint8_t(10 * (i + 1)));
      listbox1.addItem(QString::fromStdString(path));
    }
    stamps.Index = 3;
  }
  TClipArtTarget Target(TChildForm* doc = nullptr) {
    TClipArtTarget t;
    t.listbox1 = &listbox1;
    t.Bitmap32List2 = &stamps;
    t.StampPreviewLayer = preview;
    t.ClipArtIndex = &clipArtIndex;
    t.MVImage1 = &mvImage1;
    t.ActiveDocument = doc;
    t.ClipArtDir = dir.path().toStdString();
    return t;
  }
};

// A left click on item `row`, `dx` pixels into it.
void CaClickAt(TClipartform& f, int row, int dx) {
  QListWidget* list = f.CheckListBox1;
  const QRect r = list->visualItemRect(list->item(row));
  const QPoint at(r.left() + dx, r.center().y());
  for (QEvent::Type t : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
    QMouseEvent e(t, QPointF(at), list->viewport()->mapToGlobal(QPointF(at)), Qt::LeftButton,
                  t == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(list->viewport(), &e);
  }
}

// A left click on item `row`: on its check box or on its picture.
void CaClick(TClipartform& f, int row, bool onCheckBox) { CaClickAt(f, row, onCheckBox ? 5 : 60); }

TEST(ClipArt, AnOddWidthLosesItsLastColumnAndTheMaskStartsAtHalfTheWidth) {
  QTemporaryDir dir;
  const std::string path = dir.filePath("odd.bmp").toStdString();
  CaWriteClipArt(path, 41, 90);
  TBitmap32 picture;
  ReadClipArt(path, picture);
  ASSERT_EQ(picture.Width(), 20);
  ASSERT_EQ(picture.Height(), 6);
  for (int x : {0, 7, 19}) {
    EXPECT_EQ(picture.GetPixel(x, 2) & 0xFFFFFF, Color32FromRGBA(90, uint8_t(x), 2, 0) & 0xFFFFFF) << x;
    // Mask column 20 + x is one to one; column 40 (black) is not used.
    EXPECT_EQ(picture.GetPixel(x, 2) >> 24, TColor32(40 + 5 * x)) << x;
  }
  // Files too narrow for a picture and a mask, and files that cannot be read, raise.
  const std::string narrow = dir.filePath("narrow.bmp").toStdString();
  TBitmap32 one;
  one.SetSize(1, 5);
  one.Clear(0xFFFFFFFFu);
  one.SaveToFile(narrow);
  EXPECT_THROW(ReadClipArt(narrow, picture), std::exception);
  EXPECT_THROW(ReadClipArt(dir.filePath("missing.bmp").toStdString(), picture), std::exception);
}

TEST(ClipArt, TickingThreeAndClickingAFourthPreparesFourInListOrder) {
  CaMain m;
  TClipartform f(nullptr, m.Target());
  f.show();
  ASSERT_EQ(f.CheckListBox1->count(), 5);
  EXPECT_EQ(f.width(), 122);
  // The list spans the pop-up's width and lies wholly inside it, its frame and scroll bar uncut.
  EXPECT_TRUE(f.rect().contains(f.CheckListBox1->geometry())) << f.CheckListBox1->width();
  EXPECT_EQ(f.CheckListBox1->geometry().left(), 0);
  EXPECT_EQ(f.CheckListBox1->geometry().right(), f.rect().right());
  for (int row : {3, 0, 2}) {
    CaClick(f, row, true);
    EXPECT_EQ(f.ModalResult, 0) << row;  // a check box keeps the pop-up open
    EXPECT_EQ(f.CheckListBox1->item(row)->checkState(), Qt::Checked);
  }
  // Each tick already rebuilt the list: the ticked ones so far.
  EXPECT_EQ(m.stamps.Items.size(), 3u);
  CaClick(f, 4, false);
  EXPECT_EQ(f.ModalResult, 1);
  ASSERT_EQ(m.stamps.Items.size(), 4u);
  const int expected[4] = {0, 2, 3, 4};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(m.stamps.Items[i]->LibraryIndex, expected[i]);
    EXPECT_EQ(m.stamps.Items[i]->Bitmap.Width(), 6);
    EXPECT_EQ(m.stamps.Items[i]->Bitmap.GetPixel(0, 0) & 0xFF0000, TColor32(10 * (expected[i] + 1)) << 16);
  }
  EXPECT_EQ(m.stamps.Index, 0);
  EXPECT_EQ(m.clipArtIndex, 4);
  EXPECT_EQ(m.listbox1.currentRow(), 4);
  // The preview shows the last, with the mask as alpha, in blend mode; no document: no picture
  // for the main window's stamp box.
  const TBitmap32& shown = *m.preview->Bitmap();
  EXPECT_EQ(shown.GetPixel(1, 1) & 0xFFFFFF, Color32FromRGBA(50, 1, 1, 0) & 0xFFFFFF);
  EXPECT_EQ(shown.GetPixel(1, 1) >> 24, 45u);
  EXPECT_EQ(shown.DrawMode(), dmBlend);
  EXPECT_TRUE(m.mvImage1.Empty());
}

// The check box takes the first sixteen pixels of a row: a click there ticks and keeps the
// pop-up open, a click from the seventeenth pixel on takes the picture and closes it.
TEST(ClipArt, TheCheckBoxEndsSixteenPixelsIntoTheRow) {
  for (int dx : {0, 15, 16}) {
    CaMain m;
    TClipartform f(nullptr, m.Target());
    f.show();
    ASSERT_EQ(f.CheckListBox1->count(), 5);
    CaClickAt(f, 1, dx);
    const bool onBox = dx < 16;
    EXPECT_EQ(f.CheckListBox1->item(1)->checkState(), onBox ? Qt::Checked : Qt::Unchecked) << dx;
    EXPECT_EQ(f.ModalResult, onBox ? 0 : 1) << dx;
  }
}

TEST(ClipArt, TheButtonsApplyTheChoiceThenEndWithThreeAndFour) {
  struct Case {
    bool directory;
    int result;
  };
  for (const Case& c : {Case{true, 3}, Case{false, 4}}) {
    CaMain m;
    TClipartform f(nullptr, m.Target());
    f.CheckListBox1->setCurrentRow(1);
    (c.directory ? f.SpeedButton3 : f.SpeedButton1)->click();
    EXPECT_EQ(f.ModalResult, c.result);
    ASSERT_EQ(m.stamps.Items.size(), 1u);
    EXPECT_EQ(m.stamps.Items[0]->LibraryIndex, 1);
    EXPECT_EQ(m.clipArtIndex, 1);
  }
  EXPECT_EQ(TClipartform(nullptr, TClipArtTarget{}).SpeedButton3->toolTip(), "Change ClipArt Directory");
}

TEST(ClipArt, TheActiveDocumentTakesTheStamp) {
  CaMain m;
  TDocumentHostDouble host;
  TChildForm doc(&host);
  doc.setAttribute(Qt::WA_DeleteOnClose, false);
  ASSERT_NE(doc.StampOverlay, nullptr);
  doc.StampOverlay->Angle = 30;
  TClipartform f(nullptr, m.Target(&doc));
  f.CheckListBox1->setCurrentRow(2);
  f.CheckListBox1ListBoxClick();
  EXPECT_EQ(f.ModalResult, 1);
  const TBitmap32& shown = *m.preview->Bitmap();
  EXPECT_EQ(doc.StampOverlay->Bitmap()->Width(), shown.Width());
  EXPECT_EQ(doc.StampOverlay->Bitmap()->GetPixel(2, 3), shown.GetPixel(2, 3));
  EXPECT_EQ(doc.StampOverlay->Angle, 0);
  EXPECT_EQ(m.mvImage1.GetPixel(2, 3), shown.GetPixel(2, 3));
}

TEST(ClipArt, AnUnreadableFileIsReportedAndKeepsWhatWasPrepared) {
  CaMain m(2);
  {
    QFile junk(m.dir.filePath("junk.bmp"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("no picture");
  }
  m.listbox1.addItem(m.dir.filePath("junk.bmp"));
  TClipartform f(nullptr, m.Target());
  f.CheckListBox1->setCurrentRow(0);
  f.CheckListBox1ListBoxClick();
  ASSERT_EQ(m.stamps.Items.size(), 1u);
  f.ModalResult = 0;
  TPromptRecorder prompts;
  bool open = false;
  QTimer::singleShot(0, &f, [&] {
    f.CheckListBox1->setCurrentRow(2);
    f.CheckListBox1ListBoxClick();
    open = f.ModalResult == 0 && f.isVisible();
    f.ModalResult = 2;
  });
  EXPECT_EQ(f.Popup(0, 0), 2);
  EXPECT_TRUE(open);
  EXPECT_EQ(prompts.Texts(TPromptKind::Alert).size(), 1u);
  ASSERT_EQ(m.stamps.Items.size(), 1u);
  EXPECT_EQ(m.stamps.Items[0]->LibraryIndex, 0);
  EXPECT_EQ(m.clipArtIndex, 0);
}

TEST(ClipArt, LoadclipartListsTheFolderAndSelectsTheFirst) {
  CaMain m(3);
  TClipArtTarget t = m.Target();
  t.listbox1 = nullptr;
  TClipartform f(nullptr, t);
  EXPECT_EQ(f.CheckListBox1->count(), 0);
  f.loadclipart();
  EXPECT_EQ(f.CheckListBox1->count(), 3);
  EXPECT_EQ(f.CheckListBox1->currentRow(), 0);
  // Without a stamp preview layer nothing is prepared, but the choice still ends the pop-up.
  t.StampPreviewLayer = nullptr;
  t.listbox1 = &m.listbox1;
  TClipartform g(nullptr, t);
  g.CheckListBox1->setCurrentRow(0);
  g.CheckListBox1ListBoxClick();
  EXPECT_EQ(g.ModalResult, 1);
  EXPECT_TRUE(m.stamps.Items.empty());
}

}  // namespace
}  // namespace brm
