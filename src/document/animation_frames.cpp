/*
 * Turns button presses, spin changes and timer ticks into a choice of active layer on the document
 * form. ShowFrame and the add, duplicate and delete handlers set SpinEdit6, whose change handler
 * marks the frame, rewrites the counter and repaints, while SpinEdit7 carries the delay to and
 * from the active layer. Playback takes another path: Timer1Timer moves PlayFrame and ActiveLayer
 * and leaves the spins and layer flags as they were. Both paths share the form's ActiveLayer, so
 * Next and Previous start from the frame that playback reached.
 */
#include "document/animation_frames.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QSpinBox>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "document/child_form.h"
#include "document/layer_commands.h"
#include "raster/bitmap_layer.h"
#include "shared/controls/theme_icon.h"
#include "shared/dialogs/ask.h"
#include "shared/dialogs/balloon.h"
#include "shared/dialogs/dialog_parts.h"
#include "shared/dialogs/size_dialogs.h"
#include "views/image32.h"

namespace brm {

// With Min 1 and Max 5, a value of 0 becomes 1. A value equal to the present one returns before
// OnChange, so callers cannot count on the handler running.
void TSpinValue::SetValue(int32_t v) {
  if (Max != Min) v = std::clamp(v, Min, Max);
  if (v == Value) return;
  Value = v;
  if (OnChange) OnChange();
}

// The product is taken in 64 bits so that a large delay does not overflow before the division. A
// delay of 10 gives 10000 / 60 = 166 ms; a delay of 0 gives 1, since a Qt timer with interval 0
// fires whenever the event loop is idle.
int32_t FrameDelayInterval(int32_t delay) { return int32_t(std::max<int64_t>(1, int64_t(delay) * 1000 / 60)); }

namespace {
// A strip button shows the theme's picture of its command (its caption's letters where the theme
// has none), so that "Play" and "Next frame" look different.
QToolButton* StripButton(QWidget* parent, QHBoxLayout* row, const char* text, const char* hint,
                         const char* iconName = nullptr) {
  auto* b = new QToolButton(parent);
  b->setText(text);
  b->setToolTip(hint);
  if (iconName) {
    b->setIcon(ThemeIcon(iconName, LetteringPainter(QString::fromUtf8(text), false)));
    b->setToolButtonStyle(Qt::ToolButtonIconOnly);
  }
  row->addWidget(b);
  return b;
}
}  // namespace

TAnimationStrip::TAnimationStrip(TChildForm& form, QWidget* parent) : QWidget(parent), Form_(form) {
  // Two rows, so that a document window of ordinary width shows all of it: the buttons, then the
  // delay and the frame counter.
  auto* rows = new QVBoxLayout(this);
  rows->setContentsMargins(2, 2, 2, 2);
  rows->setSpacing(2);
  auto* row = new QHBoxLayout;
  row->setSpacing(2);
  rows->addLayout(row);
  HomeBtn = StripButton(this, row, "|<", "First frame", "media-skip-backward");
  LeftBtn = StripButton(this, row, "<", "Previous frame", "media-seek-backward");
  VcrPlay = StripButton(this, row, "\u25B6", "Play animation", "media-playback-start");
  vcrstop = StripButton(this, row, "\u25A0", "Stop animation", "media-playback-stop");
  // The hidden Stop button is the strip's stopped state: Playing() reads it, and no separate flag
  // exists.
  vcrstop->hide();
  RightBtn = StripButton(this, row, ">", "Next frame", "media-seek-forward");
  EndBtn = StripButton(this, row, ">|", "Last frame", "media-skip-forward");
  SpeedButton21 = StripButton(this, row, "+", "Add a new frame to the animation");
  DupBtn = StripButton(this, row, "++", "Duplicate the selected frame");
  DelBtn = StripButton(this, row, "-", "Delete the selected frame");
  smEffectsBtn = StripButton(this, row, "fx", "Apply an effect to the selected frame");
  SpeedButton40 = StripButton(this, row, "~", "Add audio file to animation (AVI Only)");
  Label19 = new QLabel("Delay:", this);
  DelayLabel = new QLabel("10", this);
  Label12 = new QLabel("Frame 1", this);
  row->addStretch(1);
  auto* info = new QHBoxLayout;
  info->setSpacing(6);
  rows->addLayout(info);
  info->addWidget(Label19);
  Label19->setCursor(Qt::PointingHandCursor);
  Label19->setToolTip("Change the delay of every frame");
  // A QLabel has no clicked signal, so the strip watches the label's mouse events in eventFilter.
  Label19->installEventFilter(this);
  info->addWidget(DelayLabel);
  info->addSpacing(12);
  info->addWidget(Label12);
  info->addStretch(1);
  // The main window's timer plays the frames and calls Timer1Timer itself; a strip without one
  // plays on its own.
  Timer1 = form.Host() ? form.Host()->MainTimer() : nullptr;
  // Noted before Timer1 is filled in, because afterwards a borrowed timer and an own one look the
  // same.
  const bool ownTimer = !Timer1;
  if (ownTimer) {
    Timer1 = new QTimer(this);
    Timer1->setSingleShot(false);
  }

  connect(HomeBtn, &QToolButton::clicked, this, [this] { HomeBtnClick(); });
  connect(LeftBtn, &QToolButton::clicked, this, [this] { LeftBtnClick(); });
  connect(VcrPlay, &QToolButton::clicked, this, [this] { VcrPlayClick(); });
  connect(vcrstop, &QToolButton::clicked, this, [this] { vcrstopClick(); });
  connect(RightBtn, &QToolButton::clicked, this, [this] { RightBtnClick(); });
  connect(EndBtn, &QToolButton::clicked, this, [this] { EndBtnClick(); });
  connect(SpeedButton21, &QToolButton::clicked, this, [this] { SpeedButton21Click(); });
  connect(DupBtn, &QToolButton::clicked, this, [this] { DupBtnClick(); });
  connect(DelBtn, &QToolButton::clicked, this, [this] { DelBtnClick(); });
  connect(smEffectsBtn, &QToolButton::clicked, this, [this] {
    if (Form_.Host()) Form_.Host()->RunAnimationEffects(Form_);
  });
  connect(SpeedButton40, &QToolButton::clicked, this, [this] { SpeedButton40Click(); });
  // Connecting a borrowed timer here as well would handle each tick twice and skip frames.
  if (ownTimer) connect(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });
  SpinEdit6.OnChange = [this] { SpinEdit6Change(); };
  SpinEdit7.OnChange = [this] { SpinEdit7Change(); };
}

