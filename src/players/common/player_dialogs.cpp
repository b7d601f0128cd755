/*
 * Builds fixed-size modal windows from code and turns button presses into results. The question is
 * laid out for its text by Prepare, which must run before ShowModal, and AskAll wraps both so that
 * a failure counts as No. The progress window does no work itself: its owner calls Start, then
 * Step for each item, and must poll Cancelled, which the Stop buttons merely set. The about box is
 * filled completely by its constructor.
 */
#include "players/common/player_dialogs.h"

#include <QFontMetrics>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QScreen>
#include <QToolButton>

#include "codecs/skin_data.h"
#include "platform/alerts.h"
#include "shared/dialogs/ask.h"
#include "shared/dialogs/balloon.h"
#include "shared/dialogs/dialog_parts.h"
#include "shared/dialogs/dialog_support.h"
#include "shared/main_services.h"
#include "shared/shared_routines.h"

namespace brm::players {

namespace {

// Uses the window's current size, so callers fix the size first; a later resize would leave it off
// centre. Without a primary screen the window stays where it is.
void Centre(QWidget* window) {
  if (QScreen* screen = QGuiApplication::primaryScreen())
    window->move(screen->availableGeometry().center() - window->rect().center());
}

// Gives a null image when no skin data is loaded.
QImage DialogPicture() {
  const TMainServices& services = MainServices();
  if (const TSkinData* skin = services.SkinData()) return skin->Picture(services.SkinFormPictureIndex());
  return {};
}

// The result is only stored on the button; closing the dialog with it is left to the click handler
// the caller connects.
TGlyphButton* MakeButton(QWidget* parent, const char* caption, int result) {
  auto* button = new TGlyphButton(parent);
  button->resize(89, 28);
  button->SetCaption(caption);
  button->ModalResult = result;
  return button;
}

}  // namespace

// ---- Yes / No / Yes to All ----------------------------------------------------------------------

TAskAllDialog::TAskAllDialog(QWidget* parent) : QDialog(parent) {
  // Customising the hints and asking only for a title leaves out the close button, so the question
  // is answered through its own buttons or Escape.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  setFont(PixelFont("Arial", 12));
  resize(354, 158);
  // A hidden ruler: Prepare puts the text here to learn its size. Plain text format makes markup
  // characters count as they are written, and the font matches the balloon's.
  Test = new QLabel(this);
  Test->setTextFormat(Qt::PlainText);
  Test->setFont(PixelFont("MS Sans Serif", 11));
  Test->hide();
  Prompt = new TBalloon(this);
  Prompt->move(88, 28);
  Prompt->SetFont(PixelFont("MS Sans Serif", 11));
  Prompt->SetStemPos(spLeft);
  Prompt->SetXOffset(8);
  Prompt->SetYOffset(8);
  Prompt->SetStemOffset(8);
  Image1 = new TPictureBox(this);
  Image1->setGeometry(8, 8, 65, 82);
  Image1->SetPicture(DialogPicture());
  YesButton = MakeButton(this, "Yes", mrYes);
  YesButton->setDefault(true);
  NoButton = MakeButton(this, "&No", mrNo);
  BitBtn1 = MakeButton(this, "Yes to All", mrYesToAll);
  for (TGlyphButton* b : {YesButton, NoButton, BitBtn1})
    connect(b, &QPushButton::clicked, this, [this, b] { done(b->ModalResult); });
}

void TAskAllDialog::Prepare(const std::string& caption, const std::string& text, const std::string& yesCaption,
                            const std::string& noCaption) {
  text_ = text;
  setWindowTitle(QString::fromStdString(caption));
  Test->setText(QString::fromStdString(text));
  Test->adjustSize();
  Prompt->SetCaption(text);
  // The balloon takes the measured text plus an 8 pixel offset on both sides, and the stem in
  // width. A text 13 high gives 29, which is raised to the picture's 82; a balloon 120 high is
  // kept and moves the picture to 60 - 41 + 16 = 35.
  Prompt->resize(Test->width() + 2 * Prompt->XOffset() + Prompt->StemSize(), Test->height() + 2 * Prompt->YOffset());
  if (Prompt->height() < Image1->height())
    Prompt->resize(Prompt->width(), Image1->height());
  else
    Image1->move(Image1->x(), Prompt->height() / 2 - Image1->height() / 2 + 16);
  Test->setText(QString());

  const int clientWidth = Max(YesButton->width() + NoButton->width() + 40, Image1->width() + Prompt->width() + 40);
  // The 32 spare pixels are split into 16 above and 16 below the buttons. With a balloon 82 high
  // its bottom is at 110, so the height is 110 + 28 + 32 = 170 and the buttons start at 126.
  const int clientHeight =
      Max(Image1->y() + Image1->height(), Prompt->y() + Prompt->height()) + YesButton->height() + 32;
  setFixedSize(clientWidth, clientHeight);

  YesButton->SetCaption(yesCaption);
  NoButton->SetCaption(noCaption);
  const int top = clientHeight - YesButton->height() - 16;
  // Yes to All sits in the middle with the others 4 pixels away, less rounding: in a width of 300,
  // the 89 wide buttons start at 13, 106 and 198.
  YesButton->move(clientWidth / 2 - YesButton->width() - BitBtn1->width() / 2 - 4, top);
  BitBtn1->move(clientWidth / 2 - BitBtn1->width() / 2, top);
  NoButton->move(clientWidth / 2 + BitBtn1->width() / 2 + 4, top);
}

int TAskAllDialog::ShowModal() {
  Centre(this);
  TUserPrompt prompt{TPromptKind::Question,
                     windowTitle().toStdString(),
                     text_,
                     {YesButton->Caption(), BitBtn1->Caption(), NoButton->Caption()},
                     this};
  const int result = RunUserPrompt(prompt, [this] { return exec(); });
  // Whatever is not one of the two agreeing answers becomes No, so callers need to test for only
  // three values.
  return (result == mrYes || result == mrYesToAll) ? result : mrNo;
}

// QDialog sends Escape and closing here; its own version would end with 0, which is none of the
// question's answers.
void TAskAllDialog::reject() { done(mrNo); }

int AskAll(const std::string& caption, const std::string& text, const std::string& yesCaption,
           const std::string& noCaption) {
  try {
    TAskAllDialog dialog;
    dialog.Prepare(caption, text, yesCaption, noCaption);
    TCursorKeeper cursor;
    return dialog.ShowModal();
  } catch (const std::exception& e) {
    // Covers building, layout and running alike. Answering No afterwards means nothing is
    // overwritten on the strength of a question that failed.
    ShowExceptionMessage(e);
    return mrNo;
  }
}

int AskAllYesNo(const std::string& caption, const std::string& text) { return AskAll(caption, text, "Yes", "No"); }

// ---- progress -----------------------------------------------------------------------------------

TProgressReport::TProgressReport(QWidget* parent) : QDialog(parent) {
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  setWindowTitle("Progress");
  setFont(PixelFont("Arial", 12));
  setFixedSize(313, 133);
  PromptPanel = new QFrame(this);
  PromptPanel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  PromptPanel->setGeometry(8, 8, 297, 25);
  Label1 = new QLabel(PromptPanel);
  Label1->setTextFormat(Qt::PlainText);
  Label1->setGeometry(6, 4, 285, 17);
  ProgressPanel = new QFrame(this);
  ProgressPanel->setGeometry(8, 40, 297, 41);
  ProgressBar = new QProgressBar(ProgressPanel);
  ProgressBar->setGeometry(8, 8, 257, 25);
  ProgressBar->setTextVisible(false);
  ProgressBar->setStyleSheet("QProgressBar::chunk { background-color: maroon; }");
  StopButton = new QToolButton(ProgressPanel);
  StopButton->setGeometry(266, 8, 25, 25);
  StopButton->setText("X");
  StopButton->setToolTip("Stop");
  connect(StopButton, &QToolButton::clicked, this, [this] { CancelButtonClick(); });
  CancelButton = new TGlyphButton(this);
  CancelButton->SetCaption("Stop");
  CancelButton->setGeometry(120, 96, 75, 25);
  // Stays hidden, though it is wired to the same handler as StopButton and Start still positions
  // it.
  CancelButton->hide();
  connect(CancelButton, &QPushButton::clicked, this, [this] { CancelButtonClick(); });
  Centre(this);
}

// Resets the window for a new run. A gauge is pointless for a single item, so with a count below 2
// it is hidden and the height drops from 133 to 80; a later run with more items restores both.
void TProgressReport::Start(int32_t count) {
  Cancelled = false;
  Position = 0;
  Maximum = count;
  setWindowTitle(QString());
  Label1->setText(QString());
  ProgressBar->setMaximum(Max(count, 0));
  ProgressBar->setValue(0);
  ProgressPanel->setVisible(count > 1);
  setFixedSize(width(), count < 2 ? 80 : 133);
  CancelButton->move(CancelButton->x(), count < 2 ? 44 : 96);
}

void TProgressReport::Step(const std::string& caption, const std::string& message, int32_t increment) {
  if (!caption.empty()) setWindowTitle(QString::fromStdString(caption));
  if (!message.empty()) {
    QString text = QString::fromStdString(message);
    // Characters are dropped from the front until the text fits 270 pixels, so a long path keeps
    // its end, where the file name is.
    const QFontMetrics metrics(font());
    while (!text.isEmpty() && metrics.horizontalAdvance(text) > 270) text.remove(0, 1);
    Label1->setText(text);
  }
  if (increment >= 0) {
    // Capped so that extra steps cannot pass the end: at 4 of 5, an increment of 3 gives 5.
    Position = Min(Position + increment, Maximum);
    ProgressBar->setValue(Position);
  }
  // Paints at once, since a caller busy in a loop may not return to the event loop soon. Clicks on
  // Stop still need the caller to process events.
  repaint();
}

// Only raises the flag after the user confirms; the window stays open and the running loop has to
// notice. Any other answer leaves the flag as it was.
void TProgressReport::CancelButtonClick() {
  if (Ask("Abort", "Do you want to cancel this function?", "Yes", "No", "") == mrYes) Cancelled = true;
}

void TProgressReport::FormShow() { Cancelled = false; }

// Each show event clears the flag, so a cancel set before the window appears is lost.
void TProgressReport::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  FormShow();
}

