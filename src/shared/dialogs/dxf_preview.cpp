/*
 * Shows a DXF drawing fitted to a panel and, on closing, saves that view as a bitmap. The first
 * show event runs FormShow, which reads the drawing, swaps FileName for a work file and fills the
 * hidden list with the outline. Each selected list row draws its entity list through the panel's
 * world-to-screen mapping. Screen and file share TZoomPanel::Render, so the saved picture matches
 * the view. Closing goes through done, which writes the file first.
 */
#include "shared/dialogs/dxf_preview.h"

#include <QGuiApplication>
#include <QListWidget>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <algorithm>

#include "codecs/picture_io.h"
#include "platform/exceptions.h"
#include "platform/user_paths.h"
#include "shared/dialogs/form_layout.h"
#include "shared/help_routing.h"
#include "shared/shared_routines.h"

namespace brm {

// ---------------------------------------------------------------- zoom panel

TZoomPanel::TZoomPanel(QWidget* parent) : QWidget(parent) {}

// The tighter axis sets the scale and the other is centred. With no margins, a 200 x 100 panel and
// a range of 0 to 10 both ways give a scale of min(20, 10) = 10 and offsets of 50 and 100: world
// (0,0) lands on (50,100) and (10,10) on (150,0).
void TZoomPanel::Fit(int32_t marginX, int32_t marginY, double xMin, double xMax, double yMin, double yMax) {
  double w = xMax - xMin, h = yMax - yMin;
  // The negated test catches a reversed or NaN range as well as an empty one, so the divisions
  // below have a positive divisor.
  if (!(w > 0)) w = 1;
  if (!(h > 0)) h = 1;
  // Margins larger than the panel still leave one pixel, which keeps the scale positive.
  const double aw = std::max(1, width() - 2 * marginX), ah = std::max(1, height() - 2 * marginY);
  scale_ = std::min(aw / w, ah / h);
  offsetX_ = (width() - w * scale_) / 2 - xMin * scale_;
  offsetY_ = (height() + h * scale_) / 2 + yMin * scale_;
}

QPointF TZoomPanel::WorldToScreen(double x, double y) const { return {offsetX_ + x * scale_, offsetY_ - y * scale_}; }

void TZoomPanel::Render(QPainter& painter) {
  painter.fillRect(rect(), Qt::white);
  painter.setPen(Qt::black);
  painter.setBrush(Qt::NoBrush);
  if (OnPaint) OnPaint(painter);
}

QImage TZoomPanel::Picture() {
  // A panel without width or height still yields an image of at least one pixel, which a painter
  // can open.
  QImage image(std::max(width(), 1), std::max(height(), 1), QImage::Format_ARGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  Render(painter);
  return image;
}

void TZoomPanel::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  Render(painter);
}

// ---------------------------------------------------------------- preview

TDxfform::TDxfform(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("Load DXF Image"));
  setFont(PixelFont("Arial", 13));
  setSizeGripEnabled(true);
  Zoom_panel1 = new TZoomPanel(this);
  Zoom_panel1->OnPaint = [this](QPainter& painter) { Zoom_panel1Paint(painter); };
  Label1 = FormLabel(this, "Magnify", 0, 12, 90, 17);
  gaugebar2 = new QScrollBar(Qt::Vertical, this);
  gaugebar2->setRange(0, 120);
  gaugebar2->setValue(60);
  QObject::connect(gaugebar2, &QScrollBar::valueChanged, this, [this] { gaugebar2Change(); });
  ListBox2 = new QListWidget(this);
  ListBox2->hide();
  QelBitBtn1 = FormButton(this, this, "OK", 1, 0, 0);
  QelBitBtn1->setDefault(true);
  QelBitBtn2 = FormButton(this, this, "Cancel", 2, 0, 0);
  QelBitBtn2->hide();
  QelBitBtn3 = FormButton(this, this, "&Help", 0, 0, 0);
  QObject::connect(QelBitBtn3, &QPushButton::clicked, this, [this] { QelBitBtn3Click(); });
  resize(632, 437);
  if (QScreen* screen = QGuiApplication::primaryScreen()) move(screen->availableGeometry().center() - QPoint(316, 218));
  // A hidden widget gets its resize event only when it is shown, so the first layout is made here,
  // after the child widgets exist.
  FormResize();
}

TDxfform::~TDxfform() = default;