// isHidden reports an explicit hide() and not whether the window is on screen, so the answer holds
// while the document window itself is hidden.
bool TAnimationStrip::Playing() const { return !vcrstop->isHidden(); }

// Max is assigned directly, so no change handler runs and the frame shown stays the same; the
// counter text is therefore rebuilt here.
void TAnimationStrip::FrameAdded() {
  SpinEdit6.Max = Form_.ImageLayerCount();
  Label12->setText(QString::fromStdString("Frame " + std::to_string(SpinEdit6.Value) + "/" +
                                          std::to_string(Form_.ImageLayerCount())));
}

// Runs before MarkFrame, so that one frame at most carries the selected state afterwards.
void TAnimationStrip::ClearFrameFlags() {
  for (int32_t i = 0; i < Form_.ImageLayerCount(); ++i) {
    TBitmapLayer* frame = Form_.ImageLayer(i);
    SetLayerStateChars(*frame, '-', '-');
    frame->SetSelected(false);
  }
}

// Makes frame t (from 0) the active layer and loads its opacity and delay into the strip. The
// index must be in range, as it is not checked here.
void TAnimationStrip::MarkFrame(int32_t t) {
  TBitmapLayer* frame = Form_.ImageLayer(t);
  SetLayerStateChars(*frame, '+', '+');
  frame->SetSelected(true);
  // Must come before SpinEdit7 is set: its change handler writes the value into ActiveLayer, and
  // the frame left behind would otherwise receive this frame's delay.
  Form_.ActiveLayer = frame;
  // Opacity 0..255 becomes a percentage: 128 gives 50.2, kept as 50.
  TrackEdit = int32_t(std::nearbyint(frame->Opacity() * 100.0 / 255.0));
  SpinEdit7.SetValue(frame->FrameDelay);
  // Written here too, because SetValue fires nothing when both frames have the same delay.
  DelayLabel->setText(QString::number(SpinEdit7.Value));
}

