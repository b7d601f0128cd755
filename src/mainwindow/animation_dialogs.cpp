// The main window's side of the animation dialogs: the merge-animations dialog (the layers
// palette's Merge all on frames), the add-sound dialog (the frame strip's sound button) and the
// one media player both the animations and the sound test play on.
#include <QCoreApplication>
#include <QFileInfo>
#include <QLineEdit>
#include <memory>

#ifdef BRM_HAVE_MULTIMEDIA
#include <QAudioOutput>
#include <QMediaPlayer>
#include <QUrl>
#endif

#include "codecs/format_table.h"
#include "document/animation_frames.h"
#include "document/child_form.h"
#include "document/frame_effects.h"
#include "effects/animation/ani_effect_form.h"
#include "effects/animation/merge_form.h"
#include "effects/animation/wav_form.h"
#include "mainwindow/main_documents.h"
#include "mainwindow/main_form.h"
#include "mainwindow/main_painting.h"
#include "shared/dialogs/folder_chooser.h"

namespace brm {

namespace {

// The media player over the main window's QMediaPlayer; silent where Qt Multimedia is missing.
class TMainMediaPlayer : public TMediaPlayerPort {
 public:
  // `player(true)` makes the player when there is none yet; `player(false)` never does.
  explicit TMainMediaPlayer(std::function<QMediaPlayer*(bool make)> player) : player_(std::move(player)) {}
#ifdef BRM_HAVE_MULTIMEDIA
  // The one call that asks for a player to be made; the others do nothing while there is none, so
  // a Stop or Close before the first Open is harmless.
  void Open(const std::string& fileName) override {
    if (QMediaPlayer* p = player_(true)) p->setSource(QUrl::fromLocalFile(QString::fromStdString(fileName)));
  }
  void Play() override {
    if (QMediaPlayer* p = player_(false)) p->play();
  }
  void Stop() override {
    if (QMediaPlayer* p = player_(false)) p->stop();
  }
  void Close() override {
    // An empty source makes Qt let go of the current file.
    if (QMediaPlayer* p = player_(false)) p->setSource(QUrl());
  }
  bool Playing() const override {
    QMediaPlayer* p = player_(false);
    // No player yet counts as not playing.
    return p && p->playbackState() == QMediaPlayer::PlayingState;
  }
#else
  void Open(const std::string&) override {}
  void Play() override {}
  void Stop() override {}
  void Close() override {}
  bool Playing() const override { return false; }
#endif

