#include "effects/shadow_form.h"

#include <QComboBox>
#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QScrollBar>
#include <QToolButton>
#include <algorithm>

#include "palettes/color_palette.h"
#include "platform/worker_pool.h"
#include "raster/bitmap_layer.h"
#include "raster/blend.h"
#include "raster/effects.h"
#include "raster/filters.h"
#include "shared/controls/scroll_box.h"
#include "shared/controls/shape.h"
#include "shared/dialogs/dialog_parts.h"
#include "shared/dialogs/form_layout.h"
#include "shared/help_routing.h"

namespace brm {

namespace {

constexpr int32_t kSampleWidth = 75, kSampleHeight = 53;
constexpr TColor32 kTransparentWhite = 0x00FFFFFFu;
constexpr TColor32 kCheckerColor = 0xFF66FFFFu;  // red 102, green 255, blue 255

constexpr int32_t kShifts[kShadowDirections][2] = {{1, 1},  {0, 1},  {-1, 1}, {-1, 0}, {-1, -1},
                                                   {0, -1}, {1, -1}, {1, 0},  {0, 0}};

// Rows of a picture of `w` pixels shared out over the worker pool, about a quarter megapixel a piece.
void OverRows(int32_t h, int32_t w, const std::function<void(int32_t, int32_t)>& body) {
  ParallelFor(h, std::max<int64_t>(1, (int64_t(1) << 18) / std::max(w, 1)),
              [&](int64_t a, int64_t b) { body(int32_t(a), int32_t(b)); });
}

// The stored sample: an opaque disc of blue and orange bands with a white rim on transparent
// white, so that its silhouette is not the rectangle of the picture.
void MakeSample(TBitmap32& sample) {
  QImage image(kSampleWidth, kSampleHeight, QImage::Format_ARGB32);
  image.fill(QColor(255, 255, 255, 0));
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  QLinearGradient g(0, 0, kSampleWidth, kSampleHeight);
  g.setColorAt(0.0, QColor(30, 90, 200));
  g.setColorAt(1.0, QColor(250, 160, 40));
  p.setPen(QPen(Qt::white, 3));
  p.setBrush(g);
  p.drawRoundedRect(QRectF(6.5, 5.5, kSampleWidth - 13, kSampleHeight - 11), 14, 14);
  p.end();
  sample.SetSize(kSampleWidth, kSampleHeight);
  for (int32_t y = 0; y < kSampleHeight; ++y)
    std::copy_n(reinterpret_cast<const TColor32*>(image.constScanLine(y)), kSampleWidth, sample.ScanLine(y));
}

QScrollBar* GaugeBar(QWidget* parent, int32_t x, int32_t y, int32_t minimum, int32_t maximum) {
  auto* bar = new QScrollBar(Qt::Horizontal, parent);
  bar->setGeometry(x, y, 205, 17);
  bar->setRange(minimum, maximum);
  bar->setPageStep(std::max(1, (maximum - minimum) / 10));
  return bar;
}

QLineEdit* EchoEdit(QWidget* parent, int32_t x, int32_t y) {
  auto* edit = new QLineEdit(parent);
  edit->setGeometry(x, y, 32, 21);
  edit->setReadOnly(true);
  return edit;
}

}  // namespace

TPoint ShadowShift(int32_t direction, int32_t offset) {
  if (direction < 0 || direction >= kShadowDirections) direction = 0;
  return {kShifts[direction][0] * offset, kShifts[direction][1] * offset};
}

void MakeLayerShadow(const TBitmap32& layer, const TShadowValues& values, TBitmap32& shadow) {
  const int32_t w = layer.Width(), h = layer.Height();
  if (shadow.Width() != w || shadow.Height() != h) shadow.SetSize(w, h);
  if (w <= 0 || h <= 0) return;
  const TPoint d = ShadowShift(values.Direction, values.Offset);
  const uint32_t level = uint32_t(255 - std::clamp(values.Brightness, 0, 255));
  const int32_t passes = std::max(values.Fuzziness, 0);
  // The shadow needs one channel, the blur treats four alike: the picture is cut into four strips
  // of rows, one a channel, each with 2 rows a pass to spare on every side where it meets another
  // strip (a pass reads 2 rows each way, so the spare rows absorb what the strip's own edges
  // get wrong). The first strip starts at the top and the last ends at the bottom, so that the
  // picture's own edges are blurred as they are. Too small a picture is one strip.
  const int32_t margin = 2 * passes, q = (h + 3) / 4;
  const bool four = passes > 0 && q >= margin && 3 * q + margin <= h;
  const int32_t strips = four ? 4 : 1;
  const int32_t rows = four ? q + 2 * margin : h;
  const int32_t start[4] = {0, q - margin, 2 * q - margin, h - rows};
  // The silhouette moved by the shift, darkened by the brightness, over black: one byte a strip.
  TBitmap32 packed;
  packed.SetSize(w, rows);
  OverRows(rows, w, [&](int32_t r0, int32_t r1) {
    for (int32_t r = r0; r < r1; ++r) {
      TColor32* out = packed.ScanLine(r);
      std::fill_n(out, w, 0u);
      for (int32_t k = 0; k < strips; ++k) {
        const int32_t sy = start[k] + r - d.Y;
        if (sy < 0 || sy >= h) continue;
        const TColor32* in = layer.ScanLine(sy);
        const int32_t x0 = std::max(0, d.X), x1 = std::min(w, w + d.X);
        for (int32_t x = x0; x < x1; ++x) out[x] |= ((in[x - d.X] >> 24) * level + 127) / 255 << (8 * k);
      }
    }
  });
  TBitmap32 blurred;
  const TBitmap32* soft = &packed;
  if (passes > 0) {
    BlurInto(blurred, packed, passes);
    soft = &blurred;
  }
  const TColor32 rgb = values.Color & 0x00FFFFFFu;
  OverRows(h, w, [&](int32_t y0, int32_t y1) {
    for (int32_t y = y0; y < y1; ++y) {
      const int32_t k = four ? std::min(y / q, 3) : 0;
      const TColor32* in = soft->ScanLine(y - start[k]);
      TColor32* out = shadow.ScanLine(y);
      for (int32_t x = 0; x < w; ++x) out[x] = (in[x] >> (8 * k) & 0xFFu) << 24 | rgb;
    }
  });
}

void ApplyLayerShadow(TBitmapLayer& layer, const TShadowValues& values, TColor32 paper) {
  if (!layer.BaseBitmap) {
    layer.BaseBitmap = std::make_unique<TBitmap32>();
    layer.BaseBitmap->Assign(layer.Bitmap());
    layer.BaseBitmap->Clear(paper & 0x00FFFFFFu);
  }
  MakeLayerShadow(*layer.Bitmap(), values, *layer.BaseBitmap);
  layer.ShadowColor = values.Color;
  layer.ShadowFuzziness = values.Fuzziness;
  layer.ShadowBrightness = values.Brightness;
  layer.ShadowOffset = values.Offset;
  layer.ShadowDirection = values.Direction;
}

bool RemoveLayerShadow(TBitmapLayer& layer) {
  if (!layer.BaseBitmap) return false;
  layer.BaseBitmap.reset();
  return true;
}

// ---- the preview

TShadowPreview::TShadowPreview(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_OpaquePaintEvent); }