void TAnimationStrip::Repaint() {
  Form_.Host()->RefreshLayerList();
  Form_.ImgView321->Invalidate();
  // The side panel's preview shows the active layer: with another frame shown it shows that one.
  Form_.PaintBox2Paint();
}

void TAnimationStrip::SetModified() {
  Form_.Modified = true;
  Form_.Host()->SetToolBarButtonEnabled(3, true);
}

// Finds the target index from the active layer and wraps at both ends: with 5 frames, Next from
// index 4 gives 0 and Previous from index 0 gives 4. If the active layer is not among the frames,
// both fall back to index 0.
void TAnimationStrip::ShowFrame(TShow which) {
  const int32_t n = Form_.ImageLayerCount();
  if (n == 0) return;
  int32_t t = 0;
  if (which == TShow::Last) t = n - 1;
  if (which == TShow::Previous || which == TShow::Next) {
    for (int32_t i = 0; i < n; ++i) {
      if (Form_.ImageLayer(i) != Form_.ActiveLayer) continue;
      t = which == TShow::Previous ? (i - 1 < 0 ? n - 1 : i - 1) : (i + 1 > n - 1 ? 0 : i + 1);
      break;
    }
  }
  ClearFrameFlags();
  ListItemIndex = t;
  MarkFrame(t);
  if (which == TShow::Next) {
    // Playback continues from PlayFrame, so stepping forward moves it along; a running timer also
    // takes the new frame's delay at once.
    Form_.PlayFrame = t;
    if (Playing()) Timer1->setInterval(FrameDelayInterval(Form_.ImageLayer(t)->FrameDelay));
  }
  Repaint();
  switch (which) {
    case TShow::Previous:
    case TShow::Next: SpinEdit6.SetValue(t + 1); break;
    case TShow::Last: SpinEdit6.SetValue(SpinEdit6.Max); break;
    // The spin counts from 1, so 0 is clamped to 1 when there are several frames. With one frame
    // Min equals Max, the 0 is kept, and SpinEdit6Change turns it back into 1.
    case TShow::First: SpinEdit6.SetValue(0); break;
  }
}

void TAnimationStrip::HomeBtnClick() { ShowFrame(TShow::First); }
void TAnimationStrip::LeftBtnClick() { ShowFrame(TShow::Previous); }
void TAnimationStrip::RightBtnClick() { ShowFrame(TShow::Next); }
void TAnimationStrip::EndBtnClick() { ShowFrame(TShow::Last); }

// Shows the frame that the spin names, wrapping a number past either end: above the count goes to
// the first frame, below 1 to the last.
void TAnimationStrip::SpinEdit6Change() {
  if (Form_.IsAnimation != 1) return;
  const int32_t n = Form_.ImageLayerCount();
  if (n == 0) return;
  ClearFrameFlags();
  int32_t t = SpinEdit6.Value - 1;
  if (t > n - 1) t = 0;
  if (t < 0) t = n - 1;
  // The spin names the frame shown. A one-frame strip does not hold it within 1..1, so First or
  // deleting frame 1 of two would leave "Frame 0/1": the value becomes the frame's number.
  SpinEdit6.Value = t + 1;
  Label12->setText(QString::fromStdString("Frame " + std::to_string(t + 1) + "/" + std::to_string(n)));
  MarkFrame(t);
  Repaint();
}

// Stores the delay in the active layer. MarkFrame also arrives here, and then the value written is
// the one just read from that layer.
void TAnimationStrip::SpinEdit7Change() {
  if (Form_.ActiveLayer) Form_.ActiveLayer->FrameDelay = SpinEdit7.Value;
  DelayLabel->setText(QString::number(SpinEdit7.Value));
}

