/*
 * Lets the user change a document's image layers in place while browsing the frames of a second
 * file. Opening a file picks a source kind and fills the source strip, and selecting a row decodes
 * that frame into Image322, the picture an append draws. Append and the add and move buttons
 * change the document first and then go through FinishChange, which sets the active frame and
 * rebuilds the document's list. The decoders share one player, one aviFrame_ and one thumbnail
 * cache, so ReleaseSource must run before another file takes over and when the dialog closes.
 */
#include "effects/animation/merge_form.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "codecs/format_table.h"
#include "codecs/picture_params.h"
#include "document/document_host.h"
#include "document/edit_target.h"
#include "document/layer_commands.h"
#include "files/icons/ani_reader.h"
#include "files/image_pack.h"
#include "platform/exceptions.h"
#include "shared/controls/avi_player.h"
#include "shared/dialogs/ask.h"
#include "shared/dialogs/form_layout.h"
#include "shared/help_routing.h"
#include "shared/shared_routines.h"

namespace brm {

namespace {

constexpr int32_t kStripWidth = 89, kItemHeight = 40;

// The QImage constructor only wraps the bitmap's memory, so copy() is needed: the result must stay
// valid after the bitmap is resized or destroyed. Rows are taken as tightly packed, four bytes a
// pixel.
QImage MergeQImage(const TBitmap32& b) {
  return QImage(reinterpret_cast<const uchar*>(b.Bits()), b.Width(), b.Height(), b.Width() * 4, QImage::Format_ARGB32)
      .copy();
}

// A frame picture scaled into an item of the strips.
QImage MergeThumb(const TBitmap32& b) {
  // The box is 81 x 36 pixels and the aspect ratio is kept: a 160 x 120 frame is limited by its
  // height (36 / 120 = 0.3) and becomes 48 x 36.
  if (b.Empty()) return QImage();
  return MergeQImage(b).scaled(kStripWidth - 8, kItemHeight - 4, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

// The format table's row of a file name (nullptr when none).
TFormatId MergeFormatOf(const std::string& fileName, bool& known) {
  const TPictureFormat* f = FormatOfName(fileName);
  known = f != nullptr;
  // Bmp is only a filler for an unknown name; callers must test `known` before they trust the id.
  return f ? f->Id : TFormatId::Bmp;
}

// The source strip's items are drawn: the frame scaled into the item, fetched when first shown.
class TStripDelegate : public QStyledItemDelegate {
 public:
  TStripDelegate(TMergeForm& form, QObject* parent) : QStyledItemDelegate(parent), form_(form) {}
  void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    if (option.state & QStyle::State_Selected) p->fillRect(option.rect, option.palette.highlight());
    // The row number is the frame index. Qt paints only the rows in view, so frames of a long
    // animation are decoded as the user scrolls to them, not all at once on opening.
    const QImage thumb = form_.StripThumb(index.row());
    if (thumb.isNull()) return;
    const QRect r = option.rect;
    p->drawImage(QPoint(r.left() + (r.width() - thumb.width()) / 2, r.top() + (r.height() - thumb.height()) / 2),
                 thumb);
  }
  QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override { return {kStripWidth, kItemHeight}; }

 private:
  TMergeForm& form_;
};

// Used for both strips. The icon size matters to the document's list only, because the source
// strip gets a TStripDelegate that paints its items itself.
QListWidget* MergeStrip(QWidget* parent) {
  auto* list = new QListWidget(parent);
  list->setFixedWidth(kStripWidth);
  list->setIconSize(QSize(kStripWidth - 8, kItemHeight - 4));
  return list;
}

}  // namespace

// Builds the controls, connects them and fills the document's list at the end, so a Document
// assigned after construction is not listed until FillFrameList runs again.
TMergeForm::TMergeForm(QWidget* owner, TEditTarget* document) : QDialog(owner), Document(document) {
  setWindowTitle("Merge Animations...");
  setModal(true);
  auto* outer = new QHBoxLayout(this);

  // The merge file: its frames and the append controls (or the ANI view).
  auto* source = new QVBoxLayout;
  TempBrowseButton = new QPushButton("Browse...", this);
  TempBrowseButton->setToolTip("Load Animation");
  source->addWidget(TempBrowseButton);
  spSkinListBox1 = MergeStrip(this);
  spSkinListBox1->setItemDelegate(new TStripDelegate(*this, spSkinListBox1));
  source->addWidget(spSkinListBox1, 1);
  outer->addLayout(source);

  AppendPanel = new QWidget(this);
  auto* append = new QVBoxLayout(AppendPanel);
  SourcePicture = new QLabel(AppendPanel);
  SourcePicture->setFixedSize(120, 90);
  SourcePicture->setAlignment(Qt::AlignCenter);
  append->addWidget(SourcePicture);
  MVButton2 = new QPushButton("Append To Beginning", AppendPanel);
  MVButton1 = new QPushButton("Append To End ", AppendPanel);
  append->addWidget(MVButton2);
  append->addWidget(MVButton1);
  RadioButton1 = new QRadioButton("Append all frames", AppendPanel);
  RadioButton2 = new QRadioButton("Append only selected frame", AppendPanel);
  RadioButton1->setChecked(true);
  append->addWidget(RadioButton1);
  append->addWidget(RadioButton2);
  CheckBox1 = new QCheckBox("Center Frame if of different sizes", AppendPanel);
  CheckBox2 = new QCheckBox("Stretch Frame if of different sizes", AppendPanel);
  append->addWidget(CheckBox1);
  append->addWidget(CheckBox2);
  append->addStretch(1);
  outer->addWidget(AppendPanel);

  AniView = new QWidget(this);
  auto* ani = new QVBoxLayout(AniView);
  AniIcon = new QLabel(AniView);
  AniIcon->setFixedSize(32, 32);
  AniIcon->setAutoFillBackground(true);
  ani->addWidget(AniIcon);
  ani->addWidget(new QLabel("Frame Location 1", AniView));
  auto* balloon = new QLabel(
      "Each frame of the ANI file is placed within a corresponding frame of the destinaton animation. These inset "
      "frames may be repositioned, changed, removed, etc..",
      AniView);
  balloon->setWordWrap(true);
  ani->addWidget(balloon);
  Image6 = new QLabel(AniView);
  ani->addWidget(Image6);
  ani->addStretch(1);
  AniView->hide();
  outer->addWidget(AniView);

  // The document's frames and their buttons.
  auto* dest = new QVBoxLayout;
  ListBox1 = MergeStrip(this);
  dest->addWidget(ListBox1, 1);
  auto* frameButtons = new QHBoxLayout;
  auto button = [this, frameButtons](const char* text, const char* hint) {
    auto* b = new QToolButton(this);
    b->setText(text);
    b->setToolTip(hint);
    frameButtons->addWidget(b);
    return b;
  };
  SpeedButton3 = button("+", "Add a new frame");
  SpeedButton4 = button("-", "Delete the selected frame");
  spSkinSpeedButton1 = button("^", "Move the selected frame up");
  spSkinSpeedButton2 = button("v", "Move the selected frame down");
  dest->addLayout(frameButtons);
  DoneBtn = new QPushButton("Done", this);
  DoneBtn->setDefault(true);
  HelpBtn = new QPushButton("&Help", this);
  dest->addWidget(DoneBtn);
  dest->addWidget(HelpBtn);
  outer->addLayout(dest);

  // The player stays hidden and serves as a decoder: its frames are drawn into aviFrame_, which is
  // given the video's own size, so neither centring nor stretching is wanted.
  DCAVIPlay1 = new TDCAVIPlay(this);
  DCAVIPlay1->hide();
  DCAVIPlay1->SetCenter(false);
  DCAVIPlay1->SetStretch(false);
  DCAVIPlay1->SetPlaySound(false);

  connect(TempBrowseButton, &QPushButton::clicked, this, [this] { TempBrowseButtonClick(); });
  connect(MVButton2, &QPushButton::clicked, this, [this] { MVButton2Click(); });
  connect(MVButton1, &QPushButton::clicked, this, [this] { MVButton1Click(); });
  connect(SpeedButton3, &QToolButton::clicked, this, [this] { SpeedButton3Click(); });
  connect(SpeedButton4, &QToolButton::clicked, this, [this] { SpeedButton4Click(); });
  connect(spSkinSpeedButton1, &QToolButton::clicked, this, [this] { spSkinSpeedButton1Click(); });
  connect(spSkinSpeedButton2, &QToolButton::clicked, this, [this] { spSkinSpeedButton2Click(); });
  // Only itemClicked is connected, so the setCurrentRow calls made after a rebuild of this list do
  // not run ListBox1Click.
  connect(ListBox1, &QListWidget::itemClicked, this, [this] { ListBox1Click(); });
  // This signal also fires for keyboard moves and for setCurrentRow in code, which is why
  // OpenMergeFile blocks it while it fills the strip.
  connect(spSkinListBox1, &QListWidget::currentRowChanged, this, [this] { spSkinListBox1Click(); });
  // Centre and stretch are never both on.
  connect(CheckBox1, &QCheckBox::toggled, this, [this](bool on) {
    // Unchecking the other box makes it emit toggled(false), which its handler ignores, so the two
    // handlers cannot keep calling each other. Both boxes may be off.
    if (on) CheckBox2->setChecked(false);
  });
  connect(CheckBox2, &QCheckBox::toggled, this, [this](bool on) {
    if (on) CheckBox1->setChecked(false);
  });
  connect(DoneBtn, &QPushButton::clicked, this, [this] { done(1); });
  connect(HelpBtn, &QPushButton::clicked, this, [] { ApplicationHelpContext(1940); });
  FormCreate();
  FormShow();
}

// Needed although done() releases too: aviFrame_ is destroyed before the child widgets are, and
// the player must not be left pointing at it.
TMergeForm::~TMergeForm() { ReleaseSource(); }

int TMergeForm::ShowModal() { return exec(); }

// In Qt accept(), reject() and the window's close button all arrive here, so the source is
// released whichever way the dialog is closed. Changes already made to the document stay.
void TMergeForm::done(int result) {
  ReleaseSource();
  QDialog::done(result);
}

void TMergeForm::FormCreate() {
  // The hint picture: "HintImg.Bmp" beside the program, else the skin's dialog picture.
  const QString hint = QCoreApplication::applicationDirPath() + "/HintImg.Bmp";
  QImage picture;
  // A load that throws leaves `picture` null, just as a missing file does, and the skin's picture
  // is then used.
  if (QFileInfo(hint).isFile()) {
    TBitmap32 b;
    try {
      b.LoadFromFile(hint.toStdString());
      picture = MergeQImage(b);
    } catch (const std::exception&) {
    }
  }
  if (picture.isNull()) picture = SkinDialogPicture();
  if (!picture.isNull()) Image6->setPixmap(QPixmap::fromImage(picture));
  AniChain.Clear();
}

void TMergeForm::FormShow() { FillFrameList(); }

// Rebuilding loses the current row, so callers that need a selection set it afterwards. Items are
// numbered from 0, while the document's frame counter starts at 1.
void TMergeForm::FillFrameList() {
  ListBox1->clear();
  if (!Document) return;
  for (int32_t i = 0; i < Document->ImageLayerCount(); ++i) {
    auto* item = new QListWidgetItem(QString::number(i), ListBox1);
    const QImage thumb = MergeThumb(*Document->ImageLayer(i)->Bitmap());
    if (!thumb.isNull()) item->setIcon(QIcon(QPixmap::fromImage(thumb)));
  }
}

// Gives 0 when no row is current, even for an empty list, so the result may not be a valid layer
// index: SpeedButton4Click checks it and InsertFrame clamps it.
int32_t TMergeForm::SelectedRow() const { return std::max(0, ListBox1->currentRow()); }

void TMergeForm::ReleaseSource() {
  // The player's pointer is cleared before aviFrame_ is freed; in the other order it would point
  // at a destroyed bitmap.
  DCAVIPlay1->FrameBitmap = nullptr;
  DCAVIPlay1->SetFileName("");
  aviFrame_.reset();
  AniChain.Clear();
}

void TMergeForm::TempBrowseButtonClick() {
  std::string name;
  if (!ChooseFile || !ChooseFile(name) || name.empty()) return;
  OpenMergeFile(name);
}

// Chooses the source kind, drops the old source, fills the strip and shows frame 0. Single
// pictures and GIFs are decoded once before anything is dropped, so a read error leaves the
// earlier source usable. AVI and ANI files are opened only after the old source is released.
void TMergeForm::OpenMergeFile(const std::string& fileName) {
  bool known = false;
  const TFormatId id = MergeFormatOf(fileName, known);
  // The picture files through the image pack; a file it cannot read is reported and the strip
  // keeps what it had.
  TSource kind = !known                            ? TSource::Single
                 : id == TFormatId::AnimatedCursor ? TSource::Ani
                 : id == TFormatId::Avi            ? TSource::Avi
                                                   : TSource::Single;
  TImagePackParams params;
  TBitmap32 first;
  if (kind == TSource::Single) {
    try {
      ReadImageParams(fileName, params);
      params.ImageIndex = 0;
      params.GifFillColor = PaperColor | 0xFF000000u;
      ReadImageBitmap(fileName, first, params);
    } catch (const std::exception& e) {
      ShowExceptionMessage(e);
      return;
    }
    // The content counts as well as the name: a file with several images is handled frame by frame
    // under any extension, and a GIF with one image gets a strip of one row.
    if (params.GifImageCount > 1 || (known && id == TFormatId::Gif)) kind = TSource::Gif;
  }
  ReleaseSource();
  thumbs_.clear();
  spSkinListBox1->clear();
  AppendPanel->show();
  AniView->hide();
  MergeFileName = fileName;
  source_ = kind;
  Image322.SetSize(0, 0);
  int32_t items = 1;
  switch (kind) {
    case TSource::Gif: items = std::max(1, params.GifImageCount); break;
    case TSource::Avi:
      // The frame count from the file's own header, bounded by the frames it holds.
      aviFrame_ = std::make_unique<TBitmap32>();
      DCAVIPlay1->SetFileName(fileName);
      // If the video does not open, the strip keeps one row and FetchFrame(0) below leaves
      // Image322 empty.
      if (DCAVIPlay1->IsOpen()) {
        aviFrame_->SetSize(DCAVIPlay1->FrameWidth, DCAVIPlay1->FrameHeight);
        DCAVIPlay1->FrameBitmap = aviFrame_.get();
        items = std::max(1, DCAVIPlay1->FrameCount);
      }
      break;
    case TSource::Ani: ReadAniFile(fileName); break;
    default: break;
  }
  // Without the block, setCurrentRow would run spSkinListBox1Click and decode frame 0 an extra
  // time, although `first` already holds it for pictures and GIFs.
  spSkinListBox1->blockSignals(true);
  for (int32_t k = 0; k < items; ++k) new QListWidgetItem(QString::number(k), spSkinListBox1);
  spSkinListBox1->setCurrentRow(0);
  spSkinListBox1->blockSignals(false);
  if (kind == TSource::Single || kind == TSource::Gif)
    Image322.Assign(&first);
  else if (kind == TSource::Avi)
    FetchFrame(0);
  if (kind == TSource::Ani) {
    AppendPanel->hide();
    AniView->show();
  }
  ShowSourcePicture();
}

// Leaves Image322 alone, so painting the strip through StripThumb cannot change the picture an
// append will use. Callers ignore `into` when the result is false.
bool TMergeForm::ReadFrame(int32_t k, TBitmap32& into) {
  switch (source_) {
    case TSource::Gif: {
      TImagePackParams params;
      params.ImageIndex = k;
      params.GifFillColor = PaperColor | 0xFF000000u;
      try {
        ReadImageBitmap(MergeFileName, into, params);
      } catch (const std::exception&) {
        return false;
      }
      return true;
    }
    case TSource::Avi: {
      if (!aviFrame_ || !DCAVIPlay1->IsOpen()) return false;
      aviFrame_->SetSize(DCAVIPlay1->FrameWidth, DCAVIPlay1->FrameHeight);
      // The bitmap is reused for each frame, so it is cleared to keep remains of the previous one
      // out.
      aviFrame_->Clear(0);
      DCAVIPlay1->ShowFrame(k);
      into.Assign(aviFrame_.get());
      // Video frames are opaque; the player draws as a device context does (alpha 0).
      const int64_t n = int64_t(into.Width()) * into.Height();
      uint32_t* bits = into.Bits();
      // For example 0x00102030 becomes 0xFF102030; with alpha 0 the pixel would be fully
      // transparent in the ARGB thumbnails.
      for (int64_t i = 0; i < n; ++i) bits[i] |= 0xFF000000u;
      return !into.Empty();
    }
    case TSource::Single: into.Assign(&Image322); return !into.Empty();
    default: return false;
  }
}

void TMergeForm::FetchFrame(int32_t k) {
  // A single picture already is Image322, and ReadFrame would only copy it out and back.
  if (source_ == TSource::Single) return;
  TBitmap32 frame;
  if (ReadFrame(k, frame))
    Image322.Assign(&frame);
  else
    Image322.SetSize(0, 0);
}

// Returns the cached thumbnail or makes it on first use. A frame that cannot be read is cached as
// a null image, so it is not decoded again at every repaint. OpenMergeFile empties the cache,
// since the keys are only frame numbers.
QImage TMergeForm::StripThumb(int32_t k) {
  if (source_ == TSource::None || source_ == TSource::Ani) return QImage();
  const auto found = thumbs_.find(k);
  if (found != thumbs_.end()) return found->second;
  TBitmap32 frame;
  QImage thumb;
  if (ReadFrame(k, frame)) thumb = MergeThumb(frame);
  thumbs_[k] = thumb;
  return thumb;
}

void TMergeForm::spSkinListBox1Click() {
  const int32_t k = spSkinListBox1->currentRow();
  if (k < 0 || source_ == TSource::Ani) return;
  FetchFrame(k);
  ShowSourcePicture();
}

void TMergeForm::ShowSourcePicture() {
  if (Image322.Empty()) {
    SourcePicture->clear();
    return;
  }
  SourcePicture->setPixmap(QPixmap::fromImage(
      MergeQImage(Image322).scaled(SourcePicture->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}

// Returns the new frame as the active layer, or nullptr when no layer could be added. Saving the
// undo state and refreshing the views is left to the caller.
TBitmapLayer* TMergeForm::InsertFrame(int32_t p) {
  const int32_t n = Document->ImageLayerCount();
  TBitmapLayer* frame = Document->AddLayer("Frame " + std::to_string(n + 1));
  if (!frame) return nullptr;
  // Straight to its place: no other layer (nor any selected object) moves.
  Document->MoveImageLayer(Document->ImageLayerCount() - 1, std::clamp(p, 0, n));
  Document->ActiveLayer = frame;
  frame->Bitmap()->Clear(PaperColor | 0xFF000000u);
  return frame;
}

// Inserts the chosen source frames one after another from position p. Adding 3 frames at 0 uses
// positions 0, 1 and 2 and ends with p = 3, so FinishChange selects the frame that was first
// before.
void TMergeForm::Append(int32_t p) {
  if (!Document) return;
  ListBox1->clear();
  std::vector<int32_t> taken;
  if (source_ == TSource::Gif || source_ == TSource::Avi) {
    if (RadioButton2->isChecked()) {
      taken.push_back(std::max(0, spSkinListBox1->currentRow()));
    } else {
      for (int32_t k = 0; k < spSkinListBox1->count(); ++k) taken.push_back(k);
    }
  } else {
    taken.push_back(-1);  // the current source picture, once
  }
  for (const int32_t k : taken) {
    if (k >= 0) FetchFrame(k);
    TBitmapLayer* frame = InsertFrame(p);
    if (!frame) break;
    TBitmap32* f = frame->Bitmap();
    // An empty Image322, as after a frame that failed to decode, still adds a frame, which then
    // shows only the paper colour.
    if (!Image322.Empty()) {
      // On a 320 x 240 frame a 100 x 80 picture is drawn at (110, 80). A larger one, say 400 x
      // 300, gets the negative offsets (-40, -30), so its middle stays in the middle.
      if (CheckBox1->isChecked())
        f->Draw(f->Width() / 2 - Image322.Width() / 2, f->Height() / 2 - Image322.Height() / 2, &Image322);
      else if (CheckBox2->isChecked())
        Image322.DrawToRect(f, TRect{0, 0, f->Width(), f->Height()});
      else
        f->Draw(0, 0, &Image322);
    }
    Document->SaveUndo();
    // Keeps the source order; with a fixed p of 0, frames 0, 1, 2 would end up as 2, 1, 0.
    ++p;
  }
  FinishChange(p);
}

// Common end of append, add and move. p may be one past the last frame, as after an append to the
// end: with 7 frames p = 7 is clamped to row 6, the last frame added.
void TMergeForm::FinishChange(int32_t p) {
  const int32_t n = Document->ImageLayerCount();
  const int32_t row = std::clamp(p, 0, std::max(0, n - 1));
  // In animation mode the current frame is set through the counter, which is row + 1; otherwise
  // the layer is made active directly.
  if (Document->IsAnimation == 1) {
    Document->SetFrameCounter(row + 1);
  } else if (n > 0) {
    Document->ActiveLayer = Document->ImageLayer(row);
  }
  if (TDocumentHost* host = Document->Host()) {
    host->RefreshLayerList();
    host->SetToolBarButtonEnabled(3, true);
  }
  Document->RepaintView();
  Document->Modified = true;
  FillFrameList();
  ListBox1->setCurrentRow(row);
}

void TMergeForm::MVButton2Click() { Append(0); }

void TMergeForm::MVButton1Click() {
  // Append checks Document itself, but the count is read before that call, so the check is needed
  // here too.
  if (Document) Append(Document->ImageLayerCount());
}

// The new frame takes the selected row's place and pushes that frame down by one.
void TMergeForm::SpeedButton3Click() {
  if (!Document) return;
  const int32_t r = SelectedRow();
  if (!InsertFrame(r)) return;
  Document->SaveUndo();
  FinishChange(r);
}

void TMergeForm::SpeedButton4Click() {
  if (!Document) return;
  const int32_t r = SelectedRow();
  // Catches a document without frames, where SelectedRow still returns 0.
  if (r >= Document->ImageLayerCount()) return;
  // DeleteCurrentLayer takes no index, so the selected row's layer is made active first; the
  // question below takes its name from there too.
  Document->ActiveLayer = Document->ImageLayer(r);
  const std::string name = LayerDisplayName(Document->ActiveLayer->Name);
  if (!AskYesNo("Delete Frame", "Do you wish to Delete " + name + " from location " + std::to_string(r) + "?")) return;
  if (!Document->DeleteCurrentLayer()) return;
  Document->SetFrameCounter(std::max(1, r));
  if (TDocumentHost* host = Document->Host()) host->RefreshLayerList();
  Document->RepaintView();
  Document->Modified = true;
  FillFrameList();
  // The row stays, so the next frame moves under the selection; after deleting row 4 of 5 the new
  // last row, 3, is selected.
  ListBox1->setCurrentRow(std::min(r, ListBox1->count() - 1));
}

namespace {

// Gives -1 when the active layer is not among the image layers. The move buttons go by this index
// and not by the list's highlighted row.
int32_t MergeActiveIndex(const TEditTarget& doc) {
  for (int32_t i = 0; i < doc.ImageLayerCount(); ++i)
    if (doc.ImageLayer(i) == doc.ActiveLayer) return i;
  return -1;
}

}  // namespace

void TMergeForm::spSkinSpeedButton1Click() {
  if (!Document) return;
  const int32_t s = MergeActiveIndex(*Document);
  // In layers mode row 0 is the background: neither it nor the row above it moves up.
  if (s < (Document->IsAnimation == 1 ? 1 : 2)) return;
  // The pointer is kept because after the move index s belongs to the neighbour; the moved layer
  // is made active again through it.
  TBitmapLayer* moved = Document->ImageLayer(s);
  Document->MoveImageLayer(s, s - 1);
  Document->ActiveLayer = moved;
  FinishChange(s - 1);
}

void TMergeForm::spSkinSpeedButton2Click() {
  if (!Document) return;
  const int32_t s = MergeActiveIndex(*Document);
  // Refuses when there is no active image layer, when it is already last, and for the background
  // in layers mode.
  if (s < 0 || s >= Document->ImageLayerCount() - 1 || (Document->IsAnimation != 1 && s == 0)) return;
  TBitmapLayer* moved = Document->ImageLayer(s);
  Document->MoveImageLayer(s, s + 1);
  Document->ActiveLayer = moved;
  FinishChange(s + 1);
}

void TMergeForm::ListBox1Click() {
  if (!Document) return;
  const int32_t i = ListBox1->currentRow();
  if (i < 0 || i >= Document->ImageLayerCount()) return;
  Document->ActiveLayer = Document->ImageLayer(i);
  if (Document->IsAnimation == 1) Document->SetFrameCounter(i + 1);
  if (TDocumentHost* host = Document->Host()) host->RefreshLayerList();
  Document->RepaintView();
}

void TMergeForm::ReadAniFile(const std::string& fileName) {
  AniChain.Clear();
  AniIcon->clear();
  // The context holds only a pointer to this palette, so it must live until ReadAniFrames returns.
  TIconPalette palette{};
  TIconReaderContext context;
  context.ProgramPalette = &palette;
  context.PaperColor = PaperColor;
  bool failed = false;
  // The first fault of the file is reported; the chain is then left empty.
  context.OnError = [&failed](const std::exception& e) {
    if (!failed) ShowExceptionMessage(e);
    failed = true;
  };
  const TAniReadResult result = ReadAniFrames(fileName, AniChain, context);
  // Covers both a reported fault and a read that stopped without one; either way no partly read
  // chain is kept.
  if (failed || !result.Completed) {
    AniChain.Clear();
    return;
  }
  // The chain can be empty or its first record can lack a picture, and the icon box then stays
  // cleared.
  if (const tMultiRec* head = AniChain.Head(); head && head->Bitmap && !head->Bitmap->Empty())
    AniIcon->setPixmap(QPixmap::fromImage(MergeQImage(*head->Bitmap).scaled(32, 32)));
}

}  // namespace brm