 private:
  // Asked anew on each call instead of keeping a pointer, so a player made by a later Open is
  // found by the calls after it.
  std::function<QMediaPlayer*(bool make)> player_;
};

}  // namespace

// Made in two stages: the port on the first call here, the QMediaPlayer behind it on the first
// Open. Both are then kept, so animations and the sound test share one player. The lambda holds a
// bare `this`, so the port must not be used once the form is gone.
TMediaPlayerPort& TMainForm::MediaPlayer1() {
  if (!mediaPort_) {
    mediaPort_ = std::make_shared<TMainMediaPlayer>([this](bool make) -> QMediaPlayer* {
#ifdef BRM_HAVE_MULTIMEDIA
      if (!mediaPlayer_ && make) {
        // The form is the player's parent and the player is the audio output's, so Qt deletes both
        // with the form.
        mediaPlayer_ = new QMediaPlayer(this);
        mediaPlayer_->setAudioOutput(new QAudioOutput(mediaPlayer_));
      }
      return mediaPlayer_;
#else
      (void)make;
      return nullptr;
#endif
    });
  }
  return *mediaPort_;
}

// Sets the hook through which the merge dialog is started; its two numbers are not used.
void TMainForm::BuildAnimationDialogs() {
  MergeAnimationsDialog = [this](TChildForm& document, int32_t, int32_t) { RunMergeAnimations(document); };
}

// OK marks the document modified, while Cancel leaves an earlier mark in place. The toolbar button
// is brought in line with the mark in both cases.
void TMainForm::RunMergeAnimations(TChildForm& document) {
  TMergeForm dialog(this, &document);
  dialog.PaperColor = TMainSettings::PaperColor;
  dialog.ChooseFile = [this](std::string& fileName) {
    std::vector<std::string> names;
    // Remembered before the chooser runs, as the chooser may change ImageDir and the selector
    // style has to put it back.
    const std::string folder = ImageDir;
    if (!ChoosePictures(false, FileFilter(TFileFilter::MergeSelector), FileFilter(TFileFilter::MergeDialog), false,
                        names, "Load Animation"))
      return false;
    fileName = names.front();
    // The picture dialog leaves the picture folder at the file's folder; the selector leaves it.
    if (UseMVStyle)
      ImageDir = folder;
    else
      ImageDir = QFileInfo(QString::fromStdString(fileName)).absolutePath().toStdString();
    return true;
  };
  if (RunDialog(dialog) == 1) document.Modified = true;
  if (documentHost_) documentHost_->SetToolBarButtonEnabled(3, document.Modified);
}

// `fileName` fills the edit field at the start and takes its text after OK; on Cancel it is
// unchanged. A name typed by hand is returned without a check that the file exists.
bool TMainForm::RunAddSound(std::string& fileName) {
  TWavForm dialog(this, &MediaPlayer1());
  dialog.Edit1->setText(QString::fromStdString(fileName));
  dialog.ChooseFile = [this](std::string& chosen) {
    std::vector<std::string> names;
    if (!ChoosePictures(false, FileFilter(TFileFilter::SoundSelector), FileFilter(TFileFilter::SoundDialog), true,
                        names, "Select a file"))
      return false;
    chosen = names.front();
    return true;
  };
  if (RunDialog(dialog) != 1) return false;
  fileName = dialog.Edit1->text().toStdString();
  return true;
}

// Builds and fills the dialog but does not run it; RunAnimationEffects does that. The colour, font
// and hooks are set before Prepare gets the document.
std::unique_ptr<TAniEffectForm> TMainForm::AnimationEffectsDialog(TChildForm& document) {
  auto dialog = std::make_unique<TAniEffectForm>(this);
  dialog->PaperColor = TMainSettings::PaperColor;
  dialog->Font.Name = FontName;
  dialog->Font.Size = FontSize;
  dialog->ChooseFont = [this](TCanvasFont& font) { return ChooseTextFont(font); };
  // Starts at the program's own folder whatever folder the dialog passes in; an empty text tells
  // the dialog that nothing was chosen.
  dialog->ChooseFolder = [](const std::string&) {
    std::string folder = QCoreApplication::applicationDirPath().toStdString();
    return SelectFolder("Select a directory", folder, false, true, true, false) ? folder : std::string();
  };
  // Kept in the main window, so the next dialog is prepared with the folder used last.
  dialog->OnTextureDir = [this](const std::string& folder) { TextureDir = folder; };
  // The frame number in the animation panel, or 1 for a document without one.
  const int32_t current = document.AniPanel ? document.AniPanel->SpinEdit6.Value : 1;
  dialog->Prepare(&document, paintingHost_ ? &paintingHost_->WorkImage() : nullptr, TextureDir, current);
  return dialog;
}

void TMainForm::RunAnimationEffects(TChildForm& document) {
  if (!document.AniPanel || document.ImageLayerCount() == 0 || !paintingHost_) return;
  const std::unique_ptr<TAniEffectForm> dialog = AnimationEffectsDialog(document);
  if (RunDialog(*dialog) != 1) return;
  // The values are taken out and the dialog hidden before the effect runs, so the effect works
  // with the form already off the screen.
  const TFrameEffectValues values = dialog->Values();
  dialog->hide();
  RunFrameEffect(document, paintingHost_->WorkImage(), values);
}

// Passes a document's request on to the form, with RunAddSound's rule for `fileName`: changed only
// when the result is true.
bool TMainDocumentHost::ChooseAnimationSound(std::string& fileName) { return form_.RunAddSound(fileName); }

void TMainDocumentHost::RunAnimationEffects(TChildForm& document) { form_.RunAnimationEffects(document); }

}  // namespace brm
