#include "shared/dialogs/about_box.h"

#include <QFrame>
#include <QGuiApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTimer>
#include <memory>

#include "platform/alerts.h"
#include "platform/exceptions.h"
#include "shared/controls/raised_label.h"
#include "shared/dialogs/balloon.h"  // DisplayText
#include "shared/dialogs/form_layout.h"
#include "shared/help_routing.h"
#include "shared/shared_routines.h"

namespace brm {

const char* const AboutVersionNumber = "4.0";
const char* const AboutReleaseDate = "December 2026";

namespace {

// The module texts of the box.
const char* const VersionText = "Version:";
const char* const RightsText = "All Rights Reserved";
const char* const AddressLine1 = "14 Lantern Row";

// The background of the top area: a soft vertical gradient.
QImage BackgroundPicture(int w, int h) {
  // A new QImage has undefined pixels; the gradient fill covers them all.
  QImage image(w, h, QImage::Format_RGB32);
  QPainter p(&image);
  QLinearGradient g(0, 0, 0, h);
  g.setColorAt(0, QColor(70, 96, 150));
  g.setColorAt(1, QColor(190, 205, 230));
  p.fillRect(image.rect(), g);
  return image;
}

// The box picture: a closed box in perspective.
QImage BoxPicture(int w, int h) {
  QImage image(w, h, QImage::Format_RGB32);
  // The box leaves the corners uncovered, so the image is first filled with the grey that the
  // dialog also uses as its window colour.
  image.fill(QColor(192, 192, 192));
  QPainter p(&image);
  p.setPen(Qt::black);
  p.setBrush(QColor(40, 70, 140));
  // The front face shares its edges with the two polygons: at 117 by 161 it runs from (12, 30) to
  // (89, 147), and 89 is w - 28 and 147 is h - 14. Change these numbers together or gaps open
  // between the faces.
  p.drawRect(12, 30, w - 40, h - 44);
  p.setBrush(QColor(70, 110, 190));
  // The back edge ends at w - 1, the last pixel column, so the outline is not cut off.
  const QPoint top[4] = {{12, 30}, {40, 10}, {w - 1, 10}, {w - 28, 30}};
  p.drawPolygon(top, 4);
  p.setBrush(QColor(25, 45, 100));
  const QPoint side[4] = {{w - 28, 30}, {w - 1, 10}, {w - 1, h - 34}, {w - 28, h - 14}};
  p.drawPolygon(side, 4);
  p.setPen(Qt::white);
  p.setFont(PixelFont("Arial", 14, true));
  p.drawText(QRect(12, 40, w - 40, 40), Qt::AlignCenter, QStringLiteral("Brightmere"));
  return image;
}

}  // namespace

TAboutBox::TAboutBox(QWidget* parent) : QDialog(parent) {
  SetUpFixedDialog(this, "About...", 406, 445);
  setAutoFillBackground(true);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, QColor(192, 192, 192));
  setPalette(pal);

  spSkinPanel1 = new QFrame(this);
  // Three bands fill the 445 pixel height: 276 here, 120 for Panel4 and 49 for Panel1. A change to
  // one must move those below it.
  spSkinPanel1->setGeometry(0, 0, 406, 276);
  // Created first, so the labels and panels that follow are stacked above the background.
  Image3 = new TPictureBox(spSkinPanel1);
  Image3->AutoSize = false;
  Image3->setGeometry(spSkinPanel1->rect());
  Image3->SetPicture(BackgroundPicture(406, 276));
  Label3D1 = new TLabel3D(spSkinPanel1);
  Label3D1->setFont(PixelFont("Arial", 21, true));
  Label3D1->SetCaption("Brightmere");
  Label3D1->move(12, 10);
  Label3D2 = new TLabel3D(spSkinPanel1);
  Label3D2->setFont(PixelFont("Arial", 21, true));
  Label3D2->SetLabelStyle(lsLowered);
  Label3D2->SetCaption("Studio");
  // Reads the first label's position and width once, so its font, caption and place must be set
  // before this; later changes to it do not move this label.
  Label3D2->move(Label3D1->x() + Label3D1->width() + 8, 10);
  Bevel1 = new QFrame(spSkinPanel1);
  Bevel1->setFrameStyle(QFrame::HLine | QFrame::Sunken);
  Bevel1->setGeometry(12, 40, 382, 2);
  // Twice the height of the 17 pixel labels, as it takes both the version and the release date.
  Version = FormLabel(spSkinPanel1, "", 12, 48, 240, 34);
  // The copyright line is wider than the room left of the box picture: it wraps onto two lines.
  Copyright = FormLabel(spSkinPanel1, "", 12, 84, 250, 28);
  Copyright->setFont(PixelFont("Arial", 11));
  Copyright->setWordWrap(true);
  Copyright->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  Label4 = FormLabel(spSkinPanel1, "Morrowvane Software", 12, 114, 240, 17);
  Label5 = FormLabel(spSkinPanel1, "", 12, 131, 240, 17);
  Label6 = FormLabel(spSkinPanel1, "Eastharbour, EH4 2LR", 12, 148, 240, 17);
  Label1 = FormLabel(spSkinPanel1, "Protected by patent and design registration.", 12, 250, 382, 17);
  BoxPanel = new QFrame(spSkinPanel1);
  BoxPanel->setFrameStyle(QFrame::Box | QFrame::Plain);
  BoxPanel->setGeometry(272, 50, 121, 165);
  Image1 = new TPictureBox(BoxPanel);
  Image1->AutoSize = false;
  // Leaves 2 pixels on each side for the panel's frame: 121 - 4 = 117 and 165 - 4 = 161.
  Image1->setGeometry(2, 2, 117, 161);
  Image1->SetPicture(BoxPicture(117, 161));
  ContactMemo = new QPlainTextEdit(spSkinPanel1);
  ContactMemo->setReadOnly(true);
  ContactMemo->setLineWrapMode(QPlainTextEdit::NoWrap);
  ContactMemo->setGeometry(12, 168, 250, 76);
  ContactMemo->setPlainText(
      QStringLiteral("Sales: sales@morrowvane.example\nSupport: support@morrowvane.example\n"
                     "Web: www.morrowvane.example"));
  Label3 = FormLabel(spSkinPanel1, "", 12, 230, 100, 17);
  Label3->hide();