TPoint TShadowPreview::ImageOffset() const {
  return {(width() - ViewBitmap.Width()) / 2, (height() - ViewBitmap.Height()) / 2};
}

void TShadowPreview::Compose(TBitmap32& buffer) const {
  const int32_t w = std::max(width(), 1), h = std::max(height(), 1);
  buffer.SetSize(w, h);
  // The checkerboard: squares of 4 x 4, the coloured one first at the top left.
  for (int32_t y = 0; y < h; ++y) {
    TColor32* row = buffer.ScanLine(y);
    for (int32_t x = 0; x < w; ++x) row[x] = ((x / 4 + y / 4) % 2 == 0) ? kCheckerColor : 0xFFFFFFFFu;
  }
  auto blendAt = [&](const TBitmap32& b, TPoint at) {
    for (int32_t y = 0; y < b.Height(); ++y) {
      const int32_t by = y + at.Y;
      if (by < 0 || by >= h) continue;
      const int32_t x0 = std::max(0, -at.X), x1 = std::min(b.Width(), w - at.X);
      if (x1 > x0) BlendLine(b.ScanLine(y) + x0, buffer.ScanLine(by) + at.X + x0, x1 - x0);
    }
  };
  blendAt(ViewBitmap, ImageOffset());
  blendAt(ShadowLayer, ShadowLayerPos);
  blendAt(SampleLayer, SampleLayerPos);
}

