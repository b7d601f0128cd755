/*
 * Builds the pop-up that edits a brush and keeps two bitmaps in step: the tip in the hidden
 * Image322 and the black preview made from it in Image321. Built-in shapes and the edge bar draw
 * the tip with MakeBrushTip, a list entry copies a picture file into it, and both routes end in
 * RebuildPreview. The size and intensity bars leave the tip alone and change only how the preview
 * is shown. The constructor creates the controls, then connects them, and runs FormCreate last
 * because it uses the list and both images. Closing choices are left in ModalResult, and hiding
 * the palette stores the size bar's position.
 */
#include "palettes/line_width_palette.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <filesystem>

#include "codecs/format_table.h"
#include "files/browsers/file_request.h"
#include "platform/file_paths.h"
#include "raster/brush_tip.h"
#include "raster/filters.h"
#include "shared/dialogs/ask.h"
#include "shared/shared_routines.h"
#include "views/image32.h"

namespace brm {

namespace {

// Each brush drawn over its whole item, framed in red while it is the one selected.
class TBrushItemDelegate : public QStyledItemDelegate {
 public:
  explicit TBrushItemDelegate(QObject* parent) : QStyledItemDelegate(parent) {}
  // The item's text is the path of its picture file, so it serves as the key for the picture and
  // is not drawn as text. A picture that comes back null leaves just the base colour, without a
  // selection frame.
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    painter->fillRect(option.rect, option.palette.color(QPalette::Base));
    const QImage& picture = cache_.Picture(index.data().toString().toStdString());
    if (picture.isNull()) return;
    painter->drawImage(option.rect, picture);
    if (option.state & QStyle::State_Selected) {
      painter->setPen(Qt::red);
      painter->setBrush(Qt::NoBrush);
      // A one-pixel pen draws the right and bottom edges one pixel beyond the rectangle's size, so
      // a 40 by 40 item needs a 39 by 39 rectangle to keep the frame inside it.
      painter->drawRect(option.rect.adjusted(0, 0, -1, -1));
    }
  }
  QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override { return {40, 40}; }

 private:
  // Mutable because paint is const in Qt's interface, while looking up a picture may have to fill
  // the cache.
  mutable TListPictureCache cache_;
};

// Reports the left button going down and up on a bar, wherever on it.
class TBarPressWatcher : public QObject {
 public:
  TBarPressWatcher(TLineWidthPalette& form, QObject* parent) : QObject(parent), form_(form) {}
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::MouseButtonPress && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
      form_.GaugeBar1MouseDown();
    else if (event->type() == QEvent::MouseButtonRelease &&
             static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
      form_.GaugeBar1MouseUp();
    // The base class returns false, so the bar still receives the press or release. Returning true
    // here would swallow it and the thumb could not be dragged.
    return QObject::eventFilter(watched, event);
  }

 private:
  TLineWidthPalette& form_;
};

// The range has to be set before the value: a new scroll bar ends at 99, so a start value of 255
// would be cut down to 99.
QScrollBar* Bar(QWidget* parent, int lo, int hi, int value, const char* hint, QRect at) {
  auto* bar = new QScrollBar(Qt::Horizontal, parent);
  bar->setRange(lo, hi);
  bar->setValue(value);
  bar->setToolTip(hint);
  bar->setGeometry(at);
  return bar;
}

QToolButton* Button(QWidget* parent, const char* text, const char* hint, QRect at) {
  auto* b = new QToolButton(parent);
  b->setText(text);
  if (hint) b->setToolTip(hint);
  b->setGeometry(at);
  return b;
}

// The tip's grey level becomes the preview's alpha, so white paints fully and black paints
// nothing.
constexpr TColor32 kTipCentre = 0xFFFFFFFFu, kTipEdge = 0xFF000000u;

}  // namespace

