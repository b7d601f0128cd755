/*
 * Asks one question and returns which of two or three buttons answered it. Ask builds a dialog,
 * lets Prepare measure the text and place everything, fits the caller's picture if there is one,
 * and runs ShowModal, which otherwise fetches the skin's picture. Whether the Cancel button is
 * hidden is the state that decides the button list and the meaning of Escape, and Prepare sets it.
 * The remaining functions supply captions to Ask, and those returning bool are true for mrYes
 * alone, so No, Cancel and a reported failure all read as false.
 */
#include "shared/dialogs/ask.h"

#include "shared/dialogs/dialog_support.h"

#include <QCoreApplication>
#include <QFrame>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QScreen>
#include <memory>
#include <optional>

#include "codecs/skin_data.h"
#include "platform/alerts.h"
#include "platform/exceptions.h"
#include "raster/resample.h"
#include "shared/controls/back_image_panel.h"
#include "shared/dialogs/balloon.h"
#include "shared/dialogs/dialog_parts.h"
#include "shared/main_services.h"
#include "shared/shared_routines.h"

namespace brm {

namespace {

// The top of 92 is provisional, since Prepare moves the whole row under the balloon. ModalResult
// is the value the click handler later hands to done().
TGlyphButton* MakeButton(QWidget* parent, int left, const char* caption, TButtonGlyph glyph, int result) {
  auto* button = new TGlyphButton(parent);
  button->setGeometry(left, 92, 87, 28);
  button->SetCaption(caption);
  button->SetGlyph(glyph);
  button->ModalResult = result;
  return button;
}

}  // namespace

TAskUserDialog::TAskUserDialog(QWidget* parent) : QDialog(parent) {
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  setFont(PixelFont("Arial", 12));
  setFixedSize(289, 132);

  spSkinPanel1 = new QFrame(this);
  spSkinPanel1->setGeometry(0, 0, 289, 132);
  EPanel1 = new TEPanel(spSkinPanel1);
  EPanel1->setFrameStyle(QFrame::NoFrame);
  EPanel1->setGeometry(0, 0, 289, 132);
  EPanel1->SetBackImage(MainServices().BackImage());

  Test = new QLabel(EPanel1);
  Test->setTextFormat(Qt::PlainText);
  Test->setFont(PixelFont("Arial", 13, true));
  Test->setAttribute(Qt::WA_TranslucentBackground);
  Test->move(12, 64);
  // This hidden label measures the text for Prepare. Its font size is 13 against the balloon's 12.
  Test->hide();

  Prompt = new TBalloon(EPanel1);
  Prompt->setGeometry(80, 16, 177, 41);
  Prompt->SetFont(PixelFont("Arial", 12));
  Prompt->SetStemPos(spLeft);
  Prompt->SetCornerSize(16);
  Prompt->SetXOffset(8);
  Prompt->SetYOffset(8);
  Prompt->SetStemOffset(8);

  Image1 = new TPictureBox(EPanel1);
  Image1->setGeometry(12, 12, 65, 82);

  YesButton = MakeButton(EPanel1, 8, "Yes", bgYes, mrYes);
  YesButton->setDefault(true);
  NoButton = MakeButton(EPanel1, 100, "&No", bgNo, mrNo);
  CancelButton = MakeButton(EPanel1, 192, "Cancel", bgCancel, mrCancel);
  CancelButton->hide();
  // The lambda copies the pointer, because the loop variable is gone by the time a button is
  // clicked.
  for (TGlyphButton* button : {YesButton, NoButton, CancelButton})
    connect(button, &QPushButton::clicked, this, [this, button] { done(button->ModalResult); });
}

void TAskUserDialog::Prepare(const std::string& caption, const std::string& text, const std::string& yesCaption,
                             const std::string& noCaption, const std::string& cancelCaption) {
  text_ = text;
  setWindowTitle(QString::fromStdString(caption));
  Test->setText(DisplayText(text));
  Test->adjustSize();
  Prompt->SetCaption(text);

  // The balloon itself has no minimum width here; a short question is widened through the dialog's
  // minimum of 300 further down.
  Prompt->resize(Test->width() + 2 * Prompt->XOffset() + Prompt->StemSize(), Test->height() + 2 * Prompt->YOffset());
  // A balloon lower than the picture is stretched to its height. For a taller one the picture
  // moves to the balloon's middle: heights 150 and 82 give 75 - 41 + 16 = 50, which centres both
  // at 91.
  if (Prompt->height() < Image1->height())
    Prompt->resize(Prompt->width(), Image1->height());
  else
    Image1->move(Image1->x(), Prompt->height() / 2 - Image1->height() / 2 + 16);
  Test->setText(QString());

  int clientWidth = Max(YesButton->width() + NoButton->width() + 40, Prompt->x() + Prompt->width() + 40);
  int clientHeight =
      Max(Prompt->y() + Prompt->height(), Image1->y() + Image1->height()) + 16 + YesButton->height() + 16;
  // 300 leaves room for three buttons of 87 with gaps of 4, which take 269. A balloon 150 wide
  // asks for only 80 + 150 + 40 = 270 and is raised to 300.
  clientWidth = Max(300, clientWidth);
  setFixedSize(clientWidth, clientHeight);
  spSkinPanel1->setGeometry(0, 0, clientWidth, clientHeight);
  EPanel1->setGeometry(0, 0, clientWidth, clientHeight);

  YesButton->SetCaption(yesCaption);
  NoButton->SetCaption(noCaption);
  CancelButton->SetCaption(cancelCaption);
  // When the second choice is worded as the program's Cancel, only its picture changes; the button
  // still returns mrNo.
  if (noCaption == MainServices().MainMessage(mmCancel)) NoButton->SetGlyph(bgCancel);

  int top = clientHeight - YesButton->height() - 16;
  for (TGlyphButton* button : {YesButton, NoButton, CancelButton}) button->move(button->x(), top);

  // This has to follow the glyph choice above so that bgNone wins. The marker is not empty, so the
  // three-button layout below applies to it as well.
  if (cancelCaption == "XXX") {
    YesButton->SetGlyph(bgNone);
    NoButton->SetGlyph(bgNone);
    CancelButton->SetCaption(MainServices().MainMessage(mmCancel));
  }

  // The row is built outward from a centred No button: at a width of 300 No starts at 107, Yes at
  // 16 and Cancel at 198, ending at 285.
  if (!cancelCaption.empty()) {
    NoButton->move(clientWidth / 2 - NoButton->width() / 2, top);
    YesButton->move(NoButton->x() - YesButton->width() - 4, top);
    CancelButton->move(NoButton->x() + NoButton->width() + 4, top);
    CancelButton->show();
  } else {
    // Two buttons sit 4 to each side of the middle: at a width of 300 Yes covers 59 to 146 and No
    // starts at 154.
    YesButton->move(clientWidth / 2 - YesButton->width() - 4, top);
    NoButton->move(clientWidth / 2 + 4, top);
  }
}

void TAskUserDialog::SetCallerPicture(const QImage& picture) {
  // An empty picture is ignored before the flag is set, so FormActivate still puts in the skin's
  // picture.
  if (picture.isNull() || picture.width() < 1 || picture.height() < 1) return;
  // Fit inside the picture box, keeping the picture's proportions.
  int boxWidth = Image1->width(), boxHeight = Image1->height();
  // The smaller ratio decides: 130 by 82 in a box of 65 by 82 gives 0.5 and a result of 65 by 41.
  // Small pictures are enlarged the same way. The lower limit of 1 matters for very flat ones,
  // where 1000 by 5 would otherwise come out 0 high.
  double fit = std::min(double(boxWidth) / picture.width(), double(boxHeight) / picture.height());
  int width = std::max(1, int(picture.width() * fit)), height = std::max(1, int(picture.height() * fit));
  QImage fitted(width, height, QImage::Format_RGB32);
  StretchBitmap(fitted, width, height, picture, picture.width(), picture.height(), FilterLanczos3, 3.0f);
  Image1->AutoSize = false;
  Image1->SetPicture(fitted);
  callerPicture_ = true;
}

void TAskUserDialog::FormActivate() {
  const TMainServices& services = MainServices();
  if (!callerPicture_) {
    if (const TSkinData* skin = services.SkinData()) {
      QImage picture = skin->Picture(services.SkinFormPictureIndex());
      if (!picture.isNull()) Image1->SetPicture(picture);
    }
  }
  // Runs before exec(), and only when an application object exists to have events.
  if (QCoreApplication::instance()) QCoreApplication::processEvents();
}

int TAskUserDialog::ShowModal() {
  FormActivate();
  if (QScreen* screen = QGuiApplication::primaryScreen()) move(screen->availableGeometry().center() - rect().center());
  std::vector<std::string> buttons = {YesButton->Caption(), NoButton->Caption()};
  // isVisibleTo asks whether the button would show along with the dialog; isVisible would be false
  // here for each button, as the dialog is not on screen yet.
  if (CancelButton->isVisibleTo(this)) buttons.push_back(CancelButton->Caption());
  TUserPrompt prompt{TPromptKind::Question, windowTitle().toStdString(), text_, buttons, this};
  int result = RunUserPrompt(prompt, [this] { return exec(); });
  // Any other way of closing the window counts as Cancel.
  if (result != mrYes && result != mrNo && result != mrCancel) result = mrCancel;
  return result;
}

// Escape is taken here because QDialog would turn it into reject(), and so into mrCancel, even for
// a question that offers no Cancel button.
void TAskUserDialog::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
    // The Escape button: Cancel when it is shown, else No.
    done(CancelButton->isVisibleTo(this) ? mrCancel : mrNo);
    return;
  }
  QDialog::keyPressEvent(event);
}

