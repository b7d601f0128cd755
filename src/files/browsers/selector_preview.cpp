// The selector dialog's save option pages and its preview pane: pictures, icons of programs and
// icon files, animated cursors and videos.
#include "files/browsers/selector_dialog.h"

#include <unistd.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QSplitter>
#include <QStackedWidget>
#include <QTabBar>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <cstdio>
#include <fstream>

#include "codecs/picture_io.h"
#include "files/browsers/browser_host.h"
#include "files/browsers/favorites_editor.h"
#include "files/browsers/program_icon_walk.h"
#include "files/browsers/qt_text.h"
#include "files/browsers/search_dialogs.h"
#include "files/browsers/selector_dialog_parts.h"
#include "files/icon_program.h"
#include "files/icons/ani_reader.h"
#include "files/icons/icon_decode.h"
#include "files/icons/icon_extract.h"
#include "platform/alerts.h"
#include "platform/stream.h"
#include "platform/user_paths.h"
#include "raster/color32.h"
#include "shared/controls/header_control.h"
#include "shared/controls/image_frame.h"
#include "shared/controls/tree_file_list.h"
#include "shared/dialogs/alert.h"
#include "shared/dialogs/ask.h"
#include "shared/dialogs/preview_dialog.h"
#include "shared/help_routing.h"
#include "shared/settings_section.h"
#include "shared/shared_routines.h"