void TShadowPreview::paintEvent(QPaintEvent*) {
  TBitmap32 shown;
  Compose(shown);
  const QImage image(reinterpret_cast<const uchar*>(shown.Bits()), shown.Width(), shown.Height(), shown.Width() * 4,
                     QImage::Format_ARGB32);
  QPainter(this).drawImage(0, 0, image);
}

// ---- the dialog

TShadowform::TShadowform(QWidget* owner, TColor32 paper) : QDialog(owner), paper_(paper) {
  SetUpFixedDialog(this, "Shadow", 590, 257);
  Panel1 = new QWidget(this);
  Panel1->setGeometry(0, 0, 478, 257);
  Panel2 = new QWidget(this);
  Panel2->setGeometry(478, 0, 112, 257);
  MVScrollBox1 = new TMVScrollBox(Panel2);
  MVScrollBox1->setGeometry(0, 0, 112, 257);

  Label1 = FormLabel(Panel1, "Preview:", 16, 16);
  Bevel1 = new QFrame(Panel1);
  Bevel1->setFrameStyle(QFrame::Box | QFrame::Sunken);
  Bevel1->setGeometry(16, 32, 177, 177);
  ImgView321 = new TShadowPreview(Panel1);
  ImgView321->setGeometry(23, 40, 162, 162);

  Label3 = FormLabel(Panel1, "Shadow Fuzziness:", 212, 34);
  GaugeBar2 = GaugeBar(Panel1, 216, 50, 0, 32);
  Edit6 = EchoEdit(Panel1, 429, 48);
  Label5 = FormLabel(Panel1, "Shadow Brightness. . .", 212, 70);
  GaugeBar3 = GaugeBar(Panel1, 216, 86, 0, 250);
  Edit7 = EchoEdit(Panel1, 429, 84);
  Label7 = FormLabel(Panel1, "Color:", 212, 106);
  MVShape5 = new TMVShape(Panel1);
  MVShape5->SetShape(mvDepressed);
  MVShape5->setGeometry(214, 120, 27, 23);
  MVShape5->SetColor(0);
  MVShape5->SetColor2(0);
  SpeedButton5 = new QToolButton(Panel1);
  SpeedButton5->setGeometry(240, 120, 21, 23);
  SpeedButton5->setText("...");
  SpeedButton5->setToolTip("Select from entire color palette");
  Label4 = FormLabel(Panel1, "Shadow Offset:", 212, 146);
  GaugeBar1 = GaugeBar(Panel1, 216, 162, 1, 30);
  Edit8 = EchoEdit(Panel1, 429, 160);
  Label6 = FormLabel(Panel1, "Direction:", 212, 192);
  ComboBox1 = new QComboBox(Panel1);
  ComboBox1->setGeometry(268, 188, 149, 22);
  ComboBox1->addItems(
      {"Bottom Right", "Bottom", "Bottom Left", "Left", "Top Left", "Top", "Top Right", "Right", "Directly Behind"});

  QelBitBtn1 = FormButton(this, MVScrollBox1, "OK", 1, 10, 152);
  QelBitBtn1->setDefault(true);
  QelBitBtn2 = FormButton(this, MVScrollBox1, "Cancel", 2, 9, 180);
  QelBitBtn3 = FormButton(this, MVScrollBox1, "&Help", 0, 9, 208);

  // The preview: the view's picture is the sample's size in paper colour; the sample layer holds
  // the sample at the picture's place; the shadow preview layer is twice the sample's size, its
  // silhouette drawn half the sample's size in, so it starts that much up and left of the sample
  // and a shadow directly behind lies under it.
  MakeSample(Image1);
  Image322.Assign(&Image1);
  ImgView321->ViewBitmap.Assign(&Image1);
  ImgView321->ViewBitmap.Clear(paper_);
  ImgView321->SampleLayer.Assign(&Image1);
  ImgView321->SampleLayerPos = ImgView321->ImageOffset();
  Image1.SetSize(2 * kSampleWidth, 2 * kSampleHeight);
  Image1.Clear(kTransparentWhite);
  ImgView321->ShadowLayer.Assign(&Image1);
  Image321.Assign(&Image1);
  const TPoint at = ImgView321->ImageOffset();
  ImgView321->ShadowLayerPos = {at.X - kSampleWidth / 2, at.Y - kSampleHeight / 2};
  BasePoint = ImgView321->ShadowLayerPos;

  GaugeBar2->setValue(2);
  GaugeBar3->setValue(10);
  GaugeBar1->setValue(2);
  ComboBox1->setCurrentIndex(0);
  connect(GaugeBar2, &QScrollBar::valueChanged, this, [this] { GaugeBar2Change(); });
  connect(GaugeBar3, &QScrollBar::valueChanged, this, [this] { GaugeBar2Change(); });
  connect(GaugeBar1, &QScrollBar::valueChanged, this, [this] { GaugeBar1Change(); });
  connect(ComboBox1, &QComboBox::currentIndexChanged, this, [this] { ComboBox1Change(); });
  connect(SpeedButton5, &QToolButton::clicked, this, [this] { SpeedButton5Click(); });
  connect(QelBitBtn3, &QPushButton::clicked, this, [this] { QelBitBtn3Click(); });
  RunColorPalette = [](TColorPalette& p) { return p.Popup(p.x(), p.y()); };
  GaugeBar2Change();
  GaugeBar1Change();
}