int32_t TAnimationStrip::CurrentFrameNumber() const {
  // The spin's value names the frame shown, wrapped as SpinEdit6Change wraps it: deleting frame 1
  // of two leaves the value at 0, which shows the one frame left.
  const int32_t n = Form_.ImageLayerCount();
  int32_t t = SpinEdit6.Value - 1;
  if (t > n - 1) t = 0;
  if (t < 0) t = n - 1;
  // With no frames the wrapping can leave -1, which is raised to 0 so that the answer is 1.
  return std::max(t, 0) + 1;
}

// Inserts a blank frame at the current position and pushes the current frame and those after it
// one place on.
void TAnimationStrip::SpeedButton21Click() {
  const int32_t a = CurrentFrameNumber();
  const bool renumber = a != SpinEdit6.Value;
  AddLayer(Form_, "Frame " + std::to_string(SpinEdit6.Max + 1));
  Form_.ImgView321->setEnabled(false);
  const int32_t n = Form_.ImageLayerCount();
  // Moving the layer at a - 1 to the end, n - a times, rotates the tail until the new layer stands
  // there. With A B C, a = 2 and new layer N: A B C N becomes A C N B, then A N B C.
  for (int32_t k = 0; k < n - a; ++k) {
    Form_.ActiveLayer = Form_.ImageLayer(a - 1);
    BringActiveLayerToFront(Form_);
  }
  Form_.ActiveLayer = Form_.ImageLayer(a - 1);
  // The paper colour is forced to full alpha, so the new frame starts opaque.
  Form_.ActiveLayer->Bitmap()->Clear(Form_.Host()->Settings().PaperColor | 0xFF000000u);
  Form_.History.SaveUndo();
  ListItemIndex = a - 1;
  Form_.ImgView321->setEnabled(true);
  Form_.Host()->SetLayersPanel(true, "Frames");
  Repaint();
  SetModified();
  // The spin numbers the new frame, which now stands where the frame shown stood.
  if (renumber) SpinEdit6.SetValue(a);
}

// Inserts a copy of the active layer after the current frame and moves the spin to it.
void TAnimationStrip::DupBtnClick() {
  // Taken first, because the steps below point ActiveLayer at other layers.
  TBitmapLayer* source = Form_.ActiveLayer;
  const int32_t a = CurrentFrameNumber();
  AddLayer(Form_, "Frame " + std::to_string(SpinEdit6.Max + 1));
  Form_.ImgView321->setEnabled(false);
  const int32_t n = Form_.ImageLayerCount();
  // The frames after the current one move behind the new layer. With A B C, a = 2 and new layer N,
  // one move turns A B C N into A B N C. When the current frame is the last, the new layer already
  // stands at index a.
  if (n - 2 >= a)
    for (int32_t k = 0; k < n - a - 1; ++k) {
      Form_.ActiveLayer = Form_.ImageLayer(a);
      BringActiveLayerToFront(Form_);
    }
  Form_.ImgView321->setEnabled(true);
  Form_.ActiveLayer = Form_.ImageLayer(a);
  if (source) Form_.ActiveLayer->Bitmap()->Assign(source->Bitmap());
  SetModified();
  Form_.History.SaveUndo();
  ListItemIndex = a;
  Form_.Host()->SetLayersPanel(true, "Frames");
  Repaint();
  // Its change handler marks and shows the copy. Max must already include the new frame, or the
  // value would be clamped back.
  SpinEdit6.SetValue(a + 1);
}

void TAnimationStrip::DelBtnClick() {
  // With one frame there is nothing to delete: the strip stays as it is.
  if (!Form_.ActiveLayer || Form_.ImageLayerCount() <= 1) return;
  const std::string name = LayerDisplayName(Form_.ActiveLayer->Name);
  if (!AskYesNo("Delete Frame", "Do you wish to Delete " + name + "?")) return;
  if (!DeleteCurrentLayer(Form_)) return;
  // Max is lowered before the value so that the clamp uses the new count. Deleting frame 3 of 5
  // leaves Max 4 and value 2, which shows the frame before.
  SpinEdit6.Max = SpinEdit6.Max - 1;
  SpinEdit6.SetValue(SpinEdit6.Value - 1);
  SetModified();
}

