/*
 * Lets the user name a sound file and hear it before accepting it. The constructor lays out the
 * controls and connects the buttons; a test opens and plays the file through the caller's player
 * and clears closed_. FormClose stops and releases the player on the way out, reached from done
 * and again from the destructor, with closed_ keeping the second call from doing it twice.
 */
#include "effects/animation/wav_form.h"

#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "shared/dialogs/form_layout.h"

namespace brm {

TWavForm::TWavForm(QWidget* owner, TMediaPlayerPort* player) : QDialog(owner), player_(player) {
  setWindowTitle("Add audio file to animation");
  setModal(true);
  setFixedSize(571, 221);
  auto* outer = new QHBoxLayout(this);
  auto* left = new QVBoxLayout;
  OKBtn = new QPushButton("OK", this);
  OKBtn->setDefault(true);
  CancelBtn = new QPushButton("Cancel", this);
  HelpBtn = new QPushButton("&Help", this);
  HelpBtn->hide();
  for (QPushButton* b : {OKBtn, CancelBtn, HelpBtn}) left->addWidget(b);
  left->addStretch(1);
  outer->addLayout(left);
  auto* right = new QGridLayout;
  Balloon = new QLabel(
      "The addition of an Audio (.wav) file to an animation will only have effect if the animation is saved as an "
      "AVI file.",
      this);
  Balloon->setWordWrap(true);
  Image2 = new QLabel(this);
  right->addWidget(Image2, 0, 0);
  right->addWidget(Balloon, 0, 1, 1, 3);
  right->addWidget(new QLabel("Sound File:", this), 1, 0);
  Edit1 = new QLineEdit(this);
  right->addWidget(Edit1, 1, 1);
  BrowseButton = new QToolButton(this);
  BrowseButton->setText("...");
  BrowseButton->setToolTip("Select a file");
  right->addWidget(BrowseButton, 1, 2);
  SoundTestBtn = new QToolButton(this);
  SoundTestBtn->setText(">");
  SoundTestBtn->setToolTip("Play the sound file");
  right->addWidget(SoundTestBtn, 1, 3);
  outer->addLayout(right, 1);
  // OK ends with 1, which is QDialog::Accepted. Cancel ends with 2, so ShowModal's caller can tell
  // it from Escape, which Qt reports as 0.
  connect(OKBtn, &QPushButton::clicked, this, [this] { done(1); });
  connect(CancelBtn, &QPushButton::clicked, this, [this] { done(2); });
  connect(BrowseButton, &QToolButton::clicked, this, [this] { BrowseButtonClick(); });
  connect(SoundTestBtn, &QToolButton::clicked, this, [this] { SoundTestBtnClick(); });
  FormCreate();
}

// Covers a dialog destroyed without passing through done. The player must still exist here unless
// it was closed before.
TWavForm::~TWavForm() { FormClose(); }

void TWavForm::FormCreate() {
  const QImage skin = SkinDialogPicture();
  if (!skin.isNull()) Image2->setPixmap(QPixmap::fromImage(skin));
}

int TWavForm::ShowModal() { return exec(); }

void TWavForm::BrowseButtonClick() {
  // Calling an empty std::function would throw.
  if (!ChooseFile) return;
  std::string name;
  if (ChooseFile(name)) Edit1->setText(QString::fromStdString(name));
}

void TWavForm::SoundTestBtnClick() {
  const QString name = Edit1->text();
  // An empty name, a folder or a missing file is passed over silently, and the player is left as
  // it was.
  if (name.isEmpty() || !QFileInfo(name).isFile() || !player_) return;
  player_->Open(name.toStdString());
  player_->Play();
  // The player is in use again, so the next FormClose has to release it even if an earlier one
  // already did.
  closed_ = false;
}

void TWavForm::FormClose() {
  if (closed_ || !player_) return;
  closed_ = true;
  if (player_->Playing()) player_->Stop();
  player_->Close();
}

// Qt's own accept and reject end here too, so the sound stops before exec returns, whichever way
// the dialog is left.
void TWavForm::done(int result) {
  FormClose();
  QDialog::done(result);
}

}  // namespace brm
