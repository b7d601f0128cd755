/*
 * Lets the user place an image on a miniature of the printer's page and print it there; a separate
 * routine prints plain text under a heading. PrintBitmapWithLayout sets the screen resolution,
 * calls Prepare and runs the dialog. Prepare reads the printer, sizes the miniature and adds the
 * picture to Pictures. Mouse, zoom bar and check boxes then change the entry CurrentPicture points
 * to, in miniature pixels. The front entry of Pictures is the one painted and printed:
 * BitBtn3Click scales its box to the printer's page, stores it in PrintRect and has prtit send it.
 */
#include "players/common/print_layout.h"

#include <QApplication>
#include <QCheckBox>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <QStringList>
#include <algorithm>
#include <cmath>

#include "platform/alerts.h"
#include "platform/arith.h"
#include "platform/exceptions.h"
#include "publish/print/printer.h"
#include "shared/dialogs/dialog_parts.h"
#include "shared/dialogs/dialog_support.h"
#include "shared/shared_routines.h"

namespace brm {

namespace {

constexpr int32_t kLeftPartWidth = 426;

// Both kinds of slash count, whichever comes last: "a/b\c.bmp" gives "c.bmp". A name ending in a
// slash gives an empty text.
std::string FileNamePart(const std::string& name) {
  const size_t slash = name.find_last_of("/\\");
  return slash == std::string::npos ? name : name.substr(slash + 1);
}

int32_t StrToIntStrict(const std::string& text) {
  size_t used = 0;
  long value = 0;
  try {
    value = std::stol(text, &used);
  } catch (...) {
    used = 0;
  }
  // The whole text must have been read: "12a" stops after 2 of 3 characters and is refused, and
  // empty text is refused because stol throws. The range test matters where long is wider than 32
  // bits.
  if (used == 0 || used != text.size() || value < INT32_MIN || value > INT32_MAX)
    throw EConvertError("'" + text + "' is not a valid integer value");
  return int32_t(value);
}

}  // namespace

tBRMprintdialog::tBRMprintdialog(QWidget* parent, TPrintLayoutBuild build) : QDialog(parent), Build(build) {
  setWindowTitle("Print");
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  setFont(PixelFont("Arial", 12));
  setFixedSize(532, 382);

  LeftPanel = new QFrame(this);
  LeftPanel->setGeometry(0, 0, kLeftPartWidth, 382);
  InnerPanel = new QFrame(LeftPanel);
  InnerPanel->setFrameStyle(QFrame::Panel | QFrame::Raised);
  InnerPanel->setGeometry(16, 16, 389, 337);

  auto label = [&](int x, int y, const char* text) {
    auto* l = new QLabel(QString::fromLatin1(text), InnerPanel);
    l->move(x, y);
    return l;
  };
  Label1 = label(16, 12, "Print:");
  Label4 = label(56, 12, "");
  Label3 = label(16, 28, "Using:");
  Label5 = label(56, 28, "");
  Label4->setFixedWidth(320);
  Label5->setFixedWidth(320);
  Bevel1 = new QFrame(InnerPanel);
  Bevel1->setFrameStyle(QFrame::HLine | QFrame::Sunken);
  Bevel1->setGeometry(14, 44, 359, 2);

  Panel4 = new QFrame(InnerPanel);
  Panel4->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  if (Build == TPrintLayoutBuild::IconViewer)
    Panel4->setGeometry(131, 64, 127, 137);
  else
    Panel4->setGeometry(135, 68, 127, 137);
  PaintBox1 = new QWidget(Panel4);
  PaintBox1->setGeometry(10, 10, 105, 115);
  // PaintBox1 is a plain QWidget, so its painting and mouse handling are done in eventFilter.
  PaintBox1->installEventFilter(this);
  PaintBox1->setContextMenuPolicy(Qt::CustomContextMenu);

  // The icon viewer's zoom bar lies under the miniature page; the album viewer's stands beside it.
  if (Build == TPrintLayoutBuild::IconViewer) {
    trackbar1 = new QScrollBar(Qt::Horizontal, InnerPanel);
    trackbar1->setGeometry(82, 220, 225, 16);
  } else {
    trackbar1 = new QScrollBar(Qt::Vertical, InnerPanel);
    trackbar1->setGeometry(86, 66, 19, 173);
  }
  trackbar1->setRange(-10, 10);
  trackbar1->setValue(0);
  trackbar1->setSingleStep(1);
  trackbar1->setPageStep(1);
  // This signal also fires when code changes the value, so a setValue that moves the bar runs
  // TrackBar1Change before it returns.
  connect(trackbar1, &QScrollBar::valueChanged, this, [this] { TrackBar1Change(); });

  CenterImg = new QCheckBox("Center Image", InnerPanel);
  CenterImg->move(16, 264);
  StretchImg = new QCheckBox("Stretch Image ", InnerPanel);
  StretchImg->move(16, 284);
  CheckBox6 = new QCheckBox("Preview Image", InnerPanel);
  CheckBox6->move(16, 304);
  connect(CenterImg, &QCheckBox::clicked, this, [this] { CenterImgClick(); });
  connect(StretchImg, &QCheckBox::clicked, this, [this] { StretchImgClick(); });
  connect(CheckBox6, &QCheckBox::clicked, this, [this] { CheckBox6Click(); });

  Label2 = label(332, 288, "&Copies:");
  Copies = new QLineEdit("1", InnerPanel);
  Copies->setGeometry(331, 302, 42, 20);
  Label2->setBuddy(Copies);

  BitBtn4 = new TGlyphButton(this);
  BitBtn4->SetCaption("Se&tup...");
  BitBtn4->setGeometry(kLeftPartWidth + 8, 16, 89, 25);
  connect(BitBtn4, &QPushButton::clicked, this, [this] { SetupButtonClick(); });
  BitBtn3 = new TGlyphButton(this);
  BitBtn3->SetCaption("Print");
  BitBtn3->setGeometry(kLeftPartWidth + 8, 300, 89, 25);
  BitBtn3->setDefault(true);
  connect(BitBtn3, &QPushButton::clicked, this, [this] { BitBtn3Click(); });
  BitBtn1 = new TGlyphButton(this);
  BitBtn1->SetCaption("Cancel");
  BitBtn1->setGeometry(kLeftPartWidth + 9, 328, 89, 25);
  BitBtn1->ModalResult = 2;
  connect(BitBtn1, &QPushButton::clicked, this, [this] { done(2); });

  PopupMenu1 = new QMenu(this);
  PopupMenu1->addAction("Bring to Front", this, [this] { BringtoFront1Click(); });
  PopupMenu1->addAction("Send to Back", this, [this] { SendtoBack1Click(); });
  connect(PaintBox1, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& at) { PopupMenu1->popup(PaintBox1->mapToGlobal(at)); });
}

