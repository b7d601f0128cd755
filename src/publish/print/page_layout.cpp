#include "publish/print/page_layout.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPixmap>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <array>
#include <cmath>
#include <stdexcept>

#include "platform/file_names.h"
#include "platform/file_write.h"
#include "shared/dialogs/alert.h"
#include "shared/shared_routines.h"

namespace brm {

namespace {

// A picture stretched into `rect` of `page` (nearest pixel), clipped to the page.
void DrawStretched(TBitmap32& page, const TBitmap32& picture, const TRect& rect) {
  const int32_t w = rect.Width(), h = rect.Height();
  if (w <= 0 || h <= 0 || picture.Width() <= 0 || picture.Height() <= 0) return;
  for (int32_t y = std::max(0, rect.Top); y < std::min(page.Height(), rect.Bottom); ++y) {
    const int32_t sy = int32_t(int64_t(y - rect.Top) * picture.Height() / h);
    const uint32_t* src = picture.Bits() + int64_t(sy) * picture.Width();
    uint32_t* dst = page.Bits() + int64_t(y) * page.Width();
    for (int32_t x = std::max(0, rect.Left); x < std::min(page.Width(), rect.Right); ++x)
      dst[x] = src[int64_t(x - rect.Left) * picture.Width() / w] | 0xFF000000u;
  }
}

QImage ImageOf(const TBitmap32& b) {
  return QImage(reinterpret_cast<const uchar*>(b.Bits()), b.Width(), b.Height(), b.Width() * 4, QImage::Format_ARGB32);
}

}  // namespace

TLayoutform::TLayoutform(std::vector<TLayoutDocument> documents, QWidget* parent)
    : QDialog(parent), documents_(std::move(documents)) {
  setWindowTitle("  Print");
  Label11 = new QLabel("Print:", this);
  Label13 = new QLabel(this);
  Label12 = new QLabel("Using:", this);
  Label14 = new QLabel(this);
  Label15 = new QLabel("&Copies:", this);
  SpinEdit2 = new QSpinBox(this);
  SpinEdit2->setRange(1, 1000);
  StretchImg = new QCheckBox("Stretch Image to Fit Page ", this);
  SpinFloatEdit1 = new QDoubleSpinBox(this);
  SpinFloatEdit2 = new QDoubleSpinBox(this);
  SpinFloatEdit3 = new QDoubleSpinBox(this);
  SpinFloatEdit4 = new QDoubleSpinBox(this);
  for (QDoubleSpinBox* s : {SpinFloatEdit1, SpinFloatEdit2, SpinFloatEdit3, SpinFloatEdit4}) {
    s->setDecimals(2);
    s->setSingleStep(0.01);
    s->setRange(-1000, 1000);
  }
  CheckBox4 = new QCheckBox("Maintain proportional size", this);
  CheckBox1 = new QCheckBox("Print with Grid Lines", this);
  SpeedButton9 = new QToolButton(this);
  SpeedButton9->setCheckable(true);
  SpeedButton9->setToolTip("Display all open windows");
  SpeedButton9->setText("All");
  Image321 = new QLabel(this);
  Image321->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  BitBtn5 = new QPushButton("Se&tup...", this);
  BitBtn4 = new QPushButton("Export...", this);
  BitBtn6 = new QPushButton("Preview", this);
  BitBtn3 = new QPushButton("Print", this);
  BitBtn7 = new QPushButton("Save", this);
  BitBtn7->hide();
  CancelButton = new QPushButton("Cancel", this);

  auto* grid = new QGridLayout;
  int row = 0;
  auto pair = [&](QWidget* a, QWidget* b) {
    grid->addWidget(a, row, 0);
    if (b) grid->addWidget(b, row, 1);
    ++row;
  };
  pair(Label11, Label13);
  pair(Label12, Label14);
  pair(Label15, SpinEdit2);
  pair(StretchImg, nullptr);
  pair(new QLabel("Left:", this), SpinFloatEdit1);
  pair(new QLabel("Top:", this), SpinFloatEdit2);
  pair(new QLabel("Width:", this), SpinFloatEdit3);
  pair(new QLabel("Height:", this), SpinFloatEdit4);
  pair(CheckBox4, nullptr);
  pair(CheckBox1, SpeedButton9);
  auto* buttons = new QVBoxLayout;
  for (QPushButton* b : {BitBtn5, BitBtn4, BitBtn6, BitBtn3, BitBtn7, CancelButton}) buttons->addWidget(b);
  buttons->addStretch();
  auto* top = new QHBoxLayout(this);
  top->addLayout(grid);
  top->addWidget(Image321, 1);
  top->addLayout(buttons);

  // The page: every document's picture at its natural size in the top-left corner; only the
  // active document's is shown.
  for (size_t i = 0; i < documents_.size(); ++i) {
    const TLayoutDocument& d = documents_[i];
    MultiPrintRec rec;
    rec.DocumentIndex = int32_t(i);
    const int32_t dpiX = std::max(1, d.DpiX), dpiY = std::max(1, d.DpiY);
    rec.Location = TRect{0, 0, int32_t(std::trunc(double(d.ImageWidth) / dpiX * PageDpi)),
                         int32_t(std::trunc(double(d.ImageHeight) / dpiY * PageDpi))};
    rec.AspectRatio = d.ImageWidth > 0 ? float(d.ImageHeight) / float(d.ImageWidth) : 1.0f;
    if (d.Active) {
      rec.Visible = rec.Selected = true;
      ImageDpiX = dpiX;
      ImageDpiY = dpiY;
    }
    PrintList.push_back(rec);
  }
  // The active document is drawn last, on top.
  std::stable_partition(PrintList.begin(), PrintList.end(), [](const MultiPrintRec& r) { return !r.Selected; });
  for (size_t i = 0; i < PrintList.size(); ++i)
    if (PrintList[i].Selected) CurrentPrintRec = int32_t(i);

  for (int32_t box = 0; box < 4; ++box) {
    QDoubleSpinBox* s = std::array{SpinFloatEdit1, SpinFloatEdit2, SpinFloatEdit3, SpinFloatEdit4}[size_t(box)];
    connect(s, &QDoubleSpinBox::valueChanged, this, [this, box] { SpinFloatEdit3Change(box); });
  }
  connect(StretchImg, &QCheckBox::clicked, this, [this] { StretchImgClick(); });
  connect(SpeedButton9, &QToolButton::clicked, this, [this] { SpeedButton9Click(); });
  connect(BitBtn7, &QPushButton::clicked, this, [this] { BitBtn7Click(); });
  connect(CancelButton, &QPushButton::clicked, this, [this] { done(2); });
  ShowBoxes();
  building_ = false;
  RepaintPage();
}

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

void TLayoutform::ShowBoxes() {
  if (CurrentPrintRec < 0) return;
  const TRect& r = PrintList[size_t(CurrentPrintRec)].Location;
  const bool was = building_;
  building_ = true;
  SpinFloatEdit1->setValue(double(r.Left) / PageDpi);
  SpinFloatEdit2->setValue(double(r.Top) / PageDpi);
  SpinFloatEdit3->setValue(double(r.Width()) / PageDpi);
  SpinFloatEdit4->setValue(double(r.Height()) / PageDpi);
  building_ = was;
}

void TLayoutform::SpinFloatEdit3Change(int32_t box) {
  if (building_ || CurrentPrintRec < 0) return;
  MultiPrintRec& rec = PrintList[size_t(CurrentPrintRec)];
  TRect r = rec.Location;
  auto px = [this](double inches) { return int32_t(std::lround(inches * PageDpi)); };
  const int32_t w = r.Width(), h = r.Height();
  switch (box) {
    case 0:
      r.Left = px(SpinFloatEdit1->value());
      r.Right = r.Left + w;
      break;
    case 1:
      r.Top = px(SpinFloatEdit2->value());
      r.Bottom = r.Top + h;
      break;
    case 2:
      r.Right = px(SpinFloatEdit3->value() + SpinFloatEdit1->value());
      if (CheckBox4->isChecked()) {
        rec.Location = r;
        SpinFloatEdit4->setValue(SpinFloatEdit3->value() * rec.AspectRatio);
        return;
      }
      break;
    case 3:
      r.Bottom = px(SpinFloatEdit4->value() + SpinFloatEdit2->value());
      if (CheckBox4->isChecked() && rec.AspectRatio > 0) {
        rec.Location = r;
        const bool was = building_;
        building_ = true;  // the width box follows once, without coming back here
        SpinFloatEdit3->setValue(SpinFloatEdit4->value() / rec.AspectRatio);
        building_ = was;
        rec.Location.Right = px(SpinFloatEdit3->value() + SpinFloatEdit1->value());
        RepaintPage();
        return;
      }
      break;
    default: return;
  }
  rec.Location = r;
  RepaintPage();
}

void TLayoutform::StretchImgClick() {
  CheckBox1->setChecked(false);
  if (CurrentPrintRec < 0) return;
  MultiPrintRec& rec = PrintList[size_t(CurrentPrintRec)];
  const TLayoutDocument& d = documents_[size_t(rec.DocumentIndex)];
  if (StretchImg->isChecked()) {
    rec.Location = TRect{0, 0, int32_t(std::trunc(PaperWidth * PageDpi)), int32_t(std::trunc(PaperHeight * PageDpi))};
  } else {
    rec.Location = TRect{0, 0, int32_t(std::trunc(double(d.ImageWidth) / ImageDpiX * PageDpi)),
                         int32_t(std::trunc(double(d.ImageHeight) / ImageDpiY * PageDpi))};
  }
  ShowBoxes();
  RepaintPage();
}

void TLayoutform::SpeedButton9Click() {
  const bool all = SpeedButton9->isChecked();
  for (size_t i = 0; i < PrintList.size(); ++i) PrintList[i].Visible = all || int32_t(i) == CurrentPrintRec;
  RepaintPage();
}

int32_t TLayoutform::PdfPageCount() const {
  int32_t pages = 1;
  for (const MultiPrintRec& rec : PrintList) {
    const TLayoutDocument& d = documents_[size_t(rec.DocumentIndex)];
    if (rec.Visible && d.IsAnimation) pages = std::max(pages, int32_t(d.Layers.size()));
  }
  return pages;
}

void TLayoutform::RenderPage(int32_t n, TBitmap32& page) const {
  page.SetSize(int32_t(std::trunc(PaperWidth * ImageDpiX)), int32_t(std::trunc(PaperHeight * ImageDpiY)));
  page.Clear(0xFFFFFFFFu);
  for (const MultiPrintRec& rec : PrintList) {
    if (!rec.Visible) continue;
    const TLayoutDocument& d = documents_[size_t(rec.DocumentIndex)];
    // An animation shows frame n (its last one past its end); a still document its bottom layer.
    const TBitmap32* picture = d.Picture;
    if (!d.Layers.empty())
      picture = d.IsAnimation ? d.Layers[size_t(std::min<int32_t>(n, int32_t(d.Layers.size()) - 1))] : d.Layers[0];
    if (!picture) continue;
    const TRect r{int32_t(std::trunc(double(rec.Location.Left) * ImageDpiX / PageDpi)),
                  int32_t(std::trunc(double(rec.Location.Top) * ImageDpiY / PageDpi)),
                  int32_t(std::trunc(double(rec.Location.Right) * ImageDpiX / PageDpi)),
                  int32_t(std::trunc(double(rec.Location.Bottom) * ImageDpiY / PageDpi))};
    DrawStretched(page, *picture, r);
  }
}

void TLayoutform::RepaintPage() {
  TBitmap32 view;
  view.SetSize(int32_t(std::trunc(PaperWidth * PageDpi)), int32_t(std::trunc(PaperHeight * PageDpi)));
  view.Clear(0xFFFFFFFFu);
  for (const MultiPrintRec& rec : PrintList) {
    const TLayoutDocument& d = documents_[size_t(rec.DocumentIndex)];
    if (rec.Visible && d.Picture) DrawStretched(view, *d.Picture, rec.Location);
  }
  Image321->setPixmap(QPixmap::fromImage(ImageOf(view).copy()));
}

bool TLayoutform::WritePdf(const std::string& fileName) const {
  try {
    ReplaceFileWith(fileName, [this](const std::string& newFile) {
      QPdfWriter writer(QString::fromStdString(newFile));
      writer.setPageSize(QPageSize(QSizeF(PaperWidth, PaperHeight), QPageSize::Inch));
      writer.setPageMargins(QMarginsF(0, 0, 0, 0));
      writer.setResolution(ImageDpiX);
      writer.setCreator("Brightmere");
      QPainter painter;
      if (!painter.begin(&writer)) throw std::runtime_error("PDF");
      const int32_t pages = PdfPageCount();
      for (int32_t n = 0; n < pages; ++n) {
        if (n > 0 && !writer.newPage()) throw std::runtime_error("PDF");
        TBitmap32 page;
        RenderPage(n, page);
        const QRect target(0, 0, writer.width(), writer.height());
        painter.drawImage(target, ImageOf(page));
      }
      if (!painter.end()) throw std::runtime_error("PDF");
    });
  } catch (const std::exception&) {
    return false;
  }
  return true;
}

void TLayoutform::BitBtn7Click() {
  std::string name = ReplaceExtension(Label13->text().toStdString(), ".PDF");
  bool chosen = false;
  if (ChoosePdfName) {
    chosen = ChoosePdfName(name);
  } else {
    const QString file = QFileDialog::getSaveFileName(this, "Save PDF", QString::fromStdString(name),
                                                      "PDF File (*.PDF *.pdf);;All files (*)");
    chosen = !file.isEmpty();
    if (chosen) name = file.toStdString();
  }
  if (!chosen || name.empty()) return;
  if (!WritePdf(name)) {
    ShowAlert("Error in creating PDF",
              "The PDF file cannot be created because the file\ris either in use by the system or set to read-only.");
    return;
  }
  done(1);
}

}  // namespace brm
