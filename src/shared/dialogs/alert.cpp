/*
 * Delivers a message in a dialog that is laid out anew for each text, and falls back to the
 * platform's message box. ShowAlert takes the shared dialog, or builds a temporary one when none
 * is set, then calls Prepare and ShowModal in that order, because ShowModal shows and passes on
 * the title, text and sizes that Prepare left. While ShowModal runs, a flag marks the dialog as
 * busy, so a message raised in the meantime goes to PlainMessageBox and does not disturb the
 * layout on screen.
 */
#include "shared/dialogs/alert.h"

#include "shared/dialogs/dialog_support.h"

#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QScreen>
#include <memory>

#include "codecs/language_file.h"
#include "codecs/skin_data.h"
#include "platform/alerts.h"
#include "shared/controls/back_image_panel.h"
#include "shared/dialogs/balloon.h"
#include "shared/dialogs/dialog_parts.h"
#include "shared/main_services.h"
#include "shared/shared_routines.h"

namespace brm {

TAlertDialog* AlertDialog = nullptr;

namespace {

constexpr int kImageDesignTop = 12;

}  // namespace

TAlertDialog::TAlertDialog(QWidget* parent) : QDialog(parent) {
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  setFont(PixelFont("Arial", 12));
  setFixedSize(273, 167);

  spSkinPanel1 = new QFrame(this);
  spSkinPanel1->setGeometry(0, 0, 273, 167);
  EPanel1 = new TEPanel(spSkinPanel1);
  EPanel1->setFrameStyle(QFrame::NoFrame);
  EPanel1->setGeometry(0, 0, 273, 167);
  EPanel1->SetTileAlignment(taTopLeft);
  EPanel1->SetBackImage(MainServices().BackImage());

  Prompt = new TBalloon(EPanel1);
  Prompt->setGeometry(80, 16, 177, 41);
  Prompt->SetFont(PixelFont("MS Sans Serif", 11));
  Prompt->SetStemPos(spLeft);
  Prompt->SetCornerSize(14);
  Prompt->SetXOffset(8);
  Prompt->SetYOffset(8);
  Prompt->SetStemOffset(8);
  Prompt->SetStemSize(12);
  Prompt->SetStemWidth(4);

  Image1 = new TPictureBox(EPanel1);
  Image1->setGeometry(12, kImageDesignTop, 65, 82);

  Test = new QLabel(EPanel1);
  Test->setTextFormat(Qt::PlainText);
  Test->setFont(PixelFont("MS Sans Serif", 11));
  Test->setAttribute(Qt::WA_TranslucentBackground);
  Test->move(12, 64);
  // Test is never seen: Prepare puts the text into it and reads its size to find how big the
  // balloon must be. Its font has to match the one given to Prompt, or the balloon would be sized
  // for other text than it draws.
  Test->hide();

  OkButton = new TGlyphButton(EPanel1);
  OkButton->setGeometry(93, 120, 87, 25);
  OkButton->SetCaption("OK");
  OkButton->SetGlyph(bgOk);
  OkButton->setDefault(true);
  OkButton->ModalResult = mrOk;
  connect(OkButton, &QPushButton::clicked, this, [this] { done(mrOk); });
}

// The flag is already set before the window becomes visible, so a message raised while ShowModal
// is still preparing also finds the dialog taken.
bool TAlertDialog::Showing() const { return showing_ || isVisible(); }

void TAlertDialog::Prepare(const std::string& caption, const std::string& text) {
  text_ = text;
  setWindowTitle(QString::fromStdString(caption));
  Test->setText(DisplayText(text));
  Test->adjustSize();
  Prompt->SetCaption(text);

  // The balloon holds the text plus an offset of 8 on both sides and the stem of 12, so text 200
  // wide gives 228; anything up to 162 wide gives the minimum of 190.
  Prompt->resize(Max(190, Test->width() + 2 * Prompt->XOffset() + Prompt->StemSize()),
                 Test->height() + 2 * Prompt->YOffset());
  if (Prompt->height() < Image1->height()) {
    Prompt->resize(Prompt->width(), Image1->height());
    Image1->move(Image1->x(), kImageDesignTop);  // a taller message before may have moved it
  } else {
    // The 16 is the balloon's top, so both middles meet: with a balloon 136 high and a picture 82
    // high the picture goes to 68 - 41 + 16 = 43, and both are centred at 84.
    Image1->move(Image1->x(), Prompt->height() / 2 - Image1->height() / 2 + 16);
  }
  Test->setText(QString());

  int clientWidth = Max(OkButton->width() + 32, Prompt->x() + Prompt->width() + 40);
  int bottom = Max(Prompt->y() + Prompt->height(), Image1->y() + Image1->height());
  // The button's height with 16 above and below it adds 57 under the lower of balloon and picture;
  // a bottom of 98 gives a height of 155.
  int clientHeight = bottom + 16 + OkButton->height() + 16;
  setFixedSize(clientWidth, clientHeight);
  spSkinPanel1->setGeometry(0, 0, clientWidth, clientHeight);
  EPanel1->setGeometry(0, 0, clientWidth, clientHeight);

  // With a balloon of 190 and a picture of 65, w is 295 and the button's left edge 147 - 43 = 104.
  int w = Max(OkButton->width() + 200, Image1->width() + Prompt->width() + 40);
  OkButton->move(w / 2 - OkButton->width() / 2, bottom + 16);

  // The caption is reset first because the dialog is reused and could still carry a translation; a
  // player build or an empty language file name leaves it at OK.
  OkButton->SetCaption("OK");
  std::string languageFile = MainServices().PlayerBuild() ? std::string() : CurrentLanguageFile();
  if (!languageFile.empty()) {
    TLanguageFile language;
    language.LoadFromFile(languageFile);
    OkButton->SetCaption(language.Text(10001, "OK"));
  }
}

void TAlertDialog::FormShow() {
  const TMainServices& services = MainServices();
  if (!services.AlertShowsSkinPicture()) return;
  if (const TSkinData* skin = services.SkinData()) {
    // A null picture leaves the box as it is, so the picture of an earlier message stays.
    QImage picture = skin->Picture(services.SkinFormPictureIndex());
    if (!picture.isNull()) Image1->SetPicture(picture);
  }
}

int TAlertDialog::ShowModal() {
  // The destructor clears the flag even when something below throws; otherwise the shared dialog
  // would count as showing for good and later messages would go to the plain box.
  struct TShowing {
    bool& flag;
    explicit TShowing(bool& f) : flag(f) { flag = true; }
    ~TShowing() { flag = false; }
  } showing(showing_);
  FormShow();
  if (MainServices().AlertBeeps()) WarningBeep();
  if (QScreen* screen = QGuiApplication::primaryScreen()) move(screen->availableGeometry().center() - rect().center());
  TUserPrompt prompt{TPromptKind::Alert, windowTitle().toStdString(), text_, {OkButton->Caption()}, this};
  return RunUserPrompt(prompt, [this] { return exec(); });
}

// ShowAlert calls this from its own catch block, so an exception let out here would reach whoever
// wanted to show the message.
void PlainMessageBox(const std::string& caption, const std::string& text) {
  try {
    TUserPrompt prompt{TPromptKind::MessageBox, caption, text, {"OK"}, nullptr};
    RunUserPrompt(prompt, [&] {
      QMessageBox box(QMessageBox::Information, QString::fromStdString(caption), DisplayText(text), QMessageBox::Ok);
      box.exec();
      return mrOk;
    });
  } catch (...) {
    // Nothing is left to report a failure of the last resort with.
  }
}

void ShowAlert(const std::string& caption, const std::string& text) {
  // Declared outside the try so that a temporary dialog lives until the function returns, after
  // any fallback box has closed.
  std::unique_ptr<TAlertDialog> temporary;
  try {
    TAlertDialog* dialog = AlertDialog;
    if (!dialog) {
      temporary = std::make_unique<TAlertDialog>();
      dialog = temporary.get();
    }
    if (dialog->Showing()) {
      PlainMessageBox(caption, text);
      return;
    }
    dialog->Prepare(caption, text);
    TCursorKeeper cursor;
    dialog->ShowModal();
  } catch (...) {
    PlainMessageBox(caption, text);
  }
}

}  // namespace brm