void tBRMprintdialog::ReadPrinter(bool nameOnly) {
  TPagePrinter& printer = Printer();
  Label5->setText(QString::fromStdString(printer.PrinterName()));
  if (nameOnly) {
    // The screen's resolution stays as it was measured on opening.
  }
  PrinterDpiX = printer.DpiX();
  PrinterDpiY = printer.DpiY();
  // A printer that reports no resolution gives a page of zero inches instead of a division by
  // zero. Otherwise 4960 pixels at 600 dpi make about 8.27 inches.
  PageInchesX = PrinterDpiX > 0 ? float(printer.PageWidth()) / float(PrinterDpiX) : 0.0f;
  PageInchesY = PrinterDpiY > 0 ? float(printer.PageHeight()) / float(PrinterDpiY) : 0.0f;
}

void tBRMprintdialog::SizePage() {
  // The miniature is a tenth of the page's size on screen: 8.27 inches at 96 dpi become 79 pixels.
  const int32_t w = Round(double(ScreenDpiX) * double(PageInchesX) / 10.0);
  const int32_t h = Round(double(ScreenDpiY) * double(PageInchesY) / 10.0);
  PaintBox1->resize(w, h);
  // The panel is 20 larger than the miniature, leaving 10 on each side, and is centred on the left
  // part. A width of 79 gives x = 213 - 39 - 10 = 164.
  Panel4->setGeometry(kLeftPartWidth / 2 - w / 2 - 10, Panel4->y(), w + 20, h + 20);
  if (Build == TPrintLayoutBuild::IconViewer) trackbar1->move(trackbar1->x(), Panel4->y() + Panel4->height() + 10);
}

// ScreenDpiX and ScreenDpiY must be set before this call, and ReadPrinter must run before
// SizePage, which multiplies them by the page's inches.
void tBRMprintdialog::Prepare(const QImage& picture, const std::string& name) {
  ItemName = name;
  Label4->setText(QString::fromStdString(FileNamePart(name)));
  ReadPrinter(false);
  Drawingimage = picture.convertToFormat(QImage::Format_RGB32);
  SizePage();
  PlacedPicture placed;
  placed.Left = placed.Top = 10;
  // Placed sizes are in miniature pixels, a tenth of the image's own, matching the scale of the
  // page.
  placed.Width = picture.width() / 10;
  placed.Height = picture.height() / 10;
  placed.ImageWidth = picture.width();
  placed.ImageHeight = picture.height();
  Pictures.push_front(placed);
  CurrentPicture = &Pictures.front();
}