TShadowform::~TShadowform() = default;

void TShadowform::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  FormShow();
}

void TShadowform::FormShow() {
  GaugeBar2Change();
  GaugeBar1Change();
}

void TShadowform::GaugeBar2Change() {
  const TColor32 color = Color32(MVShape5->Color());
  ImgView321->ShadowLayer.Clear(color);
  Edit6->setText(QString::number(GaugeBar2->value()));
  Edit7->setText(QString::number(GaugeBar3->value()));
  const int32_t sw = Image322.Width(), sh = Image322.Height();
  Image321.SetSize(2 * sw, 2 * sh);
  Image321.Clear(kTransparentWhite);
  for (int32_t y = 0; y < sh; ++y) std::copy_n(Image322.ScanLine(y), sw, Image321.ScanLine(y + sh / 2) + sw / 2);
  Image1.SetSize(Image321.Width(), Image321.Height());
  const TColor32 lit = Gray32(uint8_t(255 - GaugeBar3->value()));
  for (int32_t y = 0; y < Image1.Height(); ++y) {
    const TColor32* in = Image321.ScanLine(y);
    TColor32* out = Image1.ScanLine(y);
    for (int32_t x = 0; x < Image1.Width(); ++x) out[x] = (in[x] >> 24) ? lit : 0xFF000000u;
  }
  if (GaugeBar2->value() > 0) {
    TBitmap32 soft;
    BlurInto(soft, Image1, GaugeBar2->value());
    Image1.Assign(&soft);
  }
  IntensityToAlpha(ImgView321->ShadowLayer, Image1);
  ImgView321->update();
}

void TShadowform::GaugeBar1Change() {
  Edit8->setText(QString::number(GaugeBar1->value()));
  const TPoint d = ShadowShift(ComboBox1->currentIndex(), GaugeBar1->value());
  ShadowDX = d.X;
  ShadowDY = d.Y;
  ImgView321->ShadowLayerPos = {BasePoint.X + ShadowDX, BasePoint.Y + ShadowDY};
  ImgView321->update();
}

void TShadowform::SpeedButton5Click() {
  TColorPalette pal(this);
  pal.move(Panel1->mapToGlobal(SpeedButton5->pos()) + QPoint(0, SpeedButton5->height()));
  pal.SetColorCount(257);
  pal.CurrentColor = MVShape5->Color();
  pal.QelBtn1.Color = MVShape5->Color();
  pal.LeftColor = MVShape5->Color();
  RunColorPalette(pal);
  // The pop-up's current colour is taken whatever the answer; Cancel leaves it as it was.
  MVShape5->SetColor(pal.QelBtn1.Color);
  MVShape5->SetColor2(pal.QelBtn1.Color);
  GaugeBar2Change();
}

void TShadowform::QelBitBtn3Click() { ApplicationHelpContext(kHelpContext); }

void TShadowform::TakeValues(const TBitmapLayer& layer) {
  const int32_t direction = layer.ShadowDirection;
  ComboBox1->setCurrentIndex(direction >= 0 && direction < kShadowDirections ? direction : 0);
  GaugeBar2->setValue(layer.ShadowFuzziness);
  GaugeBar3->setValue(layer.ShadowBrightness);
  GaugeBar1->setValue(layer.ShadowOffset);
  MVShape5->SetColor(WinColor(layer.ShadowColor));
  MVShape5->SetColor2(WinColor(layer.ShadowColor));
  GaugeBar2Change();
}

TShadowValues TShadowform::Values() const {
  return {Color32(MVShape5->Color()), GaugeBar2->value(), GaugeBar3->value(), ComboBox1->currentIndex(),
          GaugeBar1->value()};
}

}  // namespace brm