TLineWidthPalette::TLineWidthPalette(QWidget* owner, const std::string& brushDir)
    : TPopupForm(owner), BrushDir(brushDir) {
  resize(290, 262);
  Label1 = new QLabel("Pen Size: 1", this);
  Label1->setGeometry(8, 4, 150, 16);
  GaugeBar1 = Bar(this, 0, 100, 0, "Brush size", {8, 20, 150, 16});
  Label3 = new QLabel("Intensity:", this);
  Label3->setGeometry(8, 40, 150, 16);
  GaugeBar2 = Bar(this, 2, 255, 255, "Determines transparency of the brush", {8, 56, 150, 16});
  Label2 = new QLabel("Edge:", this);
  Label2->setGeometry(8, 76, 150, 16);
  GaugeBar3 = Bar(this, 0, 255, 255, "Determines the softness of the brush", {8, 92, 150, 16});
  auto* watcher = new TBarPressWatcher(*this, this);
  for (QScrollBar* bar : {GaugeBar1, GaugeBar2, GaugeBar3}) bar->installEventFilter(watcher);
  // Connected after Bar has set the start values, so creating the bars runs no handler while the
  // images are still null. From here on, a value set by code fires these handlers just as a drag
  // does.
  QObject::connect(GaugeBar1, &QScrollBar::valueChanged, this, [this] { GaugeBar1Change(); });
  QObject::connect(GaugeBar2, &QScrollBar::valueChanged, this, [this] { GaugeBar2Change(); });
  QObject::connect(GaugeBar3, &QScrollBar::valueChanged, this, [this] { GaugeBar3Change(); });

  Image321 = new TImage32(this);
  Image321->setGeometry(172, 8, 100, 100);
  Image321->Bitmap()->SetSize(100, 100);
  Image321->SetBitmapAlign(baCenter);
  Image321->SetScaleMode(smScale);
  Image321->OnMouseUp = [this](TCustomImage32*, TMouseButton, TShiftState, int32_t, int32_t, TCustomLayer*) {
    Image321MouseUp();
  };
  Image322 = new TImage32(Image321);
  Image322->Bitmap()->SetSize(100, 100);
  Image322->hide();
  // The tip the palette starts with: a soft round one.
  MakeBrushTip(*Image322->Bitmap(), kTipCentre, kTipEdge, 4, 0, 2, 100, 100);

  static const char* kShapes[7] = {"O", "#", "\\", "/", "|", "-", "<>"};
  // A button group is exclusive by default, so checking one button unchecks the others.
  // DrawingTool joins the same group further down, which makes a custom tip and a built-in shape
  // exclude each other.
  auto* shapes = new QButtonGroup(this);
  for (int32_t i = 0; i < 7; ++i) {
    QToolButton* b = Button(this, kShapes[i], nullptr, {8 + i * 22, 116, 22, 22});
    b->setCheckable(true);
    // The Tag is the shape code that boxtoolClick copies into BrushShape, so the order of kShapes
    // must match the codes 0 to 6.
    b->setProperty("Tag", i);
    shapes->addButton(b);
    ShapeButtons[size_t(i)] = b;
    QObject::connect(b, &QToolButton::clicked, this, [this, b] { boxtoolClick(b); });
  }
  Circletool = ShapeButtons[0], boxtool = ShapeButtons[1], tlbrtool = ShapeButtons[2], bltrtool = ShapeButtons[3];
  tbtool = ShapeButtons[4], lrtool = ShapeButtons[5], DiamondTool = ShapeButtons[6];
  Circletool->setChecked(true);
  DrawingTool = Button(this, "B", "Use Custom Brush", {8 + 7 * 22, 116, 22, 22});
  DrawingTool->setCheckable(true);
  shapes->addButton(DrawingTool);

  ListBox1 = new QListWidget(this);
  ListBox1->setGeometry(8, 144, 230, 84);
  ListBox1->setFlow(QListView::LeftToRight);
  ListBox1->setWrapping(true);
  ListBox1->setUniformItemSizes(true);
  ListBox1->setItemDelegate(new TBrushItemDelegate(ListBox1));
  QObject::connect(ListBox1, &QListWidget::itemClicked, this, [this] { ListBox1ListBoxClick(); });
  QObject::connect(ListBox1, &QListWidget::itemDoubleClicked, this, [this] { ListBox1ListBoxDblClick(); });
  MVSpeedButton1 = Button(this, "+", "Add brush to brush list", {244, 144, 22, 22});
  MVSpeedButton2 = Button(this, "-", "Remove brush from brush list", {244, 170, 22, 22});
  SpeedButton1 = Button(this, "E", "Edit brush", {244, 196, 22, 22});
  QObject::connect(MVSpeedButton1, &QToolButton::clicked, this, [this] { MVSpeedButton1Click(); });
  QObject::connect(MVSpeedButton2, &QToolButton::clicked, this, [this] { MVSpeedButton2Click(); });
  QObject::connect(SpeedButton1, &QToolButton::clicked, this, [this] { SpeedButton1Click(); });
  // Removing and editing apply to a brush file, so both buttons wait until ListBox1ListBoxClick
  // has loaded one.
  MVSpeedButton2->setEnabled(false);
  SpeedButton1->setEnabled(false);
  Checkbox1 = new QCheckBox("Randomly Rotate Brush", this);
  Checkbox1->setGeometry(8, 234, 200, 20);
  spSkinSpeedButton1 = Button(this, "x", nullptr, {266, 238, 20, 20});
  QObject::connect(spSkinSpeedButton1, &QToolButton::clicked, this, [this] { MVImage4Click(); });

  ChooseFiles = [this](TFileRequest& request) { return RunFileRequest(this, request); };
  FormCreate();
}

