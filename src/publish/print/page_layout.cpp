/*
 * Lets the user arrange the pictures of the given documents, a header and a footer on a small view
 * of the page, then prints, previews or saves that page. The layers on Image321 hold positions in
 * view pixels at PageDpi, and the boxes show them in inches or centimetres. Output does not come
 * from the view: RenderPage draws the documents' own pictures into Image322 at ImageDpiX by
 * ImageDpiY, and has to run before Image322 is printed, shown or encoded. While building_ is set,
 * the handlers of the position and grid size boxes ignore changes made by the code.
 */
#include "publish/print/page_layout.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QFontDialog>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QRandomGenerator>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <array>
#include <cmath>
#include <set>

#include "codecs/color_quantize.h"
#include "codecs/format_table.h"
#include "codecs/picture_io.h"
#include "files/browsers/selector_logic.h"
#include "files/image_pack.h"
#include "platform/exceptions.h"
#include "platform/file_names.h"
#include "platform/file_paths.h"
#include "platform/file_write.h"
#include "publish/print/jpeg_pdf.h"
#include "publish/print/printer.h"
#include "raster/bitmap_layer.h"
#include "raster/color32.h"
#include "shared/controls/line_edit_text.h"
#include "shared/controls/ruler.h"
#include "shared/dialogs/alert.h"
#include "shared/dialogs/ask.h"
#include "shared/dialogs/balloon.h"
#include "shared/dialogs/preview_dialog.h"
#include "shared/dialogs/progress.h"
#include "shared/dialogs/size_dialogs.h"
#include "shared/help_routing.h"
#include "shared/shared_routines.h"
#include "views/image32.h"