void TDxfform::FormShow() {
  // The whole name is passed: no length limit cuts a long path to another file's name.
  Drawing = std::make_unique<DXF_Object>(FileName);
  gaugebar2->resize(gaugebar2->width(), 137);
  // The work file that receives the rendered view; without one, closing writes nothing.
  std::string work;
  try {
    const std::string dir = MainServices().WorkFolder();
    if (!CreateUniqueFile(dir.empty() ? PrivateWorkDir() : dir, "bmp", work)) work.clear();
  } catch (const Exception& e) {
    ShowExceptionMessage(e);
    work.clear();
  }
  // From here FileName is the output, no longer the drawing; the drawing must have been read
  // before this.
  FileName = work;
  // Without a drawing the paint handler returns at once and the panel stays white; FormClose still
  // writes that white picture when there is a work file.
  if (Drawing->Name == "ERROR") {
    Drawing.reset();
    return;
  }
  ExtentMin = Drawing->ExtentMin;
  ExtentMax = Drawing->ExtentMax;
  ListBox2->setSelectionMode(QAbstractItemView::MultiSelection);
  ListBox2->clear();
  lineObjects_.clear();
  // Rows and lineObjects_ are filled in step, because painting finds a row's entity list by the
  // same index.
  for (const DXF_Object::TOutlineLine& line : Drawing->Outline()) {
    ListBox2->addItem(QString::fromStdString(line.Text));
    lineObjects_.push_back(line.List);
  }
  for (int i = 0; i < ListBox2->count(); ++i) ListBox2->item(i)->setSelected(true);
  FitView(ExtentMin.X);
  Zoom_panel1->update();
}

void TDxfform::FitView(double xMin) {
  // The slider value is the top and bottom margin in pixels: at 60, a panel 437 high leaves 317
  // for the drawing.
  Zoom_panel1->Fit(0, gaugebar2->value(), xMin, ExtentMax.X, ExtentMin.Y, ExtentMax.Y);
}

void TDxfform::Zoom_panel1Paint(QPainter& painter) {
  if (!Drawing) return;
  auto map = [this](double x, double y) { return Zoom_panel1->WorldToScreen(x, y); };
  for (int i = 0; i < ListBox2->count() && size_t(i) < lineObjects_.size(); ++i)
    if (ListBox2->item(i)->isSelected() && lineObjects_[size_t(i)]) lineObjects_[size_t(i)]->Draw(painter, map);
}

void TDxfform::gaugebar2Change() {
  FitView(ExtentMin.X * gaugebar2->value());
  Zoom_panel1->update();
}

void TDxfform::FormResize() {
  // The right column is 105 wide and its buttons 87, which leaves 9 pixels on each side; they are
  // stacked upwards from Help at the bottom.
  const int column = 105, bx = width() - column + (column - 87) / 2;
  Zoom_panel1->setGeometry(0, 0, width() - column, height());
  Label1->move(width() - column + 8, 12);
  gaugebar2->move(width() - column + (column - gaugebar2->width()) / 2, 36);
  QelBitBtn3->move(bx, height() - 10 - QelBitBtn3->height());
  QelBitBtn1->move(bx, QelBitBtn3->y() - 2 - QelBitBtn1->height());
  QelBitBtn2->move(bx, QelBitBtn1->y() - 2 - QelBitBtn2->height());
  Zoom_panel1->update();
}

void TDxfform::FormClose() {
  if (FileName.empty()) return;
  try {
    // ARGB32 rows hold one 32-bit word per pixel without padding, so the bits can be passed on as
    // one plain array.
    const QImage picture = Zoom_panel1->Picture().convertToFormat(QImage::Format_ARGB32);
    SaveBitmapFile(FileName, reinterpret_cast<const uint32_t*>(picture.constBits()), picture.width(), picture.height());
  } catch (const Exception& e) {
    ShowExceptionMessage(e);
  }
}

void TDxfform::QelBitBtn3Click() { ApplicationHelpContext(2660); }

void TDxfform::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // FormShow may run only once: a second run would take the work file's name for a drawing.
  if (shown_) return;
  shown_ = true;
  FormShow();
}

void TDxfform::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  FormResize();
}

void TDxfform::done(int result) {
  // The picture is written before the dialog ends, so the file is complete when exec returns to
  // the caller.
  FormClose();
  QDialog::done(result);
}

}  // namespace brm