  Panel4 = new QFrame(this);
  Panel4->setGeometry(0, 276, 406, 120);
  NoticeMemo = new QPlainTextEdit(Panel4);
  NoticeMemo->setReadOnly(true);
  NoticeMemo->setGeometry(12, 11, 360, 98);
  NoticeMemo->setPlainText(
      QStringLiteral("Upgrades: new versions of this product are announced through the Internet menu of the main "
                     "window, from which they can be fetched.\n\nThis product is protected by copyright law and "
                     "international treaties. Copying or distributing it, or any part of it, without permission may "
                     "result in civil and criminal penalties."));
  slider1 = new QScrollBar(Qt::Vertical, Panel4);
  slider1->setGeometry(374, 11, 18, 120);
  // The memo's own scroll bar is switched off below but still keeps the range and position. Its
  // range is passed on to slider1, and moving slider1 scrolls the memo through it.
  QObject::connect(slider1, &QScrollBar::valueChanged, NoticeMemo->verticalScrollBar(), &QScrollBar::setValue);
  QObject::connect(NoticeMemo->verticalScrollBar(), &QScrollBar::rangeChanged, slider1, &QScrollBar::setRange);
  NoticeMemo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  Memo1 = new QPlainTextEdit(Panel4);
  Memo1->setReadOnly(true);
  Memo1->hide();
  spSkinScrollBar1 = new QScrollBar(Qt::Vertical, Panel4);
  // On creation both scroll bars are made 98 high and the second is hidden.
  slider1->resize(slider1->width(), 98);
  spSkinScrollBar1->resize(spSkinScrollBar1->width(), 98);
  spSkinScrollBar1->hide();

  Panel1 = new QFrame(this);
  Panel1->setGeometry(0, 396, 406, 49);
  // Counts back from the right edge with 87 per button and gaps of 12: this one starts at 208 and
  // Help at 307, which ends at 394.
  OkButton = FormButton(this, Panel1, "Ok", 1, 406 - 2 * 87 - 24, 12);
  OkButton->setDefault(true);
  HelpBtn = FormButton(this, Panel1, "&Help", 0, 406 - 87 - 12, 12);
  QObject::connect(HelpBtn, &QPushButton::clicked, this, [this] { HelpBtnClick(); });

  // Only prepared here, not started. A timeout would close the box with mrOk.
  Timer1 = new QTimer(this);
  Timer1->setInterval(10000);
  QObject::connect(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });
}

// Setting the interval does not start a stopped timer.
void TAboutBox::FormShow() { Timer1->setInterval(MainServices().SplashInterval()); }

void TAboutBox::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  FormShow();
}

void TAboutBox::HelpBtnClick() { ApplicationHelpContext(330); }

void TAboutBox::Timer1Timer() { done(mrOk); }

void TAboutBox::FormClose() {
  if (!Splash) return;
  // The override cursor needs a QGuiApplication, so it is left alone under a plain core
  // application or none. Each set must be paired with a restore, because Qt stacks these cursors.
  const bool gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
  if (gui) QGuiApplication::setOverrideCursor(Qt::WaitCursor);
  WaitTicks(3000);
  if (gui) QGuiApplication::restoreOverrideCursor();
}

// Accepting and rejecting the dialog both arrive here. The timer stops first so that it cannot
// call done again during the splash wait, and QDialog::done comes last because it hides the box.
void TAboutBox::done(int result) {
  Timer1->stop();
  FormClose();
  QDialog::done(result);
}

// The box has no parent and is freed on return. An Exception is reported to the user here and does
// not reach the caller; other exception types pass through.
void ShowAboutBox(bool splash) {
  try {
    auto box = std::make_unique<TAboutBox>();
    box->Version->setText(DisplayText(std::string(VersionText) + " " + AboutVersionNumber + "\r" + AboutReleaseDate));
    box->Copyright->setText(QStringLiteral("Copyright \u00A9 2026 Morrowvane Software. ") + RightsText);
    box->Label5->setText(QString::fromLatin1(AddressLine1));
    // Must be set before ShowModal, since FormClose reads it while the box is closing.
    box->Splash = splash;
    // The close timer stays off in both modes.
    box->Timer1->stop();
    box->ShowModal();
  } catch (const Exception& e) {
    ShowExceptionMessage(e);
  }
}

}  // namespace brm