bool TAnimationStrip::eventFilter(QObject* watched, QEvent* event) {
  if (watched == Label19 && event->type() == QEvent::MouseButtonRelease &&
      static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
    Label19Click();
    // The left click is consumed; other events go on to the base class.
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

// Borrows the size dialog for a single number by hiding its other controls, then writes that
// number to the frames.
void TAnimationStrip::Label19Click() {
  TEnlargeForm dialog(this);
  dialog.SpinEdit1->setValue(Form_.ActiveLayer ? Form_.ActiveLayer->FrameDelay : SpinEdit7.Value);
  QWidget* const hidden[] = {dialog.Label5, dialog.ComboBox2, dialog.SpinEdit2, dialog.QelBitBtn3,
                             dialog.Label2, dialog.CheckBox1, dialog.CheckBox2};
  for (QWidget* w : hidden) w->hide();
  // OK moves up to Cancel's place, Cancel to Help's.
  const QPoint cancelAt = dialog.QelBitBtn2->pos(), helpAt = dialog.QelBitBtn3->pos();
  dialog.QelBitBtn1->move(cancelAt);
  dialog.QelBitBtn2->move(helpAt);
  dialog.setWindowTitle("Change Delay");
  dialog.Label1->setText(QString("   ") + "Delay:");
  dialog.Prompt->SetCaption(
      "Allows you to change the Delay of every frame of the animation to the same value (GIF file Only).");
  const int result = RunModal ? RunModal(dialog) : dialog.ShowModal();
  if (result != 1) return;
  const int32_t delay = dialog.SpinEdit1->value();
  // The frames are written directly, because the spin's handler reaches the active layer alone and
  // stays silent when the value is unchanged.
  for (int32_t i = 0; i < Form_.ImageLayerCount(); ++i) Form_.ImageLayer(i)->FrameDelay = delay;
  SpinEdit7.SetValue(delay);
}

void TAnimationStrip::SpeedButton40Click() {
  // The host edits this copy, so a cancelled dialog leaves the document's sound as it was.
  std::string file = Form_.AudioFile;
  if (!Form_.Host() || !Form_.Host()->ChooseAnimationSound(file)) return;
  Form_.AudioFile = file;
  SetModified();
}

void TAnimationStrip::VcrPlayClick() {
  // The buttons are swapped before the timer starts, since Timer1Timer ignores ticks while Stop is
  // hidden.
  VcrPlay->hide();
  vcrstop->show();
  Timer1->setInterval(FrameDelayInterval(SpinEdit7.Value));
  Timer1->start();
  if (!Form_.AudioFile.empty() && QFileInfo::exists(QString::fromStdString(Form_.AudioFile)) && PlayAudio)
    PlayAudio(Form_.AudioFile);
}

void TAnimationStrip::vcrstopClick() {
  vcrstop->hide();
  VcrPlay->show();
  Timer1->stop();
  if (StopAudio) StopAudio();
}

// A tick counts only for an animation that is playing in the active document, because the timer
// can belong to the main window and serve more than this strip.
void TAnimationStrip::Timer1Timer() {
  if (Form_.IsAnimation <= 0 || !Playing()) return;
  if (IsActiveDocument && !IsActiveDocument()) return;
  const int32_t n = Form_.ImageLayerCount();
  if (n == 0) return;
  Form_.PlayFrame = Form_.PlayFrame + 1;
  if (Form_.PlayFrame >= n) Form_.PlayFrame = 0;
  Form_.ActiveLayer = Form_.ImageLayer(Form_.PlayFrame);
  // The interval is set again at each tick, so every frame stays for its own delay.
  Timer1->setInterval(FrameDelayInterval(Form_.ActiveLayer->FrameDelay));
  Form_.ImgView321->Invalidate();
}

void TAnimationStrip::MyPicShow1AfterNewFrame(const TBitmap32& screen) {
  // Duplicating does the insertion, ordering and undo, and leaves ActiveLayer on the new frame, so
  // the picture below overwrites the copy and not its source.
  DupBtnClick();
  if (Form_.ActiveLayer) Form_.ActiveLayer->Bitmap()->Assign(&screen);
}

}  // namespace brm