TLineWidthPalette::~TLineWidthPalette() = default;

// Adds to the list without emptying it, so a second call would list each brush file twice.
void TLineWidthPalette::FormCreate() {
  for (const std::string& path : ListBitmapFiles(BrushDir)) ListBox1->addItem(QString::fromStdString(path));
  LineWidth_ = 1;
  RebuildPreview();
  // The label and the preview's scale follow the size bar from the start.
  GaugeBar1Change();
}

void TLineWidthPalette::hideEvent(QHideEvent* event) {
  TPopupForm::hideEvent(event);
  FormHide();
}

void TLineWidthPalette::FormHide() { LineWidth_ = GaugeBar1->value(); }

void TLineWidthPalette::GaugeBar1Change() {
  const int32_t size = GaugeBar1->value();
  Label1->setText(size == 0 ? QString("Pen Size: None") : QString("Pen Size: %1").arg(size));
  // The added 1 keeps the scale above zero: size 0 gives 0.01, size 49 gives 0.5 and size 100
  // gives 1.01 of the 100-pixel preview.
  Image321->SetScale(float((size + 1) / 100.0));
}

// Intensity is a master alpha applied when the preview is drawn, so the pixels stay as they are
// and moving the bar back loses nothing.
void TLineWidthPalette::GaugeBar2Change() {
  Image321->Bitmap()->SetMasterAlpha(uint32_t(GaugeBar2->value()));
  Image321->Changed();
}

// The bar runs opposite to the value handed on: position 255 gives 257 - 255 = 2, the same as the
// starting tip, and position 0 gives 257.
void TLineWidthPalette::GaugeBar3Change() {
  // The edge of a built-in tip: the tip again with the current shape; the enable states stay.
  MakeBrushTip(*Image322->Bitmap(), kTipCentre, kTipEdge, boxtool->isChecked() ? 3 : 4, BrushShape,
               257 - GaugeBar3->value(), Image321->Bitmap()->Width(), Image321->height());
  RebuildPreview();
}

// Without a sender BrushShape keeps the value the caller gave it, but no button is checked here.
// The choice between 3 and 4 reads boxtool's check mark, so a caller restoring a shape must set
// the matching button before calling.
void TLineWidthPalette::boxtoolClick(QToolButton* sender) {
  if (sender) BrushShape = sender->property("Tag").toInt();
  MakeBrushTip(*Image322->Bitmap(), kTipCentre, kTipEdge, boxtool->isChecked() ? 3 : 4, BrushShape,
               257 - GaugeBar3->value(), Image321->Bitmap()->Width(), Image321->height());
  RebuildPreview();
  BuiltInShapeState();
}

// The counterpart of the enabling at the end of ListBox1ListBoxClick; the two must cover the same
// four controls.
void TLineWidthPalette::BuiltInShapeState() {
  Label2->setEnabled(true);
  GaugeBar3->setEnabled(true);
  SpeedButton1->setEnabled(false);
  MVSpeedButton2->setEnabled(false);
}