// QDialog sends a close of the window through here; its own version would end with 0, which is
// none of the three answers.
void TAskUserDialog::reject() { done(mrCancel); }

int16_t Ask(const std::string& caption, const std::string& text, const std::string& yesCaption,
            const std::string& noCaption, const std::string& cancelCaption, const QImage* picture) {
  // Both are declared outside the try so that the handlers can destroy the dialog and then the
  // cursor keeper before the error is shown. The explicit reset also fixes that order on success,
  // since leaving the scope would destroy them the other way round.
  std::unique_ptr<TAskUserDialog> dialog;
  std::optional<TCursorKeeper> cursor;
  try {
    dialog = std::make_unique<TAskUserDialog>();
    dialog->Prepare(caption, text, yesCaption, noCaption, cancelCaption);
    cursor.emplace();
    if (picture) dialog->SetCallerPicture(*picture);
    int result = dialog->ShowModal();
    dialog.reset();
    return int16_t(result);
  } catch (const std::exception& e) {
    dialog.reset();
    cursor.reset();
    ShowExceptionMessage(e);
  } catch (...) {
    dialog.reset();
    cursor.reset();
    ShowExceptionMessage(Exception("The question could not be shown."));
  }
  return mrNo;
}

bool AskYesNo(const std::string& caption, const std::string& text) {
  const TMainServices& s = MainServices();
  return Ask(caption, text, s.MainMessage(mmYes), s.MainMessage(mmNo), "") == mrYes;
}

// Vertical takes the place of Yes, so true means vertical, and Escape or closing the window gives
// the same false as choosing horizontal.
bool AskVerticalHorizontal(const std::string& caption, const std::string& text) {
  const TMainServices& s = MainServices();
  return Ask(caption, text, s.MainMessage(mmVertical), s.MainMessage(mmHorizontal), "") == mrYes;
}

// A null picture is allowed and leaves the skin's picture in the box.
bool AskYesNoPicture(const std::string& caption, const std::string& text, const QImage* picture) {
  const TMainServices& s = MainServices();
  return Ask(caption, text, s.MainMessage(mmYes), s.MainMessage(mmNo), "", picture) == mrYes;
}

// Hands back the raw result, because a bool could not tell No (7) from Cancel (2).
int16_t AskYesNoCancel(const std::string& caption, const std::string& text) {
  const TMainServices& s = MainServices();
  return Ask(caption, text, s.MainMessage(mmYes), s.MainMessage(mmNo), s.MainMessage(mmCancel));
}

}  // namespace brm