// The boxes are connected through clicked, which setChecked does not emit, so the handler is
// called here. It runs even when the state was already the wanted one.
void tBRMprintdialog::SetCheck(QCheckBox* box, bool state) {
  box->setChecked(state);
  if (box == CenterImg)
    CenterImgClick();
  else if (box == StretchImg)
    StretchImgClick();
  else
    CheckBox6Click();
}

void tBRMprintdialog::TrackBar1Change() {
  if (!CurrentPicture) return;
  const int32_t p = trackbar1->value();
  CurrentPicture->ZoomStep = p;
  // Steps above zero enlarge by halves, and steps below shrink by the inverse: 1 gives 1.5, 10
  // gives 6, -1 gives 2/3 and -10 gives 1/6. An image 600 wide at step 2 is placed 120 wide.
  const double z = p > 0 ? (p + 2) / 2.0 : p == 0 ? 1.0 : 2.0 / (std::abs(p) + 2);
  CurrentPicture->Width = Round(CurrentPicture->ImageWidth * z / 10.0);
  CurrentPicture->Height = Round(CurrentPicture->ImageHeight * z / 10.0);
  if (CenterImg->isChecked()) {
    CurrentPicture->Left = PaintBox1->width() / 2 - CurrentPicture->Width / 2;
    CurrentPicture->Top = PaintBox1->height() / 2 - CurrentPicture->Height / 2;
  }
  PaintBox1->update();
}

void tBRMprintdialog::CenterImgClick() {
  if (!CurrentPicture) return;
  CurrentPicture->Centered = CenterImg->isChecked();
  if (CenterImg->isChecked()) {
    // Centering and stretching exclude each other. Clearing the stretch box sets the picture's
    // size again, so it has to come before the position is worked out from that size. The handler
    // called with a cleared box does not call back, which ends the recursion.
    SetCheck(StretchImg, false);
    CurrentPicture->Left = PaintBox1->width() / 2 - CurrentPicture->Width / 2;
    CurrentPicture->Top = PaintBox1->height() / 2 - CurrentPicture->Height / 2;
  }
  if (Build == TPrintLayoutBuild::AlbumViewer) {
    PaintBox1->hide();
    PaintBox1->show();
  }
  PaintBox1->update();
}

void tBRMprintdialog::StretchImgClick() {
  if (!CurrentPicture) return;
  CurrentPicture->Stretched = StretchImg->isChecked();
  if (StretchImg->isChecked()) {
    // If the bar stood elsewhere, this runs TrackBar1Change, which stores zoom step 0 and sets a
    // tenth of the image's size. The page-filling size must therefore be assigned after it.
    trackbar1->setValue(0);
    trackbar1->setEnabled(false);
    SetCheck(CenterImg, false);
    CurrentPicture->Left = 0;
    CurrentPicture->Top = 0;
    CurrentPicture->Width = PaintBox1->width();
    CurrentPicture->Height = PaintBox1->height();
  } else {
    CurrentPicture->Width = Round(CurrentPicture->ImageWidth / 10.0);
    CurrentPicture->Height = Round(CurrentPicture->ImageHeight / 10.0);
    trackbar1->setValue(CurrentPicture->ZoomStep);
    trackbar1->setEnabled(true);
  }
  PaintBox1->update();
}

void tBRMprintdialog::CheckBox6Click() { PaintBox1->update(); }

void tBRMprintdialog::PaintBox1Paint(QPainter& painter) {
  const QRect page(0, 0, PaintBox1->width(), PaintBox1->height());
  painter.fillRect(page, Qt::white);
  painter.setPen(Qt::black);
  painter.drawRect(page.adjusted(0, 0, -1, -1));
  if (Pictures.empty()) return;
  const PlacedPicture& front = Pictures.front();
  // During a drag the red frame replaces the image even with the preview on; PaintBox1MouseUp
  // repaints to bring the image back.
  if (CheckBox6->isChecked() && !Dragging) {
    painter.drawImage(QRect(front.Left, front.Top, Max(2, front.Width), Max(2, front.Height)), Drawingimage);
  } else {
    painter.setPen(Qt::red);
    painter.setBrush(Qt::NoBrush);
    // One less than the size, because the pen adds a pixel at the right and bottom.
    painter.drawRect(front.Left, front.Top, front.Width - 1, front.Height - 1);
  }
}