void TLineWidthPalette::RebuildPreview() {
  TBitmap32& preview = *Image321->Bitmap();
  preview.FillRectRaw(0, 0, preview.Width() - 1, preview.Height() - 1, 0xFF000000u);
  preview.SetDrawMode(dmBlend);
  preview.SetMasterAlpha(255);
  // The tip supplies only the alpha, so the black fill has to come first. A white tip pixel ends
  // as 0xFF000000, a black one as 0x00000000.
  IntensityToAlpha(preview, *Image322->Bitmap());
  Image321->Changed();
}

std::string TLineWidthPalette::SelectedBrush() const {
  const QListWidgetItem* item = ListBox1->currentItem();
  return item ? item->text().toStdString() : std::string();
}

void TLineWidthPalette::ListBox1ListBoxClick() {
  if (ListBox1->count() == 0) return;
  if (ListBox1->currentRow() < 0) ListBox1->setCurrentRow(0);
  // A file that is gone or cannot be read is reported and changes nothing.
  TBitmap32 picture;
  try {
    // Loaded into a local bitmap, so a failure leaves the tip, the preview and the shape code
    // untouched.
    picture.LoadFromFile(SelectedBrush());
  } catch (const std::exception& e) {
    ShowExceptionMessage(e);
    return;
  }
  if (picture.Empty() || !picture.Canvas()) return;
  // The picture's whole bounds go to the fixed 100 by 100 tip, so a picture that is not square
  // loses its proportions.
  Image322->Bitmap()->DrawFromDC(TRect{0, 0, 100, 100}, picture.BoundsRect(), *picture.Canvas());
  RebuildPreview();
  // Checking a button from code emits no clicked signal, so boxtoolClick does not run and
  // overwrite the tip just loaded.
  DrawingTool->setChecked(true);
  BrushShape = 7;
  Label2->setEnabled(false);
  GaugeBar3->setEnabled(false);
  SpeedButton1->setEnabled(true);
  MVSpeedButton2->setEnabled(true);
}

void TLineWidthPalette::MVSpeedButton1Click() {
  setEnabled(false);
  // The destructor enables the palette again on every way out, including the early return after a
  // cancelled choice and an exception.
  struct TEnableAgain {
    QWidget* w;
    ~TEnableAgain() { w->setEnabled(true); }
  } enableAgain{this};
  int32_t error = 0;
  if (!DirExists(BrushDir)) MakeDirectoryPath(BrushDir, error);
  TFileRequest request;
  request.Caption = request.DialogTitle = "Select an Image to use as a brush";
  request.InitialDir = request.DialogInitialDir = BrushDir;
  request.Filter = FileFilter(TFileFilter::BrushSelector);
  request.MultiSelect = false;
  request.DialogFilter = "Bitmap (BMP)|*.BMP";
  request.PictureDialog = true;
  if (!ChooseFiles || !ChooseFiles(request)) return;
  for (const std::string& path : CopyIntoFolder(request.Files, BrushDir))
    ListBox1->addItem(QString::fromStdString(path));
  if (ListBox1->count() > 0) {
    ListBox1->setCurrentRow(0);
    // Changing the row from code emits no itemClicked, so the handler is called directly to load
    // the tip.
    ListBox1ListBoxClick();
  }
}

// The file goes first and the row after it: a refused question or a failed deletion leaves the
// entry in the list.
void TLineWidthPalette::MVSpeedButton2Click() {
  const std::string path = SelectedBrush();
  if (path.empty() || !FileExistsAny(path)) return;
  if (!AskYesNo("Delete Brush", "Delete Brush " + FileNameOf(path) + "?")) return;
  if (!DeleteListedFile(path)) return;
  // takeItem hands ownership of the item to the caller, so it must be deleted here or it would
  // leak.
  delete ListBox1->takeItem(ListBox1->currentRow());
  if (ListBox1->count() > 0) {
    ListBox1->setCurrentRow(0);
    ListBox1ListBoxClick();
  }
}

}  // namespace brm