namespace brm {

namespace {

constexpr uint32_t kWhite = 0xFFFFFFFFu;
// The two option words differ in the top bit alone, the one that makes a layer visible.
constexpr uint32_t kShownLayer = 0xE0000000u;   // shown, takes the mouse
constexpr uint32_t kHiddenLayer = 0x60000000u;  // hidden, takes the mouse

// A picture stretched into `rect` of `page` (nearest pixel), clipped to the page, made opaque.
void DrawStretched(TBitmap32& page, const TBitmap32& picture, const TRect& rect) {
  // The loops are clipped to the page, but the source pixel is worked out from the unclipped
  // rectangle, so a picture hanging over an edge is cut off and not squeezed.
  const int32_t w = rect.Width(), h = rect.Height();
  if (w <= 0 || h <= 0 || picture.Width() <= 0 || picture.Height() <= 0) return;
  for (int32_t y = std::max(0, rect.Top); y < std::min(page.Height(), rect.Bottom); ++y) {
    // For a picture 100 rows high in a rectangle of 50, the row 10 below the top takes source row
    // 10 * 100 / 50 = 20. The product is formed in 64 bits so that big pictures do not overflow
    // it.
    const int32_t sy = int32_t(int64_t(y - rect.Top) * picture.Height() / h);
    const uint32_t* src = picture.Bits() + int64_t(sy) * picture.Width();
    uint32_t* dst = page.Bits() + int64_t(y) * page.Width();
    for (int32_t x = std::max(0, rect.Left); x < std::min(page.Width(), rect.Right); ++x)
      dst[x] = src[int64_t(x - rect.Left) * picture.Width() / w] | 0xFF000000u;
  }
}

// A bitmap resampled to w x h (empty for a size of 0).
void StretchInto(TBitmap32& out, const TBitmap32& picture, int32_t w, int32_t h) {
  out.SetSize(std::max(0, w), std::max(0, h));
  if (out.Empty()) return;
  out.Clear(kWhite);
  DrawStretched(out, picture, TRect{0, 0, w, h});
}

// Rounds each edge by itself, halves away from zero, so the width may differ by one from the
// rounded width.
TRect RoundRect(const TFloatRect& r) {
  return TRect{int32_t(std::lround(r.Left)), int32_t(std::lround(r.Top)), int32_t(std::lround(r.Right)),
               int32_t(std::lround(r.Bottom))};
}

TFloatRect FloatRect(const TRect& r) {
  return TFloatRect{float(r.Left), float(r.Top), float(r.Right), float(r.Bottom)};
}

// A resolution of 0 or less counts as 96, which also keeps NaturalSize from dividing by zero.
int32_t UsableDpi(int32_t dpi) { return dpi < 1 ? 96 : dpi; }

// The picture's pixels as an opaque 24-bit image.
QImage Image24(const TBitmap32& b) {
  // The first QImage only wraps the bitmap's memory; the conversion makes a copy, so the result
  // may outlive the bitmap.
  return QImage(reinterpret_cast<const uchar*>(b.Bits()), b.Width(), b.Height(), b.Width() * 4, QImage::Format_RGB32)
      .convertToFormat(QImage::Format_RGB888);
}

// The first "&P" (found upper-cased) replaced by the page number.
std::string NumberedText(const std::string& text, int32_t page) {
  // "Page &p of 9" for page 3 becomes "Page 3 of 9". The position is found in the upper-cased copy
  // and used on the original, so both must have the same length.
  const std::string::size_type at = UpperText(text).find("&P");
  if (at == std::string::npos) return text;
  return text.substr(0, at) + std::to_string(page) + text.substr(at + 2);
}

// The hourglass while it exists.
struct TWaitCursorScope {
  // Qt stacks override cursors, so each one set needs one restore. A copy would restore twice,
  // hence no copying.
  TWaitCursorScope() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
  ~TWaitCursorScope() { QGuiApplication::restoreOverrideCursor(); }
  TWaitCursorScope(const TWaitCursorScope&) = delete;
  TWaitCursorScope& operator=(const TWaitCursorScope&) = delete;
};

// The platform's save dialog, for a layout whose owner gave no chooser.
bool PlatformSaveName(QWidget* owner, TLayoutSaveRequest& request) {
  const std::string start =
      request.InitialDir.empty() ? request.FileName : JoinPath(request.InitialDir, request.FileName);
  const QString chosen =
      QFileDialog::getSaveFileName(owner, QString::fromStdString(request.Title), QString::fromStdString(start));
  if (chosen.isEmpty()) return false;
  request.FileName = chosen.toStdString();
  // This dialog offers no format options; 0 makes BitBtn4Click tell ExportPage to use the start
  // values.
  request.Options = 0;
  request.FromSelector = false;
  return true;
}

void WriteBytes(const std::string& fileName, const std::vector<uint8_t>& bytes) {
  ReplaceFileWith(fileName, [&](const std::string& newFile) {
    FILE* f = std::fopen(newFile.c_str(), "wb");
    if (!f) throw EInOutError("Cannot create file \"" + fileName + "\".", errno);
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // fclose stands first in the test so that the file is closed even after a short write.
    // Buffered data may also fail only at this point.
    if (std::fclose(f) != 0 || !written) throw EInOutError("Cannot write file \"" + fileName + "\".", EIO);
  });
}

}  // namespace

// A picture layer carries its group number in FillAlpha. The header, the footer and a null layer
// give 0.
int32_t LayerGroup(const TBitmapLayer* layer) { return layer ? layer->FillAlpha : 0; }

// Makes the widgets, lays them out, connects their signals and only then fills the page. As the
// handlers are live by that time, BuildPage raises building_ while it sets the boxes.
TLayoutform::TLayoutform(std::vector<TLayoutDocument> documents, TLayoutSettings settings, QWidget* parent)
    : QDialog(parent), Settings(std::move(settings)), documents_(std::move(documents)) {
  setWindowTitle("  Print");
  Label11 = new QLabel("Print:", this);
  Label13 = new QLabel(this);
  Label12 = new QLabel("Using:", this);
  Label14 = new QLabel(this);
  Label15 = new QLabel("&Copies:", this);
  SpinEdit2 = new QSpinBox(this);
  SpinEdit2->setRange(1, 1000);
  Label15->setBuddy(SpinEdit2);
  auto tool = [this](const char* text, const char* hint) {
    auto* b = new QToolButton(this);
    b->setText(QString::fromLatin1(text));
    if (hint) b->setToolTip(QString::fromLatin1(hint));
    return b;
  };
  SpeedButton2 = tool("|", "Center image horizontally");
  SpeedButton1 = tool("-", "Center image vertically");
  SpeedButton3 = tool("+", "Center image");
  StretchImg = new QCheckBox("Stretch Image to Fit Page ", this);
  SpinFloatEdit1 = new QDoubleSpinBox(this);
  SpinFloatEdit2 = new QDoubleSpinBox(this);
  SpinFloatEdit3 = new QDoubleSpinBox(this);
  SpinFloatEdit4 = new QDoubleSpinBox(this);
  for (QDoubleSpinBox* s : {SpinFloatEdit1, SpinFloatEdit2, SpinFloatEdit3, SpinFloatEdit4}) {
    s->setDecimals(2);
    s->setSingleStep(0.01);
    // Negative positions let a picture hang over the page's left or top edge, where drawing clips
    // it.
    s->setRange(-10000, 10000);
  }
  CheckBox4 = new QCheckBox("Maintain proportional size", this);
  CheckBox1 = new QCheckBox("Print with Grid Lines", this);
  SpinEdit1 = new QSpinBox(this);
  // A grid line takes one pixel of its cell, so the smallest cell of 3 still shows two pixels of
  // the picture.
  SpinEdit1->setRange(3, 65530);
  Patterns = tool("", "Grid color");
  Patterns->setStyleSheet("background: black");
  FillPatternButton = tool("v", nullptr);
  SpeedButton9 = tool("All", "Display all open windows");
  SpeedButton9->setCheckable(true);
  CheckBox2 = new QCheckBox("Show Header:", this);
  Edit1 = new QLineEdit(this);
  SetTextFromStart(Edit1, "Place Header Text Here");
  CheckBox3 = new QCheckBox("Show Footer:", this);
  Edit2 = new QLineEdit(this);
  SetTextFromStart(Edit2, "Place Footer Text Here");
  FontStylePanel = new QLabel("ABC", this);
  FontStyleButton = tool("...", "Font");
  RsRuler1 = new TRsRuler(this);
  RsRuler1->SetDirection(rdTop);
  RsRuler2 = new TRsRuler(this);
  RsRuler2->SetDirection(rdLeft);
  RsRulerCorner1 = new TRsRulerCorner(this);
  for (TRsRuler* ruler : {RsRuler1, RsRuler2}) ruler->SetUnits(ruInch);
  RsRulerCorner1->SetUnits(ruInch);
  Image321 = new TImage32(this);
  PopupMenu1 = new QMenu(this);
  BringtoFront1 = PopupMenu1->addAction("Bring to Front");
  SendtoBack1 = PopupMenu1->addAction("Send to Back");
  NextImage1 = PopupMenu1->addAction("Next Image");
  PopupMenu1->addSeparator();
  ChangeDPI1 = PopupMenu1->addAction("Change DPI");
  ChangePaperDimensions1 = PopupMenu1->addAction("Change Paper Size");
  PopupMenu1->addSeparator();
  Inches1 = PopupMenu1->addAction("Inches");
  Centimeters1 = PopupMenu1->addAction("Centimeters");
  BitBtn5 = new QPushButton("Se&tup...", this);
  BitBtn4 = new QPushButton("Export...", this);
  BitBtn6 = new QPushButton("Preview", this);
  BitBtn3 = new QPushButton("Print", this);
  BitBtn3->setDefault(true);
  BitBtn7 = new QPushButton("Save", this);
  // Stays hidden until SetUpForPdf shows it. Whether it is shown also picks the topic the Help
  // button opens.
  BitBtn7->hide();
  CancelButton = new QPushButton("Cancel", this);
  HelpButton = new QPushButton("&Help", this);

  auto* grid = new QGridLayout;
  int row = 0;
  // Fills one grid row and moves to the next; a null widget leaves its cell empty. Rows added
  // without it must raise `row` themselves.
  auto line = [&](QWidget* a, QWidget* b, QWidget* c = nullptr) {
    if (a) grid->addWidget(a, row, 0);
    if (b) grid->addWidget(b, row, 1);
    if (c) grid->addWidget(c, row, 2);
    ++row;
  };
  line(Label11, Label13);
  line(Label12, Label14);
  line(Label15, SpinEdit2);
  auto* align = new QHBoxLayout;
  for (QToolButton* b : {SpeedButton2, SpeedButton1, SpeedButton3}) align->addWidget(b);
  grid->addWidget(new QLabel("Align:", this), row, 0);
  grid->addLayout(align, row++, 1);
  line(StretchImg, nullptr);
  line(new QLabel("Left:", this), SpinFloatEdit1);
  line(new QLabel("Top:", this), SpinFloatEdit2);
  line(new QLabel("Width:", this), SpinFloatEdit3);
  line(new QLabel("Height:", this), SpinFloatEdit4);
  line(CheckBox4, nullptr);
  line(CheckBox1, SpeedButton9);
  // The grid colour's swatch and its drop-down button sit side by side after the size.
  auto* gridColor = new QHBoxLayout;
  gridColor->setSpacing(0);
  gridColor->addWidget(Patterns);
  gridColor->addWidget(FillPatternButton);
  grid->addWidget(new QLabel("Grid Size:", this), row, 0);
  grid->addWidget(SpinEdit1, row, 1);
  grid->addLayout(gridColor, row++, 2);
  line(CheckBox2, Edit1);
  line(CheckBox3, Edit2);
  line(new QLabel("Font:", this), FontStylePanel, FontStyleButton);
  auto* page = new QGridLayout;
  page->setSpacing(0);
  page->addWidget(RsRulerCorner1, 0, 0);
  page->addWidget(RsRuler1, 0, 1);
  page->addWidget(RsRuler2, 1, 0);
  page->addWidget(Image321, 1, 1, Qt::AlignLeft | Qt::AlignTop);
  page->setRowStretch(2, 1);
  page->setColumnStretch(2, 1);
  auto* buttons = new QVBoxLayout;
  for (QPushButton* b : {BitBtn5, BitBtn4, BitBtn6, BitBtn3, BitBtn7, CancelButton, HelpButton}) buttons->addWidget(b);
  buttons->addStretch();
  auto* top = new QHBoxLayout(this);
  top->addLayout(grid);
  top->addLayout(page, 1);
  top->addLayout(buttons);

  // The index is the box number SpinFloatEdit3Change switches on: 0 left, 1 top, 2 width, 3
  // height.
  const std::array<QDoubleSpinBox*, 4> boxes{SpinFloatEdit1, SpinFloatEdit2, SpinFloatEdit3, SpinFloatEdit4};
  for (int32_t box = 0; box < 4; ++box)
    connect(boxes[size_t(box)], &QDoubleSpinBox::valueChanged, this, [this, box] { SpinFloatEdit3Change(box); });
  connect(SpeedButton2, &QToolButton::clicked, this, [this] { SpeedButton2Click(); });
  connect(SpeedButton1, &QToolButton::clicked, this, [this] { SpeedButton1Click(); });
  connect(SpeedButton3, &QToolButton::clicked, this, [this] { SpeedButton3Click(); });
  connect(StretchImg, &QCheckBox::clicked, this, [this] { StretchImgClick(); });
  connect(CheckBox1, &QCheckBox::clicked, this, [this] { CheckBox1Click(); });
  connect(SpinEdit1, &QSpinBox::valueChanged, this, [this] {
    if (building_) return;
    // Choosing a grid size turns the grid on. setChecked does not emit clicked, so the handler is
    // called by hand.
    CheckBox1->setChecked(true);
    CheckBox1Click();
  });
  connect(SpeedButton9, &QToolButton::clicked, this, [this] { SpeedButton9Click(); });
  connect(CheckBox2, &QCheckBox::clicked, this, [this] { CheckBox2Click(); });
  connect(CheckBox3, &QCheckBox::clicked, this, [this] { CheckBox3Click(); });
  connect(Edit1, &QLineEdit::textChanged, this, [this] { Edit1Change(); });
  connect(Edit2, &QLineEdit::textChanged, this, [this] { Edit2Change(); });
  connect(FontStyleButton, &QToolButton::clicked, this, [this] { FontStyleButtonClick(); });
  connect(Patterns, &QToolButton::clicked, this, [this] { FillPatternButtonClick(); });
  connect(FillPatternButton, &QToolButton::clicked, this, [this] { FillPatternButtonClick(); });
  connect(BringtoFront1, &QAction::triggered, this, [this] { BringtoFront1Click(); });
  connect(SendtoBack1, &QAction::triggered, this, [this] { SendtoBack1Click(); });
  connect(NextImage1, &QAction::triggered, this, [this] { NextImage1Click(); });
  connect(ChangeDPI1, &QAction::triggered, this, [this] { ChangeDPI1Click(); });
  connect(ChangePaperDimensions1, &QAction::triggered, this, [this] { ChangePaperDimensions1Click(); });
  connect(Inches1, &QAction::triggered, this, [this] { Inches1Click(); });
  connect(Centimeters1, &QAction::triggered, this, [this] { Centimeters1Click(); });
  for (QWidget* w : {static_cast<QWidget*>(Image321), static_cast<QWidget*>(RsRulerCorner1)}) {
    w->setContextMenuPolicy(Qt::CustomContextMenu);
    // The signal gives the point in the widget's own coordinates, while a popup needs screen
    // coordinates.
    connect(w, &QWidget::customContextMenuRequested, this,
            [this, w](const QPoint& at) { PopupMenu1->popup(w->mapToGlobal(at)); });
  }
  connect(BitBtn5, &QPushButton::clicked, this, [this] { BitBtn5Click(); });
  connect(BitBtn4, &QPushButton::clicked, this, [this] { BitBtn4Click(); });
  connect(BitBtn6, &QPushButton::clicked, this, [this] { BitBtn6Click(); });
  connect(BitBtn3, &QPushButton::clicked, this, [this] { BitBtn3Click(); });
  connect(BitBtn7, &QPushButton::clicked, this, [this] { BitBtn7Click(); });
  // 2 stands for Cancel; printing and saving a PDF end the dialog with 1.
  connect(CancelButton, &QPushButton::clicked, this, [this] { done(2); });
  connect(HelpButton, &QPushButton::clicked, this,
          [this] { ApplicationHelpContext(BitBtn7->isVisibleTo(this) ? 3500 : 470); });
  BuildPage();
}

TLayoutform::~TLayoutform() {
  // The page layers belong to the page view; the entries go with the list.
  CurrentPrintRec = nullptr;
  PrintList.clear();
}

// Makes one entry and one page layer for each document that has a picture. The active document is
// selected, and its resolution and position fill the page settings and the boxes.
void TLayoutform::BuildPage() {
  building_ = true;
  const uint32_t sample = Settings.SampleColor;
  // The colour is padded to six hex digits, so 0x0000FF gives "#0000ff"; fewer digits would be
  // read as another colour or as none.
  FontStylePanel->setStyleSheet(QString("background: #%1").arg(sample & 0xFFFFFFu, 6, 16, QChar('0')));
  FontStylePanel->setFont(QFont(QString::fromStdString(Settings.Font.Name)));
  Label14->setText(QString::fromStdString(Printer().PrinterName()));
  Label14->setToolTip(Label14->text());
  SizePageView(8.5, 11);
  ImageDpiX = ImageDpiY = 96;
  // The active document last, so that it is drawn on top.
  std::vector<size_t> order;
  // Counts an unsigned index down to 0 without going below it. Four documents with number 1 active
  // come in the order 3, 2, 0, 1.
  for (size_t i = documents_.size(); i-- > 0;)
    if (!documents_[i].Active) order.push_back(i);
  for (size_t i = 0; i < documents_.size(); ++i)
    if (documents_[i].Active) order.push_back(i);
  std::set<int32_t> groups;
  TRect activeRect;
  for (size_t i : order) {
    const TLayoutDocument& d = documents_[i];
    // A document without a picture has nothing to place.
    if (!d.Picture || d.ImageWidth <= 0 || d.ImageHeight <= 0 || d.Picture->Empty()) continue;
    // PrintList is a linked list, so an entry's address holds while others are added or moved;
    // CurrentPrintRec depends on that.
    MultiPrintRec& rec = PrintList.emplace_back();
    rec.DocumentIndex = int32_t(i);
    // Height over width: the width times this ratio gives the height.
    rec.AspectRatio = float(d.ImageHeight) / float(d.ImageWidth);
    // The layer joins the view's layer collection, which owns it; the entry just points to it.
    rec.PageLayer = new TBitmapLayer(Image321->Layers());
    // Group numbers are distinct and not 0 (the header's and footer's), so that showing all open
    // windows misses none.
    int32_t group = 0;
    // The upper bound is excluded, so numbers run from 1 to 65534. A number already in the set is
    // drawn again.
    do group = int32_t(QRandomGenerator::global()->bounded(1, 65535));
    while (!groups.insert(group).second);
    rec.PageLayer->FillAlpha = group;
    rec.PageLayer->SetScaled(true);
    // Only the active document shows at first; the others wait for the "All" button.
    rec.PageLayer->SetLayerOptions(d.Active ? kShownLayer : kHiddenLayer);
    rec.PageLayer->OnMouseDown = [this](TCustomLayer* l, TMouseButton, TShiftState, int32_t, int32_t) {
      RBMouseDown(l);
    };
    rec.PageLayer->OnMouseUp = [this](TCustomLayer* l, TMouseButton, TShiftState, int32_t, int32_t) { RBMouseup(l); };
    const TRect r = NaturalSize(rec, UsableDpi(d.DpiX), UsableDpi(d.DpiY), 1);
    // Output is rendered at the active document's resolution. With no active picture it stays at
    // 96 and the boxes are not filled.
    if (d.Active) {
      CurrentPrintRec = &rec;
      ImageDpiX = UsableDpi(d.DpiX);
      ImageDpiY = UsableDpi(d.DpiY);
      activeRect = r;
    }
    PlaceEntry(rec, r);
    rec.PageLayer->SetSelected(false);
  }
  if (CurrentPrintRec) {
    CurrentPrintRec->PageLayer->SetSelected(true);
    ShowBoxes(activeRect);
  }
  building_ = false;
  Image321->Changed();
}

// Chooses a coarser view for big paper so that it fits the window. 8.5 x 11 inches at 20 pixels an
// inch gives 170 x 220, and 13 x 19 at 15 gives 195 x 285. Resizing also clears the page to white.
void TLayoutform::SizePageView(double widthInches, double heightInches) {
  PageDpi = widthInches > 12 || heightInches > 12 ? 15 : 20;
  RsRuler1->SetDPI(PageDpi);
  RsRuler2->SetDPI(PageDpi);
  const int32_t w = int32_t(std::trunc(widthInches * PageDpi)), h = int32_t(std::trunc(heightInches * PageDpi));
  Image321->Bitmap()->SetSize(w, h);
  Image321->Bitmap()->Clear(kWhite);
  Image321->setFixedSize(w, h);
  RsRuler1->setFixedSize(w, 20);
  RsRuler2->setFixedSize(20, h);
  RsRulerCorner1->setFixedSize(20, 20);
  Image321->Changed();
}

// Works back from whole view pixels, so the paper size is rounded down: 8.27 inches at 20 gives
// 165 pixels and comes back as 8.25.
double TLayoutform::PaperWidth() const { return double(Image321->Bitmap()->Width()) / PageDpi; }
double TLayoutform::PaperHeight() const { return double(Image321->Bitmap()->Height()) / PageDpi; }

// Turns the print dialog into the PDF dialog by hiding the printer's controls and making Save the
// default button. It changes widgets only, so it can follow the constructor directly.
void TLayoutform::SetUpForPdf() {
  setWindowTitle("Save image as PDF File");
  Label14->setText("PDF File");
  Label11->setText("Save");
  CheckBox1->setText("Save with Grid Lines");
  for (QWidget* w : {static_cast<QWidget*>(BitBtn5), static_cast<QWidget*>(BitBtn4), static_cast<QWidget*>(Label15),
                     static_cast<QWidget*>(SpinEdit2), static_cast<QWidget*>(BitBtn3)})
    w->hide();
  BitBtn7->show();
  BitBtn7->setDefault(true);
}

// ---------------------------------------------------------------- boxes and sizes

void TLayoutform::SetBox(QDoubleSpinBox* box, double pixels) {
  // The old state is put back rather than cleared, so a call made inside BuildPage does not end
  // its guard early.
  const bool was = building_;
  building_ = true;
  // 40 view pixels at 20 an inch show as 2 inches or 5.08 centimetres.
  const double inches = pixels / PageDpi;
  box->setValue(InchUnits ? inches : inches * 2.54);
  building_ = was;
}

// The reverse of SetBox, but the box holds two decimals: one pixel at 20 an inch is 0.127 cm,
// shows as 0.13 and comes back as about 1.02 pixels.
double TLayoutform::BoxPixels(QDoubleSpinBox* box) const {
  return InchUnits ? box->value() * PageDpi : box->value() / 2.54 * PageDpi;
}

void TLayoutform::ShowBoxes(const TRect& r) {
  SetBox(SpinFloatEdit1, r.Left);
  SetBox(SpinFloatEdit2, r.Top);
  SetBox(SpinFloatEdit3, r.Width());
  SetBox(SpinFloatEdit4, r.Height());
}

TRect TLayoutform::NaturalSize(const MultiPrintRec& rec, int32_t dpiX, int32_t dpiY, int32_t grid) const {
  // Pixels over resolution give inches, and inches times PageDpi give view pixels: 960 pixels at
  // 96 make 200 at 20 an inch, or 600 with a grid of 3. The resolutions must be at least 1, and
  // the result sits at the page's top left corner.
  const TLayoutDocument& d = DocumentOf(rec);
  return TRect{0, 0, int32_t(std::trunc(double(d.ImageWidth) * grid / dpiX * PageDpi)),
               int32_t(std::trunc(double(d.ImageHeight) * grid / dpiY * PageDpi))};
}

void TLayoutform::PlaceEntry(MultiPrintRec& rec, const TRect& r) {
  // The location has to be set first, because RedrawEntry takes the size to draw from it.
  rec.PageLayer->SetLocation(FloatRect(r));
  RedrawEntry(rec);
}

void TLayoutform::RedrawEntry(MultiPrintRec& rec) {
  // Resampled from the document's picture and not from the layer's present bitmap, so repeated
  // resizing does not wear the image down.
  const TRect r = RoundRect(rec.PageLayer->Location());
  StretchInto(*rec.PageLayer->Bitmap(), *DocumentOf(rec).Picture, r.Width(), r.Height());
  rec.PageLayer->Changed();
}

MultiPrintRec* TLayoutform::SelectedItem() {
  // Null when no picture is selected, which includes the case that the header or footer is. Should
  // several be selected, the last in the list wins.
  MultiPrintRec* found = nullptr;
  for (MultiPrintRec& rec : PrintList)
    if (rec.PageLayer->Selected()) found = &rec;
  return found;
}

void TLayoutform::deselect() {
  // Goes through the view's layers rather than PrintList so that the header and footer are covered
  // too.
  for (int32_t i = 0; i < Image321->Layers()->Count(); ++i)
    if (auto* layer = dynamic_cast<TBitmapLayer*>(Image321->Layers()->Items(i))) layer->SetSelected(false);
}

void TLayoutform::RBMouseDown(TCustomLayer* layer) {
  deselect();
  // The null test matters because HeaderLayer and FooterLayer are null until their text is first
  // shown. Selecting one of them leaves CurrentPrintRec on the last picture.
  if (layer && (layer == HeaderLayer || layer == FooterLayer)) {
    static_cast<TBitmapLayer*>(layer)->SetSelected(true);
    return;
  }
  for (MultiPrintRec& rec : PrintList)
    if (rec.PageLayer == layer) {
      CurrentPrintRec = &rec;
      rec.PageLayer->SetSelected(true);
    }
}

// Runs when a drag ends: the layer may have a new size by now, so its bitmap is drawn again to
// match and the boxes take the new position.
void TLayoutform::RBMouseup(TCustomLayer* layer) {
  if (documents_.empty()) return;
  if (layer && (layer == HeaderLayer || layer == FooterLayer)) {
    auto* l = static_cast<TBitmapLayer*>(layer);
    const TRect r = RoundRect(l->Location());
    // Stretched from the kept full-size text bitmap, not from the layer's own shrunken one.
    StretchInto(*l->Bitmap(), layer == HeaderLayer ? headerText_ : footerText_, r.Width(), r.Height());
    l->Changed();
    return;
  }
  MultiPrintRec* rec = SelectedItem();
  if (!rec) return;
  RedrawEntry(*rec);
  ShowBoxes(RoundRect(rec->PageLayer->Location()));
}

// Applies one typed value to the selected picture. Values set by the code are ignored through
// building_.
void TLayoutform::SpinFloatEdit3Change(int32_t box) {
  if (building_ || documents_.empty()) return;
  MultiPrintRec* rec = SelectedItem();
  if (!rec) return;
  TFloatRect r = rec->PageLayer->Location();
  switch (box) {
    case 0: {
      // A new left edge moves the picture and keeps its width: with a width of 100, a left of 40
      // puts the right edge at 140. The top box treats the height the same way.
      const float width = r.Right - r.Left;
      r.Left = float(BoxPixels(SpinFloatEdit1));
      r.Right = float(std::lround(r.Left + width));
      break;
    }
    case 1: {
      const float height = r.Bottom - r.Top;
      r.Top = float(BoxPixels(SpinFloatEdit2));
      r.Bottom = float(std::lround(r.Top + height));
      break;
    }
    // A size box moves just the far edge, counted from the position box, so the picture stays
    // where it is.
    case 2: r.Right = float(BoxPixels(SpinFloatEdit3) + BoxPixels(SpinFloatEdit1)); break;
    case 3: r.Bottom = float(BoxPixels(SpinFloatEdit4) + BoxPixels(SpinFloatEdit2)); break;
    default: return;
  }
  rec->PageLayer->SetLocation(r);
  RedrawEntry(*rec);
  // The other size box follows once by the picture's proportions; that change sets nothing back.
  if (CheckBox4->isChecked() && (box == 2 || box == 3) && !proportionalEcho_) {
    // setValue emits valueChanged at once, so this method runs again inside itself and that inner
    // call moves the other edge. The flag stops the inner call from answering back. With a ratio
    // of 0.5, a width of 4 sets the height to 2.
    proportionalEcho_ = true;
    if (box == 2) SpinFloatEdit4->setValue(SpinFloatEdit3->value() * rec->AspectRatio);
    if (box == 3 && rec->AspectRatio > 0) SpinFloatEdit3->setValue(SpinFloatEdit4->value() / rec->AspectRatio);
    proportionalEcho_ = false;
  }
}

// Centres the selected bitmap layers, the header and footer included, by the size of their
// bitmaps. A bitmap 100 wide on a page of 170 goes from 35 to 135.
void TLayoutform::Center(bool horizontally, bool vertically) {
  const int32_t pageW = Image321->Bitmap()->Width(), pageH = Image321->Bitmap()->Height();
  for (int32_t i = 0; i < Image321->Layers()->Count(); ++i) {
    auto* layer = dynamic_cast<TBitmapLayer*>(Image321->Layers()->Items(i));
    if (!layer || !layer->Selected()) continue;
    TFloatRect r = layer->Location();
    const double bw = layer->Bitmap()->Width(), bh = layer->Bitmap()->Height();
    if (horizontally) {
      r.Left = float(std::trunc(pageW / 2.0 - bw / 2));
      r.Right = float(std::trunc(bw / 2 + pageW / 2.0));
    }
    if (vertically) {
      r.Top = float(std::trunc(pageH / 2.0 - bh / 2));
      r.Bottom = float(std::trunc(bh / 2 + pageH / 2.0));
    }
    layer->SetLocation(r);
    SetBox(SpinFloatEdit1, r.Left);
    SetBox(SpinFloatEdit2, r.Top);
  }
}

void TLayoutform::SpeedButton2Click() { Center(true, false); }
void TLayoutform::SpeedButton1Click() { Center(false, true); }
void TLayoutform::SpeedButton3Click() { Center(true, true); }

void TLayoutform::StretchImgClick() {
  // Stretching and the grid both set the picture's size, so one ends the other. setChecked emits
  // no clicked, so CheckBox1Click does not run in between.
  CheckBox1->setChecked(false);
  MultiPrintRec* rec = SelectedItem();
  if (!rec) return;
  // The stretched size is the full page whatever the picture's proportions; unticking returns it
  // to its size at the page's resolution.
  const TRect r = StretchImg->isChecked() ? TRect{0, 0, Image321->Bitmap()->Width(), Image321->Bitmap()->Height()}
                                          : NaturalSize(*rec, ImageDpiX, ImageDpiY, 1);
  PlaceEntry(*rec, r);
  ShowBoxes(r);
}

void TLayoutform::CheckBox1Click() {
  MultiPrintRec* rec = SelectedItem();
  if (!rec) return;
  // With the grid on, a picture pixel becomes a cell of SpinEdit1 output pixels, so the picture
  // grows by that factor. It also goes back to the top left corner.
  const TRect r = NaturalSize(*rec, ImageDpiX, ImageDpiY, CheckBox1->isChecked() ? SpinEdit1->value() : 1);
  PlaceEntry(*rec, r);
  ShowBoxes(r);
}

// With ownDpi each picture is sized by its own resolution and the grid is ignored; otherwise all
// take the page's resolution and the grid factor. Both put the pictures at the top left.
void TLayoutform::ResizeAllEntries(bool ownDpi) {
  const int32_t grid = !ownDpi && CheckBox1->isChecked() ? SpinEdit1->value() : 1;
  for (MultiPrintRec& rec : PrintList) {
    const TLayoutDocument& d = DocumentOf(rec);
    PlaceEntry(rec, ownDpi ? NaturalSize(rec, UsableDpi(d.DpiX), UsableDpi(d.DpiY), 1)
                           : NaturalSize(rec, ImageDpiX, ImageDpiY, grid));
  }
  if (CurrentPrintRec) ShowBoxes(RoundRect(CurrentPrintRec->PageLayer->Location()));
}

void TLayoutform::ChangeDPI1Click() {
  double x = ImageDpiX, y = ImageDpiY;
  bool ok = false;
  // AskSizes, when set, answers in place of the dialog. Its last argument is false for a
  // resolution and true for a paper size.
  if (AskSizes) {
    ok = AskSizes(x, y, false);
  } else {
    TdpiForm form(this);
    form.SpinEdit1->setValue(ImageDpiX);
    form.SpinEdit2->setValue(ImageDpiY);
    ok = form.ShowModal() == 1;
    x = form.SpinEdit1->value();
    y = form.SpinEdit2->value();
  }
  // A resolution below 1 pixel an inch sizes nothing.
  if (!ok || std::trunc(x) < 1 || std::trunc(y) < 1) return;
  ImageDpiX = int32_t(std::trunc(x));
  ImageDpiY = int32_t(std::trunc(y));
  // ShowText scales the text by the page's resolution, so it has to run after that has changed.
  if (HeaderLayer) ShowText(true);
  if (FooterLayer) ShowText(false);
  ResizeAllEntries(false);
}

void TLayoutform::ChangePaperDimensions1Click() {
  double w = PaperWidth(), h = PaperHeight();
  bool ok = false;
  if (AskSizes) {
    ok = AskSizes(w, h, true);
  } else {
    TdpiForm form(this);
    form.setWindowTitle("Change Paper Size");
    form.Label1->setText("Paper Width (x):");
    form.Label2->setText("Paper Height (y):");
    form.Prompt->SetCaption("Changing the paper size will only effect the printing of the icons.");
    // The same dialog with decimal boxes in place of the whole-number ones.
    std::array<QDoubleSpinBox*, 2> boxes{};
    const std::array<QSpinBox*, 2> spins{form.SpinEdit1, form.SpinEdit2};
    // The decimal boxes take the place and the parent of the hidden ones, so they are freed along
    // with the form.
    for (size_t i = 0; i < 2; ++i) {
      boxes[i] = new QDoubleSpinBox(spins[i]->parentWidget());
      boxes[i]->setGeometry(spins[i]->geometry());
      boxes[i]->setDecimals(2);
      boxes[i]->setRange(0, 1000);
      boxes[i]->setValue(i == 0 ? w : h);
      spins[i]->hide();
    }
    ok = form.ShowModal() == 1;
    w = boxes[0]->value();
    h = boxes[1]->value();
  }
  // A side below one inch is refused, and the page keeps its present size.
  if (!ok || w < 1 || h < 1) return;
  SizePageView(w, h);
}

void TLayoutform::BitBtn5Click() {
  TPagePrinter& printer = Printer();
  if (!printer.ExecutePrintDialog()) return;
  Label14->setText(QString::fromStdString(printer.PrinterName()));
  Label14->setToolTip(Label14->text());
  const int32_t dpiX = std::max(1, printer.DpiX()), dpiY = std::max(1, printer.DpiY());
  // The printable area in inches: 4800 dots at 600 an inch make 8. The resolutions are raised to
  // at least 1 above so that this cannot divide by zero.
  const double w = double(printer.PageWidth()) / dpiX, h = double(printer.PageHeight()) / dpiY;
  if (w < 1 || h < 1) return;
  SizePageView(w, h);
  ResizeAllEntries(true);
}

// ---------------------------------------------------------------- header and footer

void TLayoutform::DrawTextBitmap(bool header, TBitmap32& text) {
  const std::string s = (header ? Edit1 : Edit2)->text().toStdString();
  // Text can be measured only on a bitmap that has the font, and the real bitmap's size is not
  // known yet, so a one-pixel one serves for measuring.
  TBitmap32 measure;
  measure.SetSize(1, 1);
  measure.SetFont(Settings.Font);
  const TSize size = measure.TextExtent(s);
  // An empty text still gets a bitmap of at least 1 x 1.
  text.SetSize(std::max(1, size.cx), std::max(1, size.cy));
  text.Clear(kWhite);
  text.SetFont(Settings.Font);
  text.Textout(0, 0, s);
}

void TLayoutform::ShowText(bool header) {
  // A reference to the member pointer, so that making the layer below sets HeaderLayer or
  // FooterLayer itself.
  TBitmapLayer*& layer = header ? HeaderLayer : FooterLayer;
  TBitmap32& text = header ? headerText_ : footerText_;
  if (!layer) {
    // The text is drawn here for the first showing only; later changes are drawn by Edit1Change or
    // Edit2Change before they call this.
    DrawTextBitmap(header, text);
    layer = new TBitmapLayer(Image321->Layers());
    // Group 0 marks a text layer, as pictures have numbers from 1 up.
    layer->FillAlpha = 0;
    layer->SetScaled(true);
    layer->OnMouseDown = [this](TCustomLayer* l, TMouseButton, TShiftState, int32_t, int32_t) { RBMouseDown(l); };
    layer->OnMouseUp = [this](TCustomLayer* l, TMouseButton, TShiftState, int32_t, int32_t) { RBMouseup(l); };
  }
  // The text bitmap counts as output pixels: 96 of them at a resolution of 96 are one inch, so 20
  // view pixels at a PageDpi of 20.
  const int32_t w = int32_t(std::trunc(double(text.Width()) / ImageDpiX * PageDpi));
  const int32_t h = int32_t(std::trunc(double(text.Height()) / ImageDpiY * PageDpi));
  const int32_t pageW = Image321->Bitmap()->Width(), pageH = Image321->Bitmap()->Height();
  // Centred across the page and two view pixels from its top or bottom edge. A place the user
  // dragged the text to is lost here, which is why the edit handlers put it back.
  const int32_t left = pageW / 2 - w / 2;
  const int32_t top = header ? 2 : pageH - h - 2;
  layer->SetLayerOptions(kShownLayer);
  StretchInto(*layer->Bitmap(), text, w, h);
  layer->SetLocation(TFloatRect{float(left), float(top), float(left + w), float(top + h)});
}

void TLayoutform::CheckBox2Click() {
  if (CheckBox2->isChecked()) {
    deselect();
    ShowText(true);
  } else if (HeaderLayer) {
    // Hidden, not deleted, so the layer and its text bitmap are there for the next tick.
    HeaderLayer->SetLayerOptions(kHiddenLayer);
  }
}

void TLayoutform::CheckBox3Click() {
  if (CheckBox3->isChecked()) {
    deselect();
    ShowText(false);
  } else if (FooterLayer) {
    FooterLayer->SetLayerOptions(kHiddenLayer);
  }
}

void TLayoutform::Edit1Change() {
  // Before the header is first shown there is nothing to update; ShowText reads the edit box at
  // that time.
  if (!HeaderLayer) return;
  const TFloatRect at = HeaderLayer->Location();
  DrawTextBitmap(true, headerText_);
  ShowText(true);
  TFloatRect r = HeaderLayer->Location();
  // ShowText has centred the new text, so the old top left corner is restored with the new width
  // and height.
  HeaderLayer->SetLocation(TFloatRect{at.Left, at.Top, at.Left + (r.Right - r.Left), at.Top + (r.Bottom - r.Top)});
}

void TLayoutform::Edit2Change() {
  if (!FooterLayer) return;
  // As for the header: remember the corner, redraw, then put the text back there in its new size.
  const TFloatRect at = FooterLayer->Location();
  DrawTextBitmap(false, footerText_);
  ShowText(false);
  TFloatRect r = FooterLayer->Location();
  FooterLayer->SetLocation(TFloatRect{at.Left, at.Top, at.Left + (r.Right - r.Left), at.Top + (r.Bottom - r.Top)});
}

void TLayoutform::FontStyleButtonClick() {
  TCanvasFont font = Settings.Font;
  bool ok = false;
  // ChooseFont, when set, takes the place of the platform's font dialog.
  if (ChooseFont) {
    ok = ChooseFont(font);
  } else {
    QFont start(QString::fromStdString(font.Name), font.Size);
    const QFont chosen = QFontDialog::getFont(&ok, start, this);
    if (ok) {
      font.Name = chosen.family().toStdString();
      // Qt reports -1 as the point size of a font sized in pixels; the former size is kept then.
      font.Size = chosen.pointSize() > 0 ? chosen.pointSize() : font.Size;
      font.Height = 0;
      font.Style = uint8_t((chosen.bold() ? fsBold : 0) | (chosen.italic() ? fsItalic : 0) |
                           (chosen.underline() ? fsUnderline : 0) | (chosen.strikeOut() ? fsStrikeOut : 0));
    }
  }
  if (!ok) return;
  Settings.Font = font;
  FontStylePanel->setFont(QFont(QString::fromStdString(font.Name)));
  FontStylePanel->setToolTip(QString::fromStdString(font.Name));
  if (HeaderLayer && HeaderLayer->Selected())
    Edit1Change();
  else if (FooterLayer && FooterLayer->Selected())
    Edit2Change();
}

// ---------------------------------------------------------------- order, units, colour

void TLayoutform::BringtoFront1Click() {
  if (CurrentPrintRec) {
    auto it =
        std::find_if(PrintList.begin(), PrintList.end(), [&](const MultiPrintRec& r) { return &r == CurrentPrintRec; });
    // RenderPage draws in the order of PrintList and the view in the order of its layers, so both
    // have to change. splice relinks the node without copying it, which keeps CurrentPrintRec
    // valid.
    PrintList.splice(PrintList.end(), PrintList, it);
  }
  for (MultiPrintRec& rec : PrintList)
    if (rec.PageLayer->Selected()) rec.PageLayer->BringToFront();
}

void TLayoutform::SendtoBack1Click() {
  if (CurrentPrintRec) {
    auto it =
        std::find_if(PrintList.begin(), PrintList.end(), [&](const MultiPrintRec& r) { return &r == CurrentPrintRec; });
    // The front of the list is drawn first and so lies beneath the others.
    PrintList.splice(PrintList.begin(), PrintList, it);
  }
  for (MultiPrintRec& rec : PrintList)
    if (rec.PageLayer->Selected()) rec.PageLayer->SendToBack();
}

void TLayoutform::NextImage1Click() {
  MultiPrintRec* rec = SelectedItem();
  if (!rec || PrintList.empty()) return;
  auto it = std::find_if(PrintList.begin(), PrintList.end(), [&](const MultiPrintRec& r) { return &r == rec; });
  // After the last entry the selection goes round to the first; a single entry is followed by
  // itself.
  if (++it == PrintList.end()) it = PrintList.begin();
  rec->PageLayer->SetSelected(false);
  it->PageLayer->SetSelected(true);
  ShowBoxes(RoundRect(it->PageLayer->Location()));
}

void TLayoutform::SpeedButton9Click() {
  if (SpeedButton9->isChecked()) {
    // -1 equals no group number, so the first picture layer is shown as well. Later ones are shown
    // when their group differs from the one before, which distinct numbers guarantee.
    int32_t previous = -1;  // none yet
    for (int32_t i = 0; i < Image321->Layers()->Count(); ++i) {
      auto* layer = dynamic_cast<TBitmapLayer*>(Image321->Layers()->Items(i));
      if (!layer || layer == HeaderLayer || layer == FooterLayer) continue;
      if (LayerGroup(layer) != previous) layer->SetLayerOptions(kShownLayer);
      previous = LayerGroup(layer);
    }
  } else {
    // Released, the button hides all pictures and then shows the current one again.
    for (MultiPrintRec& rec : PrintList) rec.PageLayer->SetLayerOptions(kHiddenLayer);
    if (CurrentPrintRec) CurrentPrintRec->PageLayer->SetLayerOptions(kShownLayer);
  }
}

void TLayoutform::SetUnits(bool inches) {
  // Needed because the boxes are converted from their present values; a second conversion to the
  // same unit would scale them twice.
  if (inches == InchUnits) return;
  const TRulerUnit unit = inches ? ruInch : ruCenti;
  RsRulerCorner1->SetUnits(unit);
  RsRuler1->SetUnits(unit);
  RsRuler2->SetUnits(unit);
  InchUnits = inches;
  // The new figures mean the same places, 2 inches turning into 5.08 centimetres, so the change
  // handler must not move the picture.
  const bool was = building_;
  building_ = true;
  for (QDoubleSpinBox* box : {SpinFloatEdit1, SpinFloatEdit2, SpinFloatEdit3, SpinFloatEdit4})
    box->setValue(inches ? box->value() / 2.54 : box->value() * 2.54);
  building_ = was;
}

void TLayoutform::Inches1Click() { SetUnits(true); }
void TLayoutform::Centimeters1Click() { SetUnits(false); }

void TLayoutform::FillPatternButtonClick() {
  uint32_t color = GridColor;
  bool ok = false;
  // ChooseGridColor, when set, answers in place of the colour dialog.
  if (ChooseGridColor) {
    ok = ChooseGridColor(color);
  } else {
    const QColor chosen = QColorDialog::getColor(QColor::fromRgb(GridColor), this);
    ok = chosen.isValid();
    if (ok) color = 0xFF000000u | (chosen.rgb() & 0xFFFFFFu);
  }
  if (!ok) return;
  // The colour is kept opaque whatever the chooser returned. The swatch shows it at once, while
  // grid lines are drawn only by RenderPage.
  GridColor = color | 0xFF000000u;
  Patterns->setStyleSheet(QString("background: #%1").arg(GridColor & 0xFFFFFFu, 6, 16, QChar('0')));
}

// ---------------------------------------------------------------- the page image

const TBitmap32* TLayoutform::PictureOf(const MultiPrintRec& rec, int32_t frame) const {
  const TLayoutDocument& d = DocumentOf(rec);
  // A negative frame asks for the document's still picture. A frame past the end repeats the last
  // one: with 3 layers, frame 5 takes index 2.
  if (frame < 0 || !d.IsAnimation || d.Layers.empty()) return d.Picture;
  return d.Layers[size_t(std::min<int32_t>(frame, int32_t(d.Layers.size()) - 1))];
}

// Draws the visible pictures, then the texts, at output resolution. A view of 170 x 220 at 20 an
// inch with a resolution of 100 gives a factor of 5 and an image of 850 x 1100. The frame picks an
// animation's picture and the page number in the texts.
void TLayoutform::RenderPage(int32_t frame) {
  const double toImageX = double(ImageDpiX) / PageDpi, toImageY = double(ImageDpiY) / PageDpi;
  Image322.SetSize(int32_t(std::trunc(Image321->Bitmap()->Width() * toImageX)),
                   int32_t(std::trunc(Image321->Bitmap()->Height() * toImageY)));
  Image322.Clear(kWhite);
  const bool grid = CheckBox1->isChecked();
  const int32_t g = SpinEdit1->value();
  auto mapX = [&](double x) { return int32_t(std::trunc(x * toImageX)); };
  auto mapY = [&](double y) { return int32_t(std::trunc(y * toImageY)); };
  uint32_t* bits = Image322.Bits();
  const int32_t W = Image322.Width(), H = Image322.Height();
  for (const MultiPrintRec& rec : PrintList) {
    if (!rec.PageLayer->Visible()) continue;
    const TBitmap32* picture = PictureOf(rec, frame);
    if (!picture || picture->Empty()) continue;
    const TFloatRect loc = rec.PageLayer->Location();
    TRect dst{mapX(loc.Left), mapY(loc.Top), mapX(loc.Right), mapY(loc.Bottom)};
    if (grid) {
      const TLayoutDocument& d = DocumentOf(rec);
      // Cells must be a whole g pixels for the lines to fall between picture pixels, so the far
      // edges come from the picture's size and not from the rounded view. A picture 16 wide with a
      // grid of 10 covers 160 pixels.
      dst.Right = dst.Left + d.ImageWidth * g;
      dst.Bottom = dst.Top + d.ImageHeight * g;
    }
    DrawStretched(Image322, *picture, dst);
    if (!grid) continue;
    const uint32_t c = GridColor | 0xFF000000u;
    // A line covers the first column of its cell; lines off the page are skipped. The 64-bit
    // counter keeps the last step from overflowing.
    for (int64_t x = dst.Left; x < dst.Right; x += g)
      if (x >= 0 && x < W)
        for (int32_t y = std::max(0, dst.Top); y < std::min(H, dst.Bottom); ++y) bits[int64_t(y) * W + x] = c;
    for (int64_t y = dst.Top; y < dst.Bottom; y += g)
      if (y >= 0 && y < H)
        for (int32_t x = std::max(0, dst.Left); x < std::min(W, dst.Right); ++x) bits[y * W + x] = c;
  }
  // The texts come after the pictures and so lie on top. They are written with the font at output
  // size, not enlarged from the view's small bitmaps.
  for (bool header : {true, false}) {
    const TBitmapLayer* layer = header ? HeaderLayer : FooterLayer;
    if (!layer || !layer->Visible()) continue;
    std::string text = (header ? Edit1 : Edit2)->text().toStdString();
    // Frames count from 0 and pages from 1. A negative frame leaves "&P" as typed.
    if (frame >= 0) text = NumberedText(text, frame + 1);
    int32_t x = mapX(layer->Location().Left), y = mapY(layer->Location().Top);
    if (x == 0 && y == 0) y = 1;
    Image322.SetFont(Settings.Font);
    Image322.Textout(x, y, text);
  }
}

// Prints one copy as a job of its own and returns true when that job was aborted.
bool TLayoutform::PrintBitmap(const TBitmap32& bitmap, int32_t width, int32_t height) {
  const QImage picture = Image24(bitmap).copy(0, 0, width, height);
  TPagePrinter& printer = Printer();
  printer.SetTitle(Label13->text().toStdString());
  printer.BeginDoc();
  // Stretched over the whole printable page, so the printer's own resolution need not match the
  // image's. EndDoc follows whether or not this is drawn.
  if (!printer.Aborted()) printer.StretchDraw(TRect{0, 0, printer.PageWidth(), printer.PageHeight()}, picture);
  printer.EndDoc();
  return printer.Aborted();
}

void TLayoutform::BitBtn3Click() {
  // Rendered once, as all copies print the same Image322.
  RenderPage();
  {
    TWaitCursorScope wait;
    for (int32_t copy = 1; copy <= SpinEdit2->value(); ++copy) {
      try {
        // An aborted job ends the copies silently; a failure is shown and ends them too.
        if (PrintBitmap(Image322, Image322.Width(), Image322.Height())) break;
      } catch (const std::exception& e) {
        ShowExceptionMessage(e);
        break;
      }
    }
    QCoreApplication::processEvents();
  }
  done(1);
}

void TLayoutform::BitBtn6Click() {
  RenderPage();
  Tjpgform preview(this);
  // The preview gets an image of its own, so it does not depend on Image322 staying unchanged.
  preview.SetPicture(Image24(Image322));
  // RunPreview, when set, handles the preview in place of the modal dialog.
  if (RunPreview)
    RunPreview(preview);
  else
    preview.exec();
}

void TLayoutform::BitBtn4Click() {
  TLayoutSaveRequest request;
  request.Title = "Save Page as...";
  request.InitialDir = Settings.SaveImageDir;
  request.FromSelector = Settings.UseMVStyle;
  request.Filter = FileFilter(Settings.UseMVStyle ? TFileFilter::PageExportSelector : TFileFilter::PageExportDialog);
  if (!Settings.UseMVStyle) request.FileName = FileNamePart(windowTitle().toStdString());
  // A false answer and an empty name both count as cancelled.
  if (!(ChooseName ? ChooseName(request) : PlatformSaveName(this, request)) || request.FileName.empty()) return;
  std::string name = request.FileName;
  // The extension is added before the test for an existing file, so the question is asked about
  // the name that will be written.
  if (FileExtension(name).empty()) name += ".BMP";
  Settings.SaveImageDir = ExtractDir(name);
  if (FileExistsAny(name) && !AskYesNo("File already exists", name + " already exists on the system, Overwrite?"))
    return;
  // The title keeps the name, and the next export through the platform's dialog takes its
  // suggestion from it.
  setWindowTitle(QString::fromStdString(name));
  TWaitCursorScope wait;
  RenderPage();
  try {
    // Options of 0 mean that none were chosen, even when the name came from the selector.
    ExportPage(name, request.Options, request.FromSelector && request.Options != 0);
  } catch (const std::exception& e) {
    ShowExceptionMessage(e);
  }
}

// Saves Image322 in the format the extension names, so RenderPage has to run first. Returns false
// after telling the user that the format cannot be written; failures while writing come out as
// exceptions.
bool TLayoutform::ExportPage(const std::string& fileName, uint32_t options, bool optionsChosen) {
  const std::string ext = UpperExtension(fileName);
  // Written by the row of the extension (".SKN" the page's BMP in one raw deflate stream);
  // ".JIF", which no row takes, is a JPEG.
  const bool jif = ext == ".JIF";
  const TPictureFormat* format = FormatOfExtension(ext);
  // Layered merely fills in for an unknown extension; the test below refuses it through the null
  // format.
  const TFormatId id = jif ? TFormatId::Jpeg : format ? format->Id : TFormatId::Layered;
  static constexpr TFormatId kWritten[] = {TFormatId::Bmp,  TFormatId::Png, TFormatId::Tga, TFormatId::Jpeg,
                                           TFormatId::Tiff, TFormatId::Pcx, TFormatId::Ppm, TFormatId::Pbm,
                                           TFormatId::Pgm,  TFormatId::Gif, TFormatId::Skin};
  if (!jif && (!format || std::find(std::begin(kWritten), std::end(kWritten), id) == std::end(kWritten))) {
    ShowAlert("Warning", "Sorry, at this time Brightmere is unable to save " + ext + " format files.");
    return false;
  }
  // The option pages' start values unless the save selector gave its word for the name.
  TSaveOptionValues values;
  if (optionsChosen) values = UnpackSaveOptions(fileName, options);
  const int32_t w = Image322.Width(), h = Image322.Height();
  // A copy, so that reducing the colours leaves Image322 as it was rendered.
  std::vector<uint32_t> pixels(Image322.Bits(), Image322.Bits() + int64_t(w) * h);
  for (uint32_t& p : pixels) p |= 0xFF000000u;
  // The program palette applies only when it is switched on and holds colours.
  const bool palette = Settings.OptPal && !Settings.ProgramPalette.empty();
  if (palette && id == TFormatId::Gif) {
    // Reduced onto the program palette by the quantiser before the GIF writer maps it.
    const TReducedImage reduced = ReduceToPalette(pixels.data(), w, h, Settings.ProgramPalette, rfNoDither);
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = reduced.Palette[reduced.Indexes[i]] | 0xFF000000u;
  }
  TImagePackParams p;
  p.Width = w;
  p.Height = h;
  p.DpiX = ImageDpiX;
  p.DpiY = ImageDpiY;
  p.BitsPerSample = 8;
  p.SamplesPerPixel = 3;
  p.BmpVersion = values.BmpVersion;
  // Out-of-range option values are pulled to the nearest limit: a quality of 0 becomes 1.
  p.JpegQuality = std::clamp(int(values.Quality), 1, 100);
  p.JpegSmoothing = std::clamp(int(values.Smoothness), 0, 100);
  p.JpegProgressive = values.Progressive;
  p.TiffCompression = values.TifCompression;
  p.PngInterlaced = values.PngInterlaced;
  // The three choices 0, 1 and 2 become compression 0, 4 and 9; other values also give 9.
  p.PngCompression = values.PngCompression == 0 ? 0 : values.PngCompression == 1 ? 4 : 9;
  p.GifInterlaced = values.GifInterlaced;
  p.GifTransparent = values.GifTransparent;
  p.GifTransparentColor = Settings.PaperColor;
  // One sample a pixel with a palette replaces the 3 x 8 bits set above. Formats not named here
  // stay in full colour.
  if (palette && (id == TFormatId::Bmp || id == TFormatId::Png || id == TFormatId::Pcx || id == TFormatId::Gif)) {
    p.BitsPerSample = 8;
    p.SamplesPerPixel = 1;
    p.Palette = Settings.ProgramPalette;
  }
  // && stops at the first test, so other formats are not asked. A yes writes the file with the
  // paper colour as the transparent one and leaves out the general writer below.
  if (id == TFormatId::Png && AskYesNo("PNG Format",
                                       "Do you wish to save this file as a transparent PNG?\rNOTE: The "
                                       "Paper color will be used as the transparent color.")) {
    ReplaceFileWith(fileName, [&](const std::string& newFile) {
      SavePngFile(newFile, pixels.data(), w, h, uint32_t(WinColor(Settings.PaperColor)));
    });
    return true;
  }
  if (jif) {
    // Takes the JPEG values already clamped in p, so a ".JIF" follows the same options as the
    // other JPEG names.
    TJpegWriteOptions jpeg;
    jpeg.Quality = p.JpegQuality;
    jpeg.Smoothing = p.JpegSmoothing;
    jpeg.Progressive = p.JpegProgressive;
    jpeg.XDensity = ImageDpiX;
    jpeg.YDensity = ImageDpiY;
    WriteBytes(fileName, EncodeJpeg(pixels.data(), w, h, jpeg));
    return true;
  }
  ReplaceFileWith(fileName, [&](const std::string& newFile) { WriteOpaqueImageFile(newFile, pixels.data(), w, h, p); });
  return true;
}

// The longest selected animation sets the number of pages: 12 frames make 12 pages. Without one
// there is a single page.
int32_t TLayoutform::PdfPageCount() const {
  int32_t pages = 1;
  for (const MultiPrintRec& rec : PrintList) {
    const TLayoutDocument& d = DocumentOf(rec);
    if (rec.PageLayer->Selected() && d.IsAnimation) pages = std::max(pages, int32_t(d.Layers.size()));
  }
  return pages;
}

void TLayoutform::WritePdf(const std::string& fileName) {
  const int32_t pages = PdfPageCount();
  TProgressReport progress(this);
  progress.ProgressBar->setRange(0, pages);
  progress.ShowProgress("Please Wait", "Creating PDF Document");
  // WriteJpegPdf calls back just before it writes each page, so Image322 can be reused: one page
  // is encoded before the next is rendered.
  WriteJpegPdf(fileName, pages, [&](int32_t n) {
    RenderPage(n);
    TJpegWriteOptions jpeg;
    jpeg.Quality = 100;
    jpeg.Smoothing = 0;
    TJpegPdfPage page;
    page.Jpeg = EncodeJpeg(Image322.Bits(), Image322.Width(), Image322.Height(), jpeg);
    // Taken from the image that was just encoded, because WriteJpegPdf refuses a page whose stated
    // size differs from the JPEG's.
    page.Width = Image322.Width();
    page.Height = Image322.Height();
    progress.ProgressBar->setValue(n + 1);
    progress.ProcessMessages();
    return page;
  });
}

void TLayoutform::BitBtn7Click() {
  TLayoutSaveRequest request;
  request.Title = "Save PDF";
  // A title of "photo.gif" suggests "photo.PDF".
  request.FileName = ReplaceExtension(Label13->text().toStdString(), ".PDF");
  request.FromSelector = Settings.UseMVStyle;
  request.Filter = Settings.UseMVStyle ? "PDF File|*.PDF;All files (*.*)|*.*;" : "PDF File|*.PDF";
  if (!(ChooseName ? ChooseName(request) : PlatformSaveName(this, request)) || request.FileName.empty()) return;
  try {
    // Declared inside the try block, so the normal cursor is back before the handler shows its
    // alert.
    TWaitCursorScope wait;
    WritePdf(request.FileName);
  } catch (const std::exception&) {
    ShowAlert("Error in creating PDF",
              "The PDF file cannot be created because the file\ris either in use by the system or set to read-only.");
    // Returns without done(), so the dialog stays open and another name can be tried.
    return;
  }
  done(1);
}

}  // namespace brm