// ---- about box ----------------------------------------------------------------------------------

Taboutform::Taboutform(const std::string& mainCaption, const std::string& author, const std::string& date,
                       const QImage& icon, QWidget* parent)
    : QDialog(parent) {
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  setFont(PixelFont("Arial", 12));
  setFixedSize(455, 294);
  setWindowTitle(QString::fromStdString("About " + mainCaption));
  Label1 = new QLabel(this);
  Label1->setWordWrap(true);
  Label1->setGeometry(118, 16, 330, 48);
  Label1->setText(QString::fromStdString("This collection of images was compiled and distributed by " + author +
                                         ", who is soley responsible for its contents."));
  Label2 = new QLabel(this);
  Label2->setGeometry(120, 68, 330, 16);
  Label2->setText(QString::fromUtf8("Copyright\u00A9 ") + QString::fromStdString(author + " " + date));
  Bevel1 = new QFrame(this);
  Bevel1->setFrameStyle(QFrame::HLine | QFrame::Sunken);
  Bevel1->setGeometry(112, 88, 333, 2);
  ImagePanel = new QFrame(this);
  ImagePanel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  ImagePanel->setGeometry(7, 9, 96, 92);
  // A child of the dialog, not of ImagePanel; being created after the panel, it is stacked above
  // it and stays visible inside the frame.
  Image1 = new TPictureBox(this);
  Image1->AutoSize = false;
  Image1->setGeometry(12, 10, 72, 72);
  Image1->SetPicture(icon);
  Memo1 = new QPlainTextEdit(this);
  Memo1->setFrameStyle(QFrame::NoFrame);
  Memo1->setReadOnly(true);
  Memo1->setGeometry(20, 116, 341, 153);
  Memo1->setPlainText(
      "The pictures of this album belong to their author. They may be viewed, printed and exported "
      "for personal use; any other use needs the author's permission.\n\n"
      "This viewer only reads the pictures stored inside its own file and changes nothing on "
      "this computer except the files you choose to export.");
  BitBtn1 = new TGlyphButton(this);
  BitBtn1->SetCaption("OK");
  BitBtn1->setGeometry(368, 244, 75, 25);
  BitBtn1->setDefault(true);
  connect(BitBtn1, &QPushButton::clicked, this, [this] { done(mrOk); });
  Centre(this);
}

}  // namespace brm::players