void tBRMprintdialog::PaintBox1MouseDown(int32_t x, int32_t y) {
  DragPoint = QPoint(x, y);
  for (PlacedPicture& p : Pictures) {
    // The edges themselves do not count as a hit. The search runs from the front of the list, so
    // where pictures overlap the foremost is taken.
    if (p.Left < x && x < p.Left + p.Width && p.Top < y && y < p.Top + p.Height) {
      CurrentPicture = &p;
      // Copied first, because the handlers run by SetCheck write to this same picture: ticking the
      // centre box, for example, clears Stretched.
      const bool centered = p.Centered, stretched = p.Stretched;
      const int32_t step = p.ZoomStep;
      SetCheck(CenterImg, centered);
      SetCheck(StretchImg, stretched);
      trackbar1->setValue(step);
      Dragging = true;
      break;
    }
  }
}

void tBRMprintdialog::PaintBox1MouseMove(int32_t x, int32_t y) {
  if (!Dragging || !CurrentPicture) return;
  // Adds the distance since the last event and then moves DragPoint along, so the steps sum up.
  // From (20, 20) to (25, 18) the picture goes 5 right and 2 up. Positions are not limited to the
  // page.
  CurrentPicture->Left += x - DragPoint.x();
  CurrentPicture->Top += y - DragPoint.y();
  DragPoint = QPoint(x, y);
  PaintBox1->update();
}

void tBRMprintdialog::PaintBox1MouseUp() {
  Dragging = false;
  if (CheckBox6->isChecked()) PaintBox1->update();
}

void tBRMprintdialog::BringtoFront1Click() {
  if (CurrentPicture) {
    auto it = std::find_if(Pictures.begin(), Pictures.end(), [&](PlacedPicture& p) { return &p == CurrentPicture; });
    // Splicing relinks the list node without copying it, so CurrentPicture still points to the
    // same picture. Being first makes it the one that is painted and printed.
    if (it != Pictures.end()) Pictures.splice(Pictures.begin(), Pictures, it);
  }
  PaintBox1->update();
}

void tBRMprintdialog::SendtoBack1Click() {
  if (CurrentPicture) {
    auto it = std::find_if(Pictures.begin(), Pictures.end(), [&](PlacedPicture& p) { return &p == CurrentPicture; });
    if (it != Pictures.end()) Pictures.splice(Pictures.end(), Pictures, it);
  }
  PaintBox1->update();
}

void tBRMprintdialog::SetupButtonClick() {
  Printer().ExecuteSetupDialog();
  // The setup may have changed the paper, so the page is measured and the miniature resized before
  // a centred picture is placed by the new width and height.
  ReadPrinter(true);
  SizePage();
  if (CenterImg->isChecked() && CurrentPicture) {
    CurrentPicture->Left = PaintBox1->width() / 2 - CurrentPicture->Width / 2;
    CurrentPicture->Top = PaintBox1->height() / 2 - CurrentPicture->Height / 2;
  }
  PaintBox1->update();
}

void tBRMprintdialog::BitBtn3Click() {
  QGuiApplication::setOverrideCursor(Qt::WaitCursor);
  try {
    int32_t copy = 1;
    bool aborted = false;
    // The count is read anew for each pass: "2" passes for copy 1 and 2 and stops at 3, while "0"
    // prints nothing. Text that is not a number throws to the outer handler, which shows the
    // message; the dialog then closes all the same.
    while (!aborted && !Pictures.empty() && StrToIntStrict(Copies->text().trimmed().toStdString()) >= copy) {
      ++copy;
      const PlacedPicture& p = Pictures.front();
      QImage work;
      try {
        // The box around the picture, in miniature pixels, may begin left of or above the page. At
        // Left -5 and Width 20 it runs from -5 to 15.
        const int32_t bx1 = Min(32000, p.Left), by1 = Min(32000, p.Top);
        const int32_t bx2 = Max(0, p.Left + p.Width), by2 = Max(0, p.Top + p.Height);
        // Ten times the miniature's pixels brings back the image's own scale at zoom 1: 600 pixels
        // are placed as 60 and composed as 600 again.
        work = QImage((bx2 - bx1) * 10, (by2 - by1) * 10, QImage::Format_RGB32);
        // A box without area gives a null image. The throw skips the rest of the composing, and
        // prtit then gets a width of 0 and draws nothing.
        if (work.isNull()) throw Exception("Empty picture");
        work.fill(Qt::white);
        {
          QPainter painter(&work);
          painter.drawImage(QRect((p.Left - bx1) * 10, (p.Top - by1) * 10, p.Width * 10, p.Height * 10), Drawingimage);
        }
        const int32_t pw = Printer().PageWidth(), ph = Printer().PageHeight();
        const int32_t W = PaintBox1->width(), H = PaintBox1->height();
        // A page too small for a miniature leaves the rectangle that was last computed.
        if (W > 0 && H > 0) {
          // Miniature pixels become printer pixels by the ratio of the page widths. With 4960
          // printer pixels across 79, a left of 10 gives 628 and a width of 60 gives 3767, so the
          // right edge is 4395.
          const int32_t left = Round(double(pw) * bx1 / W), top = Round(double(ph) * by1 / H);
          PrintRect = {left, top, left + Round(double(pw) * (bx2 - bx1) / W),
                       top + Round(double(ph) * (by2 - by1) / H)};
        }
      } catch (const std::exception&) {
        // A failure while composing one copy is ignored; the copy is still printed.
      }
      aborted = prtit(work, work.width(), work.height());
    }
  } catch (const std::exception& e) {
    ShowExceptionMessage(e);
  }
  QCoreApplication::processEvents();
  // Reached after a failure too, since the handler above catches it; otherwise the wait cursor
  // would stay.
  QGuiApplication::restoreOverrideCursor();
  done(mrOk);
}