namespace brm {

namespace {

using browser_text::Q;
using browser_text::S;

// The target always takes the picture's size, but an empty picture has no pixels to copy. The
// factors are widened before they are multiplied, so the count is not worked out in 32 bits.
void CopyPicture(const TIconPicture& picture, TBitmap32& b) {
  b.SetSize(picture.Width(), picture.Height());
  if (picture.Width() > 0 && picture.Height() > 0)
    std::copy(picture.Bits(), picture.Bits() + size_t(picture.Width()) * size_t(picture.Height()), b.Bits());
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Option pages

void TSelectorDialog::TabSet1Change(int32_t index) {
  // The tabs stand in the order of this list, so a tab's index is also its format's position. A
  // dialog without tabs, or an index such as -1, is ignored.
  const std::vector<const TPictureFormat*> tabs = SaveTabFormats();
  if (!TabSet1 || index < 0 || size_t(index) >= tabs.size()) return;
  // The format's page; formats without options ("BRML", "PCX", "TGA") show the page "None".
  const TPictureFormat& format = *tabs[size_t(index)];
  spSkinNotebook1->setCurrentWidget(optionPages_[size_t(format.Page)]);
  // The name takes the tab's extension; one that already is it (in any case) is left as typed,
  // so that a name is never changed in case.
  const std::string box = S(FName->text());
  // The own extension is compared with an upper-cased one, so it is expected in upper case. Under
  // a tab whose own extension is ".JPG", "photo.jpg" stays as it is and "photo.png" becomes
  // "photo.JPG".
  const std::string own = format.OwnExtension();
  if (!box.empty() && UpperExtension(box) != own) SetNameBox(ReplaceExtension(box, own));
}

void TSelectorDialog::SelectTabOfExtension(const std::string& ext) {
  if (!TabSet1) return;
  const int32_t tab = TabOfExtension(ext);
  if (tab < 0) return;
  // QTabBar sends no change signal when the index stays the same, so the page has to be set
  // directly. An extension that belongs to no tab leaves tab and page as they are.
  if (TabSet1->currentIndex() == tab) {
    TabSet1Change(tab);
    return;
  }
  TabSet1->setCurrentIndex(tab);
}

TSaveOptionValues TSelectorDialog::OptionValues() const {
  TSaveOptionValues v;
  // Without the options panel its controls are not read, and the start values of the structure are
  // returned, such as quality 100.
  if (!Panel3) return v;
  v.BmpVersion = ComboBox3->currentIndex();
  v.Quality = SpinEdit2->value();
  v.Smoothness = SpinEdit1->value();
  v.Progressive = CheckBox3->isChecked();
  v.TifCompression = ComboBox4->currentIndex();
  v.PngInterlaced = CheckBox4->isChecked();
  v.PngCompression = ComboBox5->currentIndex();
  v.PngTransparent = spSkinCheckRadioBox1->isChecked();
  v.GifInterlaced = CheckBox2->isChecked();
  v.GifTransparent = CheckBox5->isChecked();
  return v;
}

// Writes the active picture as a JPEG with the current options and reads it back, so the form
// shows the real loss and the real file size. Without an active picture the form opens empty.
void TSelectorDialog::JpegPreviewClick() {
  Tjpgform form(this);
  if (const TBitmap32* image = BrowserHost().ActiveDocumentImage()) {
    std::string work;
    try {
      const std::string folder = BrowserHost().TempDir().empty() ? PrivateWorkDir() : BrowserHost().TempDir();
      if (CreateUniqueFile(folder, "bmp", work)) {
        TJpegWriteOptions options;
        options.Progressive = CheckBox3->isChecked();
        options.Smoothing = int(SpinEdit1->value());
        options.Quality = int(SpinEdit2->value());
        SaveJpegFile(work, image->Bits(), image->Width(), image->Height(), options);
        const TRawImage shown = LoadPictureFile(work);
        // The pixels lie in one flat array, so row y starts at y * Width: in a picture 640 wide,
        // row 2 starts at 1280. The offset is worked out in 64 bits, and scanLine gives the place
        // of each row in the QImage.
        QImage picture(shown.Width, shown.Height, QImage::Format_RGB32);
        for (int32_t y = 0; y < shown.Height; ++y)
          std::copy(shown.Pixels.begin() + int64_t(y) * shown.Width,
                    shown.Pixels.begin() + int64_t(y + 1) * shown.Width,
                    reinterpret_cast<uint32_t*>(picture.scanLine(y)));
        form.SetPicture(picture);
        TFileStream file(work, fmOpenRead);
        form.Label1->setText(Q("File size: " + FormatThousands(file.Size()) + " bytes"));
        form.Label1->show();
      }
    } catch (const std::exception& e) {
      ShowExceptionMessage(e);
    }
    // The work file goes on every path, also when writing or reading it failed.
    if (!work.empty()) std::remove(work.c_str());
  }
  // Shown only after the work file is gone; the form uses the picture and the size text made
  // before.
  form.ShowModal();
}

// ---------------------------------------------------------------------------------------------
// Preview pane

int32_t TSelectorDialog::PreviewWidth() const {
  // The viewport can have no width before it is first laid out; the scroll area's own width then
  // stands in, so that thumbnails are not placed for a pane of width 0.
  const int w = scrollbox1->viewport()->width();
  return w > 0 ? w : scrollbox1->width();
}

std::string TSelectorDialog::StatusLine(int32_t k, uint32_t tag) const {
  // k counts from 1. Either player button, Play or Stop, takes up the start of the line, so the
  // button must be shown or hidden before the line is made.
  return IconStatusLine(k, int32_t(Thumbnails.size()), tag, PlayBtn->isVisibleTo(this) || StopBtn->isVisibleTo(this));
}

void TSelectorDialog::FreeIcons() {
  // A thumbnail may be inside its own click handler (which lets pending events run): it goes
  // once control is back in the event loop.
  for (TMVImage* image : Thumbnails) {
    image->hide();
    image->deleteLater();
  }
  // Once the list is empty, a late click on an old thumbnail is not found by Image1Click and does
  // nothing.
  Thumbnails.clear();
  // The area shrinks to a height of 1, because AddThumbnail only ever makes it taller.
  ThumbnailArea->resize(std::max(1, PreviewWidth()), 1);
}

void TSelectorDialog::deleteaniicons() {
  // The order matters: no tick may come while the player is taken down, and the player, which was
  // built on AniChain, goes before the chain is emptied.
  Timer1->stop();
  player_.reset();
  AniChain.Clear();
}

// Builds one thumbnail control at the place and size already worked out. The parent widget owns
// it, and FreeIcons removes it earlier when the pane is cleared.
TMVImage* MakeThumbnailImage(QWidget* parent, const TIconThumbnail& thumbnail) {
  auto* image = new TMVImage(parent);
  image->SetShape(TMVImageType::mvClear);
  TCanvasPen pen = image->Pen();
  pen.Width = 0;
  image->SetPen(pen);
  TBitmap32 bitmap;
  CopyPicture(thumbnail.Picture, bitmap);
  image->Picture().SetBitmap(bitmap);
  image->SetStretch(thumbnail.Stretch);
  image->setGeometry(thumbnail.Left, thumbnail.Top, thumbnail.Width, thumbnail.Height);
  // The tag word is kept as a signed number and turned back to unsigned for the status line. A
  // width of 128 or more in its top byte makes it negative here, but the bits stay the same.
  image->Tag = int32_t(thumbnail.Tag);
  image->show();
  return image;
}

void TSelectorDialog::AddThumbnail(const TIconThumbnail& thumbnail) {
  TMVImage* image = MakeThumbnailImage(ThumbnailArea, thumbnail);
  // The handlers hold the bare pointer, so both click methods look it up in Thumbnails before they
  // use it.
  image->OnClick = [this, image](QObject*) { Image1Click(image); };
  image->OnDblClick = [this, image](QObject*) { Image1DblClick(image); };
  Thumbnails.push_back(image);
  // The area grows to hold the lowest thumbnail and a margin of 10: one at top 50 with a height of
  // 36 needs 96. This is what lets the pane scroll.
  const int bottom = thumbnail.Top + thumbnail.Height + 10;
  if (ThumbnailArea->height() < bottom) ThumbnailArea->resize(std::max(ThumbnailArea->width(), PreviewWidth()), bottom);
}

QImage LoadPreviewImage(const std::string& path) {
  const TRawImage raw = LoadPictureFile(path);
  // This format keeps the alpha byte of each pixel, which the RGB32 picture of JpegPreviewClick
  // ignores.
  QImage picture(raw.Width, raw.Height, QImage::Format_ARGB32);
  for (int32_t y = 0; y < raw.Height; ++y)
    std::copy(raw.Pixels.begin() + int64_t(y) * raw.Width, raw.Pixels.begin() + int64_t(y + 1) * raw.Width,
              reinterpret_cast<uint32_t*>(picture.scanLine(y)));
  return picture;
}

void TSelectorDialog::ShowPicture(const std::string& path) {
  const QImage picture = LoadPreviewImage(path);
  ImageViewer->setPixmap(QPixmap::fromImage(picture));
  ImageViewer->setGeometry(0, 0, picture.width(), picture.height());
  // The area takes the picture's full size, so that a large picture can be scrolled, but is never
  // narrower than the pane.
  ThumbnailArea->resize(std::max(picture.width(), PreviewWidth()), picture.height());
  ImageViewer->show();
}

// Shows a program's icons in one of two ways: the open selector extracts them in one call and sets
// them on an even grid, while the save selector walks through them with a gauge that Esc can stop.
void TSelectorDialog::WalkProgram(const std::string& path, bool refresh) {
  if (!SaveMode) {
    TProgramIconContext program(BrowserHost().PaperColor(), Color32(BrowserHost().bkColor()));
    TIconChain chain;
    const TIconExtraction result = ExtractFileIcons(path, PreviewWidth(), chain, program.Context());
    if (result.CaptionSet) setWindowTitle(Q(result.Caption));
    for (const TIconThumbnail& t : result.Thumbnails) AddThumbnail(t);
    if (!result.Thumbnails.empty()) FirstIconTag = result.Thumbnails.front().Tag;
    // A cell is at least 32 pixels each way. The new cell size makes the call of scrollbox1Resize
    // below necessary, which moves the thumbnails just added from their first places to the grid.
    CellWidth = std::max(32, IconCellWidth);
    CellHeight = std::max(32, IconCellHeight);
    ProgressPanel->show();
    scrollbox1Resize();
    return;
  }
  ProgressPanel->show();
  // Abort is cleared first, or an earlier Esc would stop this walk at once. While walking_ is set,
  // keyPressEvent takes Esc as a request to stop and not to close the dialog.
  Abort = false;
  walking_ = true;
  TProgramIconContext program(BrowserHost().PaperColor(), Color32(BrowserHost().bkColor()));
  const TProgramIconWalk walk =
      WalkProgramIcons(path, PreviewWidth(), program.Context(), [this](int32_t position, int32_t maximum) {
        // QProgressBar shows a busy bar for the range 0 to 0, hence at least 1. The position
        // counts from 0, so position 9 of 10 fills the gauge, and the min keeps the value in
        // range.
        ProgressGauge->setRange(0, std::max(1, maximum));
        ProgressGauge->setValue(std::min(position + 1, std::max(1, maximum)));
        ProgressGauge->show();
        ProgressGauge->repaint();
        // Without this the Esc key could not arrive during the walk, and Abort would never change
        // before it is returned.
        QCoreApplication::processEvents();
        return Abort;
      });
  walking_ = false;
  IconCount = walk.IconCount;
  if (walk.IconCount > 0) Bevel1->show();
  for (const TIconThumbnail& t : walk.Thumbnails) AddThumbnail(t);
  if (!walk.Thumbnails.empty()) FirstIconTag = walk.FirstIconTag;
  Bevel1->move(6, 6);
  (void)refresh;
}

// Picks the viewer by the upper-cased extension; the first test that matches wins, so the order of
// the tests counts. refresh is false for a click in the list and true when FileListChange calls,
// where several kinds of file show less or nothing.
void TSelectorDialog::ChooseViewer(const std::string& path, bool refresh) {
  const std::string ext = UpperExtension(path);
  if (ListedAs(ext, fPreviewAnimatedCursor) || ext == ".") {
    if (refresh) return;
    TProgramIconContext program(BrowserHost().PaperColor(), Color32(BrowserHost().bkColor()));
    const TAniReadResult result = ReadAniFrames(path, AniChain, program.Context());
    if (result.HasThumbnail) {
      AddThumbnail(result.Thumbnail);
      FirstIconTag = result.FirstIconTag;
    }
    // The button is shown before the caller writes the status line, so that StatusLine leaves room
    // for it.
    PlayBtn->show();
    ProgressPanel->show();
    Label1->clear();
    return;
  }
  if (const TPictureFormat* format = FormatOfExtension(ext); format && format->Has(fVideo)) {
    if (refresh)
      ProgressPanel->show();
    else if (!SaveMode) {
      std::ifstream in(path);
      fileviewer->setPlainText(QString::fromLocal8Bit(std::string(std::istreambuf_iterator<char>(in), {})));
      fileviewer->show();
    }
    return;
  }
  if (!SaveMode && ext == ".BRQ") return;
  if (ListedAs(ext, fPreviewIcons)) {
    Bevel1->hide();
    uint8_t head[6] = {};
    {
      // The inner block ends the stream's life before ReadIconThumbnails opens the same path.
      TFileStream file(path, fmOpenRead);
      file.Read(head, sizeof head);
    }
    // The buffer starts as zeros, so bytes that were not filled count as 0. If the first two bytes
    // are both 1, they make 1 | (1 << 8) = 257, and the count is 1 whatever the fifth byte holds.
    int32_t count = head[4];
    if ((head[0] | (head[1] << 8)) == 257) count = 1;
    if (count != 0) {
      TProgramIconContext program(BrowserHost().PaperColor(), Color32(BrowserHost().bkColor()));
      const TIconThumbnailStrip strip = ReadIconThumbnails(path, PreviewWidth(), Color32(BrowserHost().bkColor()),
                                                           program.Palette(), program.Context().OnError);
      for (const TIconThumbnail& t : strip.Thumbnails) AddThumbnail(t);
      if (!strip.Thumbnails.empty()) FirstIconTag = strip.FirstIconTag;
      ProgressPanel->show();
      Bevel1->move(6, 6);
      Bevel1->show();
    } else if (refresh) {
      Bevel1->move(6, 6);
    }
    return;
  }
  if (ext == ".XPM" || ext == ".XBM") {
    if (!refresh) ProgressPanel->show();
    Bevel1->hide();
    return;
  }
  // Has to stand before the picture test below, which would otherwise load these files again on a
  // refresh if the format table lists them as pictures.
  if (refresh && (ext == ".FLC" || ext == ".FLI")) return;
  if (ListedAs(ext, fPreviewPicture)) {
    ShowPicture(path);
    if (refresh) {
      QPalette p = ImageViewer->palette();
      // The lowest byte is red, the next green and the third blue: 0xFF8000 gives red 0, green 128
      // and blue 255. The label paints this colour only with its background fill switched on.
      const int32_t memo = BrowserHost().MemoColor();
      p.setColor(QPalette::Window, QColor(memo & 0xFF, (memo >> 8) & 0xFF, (memo >> 16) & 0xFF));
      ImageViewer->setAutoFillBackground(true);
      ImageViewer->setPalette(p);
    }
    return;
  }
  if (ExtensionInList(ext, ProgramExtensions)) {
    WalkProgram(path, refresh);
    return;
  }
  // Whatever no test has claimed is shown as plain text, but only after a click in the list.
  if (refresh) return;
  std::ifstream in(path, std::ios::binary);
  fileviewer->setPlainText(QString::fromLocal8Bit(std::string(std::istreambuf_iterator<char>(in), {})));
  fileviewer->show();
}

// Clears the whole pane before it looks at the row, so that choosing a folder, or nothing, leaves
// it empty. Only a file then fills the name box and goes to ChooseViewer.
void TSelectorDialog::TreeFileList1ListBoxClick() {
  // Clear the pane.
  FreeIcons();
  deleteaniicons();
  Bevel1->hide();
  PlayBtn->hide();
  ImageViewer->hide();
  fileviewer->hide();
  if (StopBtn->isVisible()) StopBtn->hide();
  Label1->clear();
  // WalkProgram may have left larger cells behind from the program shown before.
  if (!SaveMode) CellWidth = CellHeight = 32;
  SelectedThumbnail = -1;
  // Only a file goes on.
  const int32_t i = TreeFileList1->ItemIndex();
  if (i < 0 || ItemKind(i) != 'H') return;
  // The name box and the preview follow the file.
  QApplication::setOverrideCursor(Qt::WaitCursor);
  const std::string path = TreeFileList1->GetItemPath(i);
  SetNameBox(path);
  if (SaveMode) SelectTabOfExtension(FileExtension(path));
  // Errors are caught here so that the wait cursor is always taken back: Qt stacks override
  // cursors, and each one set needs its own restore.
  try {
    ChooseViewer(path, false);
  } catch (const std::exception& e) {
    ShowExceptionMessage(e);
  }
  // The cursor, gauge and status line are restored. Finally.
  QApplication::restoreOverrideCursor();
  ProgressGauge->hide();
  if (!Thumbnails.empty()) Label1->setText(Q(StatusLine(1, FirstIconTag)));
  LayoutControls();
}

void TSelectorDialog::FileListChange() {
  // The previews are cleared.
  FreeIcons();
  if (!AniChain.Empty()) {
    PlayBtn->hide();
    StopBtn->hide();
    deleteaniicons();
  }
  Bevel1->hide();
  ImageViewer->hide();
  fileviewer->hide();
  // The location box shows the list's folder.
  LocationBox->setText(Q(ListFolder()));
  // findData gives -1 when there is no "/" item; the max turns that into the first item.
  ComboBox1->setCurrentIndex(std::max(0, ComboBox1->findData(QStringLiteral("/"))));
  // A newly selected file is previewed.
  const int32_t i = TreeFileList1->ItemIndex();
  // The name box serves as the memory of what was shown last: a row whose path it already holds is
  // not loaded again. In save mode the box keeps only the bare name, so it differs from the full
  // path and the file is previewed.
  if (i >= 0 && TreeFileList1->Selected(i) && ItemKind(i) == 'H' && S(FName->text()) != TreeFileList1->GetItemPath(i)) {
    const std::string path = TreeFileList1->GetItemPath(i);
    SetNameBox(path);
    FreeIcons();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
      if (Preview->isChecked()) ChooseViewer(path, true);
    } catch (const std::exception& e) {
      // A failed preview leaves nothing behind.
      FreeIcons();
      ShowExceptionMessage(e);
    }
    QApplication::restoreOverrideCursor();
  }
  ProgressGauge->hide();
  // No thumbnail is selected.
  SelectedThumbnail = -1;
  Label1->setText(Thumbnails.empty() ? QString() : Q(StatusLine(1, FirstIconTag)));
}

void TSelectorDialog::Image1Click(TMVImage* image) {
  const auto found = std::find(Thumbnails.begin(), Thumbnails.end(), image);
  if (found == Thumbnails.end()) return;
  // The frame starts 3 pixels outside the thumbnail: one at (10, 10) puts it at (7, 7).
  Bevel1->move(image->x() - 3, image->y() - 3);
  SelectedThumbnail = int32_t(found - Thumbnails.begin());
  Label1->setText(Q(StatusLine(SelectedThumbnail + 1, uint32_t(image->Tag))));
  if (!SaveMode)
    image->SetShape(image->Shape() == TMVImageType::mvClear ? TMVImageType::mvDepressed : TMVImageType::mvClear);
  // The focus goes to BitBtn7, because eventFilter passes that button's key releases to
  // BitBtn7KeyUp, which moves the selection with the arrow keys.
  BitBtn7->setFocus();
  // Events run here may clear the thumbnails; FreeIcons therefore deletes them later, and image is
  // not used after this line.
  QCoreApplication::processEvents();
}

void TSelectorDialog::Image1DblClick(TMVImage* image) {
  const auto found = std::find(Thumbnails.begin(), Thumbnails.end(), image);
  if (found == Thumbnails.end()) return;
  // Set before the dialog ends, so the double-clicked icon is the selected one when it closes.
  SelectedThumbnail = int32_t(found - Thumbnails.begin());
  done(mrOk);
}

void TSelectorDialog::BitBtn7KeyUp(int key) {
  const int32_t n = int32_t(Thumbnails.size());
  // Without a valid selection the arrow keys do nothing, and Enter acts as OK.
  if (n == 0 || SelectedThumbnail < 0 || SelectedThumbnail >= n) {
    if (key == Qt::Key_Return || key == Qt::Key_Enter) OkButtonClick();
    return;
  }
  // Thumbnails with the same left edge form a column. In rows of five equal cells, Down from index
  // 7 skips 8 to 11 and stops at 12.
  const int left = Thumbnails[size_t(SelectedThumbnail)]->x();
  if (key == Qt::Key_Down) {
    // From the last thumbnail the min starts the search at the selection itself, which the loop
    // skips. If nothing further down shares the left edge, the selection stays.
    for (int32_t i = std::min(SelectedThumbnail + 1, n - 1); i < n; ++i)
      if (i != SelectedThumbnail && Thumbnails[size_t(i)]->x() == left) {
        SelectedThumbnail = i;
        Label1->setText(Q(StatusLine(i + 1, uint32_t(Thumbnails[size_t(i)]->Tag))));
        break;
      }
  } else if (key == Qt::Key_Up) {
    // The same search backwards: from index 7 in rows of five, Up stops at 2, and in the top row
    // it finds nothing.
    for (int32_t i = std::max(SelectedThumbnail - 1, 0); i >= 0; --i)
      if (i != SelectedThumbnail && Thumbnails[size_t(i)]->x() == left) {
        SelectedThumbnail = i;
        Label1->setText(Q(StatusLine(i + 1, uint32_t(Thumbnails[size_t(i)]->Tag))));
        break;
      }
  } else if (key == Qt::Key_Return || key == Qt::Key_Enter) {
    OkButtonClick();
  }
}

void TSelectorDialog::PlayBtnClick() {
  // Playing needs frames in the chain and a first thumbnail to draw them on. Each start makes a
  // new player.
  if (AniChain.Empty() || Thumbnails.empty()) return;
  player_ = std::make_unique<TAniPlayer>(AniChain);
  player_->Play();
  Timer1->setInterval(player_->Interval());
  Timer1->start();
  PlayBtn->hide();
  StopBtn->show();
}

void TSelectorDialog::StopBtnClick() {
  Timer1->stop();
  // The player may be gone already. It is only stopped here; deleteaniicons or the next start
  // replaces it.
  if (player_) player_->Stop();
  StopBtn->hide();
  PlayBtn->show();
}

void TSelectorDialog::Timer1Timer() {
  // FileListChange frees the thumbnails before it stops the timer, so a tick must cope with an
  // empty list.
  if (!player_ || Thumbnails.empty()) {
    Timer1->stop();
    return;
  }
  if (tMultiRec* step = player_->Tick()) {
    // A step without a picture leaves the last frame standing.
    if (step->Bitmap) {
      Thumbnails.front()->Picture().SetBitmap(*step->Bitmap);
      Thumbnails.front()->update();
    }
  }
  // The interval is asked for again after each tick, so that frames can last for different times.
  Timer1->setInterval(player_->Interval());
}

void TSelectorDialog::scrollbox1Resize() {
  if (SaveMode || Thumbnails.empty()) return;
  // Blank entries are enough: the grid depends on the number of thumbnails, the cell size and the
  // pane's width, and only the resulting left and top are used. Pictures, sizes and the order of
  // the thumbnails stay as they were.
  std::vector<TIconThumbnail> places(Thumbnails.size());
  PlaceThumbnailCells(places, CellWidth, CellHeight, PreviewWidth());
  for (size_t i = 0; i < Thumbnails.size(); ++i) Thumbnails[i]->move(places[i].Left, places[i].Top);
}

}  // namespace brm
