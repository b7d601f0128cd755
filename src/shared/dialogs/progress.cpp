/*
 * Runs a stay-on-top progress window beside a long task. It shows itself as soon as it is built;
 * the task then calls ShowProgress for new text and ProcessMessages to let clicks and timer ticks
 * through. The stop buttons end nothing themselves: they set Cancelled, which the task has to
 * poll. A timer steps a marker along a second panel that starts hidden over the progress bar.
 */
#include "shared/dialogs/progress.h"

#include <QFontMetrics>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>
#include <QTimer>
#include <QToolButton>

#include "shared/controls/image_frame.h"
#include "shared/dialogs/ask.h"
#include "shared/dialogs/dialog_parts.h"
#include "shared/dialogs/dialog_support.h"
#include "shared/shared_routines.h"

namespace brm {

// The constructor doesn't set this; whoever creates the window assigns it, and the destructor
// clears it only if it still points to that window.
TProgressReport* ProgressReport = nullptr;

namespace {
constexpr int kMarkerFirst = 24, kMarkerLast = 248, kMarkerStep = 16;
constexpr int kMessageWidth = 270;

QFrame* FramedPanel(QWidget* parent, const QRect& geometry) {
  auto* panel = new QFrame(parent);
  panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  panel->setGeometry(geometry);
  return panel;
}
}  // namespace

TProgressReport::TProgressReport(QWidget* parent) : QDialog(parent) {
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint);
  setWindowTitle(QStringLiteral("Progress"));
  setFont(PixelFont("Arial", 11));
  setFixedSize(313, 102);

  Prompt = FramedPanel(this, {8, 8, 297, 25});
  Label1 = new QLabel(Prompt);
  Label1->move(8, 4);
  Label1->setAttribute(Qt::WA_TranslucentBackground);

  ProgressPanel = FramedPanel(this, {8, 40, 297, 41});
  ProgressBar = new QProgressBar(ProgressPanel);
  ProgressBar->setGeometry(6, 8, 257, 25);
  ProgressBar->setRange(0, 100);
  ProgressBar->setValue(0);
  ProgressBar->setFont(PixelFont("Arial", 11));
  ProgressBar->setStyleSheet(
      QStringLiteral("QProgressBar { color: black; text-align: center; }"
                     " QProgressBar::chunk { background-color: #800000; }"));
  SpeedButton1 = new QToolButton(ProgressPanel);
  SpeedButton1->setGeometry(264, 8, 25, 25);
  SpeedButton1->setText(QStringLiteral("Stop"));
  connect(SpeedButton1, &QToolButton::clicked, this, [this] { SpeedButton1Click(); });

  CancelButton = new TGlyphButton(this);
  CancelButton->SetCaption("Stop");
  CancelButton->ModalResult = 2;
  CancelButton->setGeometry(119, 92, 75, 25);
  CancelButton->hide();
  connect(CancelButton, &QPushButton::clicked, this, [this] { SpeedButton1Click(); });

  spSkinPanel1 = FramedPanel(this, ProgressPanel->geometry());
  spSkinPanel1->hide();
  for (size_t i = 0; i < MVImages.size(); ++i) {
    auto* image = new TMVImage(spSkinPanel1);
    image->setGeometry(kMarkerFirst + int(i) * kMarkerStep, 10, 21, 23);
    image->SetStretch(true);
    image->setToolTip(QStringLiteral("Minimize"));
    MVImages[i] = image;
  }
  // Made after the other images, so it is stacked above them as it moves over their places.
  MVImage16 = new TMVImage(spSkinPanel1);
  MVImage16->setGeometry(kMarkerFirst, 10, 21, 23);
  MVImage16->SetStretch(true);
  MVImage16->setToolTip(QStringLiteral("Minimize"));

  Timer1 = new QTimer(this);
  Timer1->setInterval(100);
  connect(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });

  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    QRect area = screen->availableGeometry();
    move(area.center() - QPoint(width() / 2, height() / 2));
  }
  // Has to come after the children are made, since widgets added to a visible parent stay hidden
  // until shown themselves.
  show();
}

TProgressReport::~TProgressReport() {
  if (ProgressReport == this) ProgressReport = nullptr;  // no dangling reference to a gone window
}

void TProgressReport::showEvent(QShowEvent* event) {
  // Each showing starts uncancelled, so a window used again doesn't carry over an earlier stop.
  Cancelled = false;
  QDialog::showEvent(event);
}

// Escape closes nothing: only the command ends the window.
void TProgressReport::reject() {}

void TProgressReport::ShowProgress(const std::string& caption, const std::string& message) {
  if (!caption.empty()) setWindowTitle(QString::fromStdString(caption));
  if (!message.empty()) {
    QString text = QString::fromStdString(message);
    // Text wider than 270 loses characters from its front, so the end of a long path stays
    // readable.
    const QFontMetrics metrics(font());
    while (!text.isEmpty() && metrics.horizontalAdvance(text) > kMessageWidth) text.remove(0, 1);
    Label1->setText(text);
    Label1->adjustSize();
  }
  Timer1->start();
  // Paints at once, because a busy task may not return to the event loop for a while.
  repaint();
}

void TProgressReport::ProcessMessages() { ProcessMessagesThrottled(); }

// Answering No puts Cancelled back to false.
void TProgressReport::SpeedButton1Click() { Cancelled = AskYesNo("Abort", "Do you want to cancel this function?"); }

void TProgressReport::Timer1Timer() {
  // The marker runs 24, 40 and so on to 248; the next step would be 264, so it wraps to 24 after
  // 15 ticks, about 1.5 seconds.
  int left = MVImage16->x() + kMarkerStep;
  if (left > kMarkerLast) left = kMarkerFirst;
  MVImage16->move(left, MVImage16->y());
}

}  // namespace brm