// Runs one print job for one copy and returns true when it was aborted, which ends the caller's
// loop. PrintRect must have been set beforehand.
bool tBRMprintdialog::prtit(const QImage& picture, int32_t width, int32_t height) {
  TPagePrinter& printer = Printer();
  printer.SetTitle(Label4->text().toStdString());
  printer.BeginDoc();
  if (!printer.Aborted() && width > 0 && height > 0) printer.StretchDraw(PrintRect, picture);
  printer.EndDoc();
  return printer.Aborted();
}

bool tBRMprintdialog::eventFilter(QObject* watched, QEvent* event) {
  if (watched == PaintBox1) {
    switch (event->type()) {
      case QEvent::Paint: {
        // A widget may be painted only while its paint event is being delivered, and the filter
        // runs within that delivery. Returning true then keeps the widget's own handler from
        // running.
        QPainter painter(PaintBox1);
        PaintBox1Paint(painter);
        return true;
      }
      case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton) PaintBox1MouseDown(mouse->position().x(), mouse->position().y());
        return true;
      }
      case QEvent::MouseMove: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        PaintBox1MouseMove(mouse->position().x(), mouse->position().y());
        return true;
      }
      case QEvent::MouseButtonRelease: PaintBox1MouseUp(); return true;
      default: break;
    }
  }
  return QDialog::eventFilter(watched, event);
}

void PrintBitmapWithLayout(const QImage& picture, const std::string& name, TPrintLayoutBuild build) {
  try {
    tBRMprintdialog dialog(qApp ? qApp->activeWindow() : nullptr, build);
    // Must come before Prepare, which sizes the miniature from these two values.
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
      dialog.ScreenDpiX = Round(screen->logicalDotsPerInchX());
      dialog.ScreenDpiY = Round(screen->logicalDotsPerInchY());
    }
    dialog.Prepare(picture, name);
    if (QScreen* screen = QGuiApplication::primaryScreen())
      dialog.move(screen->availableGeometry().center() - dialog.rect().center());
    dialog.exec();
  } catch (const std::exception& e) {
    ShowExceptionMessage(e);
  }
}

void PrintTextWithTitle(const QString& text, const std::string& name) {
  TPagePrinter& printer = Printer();
  // Cancelling returns before a job has been started.
  if (!printer.ExecutePrintDialog()) return;
  printer.SetTitle(name);
  printer.BeginDoc();
  const int32_t lineHeight = printer.TextExtent(name).height();
  const int32_t top = Round(printer.DpiY() * 0.75);
  const int32_t left = Round(printer.DpiX() * 0.5);
  printer.UseFixedFont();
  const QStringList lines = text.split('\n');
  int32_t y = top;
  for (int n = 0; n < lines.size(); ++n) {
    // y equals top only at the start of a page, so the heading is printed once on each. Empty text
    // still splits into one empty line and gets a page with its heading.
    if (y == top) {
      printer.TextOut(printer.PageWidth() / 2 - printer.TextExtent(name).width() / 2, y, name);
      y += 3 * lineHeight;
    }
    // Characters outside Latin-1 are lost here and may come out as question marks.
    printer.TextOut(left, y, lines[n].toLatin1().toStdString());
    y += lineHeight;
    // A new page only when a line follows, so the job never ends on an empty page.
    if (y + top > printer.PageHeight() && n + 1 < lines.size()) {
      printer.NewPage();
      y = top;
    }
  }
  printer.EndDoc();
}

}  // namespace brm
